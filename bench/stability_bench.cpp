// The stability map is the hot loop of the program: the diagram evaluates
// 300 x 300 round trips of both planes.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "bench/referencecavity.h"
#include "lib/optics/beampath.h"
#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/roundtripkernel.h"
#include "lib/analysis/stability.h"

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

// Selects the kernel's instruction set of the benchmark's argument for the
// benchmark's run, labels the run with it, and puts the previous one back.
class InstructionSet {
public:
    explicit InstructionSet(benchmark::State& state)
        : previous(RoundTripKernel::instructionSet())
    {
        const auto wanted = static_cast<RoundTripKernel::InstructionSet>(state.range(0));
        ok = RoundTripKernel::useInstructionSet(wanted);
        if (!ok)
            state.SkipWithError("the processor lacks this instruction set");
        state.SetLabel(RoundTripKernel::instructionSetName());
    }
    ~InstructionSet() { RoundTripKernel::useInstructionSet(previous); }
    bool ok;

private:
    RoundTripKernel::InstructionSet previous;
};

void BM_StabilityMap300(benchmark::State& state)
{
    const InstructionSet set(state);
    if (!set.ok)
        return;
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
    ->Arg(RoundTripKernel::avx2)
    ->Arg(RoundTripKernel::baseline)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The yardstick of the map, measured in the same run: the same sweep of the
// same cavity with the same products, as a plain loop written for this one
// cavity, one grid point after the other. The matrices come from the path's
// elements (the unchanging ones once, the propagation's once per column, the
// folding mirror's once per row value); every grid point multiplies the 12
// factors of the linear round trip E1 E2 E3 E4 E5 E6 E5 E4 E3 E2 E1 E0 from
// the unit matrix, left to right, by the formula of GaussMatrix::operator*,
// for x, and for y where x is stable, and marks the point by the trace as
// isStable does. What the map costs beyond this is its generality.
struct Abcd {
    double A, B, C, D;
};

inline Abcd abcd(const GaussMatrix& m)
{
    return Abcd{m.A, m.B, m.C, m.D};
}

inline Abcd times(const Abcd& p, const Abcd& m)
{
    return Abcd{p.A * m.A + p.B * m.C, p.A * m.B + p.B * m.D,
                p.C * m.A + p.D * m.C, p.C * m.B + p.D * m.D};
}

constexpr int gridSide = 300;

void inlinedMap(BeamPath& path, std::vector<unsigned char>& marks)
{
    constexpr int n = gridSide;
    MatrixGenerator* propagation = path.getElement(referencecavity::firstPropagation);
    MatrixGenerator* mirror = path.getElement(referencecavity::foldingMirror);
    double* d = propagation->getParameter(0);
    double* f = mirror->getParameter(0);
    const double d0 = *d, f0 = *f, step = 100.0 / n;
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    Abcd fixed[2][7];
    Abcd folding[2][n];
    for (int p = 0; p < 2; ++p) {
        for (unsigned int k : {0u, 3u, 4u, 5u, 6u})
            fixed[p][k] = abcd(path.getElement(k)->generate(planes[p]));
        *f = f0 - n * step / 2;
        for (int j = 0; j < n; ++j) {
            folding[p][j] = abcd(mirror->generate(planes[p]));
            *f = *f + step;
        }
    }
    *f = f0;
    *d = d0 - n * step / 2;
    for (int i = 0; i < n; ++i) {
        const Abcd gap[2] = {abcd(propagation->generate(Q::x)), abcd(propagation->generate(Q::y))};
        for (int j = 0; j < n; ++j) {
            bool stable = true;
            for (int p = 0; p < 2 && stable; ++p) {
                const Abcd* e = fixed[p];
                const Abcd& e1 = gap[p];
                const Abcd& e2 = folding[p][j];
                Abcd m{1, 0, 0, 1};
                m = times(m, e1);
                m = times(m, e2);
                m = times(m, e[3]);
                m = times(m, e[4]);
                m = times(m, e[5]);
                m = times(m, e[6]);
                m = times(m, e[5]);
                m = times(m, e[4]);
                m = times(m, e[3]);
                m = times(m, e2);
                m = times(m, e1);
                m = times(m, e[0]);
                const double t = (m.A + m.D + 2.0) / 4.0;
                stable = t >= 0.0 && t <= 1.0;
            }
            marks[static_cast<std::size_t>(i * n + j)] = stable;
        }
        *d = *d + step;
    }
    *d = d0;
}

void BM_InlinedLoopBaseline300(benchmark::State& state)
{
    std::unique_ptr<BeamPath> user = referencecavity::makeShort();
    std::vector<unsigned char> marks;
    for (auto _ : state) {
        BeamPath copy(*user);
        marks.assign(gridSide * gridSide, 0);
        inlinedMap(copy, marks);
        benchmark::DoNotOptimize(marks.data());
    }
    // The loop must have done the map's work: the same mark at every point.
    BeamPath copy(*user);
    Stability map(gridSide, gridSide);
    map.set(copy.getElement(referencecavity::firstPropagation)->getParameter(0),
            copy.getElement(referencecavity::foldingMirror)->getParameter(0), 100.0, 100.0, &copy);
    map.generate(Q::undefined);
    long stable = 0, differ = 0;
    for (int i = 0; i < gridSide; ++i)
        for (int j = 0; j < gridSide; ++j) {
            const bool mark = marks[static_cast<std::size_t>(i * gridSide + j)] != 0;
            stable += mark;
            differ += mark != map.getResult(i, j);
        }
    if (differ != 0)
        state.SkipWithError("the plain loop marks points differently from the map");
    state.counters["stable"] = static_cast<double>(stable);
}
BENCHMARK(BM_InlinedLoopBaseline300)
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
