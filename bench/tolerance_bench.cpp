// Tolerance analysis of the short reference cavity with five spread
// parameters (both arms' lengths around the fold, the fold's focal length
// and tilt, the end mirror's radius), stability alone: samples per second
// of Tolerance (the round-trip kernel in batches, on one thread and on every
// core) against the scalar path, the same draws written into the path and
// BeamPath::systemMatrix called for both planes, side by side in one run.
// With a target on the beam every stable copy takes a full analysis: its
// rate is measured too.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/referencecavity.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/design/setup.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"

namespace {

constexpr std::uint64_t kSamples = 1000000;
constexpr std::uint64_t kSamplesWithTarget = 20000;

const char* const kSpreads[] = {"1:d=abs:5", "2:f=rel:0.02:normal", "3:d=abs:3", "2:thetax=abs:0.01",
                                "6:ROC=rel:0.01"};

ToleranceSpec spec(const Setup& setup, bool target)
{
    ToleranceSpec s;
    s.seed = 1;
    for (const char* text : kSpreads)
        s.spreads.push_back(*ToleranceSpec::parseSpread(setup, text));
    if (target)
        s.targets.push_back(*ToleranceSpec::parseTarget(setup, "6:w=0.137+-0.003"));
    return s;
}

// Argument: threads (0: every core).
void BM_ToleranceKernel(benchmark::State& state)
{
    const Setup setup = Setup::fromPath(*referencecavity::makeShort());
    const ToleranceSpec s = spec(setup, false);
    std::uint64_t stable = 0;
    for (auto _ : state) {
        const std::optional<Tolerance::Partial> r =
            Tolerance::evaluate(setup, s, 0, kSamples, static_cast<unsigned>(state.range(0)));
        if (!r) {
            state.SkipWithError("the analysis was refused");
            break;
        }
        stable = r->stable;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
    state.counters["stable"] = static_cast<double>(stable);
    state.SetLabel(RoundTripKernel::instructionSetName());
}
BENCHMARK(BM_ToleranceKernel)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The scalar path: per sample the five values drawn as Tolerance draws
// them, written into the path, and both planes' system matrices formed.
void BM_ToleranceScalarPath(benchmark::State& state)
{
    std::unique_ptr<BeamPath> path = referencecavity::makeShort();
    const Setup setup = Setup::fromPath(*path);
    const ToleranceSpec s = spec(setup, false);
    std::vector<double*> target;
    std::vector<double> nominal;
    for (const ToleranceSpec::Spread& spread : s.spreads) {
        target.push_back(spread.parameter.in(*path));
        nominal.push_back(*target.back());
    }
    std::uint64_t stable = 0;
    for (auto _ : state) {
        stable = 0;
        for (std::uint64_t i = 0; i < kSamples; ++i) {
            for (std::size_t j = 0; j < s.spreads.size(); ++j) {
                const ToleranceSpec::Spread& spread = s.spreads[j];
                const double u = Tolerance::quantile(s.seed, i, j);
                const double z = spread.shape == ToleranceSpec::Shape::uniform ? 2.0 * u - 1.0
                                                                                : Tolerance::normalQuantile(u);
                *target[j] = spread.kind == ToleranceSpec::Kind::absolute ? nominal[j] + spread.half * z
                                                                          : nominal[j] * (1.0 + spread.half * z);
            }
            stable += path->systemMatrix(Q::x).isStable() && path->systemMatrix(Q::y).isStable();
        }
        benchmark::DoNotOptimize(stable);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamples));
    state.counters["stable"] = static_cast<double>(stable);
}
BENCHMARK(BM_ToleranceScalarPath)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// With a target on the end mirror's beam radius: a full analysis per
// stable copy, one at a time.
void BM_ToleranceWithTarget(benchmark::State& state)
{
    const Setup setup = Setup::fromPath(*referencecavity::makeShort());
    const ToleranceSpec s = spec(setup, true);
    for (auto _ : state) {
        const std::optional<Tolerance::Partial> r = Tolerance::evaluate(setup, s, 0, kSamplesWithTarget);
        if (!r) {
            state.SkipWithError("the analysis was refused");
            break;
        }
        benchmark::DoNotOptimize(r->passed);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kSamplesWithTarget));
}
BENCHMARK(BM_ToleranceWithTarget)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
