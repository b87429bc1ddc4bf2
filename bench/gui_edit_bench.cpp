// One edit in the main window, as the user makes it: a new value in the
// property table of the 1 m reference cavity, from the grid's cell-change
// event until the last redraw of the beam plot. The edit runs the whole
// refresh chain, and writing the twelve result fields re-enters the plot
// once per field, so the sampler and the plot run about a dozen times.
//
// Needs a display (scripts/run-benchmarks starts a virtual one). Standard
// output carries the redraw trace of the window; it is counted, not shown,
// and the report goes to the original standard output.
#include "bench/referencecavity.h"
#include "gui/MainWindow.h"
#include "lib/beampath.h"
#include "lib/propagation.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <benchmark/benchmark.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Swallows standard output and counts the redraw trace lines ("-").
class TraceCounter : public std::streambuf {
public:
    int redraws = 0;

protected:
    int_type overflow(int_type c) override
    {
        if (c == '\n') {
            if (line == "-")
                ++redraws;
            line.clear();
        } else if (c != traits_type::eof()) {
            line += static_cast<char>(c);
        }
        return traits_type::not_eof(c);
    }

private:
    std::string line;
};

TraceCounter trace;
MainWindow* window = nullptr;
wxEventLoopBase* loop = nullptr;

void runPending(int waitMs = 0)
{
    loop->DispatchTimeout(static_cast<unsigned long>(waitMs));
    while (loop->Pending())
        loop->Dispatch();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

bool waitFor(bool (*condition)(), int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runPending(10);
    }
    return true;
}

// The 1 m reference cavity in the window's own path, the first propagation
// selected in the list so that the property table shows its "d".
void buildReferenceCavity()
{
    BeamPath& path = *Access::Path(*window);
    using referencecavity::element;
    using referencecavity::setParameter;
    element(path, MatrixGenerator::flatEndMirror);
    setParameter(element(path, MatrixGenerator::propagation), "d", 500.0);
    MatrixGenerator* mirror = element(path, MatrixGenerator::curvedMirror);
    setParameter(mirror, "f", 100.0);
    setParameter(mirror, "thetax", 0.1);
    setParameter(element(path, MatrixGenerator::propagation), "d", 300.0);
    MatrixGenerator* plate = element(path, MatrixGenerator::brewsterWindow);
    setParameter(plate, "Index", 1.5);
    setParameter(plate, "Plane", 0.0);
    setParameter(plate, "Thickness", 5.0);
    setParameter(element(path, MatrixGenerator::propagation), "d", 200.0);
    setParameter(element(path, MatrixGenerator::curvedEndMirror), "ROC", 400.0);

    Access::refreshElementList(*window);
    wxListBox* list = dynamic_cast<wxListBox*>(window->FindWindow(3));
    list->SetSelection(referencecavity::firstPropagation);
    Access::refreshElementDataTable(*window);
}

wxGrid* table() { return dynamic_cast<wxGrid*>(window->FindWindow(4)); }

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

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

    // Real work: every edit reached the element, the chain redrew once per
    // result field and once more, and each time the plot showed a beam
    // sampled over the whole metre.
    Propagation& samples = *Access::BeamPropagation(*window);
    if (!allPlotted)
        state.SkipWithError("an edit did not reach the element or showed no plot");
    else if (redraws != 13 * edits)
        state.SkipWithError("the chain did not redraw once per result field and once more");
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

bool windowReady()
{
    wxSizer* sizer = window->GetSizer();
    return window->IsShownOnScreen() && sizer && sizer->GetSize() == window->GetClientSize()
           && Access::BeamPlotBitmap(*window) != nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    wxApp::SetInstance(new BenchApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::cerr << "gui_edit_bench: the toolkit could not start (is there a display?)\n";
        return 1;
    }
    wxEventLoop eventLoop;
    wxEventLoopActivator activate(&eventLoop);
    loop = &eventLoop;

    std::streambuf* const realOut = std::cout.rdbuf(&trace);
    std::ostream report(realOut);

    window = new MainWindow(nullptr, wxID_ANY, wxEmptyString);
    window->Show(true);
    int status = 0;
    if (!waitFor(windowReady, 10000)) {
        std::cerr << "gui_edit_bench: the main window did not come up (shown "
                  << window->IsShownOnScreen() << ", laid out "
                  << (window->GetSizer() && window->GetSizer()->GetSize() == window->GetClientSize())
                  << ", painted " << (Access::BeamPlotBitmap(*window) != nullptr) << ")\n";
        status = 1;
    } else {
        buildReferenceCavity();
        benchmark::ConsoleReporter reporter;
        reporter.SetOutputStream(&report);
        reporter.SetErrorStream(&std::cerr);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }

    window->Destroy();
    runPending();
    std::cout.rdbuf(realOut);
    benchmark::Shutdown();
    wxEntryCleanup();
    return status;
}
