// Tolerance-style batches: many variants of one design, one parameter
// changed, each judged for stability in both planes. Samples per second of
// Sweep (the round-trip kernel, on each instruction set) against the scalar
// path, the parameter written into the path and BeamPath::systemMatrix
// called for both planes, side by side in one run.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/referencecavity.h"
#include "lib/optics/beampath.h"
#include "lib/design/parameterref.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/design/setup.h"
#include "lib/analysis/sweep.h"

namespace {

constexpr int kSamples = 100000;

// The folding mirror's f over 20 .. 160 mm: both planes cross their edges.
std::vector<double> samples()
{
    std::vector<double> v(kSamples);
    for (int i = 0; i < kSamples; ++i)
        v[static_cast<std::size_t>(i)] = 20.0 + 140.0 * i / (kSamples - 1);
    return v;
}

// Argument: the kernel's instruction set (RoundTripKernel::InstructionSet).
void BM_SweepKernelOneThread(benchmark::State& state)
{
    const auto previous = RoundTripKernel::instructionSet();
    if (!RoundTripKernel::useInstructionSet(static_cast<RoundTripKernel::InstructionSet>(state.range(0)))) {
        state.SkipWithError("the processor lacks this instruction set");
        return;
    }
    const Setup setup = Setup::fromPath(*referencecavity::makeShort());
    const ParameterRef f = *ParameterRef::resolve(setup, std::to_string(referencecavity::foldingMirror) + ":f");
    const std::vector<double> values = samples();
    long stable = 0;
    for (auto _ : state) {
        const std::optional<Sweep::Result> r = Sweep::run(setup, f, values, 1);
        if (!r) {
            state.SkipWithError("the sweep was refused");
            break;
        }
        stable = 0;
        for (std::size_t i = 0; i < values.size(); ++i)
            stable += r->stableX[i] && r->stableY[i];
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["stable"] = static_cast<double>(stable);
    state.SetLabel(RoundTripKernel::instructionSetName());
    RoundTripKernel::useInstructionSet(previous);
}
BENCHMARK(BM_SweepKernelOneThread)
    ->Arg(RoundTripKernel::avx2)
    ->Arg(RoundTripKernel::baseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// On every core (argument 0) and on one, side by side: how the threads'
// shares scale.
void BM_SweepKernelThreads(benchmark::State& state)
{
    const Setup setup = Setup::fromPath(*referencecavity::makeShort());
    const ParameterRef f = *ParameterRef::resolve(setup, std::to_string(referencecavity::foldingMirror) + ":f");
    const std::vector<double> values = samples();
    for (auto _ : state)
        if (!Sweep::run(setup, f, values, static_cast<unsigned>(state.range(0)))) {
            state.SkipWithError("the sweep was refused");
            break;
        }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.SetLabel(RoundTripKernel::instructionSetName());
}
BENCHMARK(BM_SweepKernelThreads)
    ->Arg(1)
    ->Arg(0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The scalar path: per sample the value written and both planes' system
// matrices formed by the path, as a front end without the kernel would.
// Only the matrices and the marks: no beam radius, which Sweep forms too.
void BM_SweepScalarPath(benchmark::State& state)
{
    std::unique_ptr<BeamPath> path = referencecavity::makeShort();
    double* f = path->getElement(referencecavity::foldingMirror)->getParameter(0);
    const std::vector<double> values = samples();
    long stable = 0;
    for (auto _ : state) {
        stable = 0;
        for (double v : values) {
            *f = v;
            stable += path->systemMatrix(Q::x).isStable() && path->systemMatrix(Q::y).isStable();
        }
        benchmark::DoNotOptimize(stable);
    }
    state.SetItemsProcessed(state.iterations() * kSamples);
    state.counters["stable"] = static_cast<double>(stable);
}
BENCHMARK(BM_SweepScalarPath)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace
