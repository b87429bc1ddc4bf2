// The stability map is the hot loop of the program: the diagram evaluates
// 300 x 300 round trips of both planes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/referencecavity.h"
#include "lib/beampath.h"
#include "lib/stability.h"

namespace {

// 300 x 300 map of the short reference cavity over the first propagation's
// "d" and the folding mirror's "f", both planes, as the diagram computes it
// (on a copy of the user's path, with a new map each time).
void BM_StabilityMap300(benchmark::State& state)
{
    std::unique_ptr<BeamPath> user = referencecavity::makeShort();
    long stable = 0, unstable = 0;
    for (auto _ : state) {
        BeamPath copy(*user);
        Stability map(300, 300);
        double* px = copy.getElement(referencecavity::firstPropagation)->getParameter(0);
        double* py = copy.getElement(referencecavity::foldingMirror)->getParameter(0);
        map.set(px, py, 100.0, 100.0, &copy);
        map.generate(Q::undefined);
        state.PauseTiming();
        stable = unstable = 0;
        for (int i = 0; i < 300; ++i)
            for (int j = 0; j < 300; ++j)
                (map.getResult(i, j) ? stable : unstable) += 1;
        state.ResumeTiming();
    }
    if (stable == 0 || unstable == 0)
        state.SkipWithError("the map has no stable or no unstable cells");
    state.counters["stable"] = static_cast<double>(stable);
    state.counters["unstable"] = static_cast<double>(unstable);
}
BENCHMARK(BM_StabilityMap300)->Unit(benchmark::kMillisecond);

// One round trip of one plane: the unit of work of the map.
void BM_SystemMatrixOnePlane(benchmark::State& state)
{
    std::unique_ptr<BeamPath> path = referencecavity::makeShort();
    bool stable = true;
    for (auto _ : state) {
        GaussMatrix m = path->systemMatrix(Q::x);
        benchmark::DoNotOptimize(m);
        stable = stable && m.isStable();
    }
    if (!stable)
        state.SkipWithError("the reference cavity is not stable in x");
}
BENCHMARK(BM_SystemMatrixOnePlane);

} // namespace
