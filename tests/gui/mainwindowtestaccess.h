// Reads and writes the model behind the main window's controls. The window
// declares this class its friend; tests go through these accessors only, so
// the window's private members stay private to everything else.
#ifndef QUON_TESTS_GUI_MAINWINDOWTESTACCESS_H
#define QUON_TESTS_GUI_MAINWINDOWTESTACCESS_H

#include "gui/views/BeamPlotView.h"
#include "gui/views/CavityView.h"
#include "gui/app/EditHistory.h"
#include "gui/views/ElementEditor.h"
#include "gui/app/MainWindow.h"
#include "gui/views/PlotExport.h"
#include "gui/app/RecoveryKeeper.h"
#include "gui/app/SetupDocument.h"
#include "gui/app/ToolWindows.h"
#include "gui/views/StabilityView.h"

#include <vector>

class MainWindowTestAccess {
public:
    static BeamPath*& Path(MainWindow& w) { return w.Path; }
    static MatrixGenerator*& CurrentMatrix(MainWindow& w) { return w.CurrentMatrix; }
    static Propagation*& BeamPropagation(MainWindow& w) { return w.BeamPropagation; }
    static Stability*& StabilityDiagram(MainWindow& w) { return w.StabilityDiagram; }
    static wxBitmap*& StabilityDiagramBitmap(MainWindow& w) { return w.StabilityDiagramBitmap; }
    static wxWindow* stabilityDiagramPanel(MainWindow& w) { return w.stabilityDiagramPanel; }
    static wxBitmap*& BeamPlotBitmap(MainWindow& w) { return w.BeamPlotBitmap; }
    static bool& writingElement(MainWindow& w) { return w.writingElement; }
    static bool& stablePath(MainWindow& w) { return w.stablePath; }
    // The wavelength (mm) the window evaluates at: its field's, none when
    // the field holds no valid wavelength.
    static std::optional<double> wavelength(MainWindow& w) { return w.cavityView->wavelength(); }
    static bool& degeneratePath(MainWindow& w) { return w.degeneratePath; }
    static bool& populatingStability(MainWindow& w) { return w.populatingStability; }
    static bool& stabilityDiagramOutdated(MainWindow& w) { return w.stabilityDiagramOutdated; }
    static std::vector<MainWindow::stabilityAxis>& stabilityAxesX(MainWindow& w)
    {
        return w.stabilityAxesX;
    }
    static std::vector<MainWindow::stabilityAxis>& stabilityAxesY(MainWindow& w)
    {
        return w.stabilityAxesY;
    }
    static MainWindow::stabilityAxis& stabilityXChoice(MainWindow& w) { return w.stabilityXChoice; }
    static MainWindow::stabilityAxis& stabilityYChoice(MainWindow& w) { return w.stabilityYChoice; }
    static const std::vector<std::pair<wxString, wxPoint>>& stabilityDiagramTexts(MainWindow& w)
    {
        return w.stabilityView->texts();
    }
    static int stabilityGridPoints(MainWindow& w) { return w.stabilityView->gridPoints(); }
    static StabilityView& stabilityView(MainWindow& w) { return *w.stabilityView; }
    // Whether the map asked for last is still being computed (off the UI
    // thread) and so not shown yet.
    static bool computingMap(MainWindow& w) { return w.stabilityView->computing(); }
    static const Preferences& settings(MainWindow& w) { return w.settings; }
    // The grid of the next map, as the preferences would set it.
    static int& mapPoints(MainWindow& w) { return w.settings.mapPoints; }
    static RecoveryCopy& recovery(MainWindow& w) { return w.recovery->copy(); }
    // The design as the undo history holds it, changed by commands only.
    static const DesignDocument& designSteps(MainWindow& w) { return w.editHistory->steps(); }
    static const ViewOptions& viewOptions(MainWindow& w) { return w.viewOptions; }

    // The window's private steps, for tests that need one of them alone.
    static void refreshElementList(MainWindow& w) { w.refreshElementList(); }
    static void refreshElementDataTable(MainWindow& w) { w.refreshElementDataTable(); }
    static void testStability(MainWindow& w) { w.testStability(); }
    static void plotBeam(MainWindow& w) { w.plotBeam(); }
    static void rePlotBeam(MainWindow& w) { w.rePlotBeam(); }
    static void populateStabilityChoice(MainWindow& w) { w.populateStabilityChoice(); }
    static void reDrawStabilityDiagram(MainWindow& w) { w.reDrawStabilityDiagram(); }
    static void calculateStabilityDiagram(MainWindow& w) { w.calculateStabilityDiagram(); }
    static void dirtyStabilityDiagram(MainWindow& w) { w.dirtyStabilityDiagram(); }

    // What a Value cell read leniently says it was read as.
    static wxString valueTooltip(MainWindow& w, int row) { return w.elementEditor->valueTooltip(row); }

    // The design the window shows, and its document's file.
    static Setup snapshot(MainWindow& w) { return w.document->snapshot(); }
    static wxString documentFile(MainWindow& w) { return w.document->fileName(); }
    static SetupDocument& document(MainWindow& w) { return *w.document; }
    static wxFileHistory& recentFiles(MainWindow& w) { return w.recentFiles; }

    // Whether typing has begun a step that no pause or action has ended yet.
    static bool typingOpen(MainWindow& w) { return w.editHistory->typingOpen(); }

    // The beam plot as the window would compose it now.
    static PlotScene beamPlotScene(MainWindow& w) { return w.beamPlotView->scene(); }

    // The cursor readout, the beam table window (null when closed) and the
    // picture export.
    static BeamPlotView& beamPlotView(MainWindow& w) { return *w.beamPlotView; }
    static wxPanel* beamPlotPanel(MainWindow& w) { return w.beamPlotPanel; }
    static BeamTableWindow* beamTableWindow(MainWindow& w) { return w.toolWindows->beamTable(); }
    static SolveWindow* solveWindow(MainWindow& w) { return w.toolWindows->solver(); }
    static MisalignmentWindow* misalignmentWindow(MainWindow& w) { return w.toolWindows->misalignmentTable(); }
    static ParameterPlotWindow* parameterPlotWindow(MainWindow& w) { return w.toolWindows->parameterPlotter(); }
    static MatchWindow* matchWindow(MainWindow& w) { return w.toolWindows->matcher(); }
    static PlotExport& plotExport(MainWindow& w) { return *w.plotExport; }

    // The texts the last beam plot drew, each with its position.
    static const std::vector<std::pair<wxString, wxPoint>>& beamPlotTexts(MainWindow& w)
    {
        return w.beamPlotView->texts();
    }
};

#endif  // QUON_TESTS_GUI_MAINWINDOWTESTACCESS_H
