// The stability map is the hot loop of the program: the diagram evaluates
// 300 x 300 round trips of both planes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <memory>

#include "bench/referencecavity.h"
#include "lib/beampath.h"
#include "lib/stability.h"

namespace {

// The window's computation: a copy of the user's path, a new 300 x 300 map
// swept over the first propagation's "d" (100 +- 50 mm) and the folding
// mirror's "f" (75 +- 50 mm), both planes.
struct MapRun {
    long stable = 0;
    long unstable = 0;
};

MapRun countMarks(Stability& map)
{
    MapRun r;
    for (int i = 0; i < 300; ++i)
        for (int j = 0; j < 300; ++j)
            (map.getResult(i, j) ? r.stable : r.unstable) += 1;
    return r;
}

void BM_StabilityMap300(benchmark::State& state)
{
    std::unique_ptr<BeamPath> user = referencecavity::makeShort();
    MapRun marks;
    for (auto _ : state) {
        BeamPath copy(*user);
        Stability map(300, 300);
        double* px = copy.getElement(referencecavity::firstPropagation)->getParameter(0);
        double* py = copy.getElement(referencecavity::foldingMirror)->getParameter(0);
        map.set(px, py, 100.0, 100.0, &copy);
        map.generate(Q::undefined);
        state.PauseTiming();
        marks = countMarks(map);
        state.ResumeTiming();
    }
    if (marks.stable == 0 || marks.unstable == 0)
        state.SkipWithError("the map has no stable or no unstable cells");

    // Heap that one map holds once it is computed, plus the object itself
    // (glibc's count of bytes in use).
    BeamPath copy(*user);
    const std::size_t before = mallinfo2().uordblks;
    {
        Stability map(300, 300);
        map.set(copy.getElement(referencecavity::firstPropagation)->getParameter(0),
                copy.getElement(referencecavity::foldingMirror)->getParameter(0), 100.0, 100.0, &copy);
        map.generate(Q::undefined);
        state.counters["map_bytes"] = static_cast<double>(mallinfo2().uordblks - before + sizeof(Stability));
    }
    state.counters["stable"] = static_cast<double>(marks.stable);
    state.counters["unstable"] = static_cast<double>(marks.unstable);
}
BENCHMARK(BM_StabilityMap300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// One round trip of one plane, as BeamPath::systemMatrix forms it for the
// beam plot.
void BM_SystemMatrixOnePlane(benchmark::State& state)
{
    std::unique_ptr<BeamPath> path = referencecavity::makeShort();
    bool stable = true;
    for (auto _ : state) {
        GaussMatrix m = path->systemMatrix(Q::x);
        benchmark::DoNotOptimize(m);
        stable = stable && m.isStable();
    }
    if (!stable || !path->isStable(Q::undefined))
        state.SkipWithError("the reference cavity is not stable");
}
BENCHMARK(BM_SystemMatrixOnePlane)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
