// The solver on the short reference cavity (seven elements, an astigmatic
// fold and a Brewster plate): two variables, two targets. The target is a
// solve of at most 50 ms on this machine.
#include <benchmark/benchmark.h>

#include "bench/referencecavity.h"
#include "lib/design/setup.h"
#include "lib/solver/solver.h"

namespace {

void BM_SolveTwoVariables(benchmark::State& state)
{
    std::unique_ptr<BeamPath> path = referencecavity::makeShort();
    Setup setup = Setup::fromPath(*path);
    setup.wavelength = 1.064;
    setup.nameUnnamed();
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

} // namespace
