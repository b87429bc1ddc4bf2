// The solver on the short reference cavity (seven elements, an astigmatic
// fold and a Brewster plate): two variables, two targets. The target is a
// solve of at most 50 ms on this machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/referencecavity.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/design/setup.h"
#include "lib/solver/solvecost.h"
#include "lib/solver/solver.h"

namespace {

// The short reference cavity at 1.064 um, its elements named.
Setup shortCavity()
{
    Setup setup = Setup::fromPath(*referencecavity::makeShort());
    setup.wavelength = 1.064;
    setup.nameUnnamed();
    return setup;
}

void BM_SolveTwoVariables(benchmark::State& state)
{
    const Setup setup = shortCavity();
    SolveProblem problem;
    // The first arm and the fold's focal length for the beam the design
    // has at d1 = 110 mm and f = 80 mm on the end mirror.
    problem.variables.push_back(*SolveProblem::parseVariable(setup, "1:d=60..140"));
    problem.variables.push_back(*SolveProblem::parseVariable(setup, "2:f=50..100"));
    problem.targets.push_back(*SolveProblem::parseTarget(setup, "6:wx=0.13192917025086479+-1e-9"));
    problem.targets.push_back(*SolveProblem::parseTarget(setup, "6:wy=0.1288884878571225+-1e-9"));
    std::size_t solutions = 0;
    bool converged = false;
    for (auto _ : state) {
        const std::optional<Solver::Result> r = Solver::solve(setup, problem);
        solutions = r ? r->solutions.size() : 0;
        converged = r && r->converged;
        benchmark::DoNotOptimize(solutions);
    }
    state.counters["solutions"] = static_cast<double>(solutions);
    state.counters["converged"] = converged ? 1 : 0;
}
BENCHMARK(BM_SolveTwoVariables)->Unit(benchmark::kMillisecond);

// The global phase's sampled points, side by side: the fold's focal length
// and the first arm over a box that is stable in about a third of its area
// (20 to 160 mm, 40 to 200 mm), 512 points on a grid, their costs formed as
// one batch (argument 1: round trips by the kernel, only points with a
// beam analysed) or each analysed alone (argument 0).
void BM_SampleCosts(benchmark::State& state)
{
    const Setup setup = shortCavity();
    SolveProblem problem;
    problem.variables.push_back(*SolveProblem::parseVariable(setup, "1:d=40..200"));
    problem.variables.push_back(*SolveProblem::parseVariable(setup, "2:f=20..160"));
    problem.targets.push_back(*SolveProblem::parseTarget(setup, "6:w=0.13"));
    std::vector<std::vector<double>> points;
    for (int i = 0; i < 32; ++i)
        for (int j = 0; j < 16; ++j)
            points.push_back({40.0 + 160.0 * i / 31, 20.0 + 140.0 * j / 15});
    SolveCost cost(setup, problem, nullptr);
    std::size_t beams = 0;
    for (auto _ : state) {
        std::vector<double> costs;
        if (state.range(0) == 1) {
            costs = cost.costs(points);
        } else {
            for (const std::vector<double>& x : points)
                costs.push_back(cost.cost(cost.evaluate(x)));
        }
        beams = 0;
        for (double c : costs)
            beams += c < SolveCost::kNoBeam;
        benchmark::DoNotOptimize(costs.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points.size()));
    state.counters["with_beam"] = static_cast<double>(beams);
    state.SetLabel(state.range(0) == 1 ? RoundTripKernel::instructionSetName() : "alone");
}
BENCHMARK(BM_SampleCosts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
