// The mouse moving over the beam plot of the 1 m reference cavity: from the
// panel's motion event until the panel has painted the new readout. Each
// move goes to another pixel column, so every one changes the readout and
// repaints; the plot itself must not be composed again.
//
// Needs a display (scripts/run-benchmarks starts a virtual one). Standard
// output carries the redraw trace of the window; it is counted, not shown.
#include "bench/guibench.h"
#include "bench/referencecavity.h"
#include "gui/app/MainWindow.h"
#include "lib/optics/beampath.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <benchmark/benchmark.h>
#include <wx/wx.h>

#include <chrono>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

guibench::TraceCounter trace;
MainWindow* window = nullptr;

void buildReferenceCavity()
{
    BeamPath& path = *Access::Path(*window);
    std::unique_ptr<BeamPath> cavity = referencecavity::makeOneMetre();
    while (cavity->getElements() > 0)
        path << cavity->takeMatrix(0);
    Access::refreshElementList(*window);
    Access::testStability(*window);
    guibench::runPending();
}

void BM_HoverOverOneMetreCavityPlot(benchmark::State& state)
{
    wxPanel* panel = Access::beamPlotPanel(*window);
    const BeamPlotView& view = Access::beamPlotView(*window);
    const plotgeometry::Frame frame = view.axes().frame;
    std::vector<double> millis;
    const int before = trace.redraws;
    int moves = 0;
    bool allRead = view.axes().plotted;
    for (auto _ : state) {
        // Sweeps across the frame column by column, as a hand would.
        const int x = frame.left + 1 + moves % std::max(frame.width - 2, 1);
        wxMouseEvent move(wxEVT_MOTION);
        move.SetPosition(wxPoint(x, frame.top + frame.height / 2));
        move.SetEventObject(panel);

        const auto start = std::chrono::steady_clock::now();
        panel->GetEventHandler()->ProcessEvent(move);
        panel->Update();  // the paint the readout asked for, now
        const auto end = std::chrono::steady_clock::now();

        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(1000.0 * seconds);
        allRead = allRead && view.readoutText().find("w x = ") != std::string::npos;
        ++moves;
    }
    if (!allRead)
        state.SkipWithError("a move showed no readout of the beam");
    else if (trace.redraws != before)
        state.SkipWithError("hovering composed the plot again");
    state.counters["median_ms"] = guibench::median(millis);
    guibench::runPending();
}
BENCHMARK(BM_HoverOverOneMetreCavityPlot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv)
{
    return guibench::run(
        argc, argv, "gui_hover_bench", &trace,
        [] { return window = new MainWindow(nullptr, wxID_ANY, wxEmptyString); },
        [] { return guibench::isReady(window, Access::BeamPlotBitmap(*window) != nullptr); },
        buildReferenceCavity);
}
