// Mode matching: every pair of a ten-lens list, one lens in each of two
// regions, from a laser's waist to a waist at a fixed place (100 pairs) and
// to a waist whose place floats within a range. The target is at most 1 s
// on this machine; the stock list (40 focal lengths, 1600 pairs) is timed
// for comparison.
#include <benchmark/benchmark.h>

#include "lib/match/modematch.h"

namespace {

ModeMatch::Problem problem(const std::vector<double>& list, double targetLo, double targetHi)
{
    ModeMatch::Problem p;
    p.wavelength = 1.064e-3;
    p.source = ModeMatch::waist(0.4, 0.0, 1.0, p.wavelength);
    p.target = ModeMatch::waistTarget(0.1, p.wavelength, targetLo, targetHi);
    ModeMatch::Lens first, second;
    first.focalLengths = second.focalLengths = list;
    first.from = 20.0;
    first.to = 250.0;
    second.from = 150.0;
    second.to = 550.0;
    p.lenses = {first, second};
    p.minSpacing = 25.0;
    return p;
}

const std::vector<double> kTenLenses = {-100.0, -50.0, 50.0, 75.0, 100.0, 125.0, 150.0, 200.0, 250.0, 300.0};

void run(benchmark::State& state, const ModeMatch::Problem& p)
{
    std::size_t solutions = 0, combinations = 0;
    for (auto _ : state) {
        const std::optional<ModeMatch::Result> r = ModeMatch::solve(p);
        solutions = r ? r->solutions.size() : 0;
        combinations = r ? r->combinations : 0;
        benchmark::DoNotOptimize(solutions);
    }
    state.counters["pairs"] = static_cast<double>(combinations);
    state.counters["solutions"] = static_cast<double>(solutions);
}

void BM_MatchTenLensPairsFixedWaist(benchmark::State& state)
{
    run(state, problem(kTenLenses, 600.0, 600.0));
}
BENCHMARK(BM_MatchTenLensPairsFixedWaist)->Unit(benchmark::kMillisecond);

void BM_MatchTenLensPairsWaistInRange(benchmark::State& state)
{
    run(state, problem(kTenLenses, 580.0, 700.0));
}
BENCHMARK(BM_MatchTenLensPairsWaistInRange)->Unit(benchmark::kMillisecond);

void BM_MatchStockLensPairs(benchmark::State& state)
{
    run(state, problem(ModeMatch::stockLenses(), 600.0, 600.0));
}
BENCHMARK(BM_MatchStockLensPairs)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
