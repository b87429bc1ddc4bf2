// The stability diagram in the main window: pressing the generate button
// (map and picture; and what the click alone holds up the window, the map
// being computed by a worker), redrawing the diagram while a map is shown (plotBeam
// does that about a dozen times per edit), and the edit of the plot's own
// benchmark with a map present. For comparison, the marks put one point at
// a time through the drawing context, the way the picture was first drawn.
//
// Needs a display (scripts/run-benchmarks starts a virtual one). Standard
// output carries the redraw trace of the window; it is swallowed and the
// report goes to the original standard output.
#include "bench/referencecavity.h"
#include "gui/app/MainWindow.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "lib/analysis/stability.h"
#include "bench/guibench.h"
#include "tests/gui/mainwindowtestaccess.h"

#include <benchmark/benchmark.h>
#include <wx/grid.h>
#include <wx/wx.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using Access = MainWindowTestAccess;

// The window with the controls the benchmark presses.
class BenchWindow : public MainWindow {
public:
    BenchWindow() : MainWindow(nullptr, wxID_ANY, wxEmptyString) {}
    using MainWindow::elementDataTable;
    using MainWindow::elementList;
    using MainWindow::generateStabilityButton;
    using MainWindow::stabilityDiagramPanel;
    using MainWindow::StabilityXChoice;
    using MainWindow::StabilityXRange;
    using MainWindow::StabilityYChoice;
    using MainWindow::StabilityYRange;
};

class Swallow : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

Swallow swallow;
BenchWindow* window = nullptr;

using guibench::median;
using guibench::runPending;

void command(wxWindow* control, wxEventType type, int value = 0, const wxString& text = {})
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    event.SetString(text);
    control->GetEventHandler()->ProcessEvent(event);
}

bool pick(wxChoice* choice, const wxString& text)
{
    const int i = choice->FindString(text, true);
    if (i == wxNOT_FOUND)
        return false;
    choice->SetSelection(i);
    command(choice, wxEVT_CHOICE, i, text);
    return true;
}

// Puts a reference cavity into the window as its path, shows it in the list
// with the first propagation selected, runs the refresh chain and picks the
// swept axes: the first propagation's "d" and the folding mirror's "f",
// each over 100 mm.
bool usePath(std::unique_ptr<BeamPath> path)
{
    delete Access::Path(*window);
    Access::CurrentMatrix(*window) = nullptr;
    Access::Path(*window) = path.release();
    Access::BeamPropagation(*window)->setBeamPath(Access::Path(*window));
    Access::dirtyStabilityDiagram(*window);
    Access::refreshElementList(*window);
    window->elementList->SetSelection(referencecavity::firstPropagation);
    Access::refreshElementDataTable(*window);
    Access::testStability(*window);
    window->StabilityXRange->SetValue(100);
    window->StabilityYRange->SetValue(100);
    const bool picked = pick(window->StabilityXChoice, "Propagation1 -> d")
                        && pick(window->StabilityYChoice, "Curved Mirror1 -> f");
    runPending();
    return picked;
}

// Until the map is shown (it is computed off the UI thread), for at most
// ten seconds: a map that never comes fails the benchmark's check instead.
void waitForMap()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Access::computingMap(*window) && std::chrono::steady_clock::now() < deadline)
        runPending();
}

void pressGenerate()
{
    command(window->generateStabilityButton, wxEVT_BUTTON);
    waitForMap();
}

// A map of both kinds of cells shows that the sweep ran over the axes.
bool mapIsMixed()
{
    Stability* map = Access::StabilityDiagram(*window);
    if (!map)
        return false;
    int stable = 0;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j)
            stable += map->getResult(i, j);
    return stable > 0 && stable < 300 * 300;
}

void BM_PressGenerateShortCavity(benchmark::State& state)
{
    if (!usePath(referencecavity::makeShort())) {
        state.SkipWithError("the axes could not be picked");
        return;
    }
    for (auto _ : state) {
        pressGenerate();
        benchmark::DoNotOptimize(Access::StabilityDiagramBitmap(*window));
        state.PauseTiming();
        runPending();  // the repaint, outside the timing
        state.ResumeTiming();
    }
    if (!mapIsMixed())
        state.SkipWithError("no map, or a map of one kind of cell");
    else if (Access::stabilityDiagramTexts(*window).size() != 6)
        state.SkipWithError("the diagram was not labelled");
}
BENCHMARK(BM_PressGenerateShortCavity)->Unit(benchmark::kMillisecond);

// What the click itself holds up the window: the handler returns once the
// map is handed to a worker; the map arrives outside the timing.
void BM_GenerateClickReturns(benchmark::State& state)
{
    if (!usePath(referencecavity::makeShort())) {
        state.SkipWithError("the axes could not be picked");
        return;
    }
    for (auto _ : state) {
        command(window->generateStabilityButton, wxEVT_BUTTON);
        state.PauseTiming();
        waitForMap();
        runPending();
        state.ResumeTiming();
    }
    if (!mapIsMixed())
        state.SkipWithError("no map, or a map of one kind of cell");
}
BENCHMARK(BM_GenerateClickReturns)->Unit(benchmark::kMicrosecond);

// A redraw that composes the picture anew (the marks come from their
// cached picture): the outdated note is switched on and off in turn, so no
// two redraws in a row draw the same thing.
void BM_RedrawDiagramWithMap(benchmark::State& state)
{
    if (!usePath(referencecavity::makeShort())) {
        state.SkipWithError("the axes could not be picked");
        return;
    }
    pressGenerate();
    runPending();
    bool outdated = false;
    for (auto _ : state) {
        outdated = !outdated;
        Access::stabilityDiagramOutdated(*window) = outdated;
        Access::reDrawStabilityDiagram(*window);
    }
    runPending();
    const wxSize size = window->stabilityDiagramPanel->GetClientSize();
    state.counters["panel_w"] = size.x;
    state.counters["panel_h"] = size.y;
    const std::size_t texts = Access::stabilityDiagramTexts(*window).size();
    if (!mapIsMixed() || texts != (outdated ? 8u : 6u))
        state.SkipWithError("no map, or the diagram without its labels and note");
}
BENCHMARK(BM_RedrawDiagramWithMap)->Unit(benchmark::kMillisecond);

// The redraws of one edit after the first: nothing the picture shows has
// changed.
void BM_RedrawUnchangedDiagram(benchmark::State& state)
{
    if (!usePath(referencecavity::makeShort())) {
        state.SkipWithError("the axes could not be picked");
        return;
    }
    pressGenerate();
    runPending();
    Access::stabilityDiagramOutdated(*window) = true;
    Access::reDrawStabilityDiagram(*window);
    for (auto _ : state)
        Access::reDrawStabilityDiagram(*window);
    runPending();
    if (!mapIsMixed() || Access::stabilityDiagramTexts(*window).size() != 8)
        state.SkipWithError("no map, or the diagram without its labels and note");
}
BENCHMARK(BM_RedrawUnchangedDiagram)->Unit(benchmark::kMicrosecond);

// The marks of the same map put one point at a time, on a bitmap of the
// panel's size: what every redraw cost before the marks were cached.
void BM_MarksPointByPointForComparison(benchmark::State& state)
{
    if (!usePath(referencecavity::makeShort())) {
        state.SkipWithError("the axes could not be picked");
        return;
    }
    pressGenerate();
    runPending();
    Stability* map = Access::StabilityDiagram(*window);
    const wxSize size = window->stabilityDiagramPanel->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    long points = 0;
    for (auto _ : state) {
        wxMemoryDC dc(bitmap);
        dc.SetPen(wxPen(wxColour(255, 0, 0), 1, wxPENSTYLE_SOLID));
        points = 0;
        for (int i = 60; i < size.x - 12; ++i)
            for (int j = 6; j < size.y - 30; ++j)
                if (map && map->getResult(static_cast<double>(i) / size.x,
                                          static_cast<double>(j) / size.y)) {
                    dc.DrawPoint(i, j);
                    ++points;
                }
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_MarksPointByPointForComparison)->Unit(benchmark::kMillisecond);

// The plot's edit benchmark (a new length in the property table of the 1 m
// cavity, from the cell-change event to the last redraw), with a map shown
// and, for comparison under the same load, without one.
void editOneMetreCavity(benchmark::State& state, bool withMap)
{
    if (!usePath(referencecavity::makeOneMetre())) {
        state.SkipWithError("the axes could not be picked");
        return;
    }
    if (withMap)
        pressGenerate();
    runPending();
    wxGrid* grid = window->elementDataTable;
    MatrixGenerator* edited = Access::Path(*window)->getElement(referencecavity::firstPropagation);
    std::vector<double> millis;
    int edits = 0;
    bool allApplied = true;
    for (auto _ : state) {
        const double d = edits % 2 ? 500.0 : 500.5;
        grid->SetCellValue(0, 1, edits % 2 ? "500" : "500.5");
        wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_CHANGED, grid, 0, 1);

        const auto start = std::chrono::steady_clock::now();
        grid->GetEventHandler()->ProcessEvent(event);
        const auto end = std::chrono::steady_clock::now();

        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        millis.push_back(1000.0 * seconds);
        ++edits;
        allApplied = allApplied && *edited->getParameter("d") == d
                     && (Access::StabilityDiagram(*window) != nullptr) == withMap
                     && Access::stabilityDiagramOutdated(*window);
        runPending();
    }
    if (!allApplied || (withMap && !mapIsMixed()))
        state.SkipWithError("an edit did not reach the element, or the map was lost");
    state.counters["median_ms"] = median(millis);
}

void BM_EditOneMetreCavityWithMap(benchmark::State& state)
{
    editOneMetreCavity(state, true);
}
BENCHMARK(BM_EditOneMetreCavityWithMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_EditOneMetreCavityWithoutMap(benchmark::State& state)
{
    editOneMetreCavity(state, false);
}
BENCHMARK(BM_EditOneMetreCavityWithoutMap)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv)
{
    return guibench::run(
        argc, argv, "gui_diagram_bench", &swallow, [] { return window = new BenchWindow(); },
        [] { return guibench::isReady(window, Access::StabilityDiagramBitmap(*window) != nullptr); });
}
