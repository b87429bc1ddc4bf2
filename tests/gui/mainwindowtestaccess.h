// Reads and writes the model behind the main window's controls, through what
// the window says it is made of (MainWindow::inside); the tests go through
// these accessors only. The window's private steps are reached as the calls
// they hand over to.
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
    static MainWindow::Inside in(MainWindow& w) { return w.inside(); }

    static BeamPath*& Path(MainWindow& w) { return in(w).parts.Path; }
    static MatrixGenerator*& CurrentMatrix(MainWindow& w) { return in(w).parts.CurrentMatrix; }
    static Propagation*& BeamPropagation(MainWindow& w) { return in(w).parts.BeamPropagation; }
    static Stability*& StabilityDiagram(MainWindow& w) { return in(w).parts.StabilityDiagram; }
    static wxBitmap*& StabilityDiagramBitmap(MainWindow& w) { return in(w).parts.StabilityDiagramBitmap; }
    static wxWindow* stabilityDiagramPanel(MainWindow& w) { return in(w).parts.stabilityDiagramPanel; }
    static wxBitmap*& BeamPlotBitmap(MainWindow& w) { return in(w).parts.BeamPlotBitmap; }
    static bool& writingElement(MainWindow& w) { return in(w).parts.writingElement; }
    static bool& stablePath(MainWindow& w) { return in(w).parts.stablePath; }
    // The wavelength (mm) the window evaluates at: its field's, none when
    // the field holds no valid wavelength.
    static std::optional<double> wavelength(MainWindow& w) { return in(w).cavity.wavelength(); }
    static bool& degeneratePath(MainWindow& w) { return in(w).parts.degeneratePath; }
    static bool& populatingStability(MainWindow& w) { return in(w).parts.populatingStability; }
    static bool& stabilityDiagramOutdated(MainWindow& w) { return in(w).parts.stabilityDiagramOutdated; }
    static std::vector<MainWindow::stabilityAxis>& stabilityAxesX(MainWindow& w)
    {
        return in(w).parts.stabilityAxesX;
    }
    static std::vector<MainWindow::stabilityAxis>& stabilityAxesY(MainWindow& w)
    {
        return in(w).parts.stabilityAxesY;
    }
    static MainWindow::stabilityAxis& stabilityXChoice(MainWindow& w) { return in(w).parts.stabilityXChoice; }
    static MainWindow::stabilityAxis& stabilityYChoice(MainWindow& w) { return in(w).parts.stabilityYChoice; }
    static const std::vector<std::pair<wxString, wxPoint>>& stabilityDiagramTexts(MainWindow& w)
    {
        return in(w).stability.texts();
    }
    static int stabilityGridPoints(MainWindow& w) { return in(w).stability.gridPoints(); }
    static StabilityView& stabilityView(MainWindow& w) { return in(w).stability; }
    // Whether the map asked for last is still being computed (off the UI
    // thread) and so not shown yet.
    static bool computingMap(MainWindow& w) { return in(w).stability.computing(); }
    static const Preferences& settings(MainWindow& w) { return in(w).parts.settings; }
    // The grid of the next map, as the preferences would set it.
    static int& mapPoints(MainWindow& w) { return in(w).parts.settings.mapPoints; }
    static RecoveryCopy& recovery(MainWindow& w) { return in(w).recovery.copy(); }
    // The design as the undo history holds it, changed by commands only.
    static const DesignDocument& designSteps(MainWindow& w) { return in(w).history.steps(); }
    static const ViewOptions& viewOptions(MainWindow& w) { return in(w).parts.viewOptions; }

    // The window's private steps, for tests that need one of them alone:
    // each is the call the window's step hands over to.
    static void refreshElementList(MainWindow& w) { in(w).editor.refreshList(); }
    static void refreshElementDataTable(MainWindow& w) { in(w).editor.refreshTable(); }
    static void testStability(MainWindow& w) { in(w).parts.pathChanged(); }
    static void plotBeam(MainWindow& w) { in(w).parts.beamChanged(); }
    static void rePlotBeam(MainWindow& w) { in(w).beamPlot.rePlotBeam(); }
    static void populateStabilityChoice(MainWindow& w) { in(w).stability.populateChoices(); }
    static void reDrawStabilityDiagram(MainWindow& w) { in(w).stability.reDraw(); }
    static void calculateStabilityDiagram(MainWindow& w) { in(w).stability.calculate(); }
    static void dirtyStabilityDiagram(MainWindow& w) { in(w).stability.dropMap(); }

    // What a Value cell read leniently says it was read as.
    static wxString valueTooltip(MainWindow& w, int row) { return in(w).editor.valueTooltip(row); }

    // The design the window shows, and its document's file.
    static Setup snapshot(MainWindow& w) { return in(w).document.snapshot(); }
    static wxString documentFile(MainWindow& w) { return in(w).document.fileName(); }
    static SetupDocument& document(MainWindow& w) { return in(w).document; }
    static wxFileHistory& recentFiles(MainWindow& w) { return in(w).recentFiles; }

    // Whether typing has begun a step that no pause or action has ended yet.
    static bool typingOpen(MainWindow& w) { return in(w).history.typingOpen(); }

    // The beam plot as the window would compose it now.
    static PlotScene beamPlotScene(MainWindow& w) { return in(w).beamPlot.scene(); }

    // The cursor readout, the beam table window (null when closed) and the
    // picture export.
    static BeamPlotView& beamPlotView(MainWindow& w) { return in(w).beamPlot; }
    static wxPanel* beamPlotPanel(MainWindow& w) { return in(w).parts.beamPlotPanel; }
    static BeamTableWindow* beamTableWindow(MainWindow& w) { return in(w).tools.beamTable(); }
    static SolveWindow* solveWindow(MainWindow& w) { return in(w).tools.solver(); }
    static MisalignmentWindow* misalignmentWindow(MainWindow& w) { return in(w).tools.misalignmentTable(); }
    static ParameterPlotWindow* parameterPlotWindow(MainWindow& w) { return in(w).tools.parameterPlotter(); }
    static MatchWindow* matchWindow(MainWindow& w) { return in(w).tools.matcher(); }
    static PlotExport& plotExport(MainWindow& w) { return in(w).plotExport; }

    // The texts the last beam plot drew, each with its position.
    static const std::vector<std::pair<wxString, wxPoint>>& beamPlotTexts(MainWindow& w)
    {
        return in(w).beamPlot.texts();
    }
};

#endif  // QUON_TESTS_GUI_MAINWINDOWTESTACCESS_H
