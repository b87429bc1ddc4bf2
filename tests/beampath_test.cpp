// System matrix, stability and lengths of beam paths, checked against the
// closed forms of simple resonators and single-pass systems.
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/beampath.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

MatrixGenerator* element(MatrixGenerator::type t, const char* parameter = nullptr,
                         double value = 0)
{
    MatrixGenerator* e = ElementCatalogue::create(t).release();
    if (parameter)
        *e->getParameter(std::string(parameter)) = value;
    return e;
}

MatrixGenerator* propagation(double d) { return element(MatrixGenerator::propagation, "d", d); }
MatrixGenerator* lens(double f) { return element(MatrixGenerator::lens, "f", f); }
MatrixGenerator* flatEnd() { return element(MatrixGenerator::flatEndMirror); }
MatrixGenerator* curvedEnd(double roc) { return element(MatrixGenerator::curvedEndMirror, "ROC", roc); }

MatrixGenerator* brewster(double index, double plane, double thickness)
{
    MatrixGenerator* e = element(MatrixGenerator::brewsterWindow, "Index", index);
    *e->getParameter(std::string("Plane")) = plane;
    *e->getParameter(std::string("Thickness")) = thickness;
    return e;
}

void fill(BeamPath& p, BeamPath::configuration c, std::initializer_list<MatrixGenerator*> elements)
{
    p.setConfiguration(c);
    for (MatrixGenerator* e : elements)
        p << e;
}

const char* configName(BeamPath::configuration c)
{
    switch (c) {
    case BeamPath::open: return "open";
    case BeamPath::cavity: return "cavity";
    case BeamPath::ring: return "ring";
    }
    return "?";
}

void expectMatrix(const GaussMatrix& m, double A, double B, double C, double D, double tol)
{
    EXPECT_NEAR(m.A, A, tol);
    EXPECT_NEAR(m.B, B, tol);
    EXPECT_NEAR(m.C, C, tol);
    EXPECT_NEAR(m.D, D, tol);
    EXPECT_EQ(m.distance, 0.0);
    EXPECT_EQ(m.indexRatio, 1.0);
}

} // namespace

TEST(BeamPathSystemMatrix, EmptyPathIsTheStableUnitMatrixInEveryConfigurationAndPlane)
{
    for (BeamPath::configuration c : {BeamPath::open, BeamPath::cavity, BeamPath::ring}) {
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            SCOPED_TRACE(std::string(configName(c)) + " plane " + std::to_string(plane));
            BeamPath p;
            p.setConfiguration(c);
            expectMatrix(p.systemMatrix(plane), 1, 0, 0, 1, 0);
            EXPECT_TRUE(p.isStable(plane));  // A + D = 2, the inclusive bound
        }
    }
}

TEST(BeamPathSystemMatrix, OneElementLinearCavityIsTheUnitMatrix)
{
    BeamPath p;
    fill(p, BeamPath::cavity, {curvedEnd(100)});
    expectMatrix(p.systemMatrix(Q::x), 1, 0, 0, 1, 0);
}

// Single pass: the matrix on the right acts first, so element 0 is the
// rightmost factor. Closed forms by hand multiplication.
TEST(BeamPathSystemMatrix, OpenPathsMatchTheirClosedForms)
{
    struct Case {
        const char* situation;
        double f;  // lens focal length, mm; 0 = no lens
        double d;  // propagation after it, mm
        double A, B, C, D;
    };
    const Case cases[] = {
        // propagation alone: (1, d; 0, 1)
        {"propagation 250 mm", 0, 250, 1, 250, 0, 1},
        // lens then propagation: (1 - d/f, d; -1/f, 1)
        {"lens f=100, then 50 mm", 100, 50, 0.5, 50, -0.01, 1},
        {"lens f=100, then its focal length", 100, 100, 0, 100, -0.01, 1},
        {"lens f=-50, then 25 mm", -50, 25, 1.5, 25, 0.02, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.situation);
        BeamPath p;
        p.setConfiguration(BeamPath::open);
        if (k.f != 0)
            p << lens(k.f);
        p << propagation(k.d);
        expectMatrix(p.systemMatrix(Q::x), k.A, k.B, k.C, k.D, 1e-12);
    }
}

TEST(BeamPathSystemMatrix, OrderOfAnOpenPathPutsElementZeroFirst)
{
    // Propagation then lens: (1, d; -1/f, 1 - d/f), unlike lens then propagation.
    BeamPath p;
    fill(p, BeamPath::open, {propagation(50), lens(100)});
    expectMatrix(p.systemMatrix(Q::x), 1, 50, -0.01, 0.5, 1e-12);
}

// Half-symmetric resonator: flat end mirror, propagation d, curved end mirror
// of radius R. Round trip from in front of the flat mirror:
//   A = D = 1 - 2d/R, B = 2d - 2d^2/R, C = -2/R; stable exactly for 0 <= d <= R.
TEST(BeamPathSystemMatrix, FlatCurvedCavityMatchesClosedFormAndStabilityRange)
{
    struct Case {
        double R, d;
        bool stable;
    };
    const Case cases[] = {
        {100, 50, true},   {100, 99.9, true}, {100, 100.1, false}, {100, 150, false},
        {100, -0.1, false},
        // R = 128 keeps -2/R exact, so both bounds are met exactly.
        {128, 0, true},    {128, 128, true},  {128, 64, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("R=" + std::to_string(k.R) + " d=" + std::to_string(k.d));
        BeamPath p;
        fill(p, BeamPath::cavity, {flatEnd(), propagation(k.d), curvedEnd(k.R)});
        const double g = 1 - 2 * k.d / k.R;
        expectMatrix(p.systemMatrix(Q::x), g, 2 * k.d - 2 * k.d * k.d / k.R, -2 / k.R, g, 1e-12);
        EXPECT_EQ(p.isStable(Q::x), k.stable);
        EXPECT_EQ(p.isStable(Q::y), k.stable);
        EXPECT_EQ(p.isStable(Q::undefined), k.stable);
    }
}

// Two equal curved end mirrors R at distance d: with g = 1 - d/R the round
// trip has A + D = 4g^2 - 2; stable exactly for 0 <= d <= 2R.
TEST(BeamPathSystemMatrix, SymmetricCavityStableExactlyUpToTwiceTheRadius)
{
    struct Case {
        double R, d;
        bool stable;
    };
    const Case cases[] = {
        {100, 150, true},   // g = -0.5: A + D = -1
        {100, 100, true},   // confocal: A + D = -2
        {100, 199.9, true}, {100, 200.1, false}, {100, 300, false}, {100, -1, false},
        {128, 0, true},     {128, 256, true},  // both bounds exact with R = 128
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("R=" + std::to_string(k.R) + " d=" + std::to_string(k.d));
        BeamPath p;
        fill(p, BeamPath::cavity, {curvedEnd(k.R), propagation(k.d), curvedEnd(k.R)});
        const GaussMatrix m = p.systemMatrix(Q::x);
        const double g = 1 - k.d / k.R;
        EXPECT_NEAR(m.A + m.D, 4 * g * g - 2, 1e-12);
        EXPECT_EQ(p.isStable(Q::x), k.stable);
    }
}

// Reversing a linear cavity moves the reference plane to the other end
// mirror: the round trip changes by a similarity transform, so the trace
// A + D and with it the stability stay.
TEST(BeamPathSystemMatrix, ReversedLinearCavityKeepsTraceAndStability)
{
    struct Case {
        double R1, d1, f, d2, R2;
    };
    const Case cases[] = {
        {200, 80, 150, 60, 500},
        {-300, 40, 50, 120, 100},
        {100, 250, 75, 30, 1e6},  // unstable
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("R1=" + std::to_string(k.R1) + " R2=" + std::to_string(k.R2));
        BeamPath forward, backward;
        fill(forward, BeamPath::cavity,
             {curvedEnd(k.R1), propagation(k.d1), lens(k.f), propagation(k.d2), curvedEnd(k.R2)});
        fill(backward, BeamPath::cavity,
             {curvedEnd(k.R2), propagation(k.d2), lens(k.f), propagation(k.d1), curvedEnd(k.R1)});
        const GaussMatrix a = forward.systemMatrix(Q::x);
        const GaussMatrix b = backward.systemMatrix(Q::x);
        EXPECT_NEAR(a.A + a.D, b.A + b.D, 1e-9 * (1 + std::fabs(a.A + a.D)));
        EXPECT_EQ(forward.isStable(Q::x), backward.isStable(Q::x));
        // Asymmetric cavities: the reference plane did move.
        EXPECT_GT(std::fabs(a.A - b.A), 1e-6);
    }
}

TEST(BeamPathSystemMatrix, RingHasTheMatrixOfTheOpenPath)
{
    BeamPath open, ring;
    fill(open, BeamPath::open, {lens(80), propagation(120), lens(-40), propagation(30)});
    fill(ring, BeamPath::ring, {lens(80), propagation(120), lens(-40), propagation(30)});
    const GaussMatrix a = open.systemMatrix(Q::y);
    const GaussMatrix b = ring.systemMatrix(Q::y);
    EXPECT_EQ(a.A, b.A);
    EXPECT_EQ(a.B, b.B);
    EXPECT_EQ(a.C, b.C);
    EXPECT_EQ(a.D, b.D);
    // (1,30;0,1)(1,0;1/40,1)(1,120;0,1)(1,0;-1/80,1) by hand.
    expectMatrix(a, -1.25, 240, -0.025, 4, 1e-12);
}

// A Brewster plate (n = 1.5, 10 mm, plane of incidence x) acts as 8.01234 mm
// of free space in x and 3.56104 mm in y. Between two mirrors R = 100 at
// 195 mm the x plane exceeds the stability limit 2R = 200 mm, the y plane
// does not; "Plane" = 1 swaps the planes.
TEST(BeamPathStability, BothPlanesMustBeStableForUndefined)
{
    struct Case {
        double d, wplane;
        bool x, y;
    };
    const Case cases[] = {
        {195, 0, false, true},
        {195, 1, true, false},
        {100, 0, true, true},
        {199, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("d=" + std::to_string(k.d) + " plane=" + std::to_string(k.wplane));
        BeamPath p;
        fill(p, BeamPath::cavity,
             {curvedEnd(100), propagation(k.d), brewster(1.5, k.wplane, 10), curvedEnd(100)});
        EXPECT_EQ(p.isStable(Q::x), k.x);
        EXPECT_EQ(p.isStable(Q::y), k.y);
        EXPECT_EQ(p.isStable(Q::undefined), k.x && k.y);
    }
}

TEST(BeamPathStability, InfiniteCoefficientsAreUnstable)
{
    // A fresh curved end mirror has ROC 0: C = -inf, and A + D of the round
    // trip through it is -inf.
    BeamPath p;
    fill(p, BeamPath::cavity, {flatEnd(), propagation(50), curvedEnd(0)});
    EXPECT_FALSE(p.isStable(Q::x));
    EXPECT_FALSE(p.isStable(Q::undefined));
}

TEST(BeamPathSystemMatrix, ReflectsParametersWrittenBetweenCalls)
{
    BeamPath p;
    fill(p, BeamPath::cavity, {flatEnd(), propagation(50), curvedEnd(100)});
    EXPECT_TRUE(p.isStable(Q::x));
    *p.getElement(1)->getParameter(std::string("d")) = 120;
    EXPECT_NEAR(p.systemMatrix(Q::x).A, 1 - 2 * 120 / 100.0, 1e-12);
    EXPECT_FALSE(p.isStable(Q::x));
}

TEST(BeamPathSystemMatrix, UnknownConfigurationReportsWithoutLineEndAndGivesUnitMatrix)
{
    for (int value : {3, 7, -1}) {
        SCOPED_TRACE(value);
        BeamPath p;
        fill(p, static_cast<BeamPath::configuration>(value),
             {flatEnd(), propagation(50), curvedEnd(100)});
        testing::internal::CaptureStdout();
        const GaussMatrix m = p.systemMatrix(Q::x);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: Unknown path confoguration in BeamPath::systemMatrix");
        expectMatrix(m, 1, 0, 0, 1, 0);
        // Lengths of a path that is no cavity: one pass.
        EXPECT_DOUBLE_EQ(p.getPathLength(), 50.0);
    }
}

// Cavity of [end mirror, 100 mm, lens, 50 mm, end mirror]: one way 150 mm,
// the linear round trip passes both propagations twice.
TEST(BeamPathLength, OneWayAndRoundTripLengths)
{
    struct Case {
        BeamPath::configuration c;
        double cavityLength, pathLength;
    };
    const Case cases[] = {
        {BeamPath::cavity, 150, 300},
        {BeamPath::open, 150, 150},
        {BeamPath::ring, 150, 150},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(configName(k.c));
        BeamPath p;
        fill(p, k.c, {flatEnd(), propagation(100), lens(75), propagation(50), curvedEnd(500)});
        EXPECT_DOUBLE_EQ(p.getCavityLength(), k.cavityLength);
        EXPECT_DOUBLE_EQ(p.getPathLength(), k.pathLength);
    }
}

TEST(BeamPathLength, EndElementsCountOnceInALinearCavity)
{
    BeamPath empty;
    EXPECT_EQ(empty.getPathLength(), 0.0);

    // With two elements both are ends: nothing is passed twice.
    BeamPath two;
    fill(two, BeamPath::cavity, {propagation(10), propagation(20)});
    EXPECT_DOUBLE_EQ(two.getPathLength(), 30.0);

    // Extended end elements: only the inner 5 mm is doubled.
    BeamPath three;
    fill(three, BeamPath::cavity, {propagation(1), propagation(5), brewster(1.5, 0, 2)});
    EXPECT_DOUBLE_EQ(three.getCavityLength(), 8.0);
    EXPECT_DOUBLE_EQ(three.getPathLength(), 13.0);
}

// A slab of glass in a linear cavity: flat HR, 50 mm air, flat interface
// 1 -> 1.5, 10 mm glass, flat interface 1.5 -> 1, 50 mm air, concave end
// mirror ROC 200 mm. Paraxially the slab is 10/1.5 mm of air, so the round
// trip from the flat HR is that of the plano-concave cavity of length
// L = 100 + 10/1.5 mm: A = D = 1 - 2L/R, B = 2L(1 - L/R), C = -2/R; its
// eigen wavefront at the flat mirror is plane (1/R = (D - A)/(2B) = 0) and
// its round-trip Gouy phase acos((A + D)/2) = 93.82 degrees. On the way back
// the beam enters the glass at the second interface and leaves it at the
// first: each interface crossed backwards is the one of swapped indices.
TEST(BeamPathSystemMatrix, ASlabInACavityIsItsReducedLengthOfAir)
{
    const double L = 100.0 + 10.0 / 1.5, R = 200.0;
    const double A = 1.0 - 2.0 * L / R;
    auto interface = [](double nIn, double nOut) {
        MatrixGenerator* e = element(MatrixGenerator::flatInterface, "nIn", nIn);
        *e->getParameter(std::string("nOut")) = nOut;
        return e;
    };
    BeamPath slab;
    fill(slab, BeamPath::cavity, {flatEnd(), propagation(50), interface(1.0, 1.5), propagation(10),
                                  interface(1.5, 1.0), propagation(50), curvedEnd(R)});
    for (Q::beamPlane_ plane : {Q::x, Q::y}) {
        SCOPED_TRACE(plane);
        const GaussMatrix m = slab.systemMatrix(plane);
        expectMatrix(m, A, 2.0 * L * (1.0 - L / R), -2.0 / R, A, 1e-12);
        EXPECT_NEAR(A, -0.0667, 5e-5);
        EXPECT_NEAR((m.D - m.A) / (2.0 * m.B), 0.0, 1e-16);
        EXPECT_NEAR(std::acos((m.A + m.D) / 2.0) * 180.0 / M_PI, 93.82, 5e-3);
    }
}

// A round trip referred to a flat end mirror is the one-way matrix followed
// by its reverse, which always has A = D, whatever stands between the
// mirrors: a table of element kinds, each between two gaps, in both planes.
TEST(BeamPathSystemMatrix, ARoundTripFromAFlatEndMirrorHasAEqualToD)
{
    struct Case {
        const char* what;
        MatrixGenerator::type kind;
        std::pair<const char*, double> parameters[4];  // up to the first without name
    };
    // A plain array: this suite counts allocations (below).
    const Case cases[] = {
        {"flat interface", MatrixGenerator::flatInterface, {{"nIn", 1.0}, {"nOut", 1.6}}},
        {"curved interface", MatrixGenerator::curvedInterface, {{"nIn", 1.0}, {"nOut", 1.5}, {"R", 80.0}}},
        {"curved interface, tilted", MatrixGenerator::curvedInterface,
         {{"nIn", 1.0}, {"nOut", 1.5}, {"R", -120.0}, {"ThetaY", 0.4}}},
        {"numerical, A != D", MatrixGenerator::numerical, {{"A", 1.2}, {"B", 5.0}, {"C", 0.01}, {"D", 0.5}}},
        {"numerical, A = D", MatrixGenerator::numerical, {{"A", 0.8}, {"B", 12.0}, {"C", -0.03}, {"D", 0.8}}},
        {"lens", MatrixGenerator::lens, {{"f", 60.0}}},
        {"folding mirror", MatrixGenerator::curvedMirror, {{"f", 75.0}, {"thetax", 0.2}}},
        {"Brewster plate", MatrixGenerator::brewsterWindow, {{"Index", 1.5}, {"Plane", 0.0}, {"Thickness", 5.0}}},
        {"duct", MatrixGenerator::duct, {{"distance", 20.0}, {"n0", 1.8}, {"n2", 0.001}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatrixGenerator* e = ElementCatalogue::create(c.kind).release();
        for (const auto& p : c.parameters)
            if (p.first)
                *e->getParameter(std::string(p.first)) = p.second;
        BeamPath path;
        fill(path, BeamPath::cavity, {flatEnd(), propagation(30), e, propagation(40), curvedEnd(300)});
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            SCOPED_TRACE(plane);
            const GaussMatrix m = path.systemMatrix(plane);
            EXPECT_NEAR(m.A, m.D, 1e-12 * (std::fabs(m.A) + std::fabs(m.D)));
            EXPECT_NE(m.B, 0.0);
        }
    }
}

// The stability map evaluates the system matrix 90 000 times per diagram:
// a call must not touch the heap.
namespace {
bool countAllocations = false;
std::size_t allocations = 0;
} // namespace

void* operator new(std::size_t size)
{
    if (countAllocations)
        ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

TEST(BeamPathSystemMatrix, AllocatesNothingPerCall)
{
    for (BeamPath::configuration c : {BeamPath::open, BeamPath::cavity, BeamPath::ring}) {
        SCOPED_TRACE(configName(c));
        BeamPath p;
        fill(p, c, {curvedEnd(100), propagation(40), lens(60), propagation(70), curvedEnd(300)});
        allocations = 0;
        countAllocations = true;
        double trace = 0;
        for (int i = 0; i < 100; ++i) {
            const GaussMatrix m = p.systemMatrix(Q::x);
            trace += m.A + m.D;
            trace += p.isStable(Q::undefined) ? 1 : 0;
            trace += p.getPathLength();
        }
        countAllocations = false;
        EXPECT_EQ(allocations, 0u);
        EXPECT_TRUE(std::isfinite(trace));
    }
}
