// The program's one top-level window: it makes the views (each makes its
// controls), lays out their columns, builds the menu bar and binds the events
// to its handlers, which hand the work to the views. What the views share is
// in WindowParts.
#ifndef QUON_GUI_APP_MAINWINDOW_H
#define QUON_GUI_APP_MAINWINDOW_H

#include <wx/wx.h>
#include <wx/grid.h>
#include <wx/filehistory.h>
#include <wx/timer.h>

#include "gui/app/WindowParts.h"
#include "gui/dialogs/BeamTableWindow.h"
#include "gui/dialogs/SolveWindow.h"
#include "gui/dialogs/MatchWindow.h"
#include "gui/dialogs/MisalignmentWindow.h"
#include "gui/dialogs/ParameterPlotWindow.h"

#include <memory>

class BeamPlotView;
class CavityView;
class EditHistory;
class ElementEditor;
class MenuCommands;
class PlotExport;
class RecoveryKeeper;
class SetupDocument;
class StabilityView;
class WindowDesign;

class MainWindow : public wxFrame, protected WindowParts {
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

private:
    // GUI tests read the model behind the controls through this class only.
    friend class MainWindowTestAccess;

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
    // Each result panel paints its own picture.
    void paintBeamPlot(wxPaintEvent& event);
    void paintStabilityDiagram(wxPaintEvent& event);

    // The windows of the View and Tools menus, null while closed.
    wxWeakRef<BeamTableWindow> beamTableWindow;
    wxWeakRef<SolveWindow> solveWindow;
    wxWeakRef<MisalignmentWindow> misalignmentWindow;
    wxWeakRef<ParameterPlotWindow> parameterPlotWindow;
    wxWeakRef<MatchWindow> matchWindow;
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
    std::unique_ptr<MenuCommands> menuCommands;
    // Cursor readout, element table and picture export of the results.
    std::unique_ptr<PlotExport> plotExport;
    std::unique_ptr<RecoveryKeeper> recovery;
    Evaluation::Subscription evaluated;
    Evaluation::Subscription designFollowed;
    void beamPlotHover(wxMouseEvent& event);
    void beamPlotLeft(wxMouseEvent& event);
    void stabilityDiagramHover(wxMouseEvent& event);
    void stabilityDiagramLeft(wxMouseEvent& event);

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
    static constexpr int newSetupId = 500;
    static constexpr int openSetupId = 501;
    static constexpr int saveSetupAsId = 514;
    virtual void newSetup(wxCommandEvent& event);
    virtual void openSetup(wxCommandEvent& event);
    virtual void saveSetupAs(wxCommandEvent& event);
    virtual void openRecent(wxCommandEvent& event);
    static constexpr int firstExampleId = 570;
    static constexpr int maxExamples = 30;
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

    // The View menu's overlays, remembered across runs.
    static constexpr int viewLegendId = 550;
    static constexpr int viewCurrentValuesId = 551;
    virtual void showLegend(wxCommandEvent& event);
    virtual void markCurrentValues(wxCommandEvent& event);

    // Seeing the beam: element marks in the plot, the beam at every element,
    // the beam plot on the clipboard.
    static constexpr int viewElementPositionsId = 620;
    static constexpr int beamAtElementsId = 621;
    static constexpr int solveId = 630;
    static constexpr int modeMatchingId = 631;
    static constexpr int copyPlotId = 622;
    static constexpr int misalignmentId = 623;
    static constexpr int parameterPlotId = 624;
    static constexpr int copyDiagramId = 625;
    static constexpr int viewAxesWithTicksId = 626;
    virtual void showElementPositions(wxCommandEvent& event);
    virtual void beamAtElements(wxCommandEvent& event);
    virtual void solve(wxCommandEvent& event);
    virtual void modeMatching(wxCommandEvent& event);
    virtual void misalignment(wxCommandEvent& event);
    virtual void parameterPlot(wxCommandEvent& event);
    virtual void copyPlot(wxCommandEvent& event);
    virtual void copyDiagram(wxCommandEvent& event);
    virtual void axesWithTicks(wxCommandEvent& event);

    // Undo and redo of every change to the design.
    static constexpr int undoId = 600;
    static constexpr int redoId = 601;
    virtual void undo(wxCommandEvent& event);
    virtual void redo(wxCommandEvent& event);

    // Names and the description of the design, each change one undo step.
    static constexpr int renameElementId = 602;
    static constexpr int editDescriptionId = 603;
    virtual void renameElement(wxCommandEvent& event);
    virtual void editDescription(wxCommandEvent& event);
};

#endif // QUON_GUI_APP_MAINWINDOW_H
