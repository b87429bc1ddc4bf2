// What the menu commands do: saving the plot data, recomputing both plots,
// the beam path listing, the About box, and the commands still to come.
#ifndef QUON_GUI_APP_MENUCOMMANDS_H
#define QUON_GUI_APP_MENUCOMMANDS_H

#include <wx/string.h>

class BeamPlotView;
class ElementEditor;
class SetupDocument;
class StabilityView;
class wxFileHistory;
class wxMenu;
struct WindowParts;

class MenuCommands {
public:
    MenuCommands(WindowParts& window, SetupDocument& document, BeamPlotView& beamPlot,
                 StabilityView& stability, ElementEditor& editor, wxFileHistory& recentFiles);

    // Asks for a file name and writes the current samples there; a file that
    // cannot be written is reported in a message box.
    void saveData();
    // Drops the stability map, recomputes the beam plot, and computes a new
    // map when both axes are chosen.
    void refreshPlots();
    void about();
    // The beam path listing on standard output.
    void writeBpath();
    // Setup files. Each command that would drop unsaved changes asks first.
    void newSetup();
    void openSetup();
    void openRecent(int index);
    bool openFile(const wxString& file);
    // An example opens as a new, unnamed design: saving it asks for a name,
    // so the shipped file is never overwritten.
    void openExample(const wxString& file);
    void openDropped(const wxString& file);
    // Asks for a name when there is none yet or `askName` says so.
    bool saveSetup(bool askName);
    // "Save changes to NAME?": true to go on (saved or not), false when the
    // user cancels or the save failed.
    bool confirmDiscard();

    // The recent files and View options of the last run, shown in the
    // menus; the recent files listed in `recentMenu`.
    void loadRemembered(wxMenu* recentMenu);
    // The View menu's item `id` was checked or unchecked.
    void viewOptionChosen(int id, bool on);
    // Switches a View option, stores the options and redraws both plots.
    void setViewOption(bool& option, bool on);

private:
    WindowParts& w;
    SetupDocument& document;
    BeamPlotView& beamPlot;
    StabilityView& stability;
    ElementEditor& editor;
    wxFileHistory& recentFiles;

    void rememberFile(const wxString& file);
};

#endif  // QUON_GUI_APP_MENUCOMMANDS_H
