// The large stability maps of quon-cli and the Python module: the window's
// 300 x 300 map of the short reference cavity, and the same sweep as a
// StabilityGrid of 300 x 300 and of 1000 x 1000 cells split over two
// threads. The 1000 x 1000 map holds 11.1 times the cells; the target is at
// most 6 times the window's map on two cores.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/referencecavity.h"
#include "lib/design/parameterref.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/design/setup.h"
#include "lib/analysis/stability.h"
#include "lib/analysis/stabilitygrid.h"

namespace {

// Element 1 "d" (100 +- 50 mm) against element 2 "f" (75 +- 50 mm), both
// planes, as BM_StabilityMap300 sweeps it.
StabilityGrid::Request request(const Setup& s, int side, unsigned threads)
{
    StabilityGrid::Request r;
    r.x = *ParameterRef::resolve(s, std::to_string(referencecavity::firstPropagation) + ":d");
    r.y = *ParameterRef::resolve(s, std::to_string(referencecavity::foldingMirror) + ":f");
    r.xWidth = 100.0;
    r.yWidth = 100.0;
    r.nx = side;
    r.ny = side;
    r.plane = Q::undefined;
    r.threads = threads;
    return r;
}

void BM_WindowMap300(benchmark::State& state)
{
    std::unique_ptr<BeamPath> user = referencecavity::makeShort();
    for (auto _ : state) {
        BeamPath copy(*user);
        Stability map(300, 300);
        map.set(copy.getElement(referencecavity::firstPropagation)->getParameter(0),
                copy.getElement(referencecavity::foldingMirror)->getParameter(0), 100.0, 100.0, &copy);
        map.generate(Q::undefined);
        benchmark::DoNotOptimize(map.getResult(0, 0));
    }
    state.SetLabel(RoundTripKernel::instructionSetName());
}
BENCHMARK(BM_WindowMap300)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Arguments: cells per side, threads.
void BM_StabilityGrid(benchmark::State& state)
{
    const Setup s = Setup::fromPath(*referencecavity::makeShort());
    const StabilityGrid::Request r =
        request(s, static_cast<int>(state.range(0)), static_cast<unsigned>(state.range(1)));
    long stable = 0;
    for (auto _ : state) {
        const std::optional<StabilityGrid::Result> grid = StabilityGrid::compute(s, r);
        if (!grid) {
            state.SkipWithError("the map was refused");
            return;
        }
        state.PauseTiming();
        stable = 0;
        for (unsigned char mark : grid->stable)
            stable += mark;
        state.ResumeTiming();
    }
    const long cells = state.range(0) * state.range(0);
    state.SetLabel(RoundTripKernel::instructionSetName());
    if (stable == 0 || stable == cells)
        state.SkipWithError("the map has no stable or no unstable cells");
    state.counters["stable"] = static_cast<double>(stable);
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_StabilityGrid)
    ->Args({300, 2})
    ->Args({1000, 2})
    ->Args({1000, 1})  // the work itself, without the second core
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
