// The order of the factors of a system matrix, left to right, by element
// index, and the direction the beam crosses each: the one plan that
// BeamPath::systemMatrix and the stability maps all follow.
#include "lib/optics/beampath.h"
#include "lib/optics/elementcatalogue.h"
#include "lib/optics/roundtrip.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/optics/matrixgenerator.h"

namespace {

constexpr double kFlat = 0.0;  // a case without radius: the flat interface

// Element indices left to right; an element crossed backwards as ~index.
std::vector<int> order(const RoundTrip& trip)
{
    std::vector<int> elements;
    for (int k = 0; k < trip.factors(); ++k)
        elements.push_back(trip.backwards(k) ? ~trip.element(k) : trip.element(k));
    return elements;
}

TEST(RoundTrip, FactorsFromLeftToRight)
{
    struct Case {
        BeamPath::configuration c;
        int elements;
        std::vector<int> factors;
    };
    const std::vector<Case> cases = {
        // One pass, and a ring's round trip: the first element acts first,
        // so it stands rightmost.
        {BeamPath::open, 0, {}},
        {BeamPath::open, 1, {0}},
        {BeamPath::open, 4, {3, 2, 1, 0}},
        {BeamPath::ring, 3, {2, 1, 0}},
        // Linear cavity from in front of element 0: out to the far end
        // mirror and back, the end mirrors once, every inner element twice,
        // the second time (the left-hand factors) from its far side.
        {BeamPath::cavity, 0, {}},
        {BeamPath::cavity, 1, {}},
        {BeamPath::cavity, 2, {1, 0}},
        {BeamPath::cavity, 3, {~1, 2, 1, 0}},
        {BeamPath::cavity, 5, {~1, ~2, ~3, 4, 3, 2, 1, 0}},
        {BeamPath::cavity, -2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.c) + ", " + std::to_string(c.elements) + " elements");
        const RoundTrip trip(c.c, c.elements);
        EXPECT_TRUE(trip.known());
        EXPECT_EQ(order(trip), c.factors);
    }
}

TEST(RoundTrip, AValueThatIsNoConfigurationHasNoFactors)
{
    for (int value : {3, -1, 100}) {
        const RoundTrip trip(static_cast<BeamPath::configuration>(value), 4);
        EXPECT_FALSE(trip.known()) << value;
        EXPECT_EQ(trip.factors(), 0) << value;
    }
}

std::unique_ptr<MatrixGenerator> make(MatrixGenerator::type kind,
                                      std::vector<std::pair<std::string, double>> values)
{
    std::unique_ptr<MatrixGenerator> e(ElementCatalogue::create(kind).release());
    for (const auto& v : values)
        *e->getParameter(v.first) = v.second;
    return e;
}

// An interface crossed backwards is the interface from nOut to nIn, its
// radius mirrored (a surface convex towards the beam is concave from the
// other side) and, tilted, met at the angle of refraction
// asin(sin(theta) nIn / nOut) and left at theta. The interfaces' own
// closed forms: in the tilted plane A = cos(theta2)/cos(theta), D = nIn
// cos(theta)/(nOut cos(theta2)), C = N / (R nOut cos(theta) cos(theta2)) with
// N = nOut cos(theta2) - nIn cos(theta); in the other plane A = 1,
// D = nIn/nOut, C = N / (R nOut).
TEST(RoundTrip, AnInterfaceCrossedBackwardsIsTheInterfaceOfSwappedIndices)
{
    struct Case {
        const char* what;
        double nIn, nOut, R, theta;
    };
    const Case cases[] = {
        {"flat, into glass", 1.0, 1.5, kFlat, 0.0},
        {"flat, out of glass", 1.7, 1.0, kFlat, 0.0},
        {"curved, into glass", 1.0, 1.5, 150.0, 0.0},
        {"curved, out of a crystal", 2.2, 1.0, -40.0, 0.0},
        {"curved and tilted", 1.0, 1.5, 120.0, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double theta2 = std::asin(std::sin(c.theta) * c.nIn / c.nOut);
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            SCOPED_TRACE(plane);
            GaussMatrix forward, swapped;
            if (c.R == kFlat) {
                forward = make(MatrixGenerator::flatInterface, {{"nIn", c.nIn}, {"nOut", c.nOut}})
                              ->generate(plane);
                swapped = make(MatrixGenerator::flatInterface, {{"nIn", c.nOut}, {"nOut", c.nIn}})
                              ->generate(plane);
            } else {
                forward = make(MatrixGenerator::curvedInterface,
                               {{"nIn", c.nIn}, {"nOut", c.nOut}, {"R", c.R}, {"ThetaX", c.theta}})
                              ->generate(plane);
                swapped = make(MatrixGenerator::curvedInterface,
                               {{"nIn", c.nOut}, {"nOut", c.nIn}, {"R", -c.R}, {"ThetaX", theta2}})
                              ->generate(plane);
            }
            const GaussMatrix back = RoundTrip::reversed(forward);
            const double tol = 1e-14;
            EXPECT_NEAR(back.A, swapped.A, tol);
            EXPECT_EQ(back.B, 0.0);
            EXPECT_NEAR(back.C, swapped.C, tol);
            EXPECT_NEAR(back.D, swapped.D, tol);
            EXPECT_NEAR(back.indexRatio, c.nIn / c.nOut, tol);
            // The closed form itself, for the tilted plane.
            const bool tilted = plane == Q::x && c.theta != 0.0;
            const double c1 = std::cos(tilted ? c.theta : 0.0);
            const double c2 = std::cos(tilted ? theta2 : 0.0);
            EXPECT_NEAR(back.A, c1 / c2, tol);
            EXPECT_NEAR(back.D, c.nOut * c2 / (c.nIn * c1), tol);
            if (c.R != kFlat) {
                const double N = c.nOut * std::cos(theta2) - c.nIn * std::cos(c.theta);
                EXPECT_NEAR(back.C, N / (c.R * c.nIn * c1 * c2), tol);
            }
        }
    }
}

// A numerical element [[A, B], [C, D]] of determinant d = nIn/nOut crossed
// backwards is [[D, B], [C, A]] / d. Forth, onto a flat mirror and back is
// then [[AD + BC, 2BD], [2AC, AD + BC]] / d: A = D, as for every round trip
// referred to a flat mirror.
TEST(RoundTrip, ANumericalElementCrossedBackwards)
{
    GaussMatrix m(1.2, 5.0, 0.01, 0.5, 0.0);  // d = 0.6 - 0.05 = 0.55
    const GaussMatrix back = RoundTrip::reversed(m);
    const double d = 0.55;
    EXPECT_NEAR(back.A, 0.5 / d, 1e-14);
    EXPECT_NEAR(back.B, 5.0 / d, 1e-14);
    EXPECT_NEAR(back.C, 0.01 / d, 1e-14);
    EXPECT_NEAR(back.D, 1.2 / d, 1e-14);
    const GaussMatrix there = back * m;
    EXPECT_NEAR(there.A, there.D, 1e-14);
    EXPECT_NEAR(there.A, (1.2 * 0.5 + 5.0 * 0.01) / d, 1e-14);
    EXPECT_NEAR(there.B, 2 * 5.0 * 0.5 / d, 1e-13);
}

// Symmetric elements in one medium are their own reverse, to the bit, so
// designs without interfaces or numerical elements keep every result.
TEST(RoundTrip, SymmetricElementsAreTheirOwnReverseToTheBit)
{
    const std::unique_ptr<MatrixGenerator> elements[] = {
        make(MatrixGenerator::propagation, {{"d", 37.3}}),
        make(MatrixGenerator::lens, {{"f", 41.7}}),
        make(MatrixGenerator::curvedMirror, {{"f", 75.0}, {"thetax", 0.1}}),
        make(MatrixGenerator::brewsterWindow, {{"Index", 1.5}, {"Thickness", 5.0}}),
        make(MatrixGenerator::duct, {{"n0", 1.8}, {"n2", 0.01}, {"distance", 33.0}}),
        make(MatrixGenerator::numerical, {{"A", 0.3}, {"B", 7.0}, {"C", -0.13}, {"D", 0.3}}),
    };
    for (const auto& e : elements)
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            SCOPED_TRACE(e->getTypeString());
            const GaussMatrix m = e->generate(plane);
            const GaussMatrix back = RoundTrip::reversed(m);
            EXPECT_EQ(back.A, m.A);
            EXPECT_EQ(back.B, m.B);
            EXPECT_EQ(back.C, m.C);
            EXPECT_EQ(back.D, m.D);
            EXPECT_EQ(back.indexRatio, m.indexRatio);
        }
}

} // namespace
