// The program's one top-level window: it makes the views (each makes its
// controls), lays out their columns, has MenuBar build the menu bar and binds
// the events to its handlers, which hand the work to the views. What the views share is
// in WindowParts.
#ifndef QUON_GUI_APP_MAINWINDOW_H
#define QUON_GUI_APP_MAINWINDOW_H

#include <wx/wx.h>
#include <wx/grid.h>
#include <wx/filehistory.h>
#include <wx/timer.h>

#include "gui/app/MenuIds.h"
#include "gui/app/WindowParts.h"

#include <memory>

class BeamPlotView;
class CavityView;
class EditHistory;
class ElementEditor;
class MenuCommands;
class PlotExport;
class RecoveryKeeper;
class RefreshChain;
class SetupDocument;
class StabilityView;
class ToolWindows;
class WindowDesign;

class MainWindow : public wxFrame, public MenuIds, protected WindowParts {
public:
    using stabilityAxis = WindowParts::stabilityAxis;

    // The frame always gets the default frame style: the window relies on
    // its resize border and close box, so `style` is ignored.
    MainWindow(wxWindow* parent, int id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_FRAME_STYLE);
    ~MainWindow() override;

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // What the window is made of, for what drives it from outside (the GUI
    // tests and benchmarks): its parts and its views. The views are given
    // only what they work with, never this.
    struct Inside {
        WindowParts& parts;
        BeamPlotView& beamPlot;
        CavityView& cavity;
        StabilityView& stability;
        ElementEditor& editor;
        EditHistory& history;
        SetupDocument& document;
        ToolWindows& tools;
        PlotExport& plotExport;
        RecoveryKeeper& recovery;
        wxFileHistory& recentFiles;
    };
    Inside inside()
    {
        return {*this,         *beamPlotView, *cavityView, *stabilityView, *elementEditor, *editHistory,
                *document,     *toolWindows,  *plotExport, *recovery,      recentFiles};
    }

private:
    // What the views are given (the base is not theirs to reach otherwise).
    WindowParts& parts() { return *this; }

    void set_properties();
    void do_layout();
    void fitToScreen();

    void refreshElementList();
    void refreshElementDataTable();
    void testStability();
    void plotBeam();
    void rePlotBeam();
    void populateStabilityChoice();
    void reDrawStabilityDiagram();
    void calculateStabilityDiagram();
    void dirtyStabilityDiagram();

    // Started by the document when it notes unsaved changes; the recovery
    // copy is kept at its tick.
    wxTimer recoveryTimer;
    // Writes the recovery copy now when there are unsaved changes.
    void keepRecoveryCopy();
    wxFileHistory recentFiles;
    wxMenu* recentMenu = nullptr;
    wxArrayString examples;  // the files behind "Open Example", in menu order

    // Each view is given the parts and the views it works with, so they are
    // made in this order: the ones below before the ones that use them.
    std::unique_ptr<BeamPlotView> beamPlotView;
    std::unique_ptr<CavityView> cavityView;
    std::unique_ptr<StabilityView> stabilityView;
    std::unique_ptr<ElementEditor> elementEditor;
    std::unique_ptr<WindowDesign> design;
    std::unique_ptr<EditHistory> editHistory;
    std::unique_ptr<SetupDocument> document;
    std::unique_ptr<RefreshChain> refreshChain;
    std::unique_ptr<MenuCommands> menuCommands;
    // Before plotExport, which keeps a reference to its parameter plot window.
    std::unique_ptr<ToolWindows> toolWindows;
    // Cursor readout, element table and picture export of the results.
    std::unique_ptr<PlotExport> plotExport;
    std::unique_ptr<RecoveryKeeper> recovery;

protected:
    wxDECLARE_EVENT_TABLE();

public:
    virtual void addElement(wxCommandEvent& event);
    virtual void removeElement(wxCommandEvent& event);
    virtual void elementSelected(wxCommandEvent& event);
    virtual void elementDataChanged(wxGridEvent& event);
    virtual void configurationChanged(wxCommandEvent& event);
    virtual void stabilityAxisSelected(wxCommandEvent& event);
    virtual void generateStabilityDiagram(wxCommandEvent& event);
    virtual void saveImage(wxCommandEvent& event);
    virtual void saveData(wxCommandEvent& event);
    virtual void exitProgram(wxCommandEvent& event);
    virtual void refreshPlots(wxCommandEvent& event);
    virtual void preferences(wxCommandEvent& event);
    virtual void manual(wxCommandEvent& event);
    virtual void about(wxCommandEvent& event);
    virtual void writeBpath(wxCommandEvent& event);
    virtual void saveSetup(wxCommandEvent& event);
    virtual void whatIsThis(wxCommandEvent& event);
    virtual void checkWavelength(wxCommandEvent& event);
    virtual void elementUp(wxCommandEvent& event);
    virtual void elementDown(wxCommandEvent& event);
    virtual void checkInitBeam(wxCommandEvent& event);
    virtual void rePaint(wxPaintEvent& event);
    virtual void windowClicked(wxMouseEvent& event);

    // Setup files.
    virtual void newSetup(wxCommandEvent& event);
    virtual void openSetup(wxCommandEvent& event);
    virtual void saveSetupAs(wxCommandEvent& event);
    virtual void openRecent(wxCommandEvent& event);
    virtual void openExample(wxCommandEvent& event);
    // A setup file dropped onto the window opens as "Open Setup ..." would.
    virtual void filesDropped(wxDropFilesEvent& event);
    // New, Open and closing ask first whether to save unsaved changes.
    virtual void closeRequested(wxCloseEvent& event);
    // Opens a setup file as "Open Setup ..." does; false, with the reason
    // shown, when it cannot be read.
    bool openFile(const wxString& file);
    // Stores a Value still open in the property table's cell editor, as
    // leaving the cell would, so that a command that saves, exports or
    // drops the design sees it (and asks about it).
    void commitCellEdit();

    // What the program does once the window is shown: offers a recovery
    // copy left by a window that did not end normally, then opens `file`
    // (when given, as "quon FILE"), asking first whether to save a restored
    // design rather than replacing it.
    void start(const wxString& file);

    // The View menu's overlays (legend, current values, element positions,
    // axes with ticks), remembered across runs.
    virtual void viewOptionChosen(wxCommandEvent& event);

    // Seeing the beam and the tools: the beam at every element, the solver,
    // mode matching, misalignment, the parameter plot, the plots on the
    // clipboard.
    virtual void beamAtElements(wxCommandEvent& event);
    virtual void solve(wxCommandEvent& event);
    virtual void modeMatching(wxCommandEvent& event);
    virtual void misalignment(wxCommandEvent& event);
    virtual void parameterPlot(wxCommandEvent& event);
    virtual void copyPlot(wxCommandEvent& event);
    virtual void copyDiagram(wxCommandEvent& event);

    // Undo and redo of every change to the design.
    virtual void undo(wxCommandEvent& event);
    virtual void redo(wxCommandEvent& event);

    // Names and the description of the design, each change one undo step.
    virtual void renameElement(wxCommandEvent& event);
    virtual void editDescription(wxCommandEvent& event);
};

#endif // QUON_GUI_APP_MAINWINDOW_H
