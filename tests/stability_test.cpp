// The stability map against cavities whose stable region is known in closed
// form, and against the beam path's own judgement of each grid point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/stability.h"
#include "tests/testsupport.h"

namespace {

using testsupport::add;
using testsupport::slurp;
using testsupport::exists;

double* parameter(BeamPath& path, int element, int index)
{
    return path.getElement(static_cast<unsigned int>(element))->getParameter(index);
}

// Linear cavity [flat end mirror, d, curved end mirror ROC]: the round trip
// has A + D = 2 - 4 d/ROC, stable exactly for 0 <= d <= ROC (ROC > 0).
std::unique_ptr<BeamPath> planoConcave(double d, double roc)
{
    std::unique_ptr<BeamPath> path(new BeamPath());
    add(*path, MatrixGenerator::flatEndMirror);
    add(*path, MatrixGenerator::propagation, {{"d", d}});
    add(*path, MatrixGenerator::curvedEndMirror, {{"ROC", roc}});
    return path;
}

// What the beam path itself says at every grid point, the parameter values
// formed as the map forms them (repeated addition from the lower end).
// A null x parameter sweeps only y.
std::vector<bool> pathJudgement(BeamPath& path, double* px, double* py, double rangex,
                                double rangey, int nx, int ny, Q::beamPlane_ plane)
{
    double dummy = 0;
    if (px == nullptr)
        px = &dummy;
    const double ox = *px, oy = *py, sx = rangex / nx, sy = rangey / ny;
    std::vector<bool> marks;
    *px = ox - nx * sx / 2;
    for (int i = 0; i < nx; ++i) {
        *py = oy - ny * sy / 2;
        for (int j = 0; j < ny; ++j) {
            marks.push_back(path.isStable(plane));
            *py = *py + sy;
        }
        *px = *px + sx;
    }
    *px = ox;
    *py = oy;
    return marks;
}

TEST(Stability, NewMapComputesNothingBeforeSet)
{
    Stability map(300, 300);
    map.generate(Q::undefined);
    EXPECT_FALSE(map.getResult(0.5, 0.5));
    EXPECT_FALSE(map.writeData(testing::TempDir() + "never.dat"));
    for (double t : {0.0, 0.25, 1.0})
        EXPECT_NEAR(map.getXValue(t), t - 1, 1e-15) << t;
    EXPECT_EQ(map.getErrorMessage(), "");
    EXPECT_EQ(map.getPlane(), Q::undefined);
}

TEST(Stability, ValuesAtFractionsSpanTheRangesAroundTheCurrentValues)
{
    std::unique_ptr<BeamPath> path = planoConcave(100, 50);
    Stability map(300, 300);
    map.set(parameter(*path, 1, 0), parameter(*path, 2, 0), 10, 20, path.get());
    EXPECT_DOUBLE_EQ(map.getXValue(0), 95);
    EXPECT_DOUBLE_EQ(map.getXValue(1), 105);
    EXPECT_DOUBLE_EQ(map.getXValue(0.5), 100);
    EXPECT_DOUBLE_EQ(map.getYValue(0), 40);
    EXPECT_DOUBLE_EQ(map.getYValue(0.5), 50);
}

// d from 79.95 in steps of 4.07, ROC from 81.95 in steps of 4.07: the point
// (i, j) is stable exactly when d <= ROC, that is when i <= j. The centres
// are not reached again by adding the steps, yet both parameters end
// exactly where they started.
TEST(Stability, PlanoConcaveMarksAndExactRestore)
{
    std::unique_ptr<BeamPath> path = planoConcave(100.3, 102.3);
    double* d = parameter(*path, 1, 0);
    double* roc = parameter(*path, 2, 0);
    Stability map(10, 10);
    map.set(d, roc, 40.7, 40.7, path.get());
    map.generate(Q::undefined);
    EXPECT_EQ(*d, 100.3);
    EXPECT_EQ(*roc, 102.3);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(map.getResult(i, j), i <= j) << i << ", " << j;

    // Fractions pick columns t*(n-1), truncated; outside [0, 1] is false.
    EXPECT_TRUE(map.getResult(0.0, 0.0));     // [0][0]
    EXPECT_TRUE(map.getResult(1.0, 1.0));     // [9][9]
    EXPECT_FALSE(map.getResult(1.0, 0.0));    // [9][0]
    EXPECT_TRUE(map.getResult(0.2, 0.25));    // [1][2]
    EXPECT_FALSE(map.getResult(0.25, 0.2));   // [2][1]
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto t : {std::make_pair(1 + 1e-12, 1.0), std::make_pair(0.0, -1e-12),
                   std::make_pair(nan, 0.5), std::make_pair(0.5, nan)})
        EXPECT_FALSE(map.getResult(t.first, t.second)) << t.first << ", " << t.second;
    EXPECT_FALSE(map.getResult(10, 0));
    EXPECT_FALSE(map.getResult(0, -1));

    // Cells are computed once: the same map on a path judged differently
    // (open: stable for d <= 2 ROC) keeps its marks.
    path->setConfiguration(BeamPath::open);
    map.generate(Q::undefined);
    EXPECT_FALSE(map.getResult(9, 0));
    EXPECT_TRUE(map.getResult(0, 0));

    map.reset();
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(map.getResult(i, i));
    const std::string name = testing::TempDir() + "stability_reset.dat";
    std::remove(name.c_str());
    EXPECT_FALSE(map.writeData(name));
    EXPECT_FALSE(exists(name));
}

// A second sweep over a map whose cells are all computed changes none of
// them, in the rows taken sixteen at a time as in the rest. d from 79.95,
// ROC from 61.6, both in steps of 4.07: (i, j) is stable exactly when
// j - i >= 5. Open, the same path is stable for d <= 2 ROC everywhere here.
TEST(Stability, SecondSweepKeepsComputedCells)
{
    std::unique_ptr<BeamPath> path = planoConcave(100.3, 102.3);
    double* d = parameter(*path, 1, 0);
    double* roc = parameter(*path, 2, 0);
    Stability map(10, 20);
    map.set(d, roc, 40.7, 81.4, path.get());
    map.generate(Q::undefined);
    path->setConfiguration(BeamPath::open);
    map.set(d, roc, 40.7, 81.4, path.get());
    map.generate(Q::undefined);
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 20; ++j)
            EXPECT_EQ(map.getResult(i, j), j - i >= 5) << i << ", " << j;
}

TEST(Stability, ZeroRangeEvaluatesTheCentreEverywhere)
{
    for (double roc : {150.0, 50.0}) {
        std::unique_ptr<BeamPath> path = planoConcave(100, roc);
        Stability map(4, 3);
        map.set(parameter(*path, 1, 0), parameter(*path, 2, 0), 0, 0, path.get());
        map.generate(Q::undefined);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(map.getResult(i, j), roc > 100) << roc;
    }
}

// d = 85, 95, 105 and ROC = 90, 100: stable where d <= ROC. Rows come x
// outer, y inner, each value followed by a tab.
TEST(Stability, DataFileListsStablePointsInColumnOrder)
{
    const std::string name = testing::TempDir() + "stability_map.dat";
    std::unique_ptr<BeamPath> path = planoConcave(100, 100);
    Stability map(3, 2);
    map.set(parameter(*path, 1, 0), parameter(*path, 2, 0), 30, 20, path.get());
    map.generate(Q::undefined);
    EXPECT_TRUE(map.writeData(name));
    EXPECT_EQ(slurp(name), "85\t90\t\n85\t100\t\n95\t100\t\n");

    // A convex end mirror: nothing is stable, the file is empty.
    std::unique_ptr<BeamPath> convex = planoConcave(100, -100);
    Stability none(3, 2);
    none.set(parameter(*convex, 1, 0), parameter(*convex, 2, 0), 30, 20, convex.get());
    none.generate(Q::undefined);
    EXPECT_TRUE(none.writeData(name));
    EXPECT_EQ(slurp(name), "");
    std::remove(name.c_str());
}

// The window hands the map a copy of its path and destroys the copy right
// after generate(): from then on the map must neither read nor write the
// path. A map that still held its pointers would sweep the parameters again
// and put back the values of set(), and read freed memory once the path is
// gone (AddressSanitizer reports that).
TEST(Stability, GenerateLetsGoOfThePath)
{
    std::unique_ptr<BeamPath> path = planoConcave(100.3, 102.3);
    double* d = parameter(*path, 1, 0);
    double* roc = parameter(*path, 2, 0);
    Stability map(10, 10);
    map.set(d, roc, 40.7, 40.7, path.get());
    map.generate(Q::undefined);

    // Values the map did not set: a map still bound would sweep over them
    // and put back its own.
    *d = 500;
    *roc = 600;
    map.generate(Q::undefined);
    EXPECT_EQ(*d, 500);
    EXPECT_EQ(*roc, 600);

    path.reset();
    map.generate(Q::x);
    const std::string name = testing::TempDir() + "stability_after_path.dat";
    EXPECT_TRUE(map.writeData(name));
    std::remove(name.c_str());
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(map.getResult(i, j), i <= j) << i << ", " << j;
    EXPECT_DOUBLE_EQ(map.getXValue(0.5), 100.3);
}

// A data file that could not be written is reported, with the system's
// reason; the one-argument form says as much by its result.
TEST(Stability, DataFileFailuresAreReported)
{
    std::unique_ptr<BeamPath> path = planoConcave(100, 100);
    Stability map(3, 2);
    std::string reason = "stale";
    EXPECT_FALSE(map.writeData(testing::TempDir() + "stability_none.dat", &reason));
    EXPECT_EQ(reason, "no stability map has been computed");

    map.set(parameter(*path, 1, 0), parameter(*path, 2, 0), 30, 20, path.get());
    map.generate(Q::undefined);
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"/nonexistent-quon-dir/map.dat", "No such file or directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(map.writeData(c.name, &reason));
        EXPECT_EQ(reason, c.reason);
        EXPECT_FALSE(map.writeData(c.name));
    }
    const std::string name = testing::TempDir() + "stability_written.dat";
    EXPECT_TRUE(map.writeData(name, &reason));
    EXPECT_EQ(reason, "");
    EXPECT_EQ(slurp(name), "85\t90\t\n85\t100\t\n95\t100\t\n");
    std::remove(name.c_str());
}

// The folding mirror tilted by 0.5 rad in x focuses with f/cos(0.5) in x
// and f cos(0.5) in y, so the cavity [flat, d, mirror f, 50 mm, flat] has
// grid points stable in one plane only. The map asked for both planes marks
// them unstable, as the beam plot (BeamPath::isStable(undefined)) does; a
// map of one plane judges that plane alone. A curved interface in the path
// keeps quiet: no plane 'undefined' reaches the elements.
TEST(Stability, AstigmaticCavityIsStableWhereBothPlanesAre)
{
    BeamPath path;
    add(path, MatrixGenerator::flatEndMirror);
    add(path, MatrixGenerator::propagation, {{"d", 100.0}});
    add(path, MatrixGenerator::curvedMirror, {{"f", 50.0}, {"thetax", 0.5}});
    add(path, MatrixGenerator::curvedInterface);
    add(path, MatrixGenerator::propagation, {{"d", 50.0}});
    add(path, MatrixGenerator::flatEndMirror);
    const int n = 40;
    BeamPath reference(path);
    std::vector<bool> x = pathJudgement(reference, parameter(reference, 1, 0), parameter(reference, 2, 0), 60, 40, n, n, Q::x);
    std::vector<bool> y = pathJudgement(reference, parameter(reference, 1, 0), parameter(reference, 2, 0), 60, 40, n, n, Q::y);
    int xOnly = 0, yOnly = 0, both = 0;
    for (int k = 0; k < n * n; ++k) {
        xOnly += x[k] && !y[k];
        yOnly += y[k] && !x[k];
        both += x[k] && y[k];
    }
    ASSERT_GT(xOnly, 0);
    ASSERT_GT(yOnly, 0);
    ASSERT_GT(both, 0);

    for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
        SCOPED_TRACE(plane);
        BeamPath copy(path);
        Stability map(n, n);
        map.set(parameter(copy, 1, 0), parameter(copy, 2, 0), 60, 40, &copy);
        testing::internal::CaptureStdout();
        map.generate(plane);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        int mismatches = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const int k = i * n + j;
                const bool expected = plane == Q::x ? x[k] : plane == Q::y ? y[k] : x[k] && y[k];
                mismatches += map.getResult(i, j) != expected;
            }
        EXPECT_EQ(mismatches, 0);
    }
}

// Marks agree with the beam path's own judgement for every configuration,
// both parameters in one element, and an x value that belongs to no element.
TEST(Stability, MarksAgreeWithThePathAtEveryGridPoint)
{
    struct Case {
        const char* situation;
        BeamPath::configuration c;
        int ex, px, ey, py;  // element and parameter index; ex < 0: not in the path
        double rangex, rangey;
    };
    const std::vector<Case> cases = {
        {"linear, d and f", BeamPath::cavity, 1, 0, 2, 0, 100, 100},
        {"linear, plate thickness and end mirror ROC", BeamPath::cavity, 4, 2, 6, 0, 20, 398},
        {"linear, f and tilt of the same mirror", BeamPath::cavity, 2, 0, 2, 1, 60, 1.0},
        {"linear, last gap and first gap", BeamPath::cavity, 5, 0, 1, 0, 80, 120},
        {"ring, d and f", BeamPath::ring, 1, 0, 2, 0, 400, 150},
        {"open, d and ROC", BeamPath::open, 3, 0, 6, 0, 50, 400},
        {"x value outside the path", BeamPath::cavity, -1, 0, 6, 0, 10, 398},
    };
    const int n = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        // The reference cavity of the benchmarks.
        BeamPath path;
        add(path, MatrixGenerator::flatEndMirror);
        add(path, MatrixGenerator::propagation, {{"d", 100.0}});
        add(path, MatrixGenerator::curvedMirror, {{"f", 75.0}, {"thetax", 0.1}});
        add(path, MatrixGenerator::propagation, {{"d", 60.0}});
        add(path, MatrixGenerator::brewsterWindow, {{"Index", 1.5}, {"Plane", 0.0}, {"Thickness", 5.0}});
        add(path, MatrixGenerator::propagation, {{"d", 40.0}});
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 200.0}});
        path.setConfiguration(c.c);
        BeamPath reference(path);
        double outside = 3;
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            SCOPED_TRACE(plane);
            const std::vector<bool> expected = pathJudgement(
                reference, c.ex < 0 ? nullptr : parameter(reference, c.ex, c.px),
                parameter(reference, c.ey, c.py), c.rangex, c.rangey, n, n, plane);
            Stability map(n, n);
            map.set(c.ex < 0 ? &outside : parameter(path, c.ex, c.px), parameter(path, c.ey, c.py),
                    c.rangex, c.rangey, &path);
            map.generate(plane);
            int mismatches = 0, stable = 0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    mismatches += map.getResult(i, j) != expected[static_cast<std::size_t>(i * n + j)];
                    stable += map.getResult(i, j);
                }
            EXPECT_EQ(mismatches, 0);
            EXPECT_GT(stable, 0);
            EXPECT_LT(stable, n * n);
        }
        EXPECT_EQ(outside, 3);
    }
}

// The other ways the map forms a factor, against the path's own judgement:
// rows in pairs with the last row alone (odd count), a grid taller than the
// map keeps row tables for (its y-only element generated at every point),
// and a swept curved interface, which rewrites its own tilts while it
// generates and so is generated at every point, each swept value advanced
// from what the element left.
TEST(Stability, EveryWayOfFormingAFactorAgreesWithThePath)
{
    struct Case {
        const char* situation;
        int nx, ny;
        int ex, px, ey, py;  // element and parameter index
        double rangex, rangey;
    };
    const Case cases[] = {
        {"odd row count", 5, 7, 1, 0, 4, 0, 200, 300},
        {"taller than the row tables", 2, 4099, 1, 0, 4, 0, 200, 300},
        {"curved interface radius and end mirror", 9, 9, 2, 2, 4, 0, 400, 300},
        {"both tilts of the curved interface", 6, 6, 2, 3, 2, 4, 2.8, 2.8},
        {"the last factor changes along a column", 4, 6, 1, 0, 0, 0, 200, 1990},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 1000.0}});
        add(path, MatrixGenerator::propagation, {{"d", 100.0}});
        add(path, MatrixGenerator::curvedInterface,
            {{"nIn", 1.0}, {"nOut", 1.5}, {"R", 150.0}, {"ThetaX", 0.05}});
        add(path, MatrixGenerator::propagation, {{"d", 50.0}});
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 200.0}});
        int stable = 0;
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            SCOPED_TRACE(plane);
            BeamPath reference(path);
            const std::vector<bool> expected = pathJudgement(
                reference, parameter(reference, c.ex, c.px), parameter(reference, c.ey, c.py),
                c.rangex, c.rangey, c.nx, c.ny, plane);
            BeamPath copy(path);
            Stability map(c.nx, c.ny);
            map.set(parameter(copy, c.ex, c.px), parameter(copy, c.ey, c.py), c.rangex, c.rangey, &copy);
            map.generate(plane);
            int mismatches = 0;
            for (int i = 0; i < c.nx; ++i)
                for (int j = 0; j < c.ny; ++j) {
                    mismatches += map.getResult(i, j) != expected[static_cast<std::size_t>(i * c.ny + j)];
                    stable += map.getResult(i, j);
                }
            EXPECT_EQ(mismatches, 0);
            EXPECT_EQ(*parameter(copy, c.ex, c.px), *parameter(reference, c.ex, c.px));
            EXPECT_EQ(*parameter(copy, c.ey, c.py), *parameter(reference, c.ey, c.py));
        }
        EXPECT_GT(stable, 0);
        EXPECT_LT(stable, 3 * c.nx * c.ny);
    }
}

// A cavity with a glass slab, a numerical element of A != D inside it and a
// curved interface out of it: every element but the propagations is crossed
// backwards on the return pass, as a parameter swept per column, per row or
// not at all. The map marks what the path judges.
TEST(Stability, MarksAgreeWithThePathForInterfacesAndNumericalElements)
{
    struct Case {
        const char* situation;
        int ex, px, ey, py;  // element and parameter index
        double rangex, rangey;
    };
    const Case cases[] = {
        {"numerical A and interface nOut", 3, 0, 2, 1, 0.8, 1.6},
        {"interface nIn and numerical D", 2, 0, 3, 3, 1.6, 1.6},
        {"end mirror ROC and numerical B", 7, 0, 3, 1, 500, 200},
        {"first gap and glass thickness", 1, 0, 4, 0, 160, 40},
    };
    const int nx = 23, ny = 37;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        add(path, MatrixGenerator::flatEndMirror);
        add(path, MatrixGenerator::propagation, {{"d", 80.0}});
        add(path, MatrixGenerator::flatInterface, {{"nIn", 1.0}, {"nOut", 1.5}});
        add(path, MatrixGenerator::numerical, {{"A", 1.1}, {"B", 3.0}, {"C", -0.004}, {"D", 0.6}});
        add(path, MatrixGenerator::propagation, {{"d", 10.0}});
        add(path, MatrixGenerator::curvedInterface, {{"nIn", 1.5}, {"nOut", 1.0}, {"R", -300.0}});
        add(path, MatrixGenerator::propagation, {{"d", 60.0}});
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 250.0}});
        int stable = 0;
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            SCOPED_TRACE(plane);
            BeamPath reference(path);
            const std::vector<bool> expected = pathJudgement(
                reference, parameter(reference, c.ex, c.px), parameter(reference, c.ey, c.py),
                c.rangex, c.rangey, nx, ny, plane);
            BeamPath copy(path);
            Stability map(nx, ny);
            map.set(parameter(copy, c.ex, c.px), parameter(copy, c.ey, c.py), c.rangex, c.rangey, &copy);
            map.generate(plane);
            int mismatches = 0;
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j) {
                    mismatches += map.getResult(i, j) != expected[static_cast<std::size_t>(i * ny + j)];
                    stable += map.getResult(i, j);
                }
            EXPECT_EQ(mismatches, 0);
        }
        EXPECT_GT(stable, 0);
        EXPECT_LT(stable, 3 * nx * ny);
    }
}

// [end mirror ROC, d, a, 5 mm, end mirror 25] with round values: many grid
// points lie exactly on the edge (g1 g2 = 1), where A + D misses +-2 by a
// rounding that depends on how the product is grouped. The map must round
// as the path does.
TEST(Stability, MarksOnTheEdgeOfStabilityAgreeWithThePath)
{
    const int n = 20;
    for (double a : {10.0, 20.0, 50.0, 85.0}) {
        SCOPED_TRACE(a);
        BeamPath path;
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 100.0}});
        add(path, MatrixGenerator::propagation, {{"d", 100.0}});
        add(path, MatrixGenerator::propagation, {{"d", a}});
        add(path, MatrixGenerator::propagation, {{"d", 5.0}});
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 25.0}});
        BeamPath reference(path);
        const std::vector<bool> expected = pathJudgement(
            reference, parameter(reference, 0, 0), parameter(reference, 1, 0), 200, 200, n, n, Q::x);
        Stability map(n, n);
        map.set(parameter(path, 0, 0), parameter(path, 1, 0), 200, 200, &path);
        map.generate(Q::x);
        int mismatches = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                mismatches += map.getResult(i, j) != expected[static_cast<std::size_t>(i * n + j)];
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(Stability, DegenerateGridsAndRangesEndInADefinedState)
{
    std::unique_ptr<BeamPath> path = planoConcave(100, 150);
    double* d = parameter(*path, 1, 0);
    double* roc = parameter(*path, 2, 0);
    struct Case {
        int nx, ny;
        double rangex, rangey;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c : {Case{0, 0, 10, 10}, Case{-3, 5, 10, 10}, Case{1 << 20, 1 << 20, 10, 10},
                          Case{5, 5, inf, 10}, Case{5, 5, std::nan(""), -10}}) {
        SCOPED_TRACE(c.nx);
        Stability map(c.nx, c.ny);
        map.set(d, roc, c.rangex, c.rangey, path.get());
        map.generate(Q::undefined);
        EXPECT_EQ(*d, 100);
        EXPECT_EQ(*roc, 150);
        EXPECT_FALSE(map.getResult(0.5, 0.5));
        EXPECT_FALSE(map.getResult(0, 0));
    }
}

} // namespace
