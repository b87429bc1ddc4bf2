// One edit in the main window, as the user makes it: a new value in the
// property table of the 1 m reference cavity, from the grid's cell-change
// event until the last redraw of the beam plot. The edit runs the whole
// refresh chain once: one analysis, one sampling, one snapshot of the
// design, one redraw of the plot (the result fields are written without
// running the chain again), and asks for at most one paint of each result
// panel; a keystroke in the Value cell before the commit
// does none of them.
//
// Needs a display (scripts/run-benchmarks starts a virtual one). Standard
// output carries the redraw trace of the window; it is counted, not shown,
// and the report goes to the original standard output.
#include "bench/referencecavity.h"
#include "gui/app/MainWindow.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "lib/io/workcount.h"
#include "bench/guibench.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <benchmark/benchmark.h>
#include <wx/grid.h>
#include <wx/wx.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

guibench::TraceCounter trace;
MainWindow* window = nullptr;

using guibench::median;
using guibench::runPending;

// The 1 m reference cavity in the window's own path, the first propagation
// selected in the list so that the property table shows its "d".
void buildReferenceCavity()
{
    BeamPath& path = *Access::Path(*window);
    std::unique_ptr<BeamPath> cavity = referencecavity::makeOneMetre();
    while (cavity->getElements() > 0)
        path << cavity->takeMatrix(0);

    Access::refreshElementList(*window);
    wxListBox* list = dynamic_cast<wxListBox*>(window->FindWindow(3));
    list->SetSelection(referencecavity::firstPropagation);
    Access::refreshElementDataTable(*window);
}

wxGrid* table() { return dynamic_cast<wxGrid*>(window->FindWindow(4)); }

// The costly steps of the core done since the last call.
struct Work {
    std::uint64_t analyses = 0;
    std::uint64_t samplings = 0;
    std::uint64_t snapshots = 0;
};
// Paints of the two result panels, counted before the window's own handlers
// paint them.
int plotPaints = 0;
int diagramPaints = 0;
void countPaints()
{
    Access::beamPlotPanel(*window)->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        ++plotPaints;
        event.Skip();
    });
    Access::stabilityDiagramPanel(*window)->Bind(wxEVT_PAINT, [](wxPaintEvent& event) {
        ++diagramPaints;
        event.Skip();
    });
}

Work workSince(Work& mark)
{
    const Work now{WorkCount::of(WorkCount::analysis), WorkCount::of(WorkCount::sampling),
                   WorkCount::of(WorkCount::snapshot)};
    const Work done{now.analyses - mark.analyses, now.samplings - mark.samplings,
                    now.snapshots - mark.snapshots};
    mark = now;
    return done;
}

void BM_EditParameterOfOneMetreCavity(benchmark::State& state)
{
    wxGrid* grid = table();
    MatrixGenerator* edited = Access::Path(*window)->getElement(referencecavity::firstPropagation);
    std::vector<double> millis;
    int edits = 0;
    int redraws = 0;
    bool allPlotted = true;
    bool eachOnce = true;
    bool paintedOnce = true;
    Work total;
    Work mark;
    WorkCount::begin();
    runPending();
    const int plotPaintsBefore = plotPaints;
    const int diagramPaintsBefore = diagramPaints;
    for (auto _ : state) {
        // Alternate between two lengths, so that every edit is a change.
        const double d = edits % 2 ? 500.0 : 500.5;
        grid->SetCellValue(0, 1, edits % 2 ? "500" : "500.5");
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 0, 1);
        const int before = trace.redraws;
        const int paintsBefore[2] = {plotPaints, diagramPaints};
        workSince(mark);

        const auto start = std::chrono::steady_clock::now();
        grid->GetEventHandler()->ProcessEvent(event);
        const auto end = std::chrono::steady_clock::now();
        const Work done = workSince(mark);

        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(1000.0 * seconds);
        redraws += trace.redraws - before;
        eachOnce = eachOnce && done.analyses == 1 && done.samplings == 1 && done.snapshots == 1;
        total.analyses += done.analyses;
        total.samplings += done.samplings;
        total.snapshots += done.snapshots;
        ++edits;
        allPlotted = allPlotted && *edited->getParameter("d") == d
                     && Access::beamPlotTexts(*window).size() >= 4;
        runPending();  // the repaint the chain asked for, outside the timing
        paintedOnce = paintedOnce && plotPaints - paintsBefore[0] <= 1
                      && diagramPaints - paintsBefore[1] <= 1;
    }

    // Real work: every edit reached the element, the chain redrew the plot
    // once, and the plot showed a beam sampled over the whole metre.
    Propagation& samples = *Access::BeamPropagation(*window);
    if (!allPlotted)
        state.SkipWithError("an edit did not reach the element or showed no plot");
    else if (redraws != edits)
        state.SkipWithError("an edit did not redraw the plot exactly once");
    else if (!eachOnce)
        state.SkipWithError("an edit did not analyse, sample and snapshot exactly once");
    else if (!paintedOnce)
        state.SkipWithError("an edit painted a result panel more than once");
    else if (samples.getSamples() < 9900)
        state.SkipWithError("the sampler did not sample the 1 m cavity");
    state.counters["median_ms"] = median(millis);
    const auto perEdit = [edits](double n) { return edits ? n / edits : 0.0; };
    state.counters["redraws_per_edit"] = perEdit(redraws);
    state.counters["analyses_per_edit"] = perEdit(static_cast<double>(total.analyses));
    state.counters["samplings_per_edit"] = perEdit(static_cast<double>(total.samplings));
    state.counters["snapshots_per_edit"] = perEdit(static_cast<double>(total.snapshots));
    // A panel asks to be painted once per edit; the toolkit may fold the
    // paints of several edits into one, so at most one is required.
    state.counters["plot_paints_per_edit"] = perEdit(plotPaints - plotPaintsBefore);
    state.counters["diagram_paints_per_edit"] = perEdit(diagramPaints - diagramPaintsBefore);
    state.counters["samples"] = samples.getSamples();
}
BENCHMARK(BM_EditParameterOfOneMetreCavity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Typing a new Value into the cell, one keystroke at a time, before the
// commit: the design does not change, so nothing is analysed, sampled,
// snapshot or redrawn. The typing is taken back at the end, unchanged.
void BM_KeystrokeInValueCell(benchmark::State& state)
{
    wxGrid* grid = table();
    grid->SetGridCursor(0, 1);
    grid->EnableCellEditControl(true);
    wxGridCellEditor* editor = grid->GetCellEditor(0, 1);
    wxTextCtrl* entry = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    if (!entry || !grid->IsCellEditControlShown()) {
        editor->DecRef();
        state.SkipWithError("the Value cell did not open for typing");
        return;
    }
    entry->ChangeValue("");
    Work mark;
    WorkCount::begin();
    const int before = trace.redraws;
    for (auto _ : state)
        entry->WriteText("5");
    const Work done = workSince(mark);
    const int redraws = trace.redraws - before;
    editor->Reset();
    editor->DecRef();
    grid->DisableCellEditControl();
    runPending();
    const double keys = static_cast<double>(state.iterations());
    state.counters["analyses_per_keystroke"] = static_cast<double>(done.analyses) / keys;
    state.counters["samplings_per_keystroke"] = static_cast<double>(done.samplings) / keys;
    state.counters["snapshots_per_keystroke"] = static_cast<double>(done.snapshots) / keys;
    if (done.analyses || done.samplings || done.snapshots || redraws)
        state.SkipWithError("a keystroke before the commit worked on the design");
}
BENCHMARK(BM_KeystrokeInValueCell)->Iterations(20);

// One composition of the plot alone, for comparison with the whole edit.
void BM_ComposeBeamPlotOfOneMetreCavity(benchmark::State& state)
{
    const int before = trace.redraws;
    for (auto _ : state)
        Access::rePlotBeam(*window);
    if (trace.redraws - before != static_cast<int>(state.iterations())
        || Access::beamPlotTexts(*window).size() < 4)
        state.SkipWithError("the plot was not composed");
    runPending();
}
BENCHMARK(BM_ComposeBeamPlotOfOneMetreCavity)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return guibench::run(
        argc, argv, "gui_edit_bench", &trace,
        [] { return window = new MainWindow(nullptr, wxID_ANY, wxEmptyString); },
        [] { return guibench::isReady(window, Access::BeamPlotBitmap(*window) != nullptr); },
        [] {
            buildReferenceCavity();
            countPaints();
        });
}
