// The solver's cost of a batch of points, whose round trips the kernel forms
// all at once, against the cost of each point analysed alone: the same bits
// on every instruction set the processor has, for points inside, on the
// edge of and outside the stable region, and for values that are no
// numbers. Lengths in mm, wavelength in um.
#include "lib/solver/solvecost.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/analysis/roundtripkernel.h"
#include "lib/io/workcount.h"
#include "tests/instructionsets.h"
#include "tests/solvesupport.h"
#include "tests/testsupport.h"

namespace {

using testsupport::element;
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The solver's problem with the stability margin it keeps.
SolveProblem problemOf(const Setup& s, const std::vector<std::string>& vary, const std::vector<std::string>& moves,
                       const std::vector<std::string>& targets, std::optional<double> margin = std::nullopt)
{
    SolveProblem p = testsupport::solveProblem(s, vary, targets, moves);
    p.margin = margin;
    return p;
}

// A Z-shaped cavity folded by a tilted curved mirror: astigmatic, so its
// planes turn unstable at different focal lengths.
Setup zCavity()
{
    Setup s;
    s.wavelength = 1.064;
    s.elements = {element(MatrixGenerator::flatEndMirror, "HR"),
                  element(MatrixGenerator::propagation, "Arm1", {{"d", 100.0}}),
                  element(MatrixGenerator::curvedMirror, "Fold", {{"f", 100.0}, {"thetax", 0.15}}),
                  element(MatrixGenerator::propagation, "Arm2", {{"d", 300.0}}),
                  element(MatrixGenerator::curvedEndMirror, "OC", {{"ROC", 500.0}})};
    return s;
}

// A ring through a glass slab (two flat interfaces), a numerical element
// with A != D and a lens.
Setup ringWithSlab()
{
    Setup s;
    s.wavelength = 0.8;
    s.configuration = BeamPath::ring;
    s.elements = {element(MatrixGenerator::propagation, "In", {{"d", 120.0}}),
                  element(MatrixGenerator::flatInterface, "Entry", {{"nIn", 1.0}, {"nOut", 1.5}}),
                  element(MatrixGenerator::propagation, "Glass", {{"d", 10.0}}),
                  element(MatrixGenerator::flatInterface, "Exit", {{"nIn", 1.5}, {"nOut", 1.0}}),
                  element(MatrixGenerator::numerical, "Block", {{"A", 1.1}, {"B", 3.0}, {"C", -0.004}, {"D", 0.6}}),
                  element(MatrixGenerator::propagation, "Out", {{"d", 80.0}}),
                  element(MatrixGenerator::lens, "Lens", {{"f", 100.0}})};
    return s;
}

// A linear cavity through a tilted curved surface into glass. The surface
// keeps one tilt only: generating its matrix zeroes the smaller angle in
// the element itself, so a point's cost must not depend on the points
// evaluated before it.
Setup tiltedSurface()
{
    Setup s;
    s.wavelength = 1.064;
    s.elements = {element(MatrixGenerator::flatEndMirror, "HR"),
                  element(MatrixGenerator::propagation, "Arm1", {{"d", 50.0}}),
                  element(MatrixGenerator::curvedInterface, "Surface",
                          {{"nIn", 1.0}, {"nOut", 1.5}, {"R", 200.0}, {"ThetaX", 0.0}, {"ThetaY", 0.2}}),
                  element(MatrixGenerator::propagation, "Glass", {{"d", 20.0}}),
                  element(MatrixGenerator::flatInterface, "Back", {{"nIn", 1.5}, {"nOut", 1.0}}),
                  element(MatrixGenerator::propagation, "Arm2", {{"d", 100.0}}),
                  element(MatrixGenerator::curvedEndMirror, "OC", {{"ROC", 500.0}})};
    return s;
}

// A telescope for a typed beam: there is no round trip to screen.
Setup openTelescope()
{
    Setup s;
    s.wavelength = 1.064;
    s.configuration = BeamPath::open;
    s.initialBeam = Setup::InitialBeam{{0.5, inf, 1.0}, {0.4, inf, 1.3}};
    s.elements = {element(MatrixGenerator::propagation, "Gap1", {{"d", 50.0}}),
                  element(MatrixGenerator::lens, "L1", {{"f", 100.0}}),
                  element(MatrixGenerator::propagation, "Gap2", {{"d", 300.0}})};
    return s;
}

struct Case {
    const char* what;
    Setup design;
    SolveProblem problem;
    std::vector<std::vector<double>> points;
};

// Points of a problem of d variables: a grid over the box [lo, hi] with
// 'steps' values per variable, then the special values in every variable.
std::vector<std::vector<double>> pointsOf(const SolveProblem& p, int steps, const std::vector<double>& special)
{
    const std::size_t d = p.variables.size();
    std::vector<std::vector<double>> points;
    std::size_t total = 1;
    for (std::size_t k = 0; k < d; ++k)
        total *= static_cast<std::size_t>(steps);
    for (std::size_t i = 0; i < total; ++i) {
        std::vector<double> x(d);
        std::size_t index = i;
        for (std::size_t k = 0; k < d; ++k) {
            const double t = static_cast<double>(index % static_cast<std::size_t>(steps)) / (steps - 1);
            index /= static_cast<std::size_t>(steps);
            x[k] = p.variables[k].lo + (p.variables[k].hi - p.variables[k].lo) * t;
        }
        points.push_back(x);
    }
    for (double v : special)
        points.push_back(std::vector<double>(d, v));
    return points;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    {
        const Setup s = testsupport::planoConcave(50.0, 100.0);
        SolveProblem p = problemOf(s, {"Gap:d=0..250"}, {}, {"HR:w=0.2"});
        // The edges of stability d = 0 and d = ROC, exactly.
        out.push_back({"plano-concave, the gap through both edges", s, p,
                       pointsOf(p, 101, {-10.0, 0.0, 100.0, 100.0000001, 99.9999999, nan, inf, -inf})});
    }
    {
        const Setup s = zCavity();
        SolveProblem p = problemOf(s, {"Fold:f=20..200"}, {"Fold=20..380"}, {"OC:round=0", "HR:w=0.3"}, 0.05);
        out.push_back({"z-cavity, a focal length and a move, with a margin", s, p, pointsOf(p, 23, {nan, 0.0})});
    }
    {
        const Setup s = zCavity();
        SolveProblem p = problemOf(s, {"Fold:thetax,Fold:thetay=0..0.6", "OC:ROC=-400..2000"}, {}, {"OC:w=0.25"});
        out.push_back({"z-cavity, tied fold angles and the end mirror", s, p, pointsOf(p, 19, {inf, 0.0})});
    }
    {
        const Setup s = ringWithSlab();
        SolveProblem p = problemOf(s, {"Block:A=0.2..2", "Glass:d=0..200", "Lens:f=-200..400"}, {}, {"Lens:w=0.3"});
        out.push_back({"ring through a slab and a numerical element", s, p, pointsOf(p, 9, {nan})});
    }
    {
        const Setup s = tiltedSurface();
        // The tilt grows from row to row of points, within the first batch:
        // from 0.2 on it wins over the surface's other angle.
        SolveProblem p = problemOf(s, {"Arm2:d=0..1500", "Surface:ThetaX=0..0.4"}, {}, {"HR:w=0.2"});
        out.push_back({"a tilted surface that zeroes its smaller angle", s, p, pointsOf(p, 9, {nan})});
    }
    {
        const Setup s = openTelescope();
        SolveProblem p = problemOf(s, {"L1:f=-300..300"}, {}, {"Gap2:waist=0.1"});
        out.push_back({"open telescope", s, p, pointsOf(p, 41, {0.0, nan})});
    }
    return out;
}

using testsupport::EachInstructionSet;

TEST_P(EachInstructionSet, ABatchCostsWhatEachPointCostsAlone)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        std::string why;
        SolveCost batch(c.design, c.problem, &why);
        SolveCost alone(c.design, c.problem, &why);
        ASSERT_TRUE(batch.ready()) << why;
        const std::vector<double> costs = batch.costs(c.points);
        ASSERT_EQ(costs.size(), c.points.size());
        std::size_t beams = 0, screened = 0;
        // Alone in the reverse order: no point may depend on those before it.
        for (std::size_t i = c.points.size(); i-- > 0;) {
            const double expected = alone.cost(alone.evaluate(c.points[i]));
            EXPECT_TRUE(sameBits(costs[i], expected))
                << "point " << i << " (" << c.points[i].front() << ", ...): " << costs[i] << " against " << expected;
            (expected < SolveCost::kNoBeam ? beams : screened) += 1;
        }
        // Each case reaches both sides of the edge, so both ways are compared.
        if (c.design.configuration != BeamPath::open) {
            EXPECT_GT(beams, 0u);
            EXPECT_GT(screened, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernel, EachInstructionSet, testsupport::eachInstructionSet(),
                         testsupport::instructionSetName);

// Plano-concave cavity, g = 1 - d/R: (A + D)/2 = 2g - 1 in both planes,
// stable for 0 <= d <= R. Outside, a point costs kNoBeam (1 + 2 excess)
// with excess = |2g - 1| - 1, and only the stable points (the edges
// included) are analysed.
TEST(SolveCost, UnstablePointsCostTheirDistanceFromTheEdgeAndAreNotAnalysed)
{
    const ::Setup s = testsupport::planoConcave(50.0, 100.0);
    const SolveProblem p = problemOf(s, {"Gap:d=0..400"}, {}, {"HR:w=0.2"});
    SolveCost cost(s, p, nullptr);
    ASSERT_TRUE(cost.ready());
    const std::vector<double> d = {0.0, 25.0, 100.0, 150.0, 200.0, 300.0, -50.0, 400.0};
    std::vector<std::vector<double>> points;
    std::size_t stable = 0;
    for (double v : d) {
        points.push_back({v});
        stable += v >= 0.0 && v <= 100.0;
    }
    WorkCount::begin();
    const std::vector<double> costs = cost.costs(points);
    EXPECT_EQ(WorkCount::of(WorkCount::analysis), stable);
    for (std::size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(d[i]);
        const double g = 1.0 - d[i] / 100.0;
        const double excess = std::fabs(2.0 * g - 1.0) - 1.0;
        if (excess > 0.0) {
            EXPECT_DOUBLE_EQ(costs[i], SolveCost::kNoBeam * (1.0 + 2.0 * excess));
        } else if (d[i] > 0.0 && d[i] < 100.0) {  // on the edges the eigen beam is degenerate
            EXPECT_LT(costs[i], SolveCost::kNoBeam);
        }
    }
}

}  // namespace
