// The beam sampler against closed forms of Gaussian beams. Lengths in mm,
// wavelength 0.001 mm (1 um).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"
#include "tests/testsupport.h"

namespace {

using testsupport::add;
using testsupport::slurp;
using testsupport::exists;

constexpr double lambda = 0.001;
constexpr double pi = 3.14159265358979323846;
constexpr double inf = std::numeric_limits<double>::infinity();

Q beam(double re, double im)
{
    return Q(lambda, re, im);
}

class PropagationTest : public ::testing::Test {
protected:
    BeamPath path;
    Propagation sampler;
};

TEST_F(PropagationTest, FreshOrReboundSamplerHasNoSamples)
{
    EXPECT_EQ(sampler.getBeamPath(), nullptr);
    EXPECT_EQ(sampler.getStepSize(), 0.1);
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 1.0}});
    sampler.setBeamPath(&path);
    sampler.run(beam(0, 100), beam(0, 100), Q::undefined);
    ASSERT_GT(sampler.getSamples(), 0);
    sampler.setBeamPath(&path);
    EXPECT_EQ(sampler.getBeamPath(), &path);
    EXPECT_EQ(sampler.getSamples(), 0);
    EXPECT_EQ(sampler.getSamplez(0), 0.0);
    EXPECT_TRUE(sampler.getSampleQ(0, Q::x) == Complex(0, 0));
    EXPECT_EQ(sampler.minw(Q::x), -1);
    EXPECT_EQ(sampler.maxwValue(Q::x), 0.0);
}

// Positions along open paths of propagation elements (with a thin lens where
// noted): interior samples by repeated addition of the step while the
// length is strictly greater, then the exit, and one sample per thin element
// at its entrance position.
TEST_F(PropagationTest, PositionsFollowTheSamplingRule)
{
    struct Case {
        const char* situation;
        std::vector<double> lengths;  // < 0: a thin lens of f = 100 mm
        double step;
        std::vector<double> positions;
    };
    const std::vector<Case> cases = {
        {"no elements: the starting sample only", {}, 0.1, {0}},
        {"2 mm at 0.5 mm", {2.0}, 0.5, {0, 0.5, 1.0, 1.5, 2.0}},
        {"0.3 mm at the default step", {0.3}, 0.1, {0, 0.1, 0.2, 0.3}},
        {"0.05 mm, shorter than the step: exit only", {0.05}, 0.1, {0, 0.05}},
        {"exactly one step: exit only", {0.5}, 0.5, {0, 0.5}},
        {"1 mm, lens, 1 mm at 0.5 mm", {1.0, -1, 1.0}, 0.5, {0, 0.5, 1.0, 1.0, 1.5, 2.0}},
        {"negative length: exit only, going back", {-1.0}, 0.5, {0, -1.0}},
        {"length 0", {0.0}, 0.1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath p;
        p.setConfiguration(BeamPath::open);
        for (double d : c.lengths)
            if (d < 0 && d == -1 && c.lengths.size() > 1)
                add(p, MatrixGenerator::lens, {{"f", 100.0}});
            else
                add(p, MatrixGenerator::propagation, {{"d", d}});
        Propagation s;
        s.setStepSize(c.step);
        s.setBeamPath(&p);
        s.run(beam(0, 100), beam(0, 200), Q::undefined);
        ASSERT_EQ(s.getSamples(), static_cast<int>(c.positions.size()));
        for (unsigned int k = 0; k < c.positions.size(); ++k)
            EXPECT_NEAR(s.getSamplez(k), c.positions[k], 1e-12) << "position " << k;
        EXPECT_EQ(s.getSamplez(static_cast<unsigned int>(c.positions.size())), 0.0);
    }
}

TEST_F(PropagationTest, StepSizeIgnoresZeroNegativeAndNotANumber)
{
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        sampler.setStepSize(0.25);
        sampler.setStepSize(bad);
        EXPECT_EQ(sampler.getStepSize(), 0.25) << bad;
    }
}

// A free beam with its waist w0 = 0.5 mm at z = 0: zR = pi w0^2 / lambda =
// 785 mm and w(z) = w0 sqrt(1 + (z/zR)^2), R(z) = z (1 + (zR/z)^2).
TEST_F(PropagationTest, FreeBeamFollowsTheGaussianClosedForm)
{
    const double w0 = 0.5, zR = pi * w0 * w0 / lambda;
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 100.0}});
    sampler.setStepSize(0.5);
    sampler.setBeamPath(&path);
    sampler.run(beam(0, zR), beam(0, zR), Q::undefined);
    ASSERT_EQ(sampler.getSamples(), 201);
    for (unsigned int k : {0u, 50u, 100u, 199u, 200u}) {
        const double z = 0.5 * k;
        SCOPED_TRACE(z);
        EXPECT_DOUBLE_EQ(sampler.getSamplez(k), z);
        const double w = w0 * std::sqrt(1 + (z / zR) * (z / zR));
        EXPECT_NEAR(sampler.getSampleQ(k, Q::x).w(), w, 1e-12);
        EXPECT_NEAR(sampler.getSampleQ(k, Q::y).w(), w, 1e-12);
        if (z > 0) {
            EXPECT_NEAR(sampler.getSampleQ(k, Q::x).R(), z * (1 + (zR / z) * (zR / z)), 1e-6);
        }
    }
    EXPECT_EQ(sampler.getSampleQ(0, Q::x).R(), -1.0);  // plane wavefront at the waist
}

// The radii read all at once follow every change of what they are read
// from: a new run, a new beam quality (w grows with sqrt(M^2)), a new path.
TEST_F(PropagationTest, RadiiReadAtOnceFollowRunsAndBeamQuality)
{
    const double w0 = 0.5, zR = pi * w0 * w0 / lambda;
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 100.0}});
    sampler.setStepSize(0.5);
    sampler.setBeamPath(&path);
    auto expectRadii = [&](double waist, double m2) {
        const std::vector<double>& z = sampler.positions();
        ASSERT_EQ(z.size(), 201u);
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            const std::vector<double>& w = sampler.radii(plane);
            ASSERT_EQ(w.size(), z.size());
            const double rayleigh = pi * waist * waist / lambda;
            for (std::size_t k : {0u, 100u, 200u}) {
                const double closed = std::sqrt(m2) * waist * std::sqrt(1 + (z[k] / rayleigh) * (z[k] / rayleigh));
                EXPECT_NEAR(w[k], closed, 1e-12) << "z = " << z[k];
                EXPECT_EQ(w[k], sampler.getSampleW(static_cast<unsigned>(k), plane));
            }
        }
        EXPECT_TRUE(sampler.radii(Q::undefined).empty());
    };
    sampler.run(beam(0, zR), beam(0, zR), Q::undefined);
    expectRadii(w0, 1.0);
    sampler.setM2(4.0, 4.0);
    expectRadii(w0, 4.0);
    sampler.setM2(1.0, 1.0);
    const double w1 = 0.25, zR1 = pi * w1 * w1 / lambda;
    sampler.run(beam(0, zR1), beam(0, zR1), Q::undefined);
    expectRadii(w1, 1.0);
    sampler.setBeamPath(&path);
    EXPECT_TRUE(sampler.positions().empty());
    EXPECT_TRUE(sampler.radii(Q::x).empty());
}

// Two samples at the lens position: before and after the thin element, with
// the same radius; the lookup by position finds the one before the lens.
TEST_F(PropagationTest, ThinElementAddsOneSampleAtItsEntrance)
{
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 10.0}});
    add(path, MatrixGenerator::lens, {{"f", 50.0}});
    add(path, MatrixGenerator::propagation, {{"d", 10.0}});
    sampler.setStepSize(0.5);
    sampler.setBeamPath(&path);
    sampler.run(beam(0, 300), beam(0, 300), Q::undefined);
    ASSERT_EQ(sampler.getSamples(), 1 + 20 + 1 + 20);
    EXPECT_EQ(sampler.getSamplez(20), 10.0);
    EXPECT_EQ(sampler.getSamplez(21), 10.0);
    const Q before = sampler.getSampleQ(20, Q::x), after = sampler.getSampleQ(21, Q::x);
    EXPECT_DOUBLE_EQ(before.w(), after.w());
    EXPECT_NE(before.R(), after.R());
    // 1/R after = 1/R before - 1/f
    EXPECT_NEAR(1 / after.R(), 1 / before.R() - 1 / 50.0, 1e-12);
    const Q found = sampler.getSampleQ(10.0, Q::x);
    EXPECT_EQ(found.Real(), before.Real());
    EXPECT_EQ(found.Imag(), before.Imag());
    EXPECT_EQ(sampler.getSampleQ(10.25, Q::x).Real(), sampler.getSampleQ(22, Q::x).Real());
    EXPECT_TRUE(sampler.getSampleQ(20.5, Q::x) == Complex(0, 0));  // beyond the path
    EXPECT_TRUE(sampler.getSampleQ(std::nan(""), Q::x) == Complex(0, 0));
}

// Plano-concave cavity [flat end mirror, d, curved end mirror ROC]: the
// eigen beam has its waist on the flat mirror with zR^2 = d (ROC - d),
// w0^2 = lambda zR / pi, and on the curved mirror w^2 = (lambda/pi) ROC
// sqrt(d / (ROC - d)). The cavity is sampled one way.
TEST_F(PropagationTest, LinearCavityStartsOnItsEigenBeamAndIsSampledOneWay)
{
    const double d = 100, roc = 400;
    add(path, MatrixGenerator::flatEndMirror);
    add(path, MatrixGenerator::propagation, {{"d", d}});
    add(path, MatrixGenerator::curvedEndMirror, {{"ROC", roc}});
    sampler.setBeamPath(&path);
    sampler.run(path.systemMatrix(Q::x).q0(lambda), path.systemMatrix(Q::y).q0(lambda), Q::undefined);
    const int n = sampler.getSamples();
    ASSERT_GE(n, 1 + 1 + 1000 + 1);
    ASSERT_LE(n, 1 + 1 + 1001 + 1);
    EXPECT_EQ(sampler.getSamplez(static_cast<unsigned int>(n - 1)), d);
    const double zR = std::sqrt(d * (roc - d));
    EXPECT_NEAR(sampler.getSampleQ(0, Q::x).w(), std::sqrt(lambda * zR / pi), 1e-12);
    EXPECT_NEAR(sampler.getSampleQ(static_cast<unsigned int>(n - 1), Q::y).w(),
                std::sqrt(lambda / pi * roc * std::sqrt(d / (roc - d))), 1e-12);
}

// A ring with a tilted focusing mirror (astigmatic) started on the eigen
// beam of each plane comes back to its start radius in both planes.
TEST_F(PropagationTest, RingStartedOnItsEigenBeamReturnsToItsStartRadius)
{
    path.setConfiguration(BeamPath::ring);
    add(path, MatrixGenerator::propagation, {{"d", 120.0}});
    add(path, MatrixGenerator::curvedMirror, {{"f", 100.0}, {"thetax", 0.2}});
    add(path, MatrixGenerator::propagation, {{"d", 80.0}});
    add(path, MatrixGenerator::lens, {{"f", 150.0}});
    ASSERT_TRUE(path.isStable(Q::undefined));
    sampler.setBeamPath(&path);
    sampler.run(path.systemMatrix(Q::x).q0(lambda), path.systemMatrix(Q::y).q0(lambda), Q::undefined);
    const unsigned int last = static_cast<unsigned int>(sampler.getSamples() - 1);
    EXPECT_EQ(sampler.getSamplez(last), 200.0);
    for (Q::beamPlane_ p : {Q::x, Q::y}) {
        SCOPED_TRACE(p);
        const double w0 = sampler.getSampleQ(0u, p).w();
        EXPECT_GT(w0, 0);
        EXPECT_NEAR(sampler.getSampleQ(last, p).w(), w0, 1e-9 * w0);
    }
    EXPECT_NE(sampler.getSampleQ(0u, Q::x).w(), sampler.getSampleQ(0u, Q::y).w());
}

TEST_F(PropagationTest, RefusedRunsKeepThePreviousSamples)
{
    Propagation unbound;
    unbound.run(beam(0, 100), beam(0, 100), Q::undefined);
    EXPECT_EQ(unbound.getSamples(), 0);

    // Linear cavity: stable at d = 100 (ROC 400), unstable at d = 500.
    add(path, MatrixGenerator::flatEndMirror);
    MatrixGenerator* gap = add(path, MatrixGenerator::propagation, {{"d", 100.0}});
    add(path, MatrixGenerator::curvedEndMirror, {{"ROC", 400.0}});
    sampler.setBeamPath(&path);
    sampler.run(path.systemMatrix(Q::x).q0(lambda), path.systemMatrix(Q::y).q0(lambda), Q::undefined);
    const int n = sampler.getSamples();
    const Q lastX = sampler.getSampleQ(static_cast<unsigned int>(n - 1), Q::x);
    *gap->getParameter(0) = 500.0;
    for (Q::beamPlane_ p : {Q::undefined, Q::x, Q::y}) {
        sampler.run(beam(0, 100), beam(0, 100), p);
        ASSERT_EQ(sampler.getSamples(), n);
        EXPECT_EQ(sampler.getSampleQ(static_cast<unsigned int>(n - 1), Q::x).Imag(), lastX.Imag());
    }
    // The same path declared open is sampled whatever its round trip.
    path.setConfiguration(BeamPath::open);
    sampler.run(beam(0, 100), beam(0, 100), Q::undefined);
    EXPECT_EQ(sampler.getSamplez(static_cast<unsigned int>(sampler.getSamples() - 1)), 500.0);
}

// A cavity stable in y only: the folding mirror tilted by 0.5 rad in x
// focuses with f/cos(0.5) = 57.0 mm in x and f cos(0.5) = 43.9 mm in y, and
// with 100 mm and 50 mm arms to flat end mirrors the round trip has
// A + D = -2.37 in x and -1.29 in y. The y run is sampled, a run of x or of
// both planes is refused.
TEST_F(PropagationTest, CavityIsJudgedInThePlanesThatAreRun)
{
    add(path, MatrixGenerator::flatEndMirror);
    add(path, MatrixGenerator::propagation, {{"d", 100.0}});
    add(path, MatrixGenerator::curvedMirror, {{"f", 50.0}, {"thetax", 0.5}});
    add(path, MatrixGenerator::propagation, {{"d", 50.0}});
    add(path, MatrixGenerator::flatEndMirror);
    ASSERT_FALSE(path.isStable(Q::x));
    ASSERT_TRUE(path.isStable(Q::y));
    sampler.setBeamPath(&path);
    const Q qy = path.systemMatrix(Q::y).q0(lambda);
    sampler.run(Q(lambda), qy, Q::x);
    EXPECT_EQ(sampler.getSamples(), 0);
    sampler.run(Q(lambda), qy, Q::undefined);
    EXPECT_EQ(sampler.getSamples(), 0);
    sampler.run(Q(lambda), qy, Q::y);
    EXPECT_GT(sampler.getSamples(), 1500);
    EXPECT_GT(sampler.getSampleQ(0u, Q::y).w(), 0);
    EXPECT_TRUE(sampler.getSampleQ(0u, Q::x) == Complex(0, 0));
    EXPECT_TRUE(sampler.getSampleQ(0u, Q::undefined) == Complex(0, 0));
    EXPECT_TRUE(sampler.getSampleQ(5.0, Q::x) == Complex(0, 0));
    EXPECT_EQ(sampler.minwValue(Q::undefined), 0.0);
    EXPECT_EQ(sampler.maxwValue(Q::x), 0.0);
    EXPECT_EQ(sampler.minw(Q::x), -1);
    EXPECT_GT(sampler.minwValue(Q::y), 0.0);
}

// A beam converging to a waist of zR = 10 mm at z = 50 over 100 mm, sampled
// every 0.5 mm (exact in binary, so sample k sits at z = k/2 and the real
// part of q is exactly z - 50): the narrowest sample is the waist (k = 100);
// z = 0 and z = 100 are equally wide and the lower index is kept; R is most
// negative just before the waist and largest at the waist, where the
// wavefront is plane (R = inf).
TEST_F(PropagationTest, ExtremeSearchesFindTheWaistAndKeepTheLowerIndexOnTies)
{
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 100.0}});
    sampler.setStepSize(0.5);
    sampler.setBeamPath(&path);
    sampler.run(beam(-50, 10), beam(-50, 20), Q::undefined);
    struct Case {
        const char* search;
        int (Propagation::*f)(Q::beamPlane_);
        int index;
    };
    for (const Case& c : {Case{"minw", &Propagation::minw, 100}, Case{"maxw", &Propagation::maxw, 0},
                          Case{"minR", &Propagation::minR, 99}, Case{"maxR", &Propagation::maxR, 100}}) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ((sampler.*c.f)(Q::x), c.index);
        EXPECT_EQ((sampler.*c.f)(Q::y), c.index);
        testing::internal::CaptureStdout();
        EXPECT_EQ((sampler.*c.f)(Q::undefined), c.index);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string("WARNING: plane==Q::undefined in Propagation::") + c.search + "\n");
    }
    // w0^2 = lambda zR / pi; at 50 mm from the waist w^2 = w0^2 (1 + (50/zR)^2).
    const double w0x = std::sqrt(lambda * 10 / pi), w0y = std::sqrt(lambda * 20 / pi);
    EXPECT_NEAR(sampler.minwValue(Q::x), w0x, 1e-12);
    EXPECT_NEAR(sampler.minwValue(Q::y), w0y, 1e-12);
    EXPECT_NEAR(sampler.maxwValue(Q::x), w0x * std::sqrt(1 + 25.0), 1e-12);
    EXPECT_NEAR(sampler.maxwValue(Q::y), w0y * std::sqrt(1 + 6.25), 1e-12);
    EXPECT_NEAR(sampler.minRValue(Q::x), -(0.25 + 100) / 0.5, 1e-9);
    EXPECT_EQ(sampler.maxRValue(Q::y), inf);
    // Over both planes, without a warning line.
    testing::internal::CaptureStdout();
    EXPECT_NEAR(sampler.minwValue(Q::undefined), w0x, 1e-12);
    EXPECT_NEAR(sampler.maxwValue(Q::undefined), w0x * std::sqrt(26.0), 1e-12);
    EXPECT_NEAR(sampler.minRValue(Q::undefined), -(0.25 + 400) / 0.5, 1e-9);
    EXPECT_EQ(sampler.maxRValue(Q::undefined), inf);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// An element typed "inf" or 1e12 mm long used to make the stepping run
// forever or exhaust memory. Infinite elements get no interior samples; a
// run that would exceed maxSamples positions steps its longest elements
// with a larger step and stays within the bound.
TEST_F(PropagationTest, HugeAndInfiniteElementsEndInABoundedRun)
{
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 1.0}});
    MatrixGenerator* huge = add(path, MatrixGenerator::propagation,
                                {{"d", std::numeric_limits<double>::infinity()}});
    sampler.setStepSize(0.25);
    sampler.setBeamPath(&path);
    sampler.run(beam(0, 100), beam(0, 100), Q::x);
    ASSERT_EQ(sampler.getSamples(), 1 + 4 + 1);
    EXPECT_EQ(sampler.getSamplez(5), std::numeric_limits<double>::infinity());

    *huge->getParameter(0) = 1e12;
    sampler.run(beam(0, 100), beam(0, 100), Q::x);
    const int n = sampler.getSamples();
    EXPECT_LE(static_cast<std::size_t>(n), Propagation::maxSamples);
    EXPECT_GE(static_cast<std::size_t>(n), Propagation::maxSamples - 10);
    // The short element keeps its step; the huge one takes what is left.
    for (unsigned int k = 0; k <= 4; ++k)
        EXPECT_EQ(sampler.getSamplez(k), 0.25 * k);
    const double step = sampler.getSamplez(6) - sampler.getSamplez(5);
    const double expected = 1e12 / static_cast<double>(Propagation::maxSamples);
    EXPECT_NEAR(step, expected, 1e-5 * expected);
    EXPECT_EQ(sampler.getSamplez(static_cast<unsigned int>(n - 1)), 1e12 + 1.0);
    EXPECT_GT(sampler.getSampleQ(static_cast<unsigned int>(n - 1), Q::x).w(), 0);

    // A step so small that adding it no longer changes the position.
    *huge->getParameter(0) = 1.0;
    sampler.setStepSize(1e-300);
    sampler.run(beam(0, 100), beam(0, 100), Q::x);
    EXPECT_LE(static_cast<std::size_t>(sampler.getSamples()), Propagation::maxSamples);
    EXPECT_EQ(sampler.getSamplez(static_cast<unsigned int>(sampler.getSamples() - 1)), 2.0);

    *huge->getParameter(0) = std::nan("");
    sampler.setStepSize(0.25);
    sampler.run(beam(0, 100), beam(0, 100), Q::x);
    EXPECT_EQ(sampler.getSamples(), 1 + 4 + 1);
}

// Both sides of the bound, with a 1 mm step (exact in binary): a path of
// exactly maxSamples positions is sampled as always, one more millimetre
// makes the step grow just enough to stay within the bound.
TEST_F(PropagationTest, RunAtTheBoundIsExactAndBeyondItTheStepGrowsJustEnough)
{
    const double bound = static_cast<double>(Propagation::maxSamples);
    path.setConfiguration(BeamPath::open);
    MatrixGenerator* gap = add(path, MatrixGenerator::propagation, {{"d", bound - 1}});
    sampler.setStepSize(1.0);
    sampler.setBeamPath(&path);
    sampler.run(beam(0, 100), beam(0, 100), Q::x);
    ASSERT_EQ(static_cast<std::size_t>(sampler.getSamples()), Propagation::maxSamples);
    for (unsigned int k : {0u, 1u, 2u, 1000u, static_cast<unsigned int>(bound - 2), static_cast<unsigned int>(bound - 1)})
        EXPECT_EQ(sampler.getSamplez(k), static_cast<double>(k));

    *gap->getParameter(0) = bound;
    sampler.run(beam(0, 100), beam(0, 100), Q::x);
    const int n = sampler.getSamples();
    EXPECT_LE(static_cast<std::size_t>(n), Propagation::maxSamples);
    EXPECT_GE(static_cast<std::size_t>(n), Propagation::maxSamples - 1);
    const double step = sampler.getSamplez(1);
    EXPECT_GT(step, 1.0);
    EXPECT_LT(step, 1.0 + 2.0 / bound);
    EXPECT_EQ(sampler.getSamplez(static_cast<unsigned int>(n - 1)), bound);
}

// A Brewster plate of index n is modelled by equivalent air paths: inside it
// the sagittal radius (the plane the "Plane" selector chooses) is the
// equivalent beam's, and the tangential one is n times wider, as refraction
// at Brewster's angle widens the beam by cos(theta_t)/cos(theta_i) = n. The
// beam entering and leaving the plate is the equivalent beam itself.
TEST_F(PropagationTest, InsideABrewsterPlateTheTangentialRadiusIsNTimesWider)
{
    const double n = 1.76;
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 1.0}});
    add(path, MatrixGenerator::brewsterWindow, {{"Thickness", 2.0}, {"Index", n}, {"Plane", 1}});
    add(path, MatrixGenerator::propagation, {{"d", 1.0}});
    sampler.setStepSize(0.5);
    sampler.setBeamPath(&path);
    sampler.run(beam(-2, 5), beam(-2, 5), Q::undefined);
    // z: 0, 0.5, 1 | 1.5, 2, 2.5 inside | 3 exit, 3.5, 4.
    ASSERT_EQ(sampler.getSamples(), 9);
    for (unsigned int i = 0; i < 9; ++i) {
        const double z = sampler.getSamplez(i);
        SCOPED_TRACE(z);
        const bool inside = z > 1.0 && z < 3.0;
        for (Q::beamPlane_ p : {Q::x, Q::y}) {
            const Q q = sampler.getSampleQ(i, p);
            // w of the equivalent beam parameter: sqrt(|q|^2 lambda / (pi Im q)).
            const double equivalent = std::sqrt((q.Real() * q.Real() + q.Imag() * q.Imag()) * lambda / q.Imag() / pi);
            const double factor = inside && p == Q::x ? n : 1.0;  // Plane 1 selects y: x is tangential
            EXPECT_NEAR(sampler.getSampleW(i, p), factor * equivalent, 1e-15);
            ASSERT_TRUE(sampler.getSampleReading(i, p));
            EXPECT_NEAR(sampler.getSampleReading(i, p)->w, factor * equivalent, 1e-15);
        }
    }
    // The plot's range covers the physical curve.
    double widest = 0.0;
    for (unsigned int i = 0; i < 9; ++i)
        widest = std::max(widest, sampler.getSampleW(i, Q::x));
    EXPECT_EQ(sampler.maxwValue(Q::x), widest);

    // The same sampler run again on a path without the plate (the window
    // keeps one sampler): no sample is widened any more.
    path.removeMatrix(1);
    sampler.run(beam(-2, 5), beam(-2, 5), Q::undefined);
    for (unsigned int i = 0; i < static_cast<unsigned int>(sampler.getSamples()); ++i) {
        const Q q = sampler.getSampleQ(i, Q::x);
        EXPECT_NEAR(sampler.getSampleW(i, Q::x),
                    std::sqrt((q.Real() * q.Real() + q.Imag() * q.Imag()) * lambda / q.Imag() / pi), 1e-15)
            << sampler.getSamplez(i);
    }
}

TEST_F(PropagationTest, PlotDataFileHoldsOneRowPerSample)
{
    path.setConfiguration(BeamPath::open);
    add(path, MatrixGenerator::propagation, {{"d", 0.3}});
    const std::string name = testing::TempDir() + "propagation_plot.dat";
    std::remove(name.c_str());
    sampler.setBeamPath(&path);
    sampler.writedata(name);
    EXPECT_FALSE(exists(name)) << "no samples, no file";

    // w = sqrt((a^2 + b^2) lambda / b / pi), R = (a^2 + b^2) / a, inf at a = 0.
    sampler.run(beam(0, pi), beam(0, 2 * pi), Q::undefined);
    sampler.writedata(name);
    EXPECT_EQ(slurp(name),
              "0\t0.0316228\tinf\t0.0447214\tinf\t\n"
              "0.1\t0.0316388\t98.796\t0.044727\t394.884\t\n"
              "0.2\t0.0316868\t49.548\t0.044744\t197.592\t\n"
              "0.3\t0.0317666\t33.1987\t0.0447723\t131.895\t\n");

    sampler.run(beam(0, pi), beam(0, 2 * pi), Q::x);
    sampler.writedata(name);
    EXPECT_EQ(slurp(name),
              "0\t0.0316228\tinf\t0\t0\t\n"
              "0.1\t0.0316388\t98.796\t0\t0\t\n"
              "0.2\t0.0316868\t49.548\t0\t0\t\n"
              "0.3\t0.0317666\t33.1987\t0\t0\t\n");
    std::remove(name.c_str());
}

} // namespace
