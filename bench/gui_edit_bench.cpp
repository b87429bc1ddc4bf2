// One edit in the main window, as the user makes it: a new value in the
// property table of the 1 m reference cavity, from the grid's cell-change
// event until the last redraw of the beam plot. The edit runs the whole
// refresh chain once: one analysis, one sampling, one redraw of the plot
// (the result fields are written without running the chain again).
//
// Needs a display (scripts/run-benchmarks starts a virtual one). Standard
// output carries the redraw trace of the window; it is counted, not shown,
// and the report goes to the original standard output.
#include "bench/referencecavity.h"
#include "gui/app/MainWindow.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "bench/guibench.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <benchmark/benchmark.h>
#include <wx/grid.h>
#include <wx/wx.h>

#include <chrono>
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

void BM_EditParameterOfOneMetreCavity(benchmark::State& state)
{
    wxGrid* grid = table();
    MatrixGenerator* edited = Access::Path(*window)->getElement(referencecavity::firstPropagation);
    std::vector<double> millis;
    int edits = 0;
    int redraws = 0;
    bool allPlotted = true;
    for (auto _ : state) {
        // Alternate between two lengths, so that every edit is a change.
        const double d = edits % 2 ? 500.0 : 500.5;
        grid->SetCellValue(0, 1, edits % 2 ? "500" : "500.5");
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 0, 1);
        const int before = trace.redraws;

        const auto start = std::chrono::steady_clock::now();
        grid->GetEventHandler()->ProcessEvent(event);
        const auto end = std::chrono::steady_clock::now();

        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(1000.0 * seconds);
        redraws += trace.redraws - before;
        ++edits;
        allPlotted = allPlotted && *edited->getParameter("d") == d
                     && Access::beamPlotTexts(*window).size() >= 4;
        runPending();  // the repaint the chain asked for, outside the timing
    }

    // Real work: every edit reached the element, the chain redrew the plot
    // once, and the plot showed a beam sampled over the whole metre.
    Propagation& samples = *Access::BeamPropagation(*window);
    if (!allPlotted)
        state.SkipWithError("an edit did not reach the element or showed no plot");
    else if (redraws != edits)
        state.SkipWithError("an edit did not redraw the plot exactly once");
    else if (samples.getSamples() < 9900)
        state.SkipWithError("the sampler did not sample the 1 m cavity");
    state.counters["median_ms"] = median(millis);
    state.counters["redraws_per_edit"] = edits ? static_cast<double>(redraws) / edits : 0.0;
    state.counters["samples"] = samples.getSamples();
}
BENCHMARK(BM_EditParameterOfOneMetreCavity)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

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
        buildReferenceCavity);
}
