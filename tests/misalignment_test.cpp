// The optical axis of a cavity with tilted mirrors against the two-mirror
// formulas of the textbooks.
//
// Two mirrors of radii R1 and R2 at distance L, g_i = 1 - L / R_i. A tilt
// theta_i turns mirror i so that its centre of curvature moves by R_i
// theta_i; the axis, the line through both centres, then meets the mirrors
// at
//   x1 = L (g2 theta1 + theta2) / (1 - g1 g2),
//   x2 = L (theta1 + g1 theta2) / (1 - g1 g2),
// and runs at the angle (x2 - x1) / L from mirror 1 to mirror 2.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lib/analysis/misalignment.h"
#include "lib/design/setup.h"

namespace {

Setup::Element element(MatrixGenerator::type kind, std::vector<Setup::Parameter> parameters,
                       std::string name)
{
    Setup::Element e;
    e.kind = kind;
    e.name = std::move(name);
    e.parameters = std::move(parameters);
    return e;
}

::Setup twoMirrors(double r1, double l, double r2)
{
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        element(MatrixGenerator::curvedEndMirror, {{"ROC", r1}}, "M1"),
        element(MatrixGenerator::propagation, {{"d", l}}, "Gap"),
        element(MatrixGenerator::curvedEndMirror, {{"ROC", r2}}, "M2"),
    };
    return s;
}

struct TiltCase {
    const char* situation;
    double r1, l, r2;
    double theta1, theta2;  // urad
};

TEST(Misalignment, TwoMirrorCavityAgainstTheClosedForm)
{
    const TiltCase cases[] = {
        {"mirror 1 alone", 500, 200, 300, 10, 0},
        {"mirror 2 alone", 500, 200, 300, 0, -25},
        {"both, near-concentric cavity is sensitive", 1000, 1900, 1000, 3, 7},
        {"both, near-planar cavity", 5000, 100, 1e4, -1, 2},
        {"flat mirror 2 (half-symmetric): x1 = x2 = R1 theta1", 400, 150, 1e300, 12, 0},
    };
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(c.situation);
        const double g1 = 1.0 - c.l / c.r1;
        const double g2 = 1.0 - c.l / c.r2;
        const double x1 = c.l * (g2 * c.theta1 + c.theta2) / (1.0 - g1 * g2) * 1e-3;  // mm urad -> um
        const double x2 = c.l * (c.theta1 + g1 * c.theta2) / (1.0 - g1 * g2) * 1e-3;
        const double angle = (x2 - x1) / c.l * 1e3;  // um / mm -> urad

        std::string why;
        const std::optional<Misalignment::Result> r = Misalignment::compute(
            twoMirrors(c.r1, c.l, c.r2), {{0, c.theta1}, {2, c.theta2}}, Q::x, &why);
        ASSERT_TRUE(r) << why;
        ASSERT_EQ(r->elements.size(), 3u);
        const double tol = 1e-9 * (std::fabs(x1) + std::fabs(x2) + std::fabs(angle) + 1.0);
        EXPECT_EQ(r->elements[0].name, "M1");
        EXPECT_NEAR(r->elements[0].offsetUm, x1, tol);
        EXPECT_NEAR(r->elements[0].angleUrad, angle, tol);
        // The gap's exit, just before mirror 2.
        EXPECT_NEAR(r->elements[1].offsetUm, x2, tol);
        EXPECT_NEAR(r->elements[1].angleUrad, angle, tol);
        // Reflected at mirror 2, the axis runs back along itself.
        EXPECT_NEAR(r->elements[2].offsetUm, x2, tol);
        EXPECT_NEAR(r->elements[2].angleUrad, -angle, tol);
    }
}

TEST(Misalignment, NoTiltsNoOffsetAndNoAxisOnTheEdge)
{
    // Without tilts the axis is the untilted one, in both planes.
    ::Setup s = twoMirrors(500, 200, 300);
    for (Q::beamPlane_ p : {Q::x, Q::y}) {
        const std::optional<Misalignment::Result> r = Misalignment::compute(s, {}, p);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->plane, p);
        for (const Misalignment::Element& e : r->elements) {
            EXPECT_EQ(e.offsetUm, 0.0);
            EXPECT_EQ(e.angleUrad, 0.0);
        }
    }
    // A flat-flat cavity has no single axis: (A + D) / 2 = 1.
    ::Setup flatFlat = twoMirrors(1, 100, 1);
    flatFlat.elements[0] = element(MatrixGenerator::flatEndMirror, {}, "M1");
    flatFlat.elements[2] = element(MatrixGenerator::flatEndMirror, {}, "M2");
    const std::optional<Misalignment::Result> flat = Misalignment::compute(flatFlat, {{0, 5}}, Q::x);
    ASSERT_TRUE(flat);
    for (const Misalignment::Element& e : flat->elements) {
        EXPECT_TRUE(std::isnan(e.offsetUm));
        EXPECT_TRUE(std::isnan(e.angleUrad));
    }
}

TEST(Misalignment, FoldMirrorOfALinearCavityTurnsTheBeamOnBothPasses)
{
    // A flat fold halfway in a cavity of two curved mirrors: a fold tilt
    // theta is, for the arm behind it, mirror 2 turned by 2 theta about the
    // fold. Turning mirror 2 about the fold moves its centre by
    // 2 theta (R2 - L2) instead of 2 theta R2: the closed form with
    // theta2' = 2 theta (R2 - L2) / R2 and the axis measured in the unfolded
    // path behind the fold, and x1 is where it meets mirror 1.
    const double r1 = 600, l1 = 120, l2 = 80, r2 = 400, theta = 4;
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        element(MatrixGenerator::curvedEndMirror, {{"ROC", r1}}, "M1"),
        element(MatrixGenerator::propagation, {{"d", l1}}, "Arm1"),
        element(MatrixGenerator::curvedMirror, {{"f", 1e300}}, "Fold"),
        element(MatrixGenerator::propagation, {{"d", l2}}, "Arm2"),
        element(MatrixGenerator::curvedEndMirror, {{"ROC", r2}}, "M2"),
    };
    const double l = l1 + l2;
    const double g1 = 1.0 - l / r1;
    const double g2 = 1.0 - l / r2;
    // Behind the fold the unfolded arm is turned by 2 theta about the fold,
    // which carries mirror 2's centre by 2 theta (R2 - L2) relative to the
    // line of arm 1.
    const double shift = 2.0 * theta * (r2 - l2);  // mm urad
    // A centre of curvature moved by s acts as a tilt s / R2.
    const double theta2 = shift / r2;
    const double x1 = l * theta2 / (1.0 - g1 * g2) * 1e-3;
    std::string why;
    const std::optional<Misalignment::Result> r = Misalignment::compute(s, {{2, theta}}, Q::x, &why);
    ASSERT_TRUE(r) << why;
    EXPECT_NEAR(r->elements[0].offsetUm, x1, 1e-9 * std::fabs(x1));
}

TEST(Misalignment, Refusals)
{
    ::Setup s = twoMirrors(500, 200, 300);
    std::string why;
    EXPECT_FALSE(Misalignment::mirror(s, "Gap", &why));
    EXPECT_NE(why.find("only mirrors can be tilted"), std::string::npos) << why;
    EXPECT_FALSE(Misalignment::mirror(s, "M3", &why));
    EXPECT_EQ(why.rfind("no element named 'M3'; the elements are 'M1', ", 0), 0u) << why;
    EXPECT_EQ(Misalignment::mirror(s, "M2"), std::optional<std::size_t>(2));
    EXPECT_EQ(Misalignment::mirror(s, "0"), std::optional<std::size_t>(0));
    EXPECT_FALSE(Misalignment::compute(s, {{1, 5}}, Q::x, &why));
    s.configuration = BeamPath::open;
    EXPECT_FALSE(Misalignment::compute(s, {{0, 5}}, Q::x, &why));
    EXPECT_NE(why.find("linear cavity or a ring"), std::string::npos) << why;
}

} // namespace
