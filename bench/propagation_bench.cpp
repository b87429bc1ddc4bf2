// Sampling the beam along the 1 m reference cavity, both planes, at the
// default 0.1 mm step: what every edit of the window recomputes.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/referencecavity.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"

namespace {

void BM_SampleOneMetreCavityBothPlanes(benchmark::State& state)
{
    std::unique_ptr<BeamPath> path = referencecavity::makeOneMetre();
    Propagation sampler;
    sampler.setBeamPath(path.get());
    const Q qx = path->systemMatrix(Q::x).q0(0.001);
    const Q qy = path->systemMatrix(Q::y).q0(0.001);
    for (auto _ : state) {
        sampler.run(qx, qy, Q::undefined);
        benchmark::DoNotOptimize(sampler.getSamplez(0));
    }
    // 1005 mm one way at 0.1 mm: about 10 000 positions; a refused run
    // (unstable cavity) would leave none.
    const int samples = sampler.getSamples();
    if (samples < 10000 || sampler.getSampleQ(samples - 1, Q::y).w() <= 0)
        state.SkipWithError("the sampler did not sample the cavity");
    state.counters["samples"] = samples;
}
BENCHMARK(BM_SampleOneMetreCavityBothPlanes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
