// The solver against resonators whose answers are known in closed form
// (Kogelnik and Li, Appl. Opt. 5, 1550 (1966)); lengths in mm, lambda in um.
//   symmetric, waist in the middle:  w0^2 = (lambda L / 2 pi) sqrt((2R - L) / L)
//   symmetric, on the mirrors:       w^2  = (lambda L / pi) / sqrt(1 - g^2), g = 1 - L/R
//   half-symmetric, flat mirror:     w0^2 = (lambda / pi) sqrt(L (R - L))
#include "lib/solver/solver.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamreading.h"
#include "lib/design/designdocument.h"
#include "lib/io/numbertext.h"
#include "lib/design/setupfile.h"
#include "tests/solvesupport.h"

namespace {

using Design = ::Setup;
constexpr double pi = 3.14159265358979323846;
constexpr double um = 1.064;
constexpr double lambda = um * 1e-3;

Design twoMirror(double L, double R1, double R2)
{
    Design s;
    s.wavelength = um;
    s.elements = {{MatrixGenerator::curvedEndMirror, "M1", {{"ROC", R1}}},
                  {MatrixGenerator::propagation, "Gap", {{"d", L}}},
                  {MatrixGenerator::curvedEndMirror, "M2", {{"ROC", R2}}}};
    return s;
}

Design halfSymmetric(double L, double R)
{
    Design s;
    s.wavelength = um;
    s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                  {MatrixGenerator::propagation, "Gap", {{"d", L}}},
                  {MatrixGenerator::curvedEndMirror, "OC", {{"ROC", R}}}};
    return s;
}

using testsupport::solveProblem;

// A number as typed back, to the last bit.
std::string text(double v)
{
    return numbertext::formatShortest(v);
}

std::vector<double> firstValues(const Solver::Result& r)
{
    std::vector<double> v;
    for (const Solver::Solution& s : r.solutions)
        v.push_back(s.values.front().second);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(Solver, TiedRadiiGiveTheChosenWaistOfASymmetricCavity)
{
    // (2R - L)/L = 3 at R = 200 for L = 100.
    const double L = 100, R = 200;
    const double w0 = std::sqrt(lambda * L / (2 * pi) * std::sqrt((2 * R - L) / L));
    const Design s = twoMirror(L, 500, 500);
    const SolveProblem p = solveProblem(s, {"M1:ROC,M2:ROC=55..1000"}, {"Gap:waist=" + text(w0) + "+-1e-9"});
    std::string why;
    const std::optional<Solver::Result> r = Solver::solve(s, p, {}, &why);
    ASSERT_TRUE(r) << why;
    ASSERT_TRUE(r->converged);
    ASSERT_EQ(r->solutions.size(), 1u);
    const Solver::Solution& best = r->solutions.front();
    // A tie reports each of its parameters under its own key.
    ASSERT_EQ(best.values.size(), 2u);
    EXPECT_EQ(best.values[0].first, "M1:ROC");
    EXPECT_EQ(best.values[1].first, "M2:ROC");
    EXPECT_NEAR(best.values[0].second, R, 1e-5);
    EXPECT_EQ(best.values[1].second, best.values[0].second);
    // dw0/dR from the closed form: w0^2 = c sqrt((2R - L)/L), so
    // dw0/dR = w0 / (2 (2R - L)).
    ASSERT_EQ(best.sensitivity.size(), 1u);
    EXPECT_NEAR(best.sensitivity[0].second[0].second, w0 / (2 * (2 * R - L)), 1e-6 * w0 / (2 * (2 * R - L)));
}

TEST(Solver, EveryDistinctSolutionIsFound)
{
    struct Case {
        const char* what;
        Design design;
        std::vector<std::string> vary;
        std::vector<std::string> targets;
        std::vector<double> expected;  // the first value of each solution
    };
    // Half-symmetric, R = 200: L (R - L) = 7500 at L = 50 and at L = 150.
    const double wFlat = std::sqrt(lambda / pi * std::sqrt(7500.0));
    // Symmetric, L = 100: 1 - g^2 = 3/4 at g = 1/2 (R = 200) and at g = -1/2 (R = 200/3).
    const double wMirror = std::sqrt(lambda * 100 / pi / std::sqrt(0.75));
    const std::string tolerance = "+-1e-10";
    const Case cases[] = {
        {"half-symmetric length for a radius on the flat mirror", halfSymmetric(100, 200),
         {"Gap:d=1..199"}, {"HR:w=" + text(wFlat) + tolerance}, {50, 150}},
        {"symmetric radii for the radius on both mirrors, g and -g", twoMirror(100, 500, 500),
         {"M1:ROC,M2:ROC=55..1000"},
         {"M1:w=" + text(wMirror) + tolerance, "M2:w=" + text(wMirror) + tolerance},
         {200.0 / 3.0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SolveProblem p = solveProblem(c.design, c.vary, c.targets);
        std::string why;
        const std::optional<Solver::Result> r = Solver::solve(c.design, p, {}, &why);
        ASSERT_TRUE(r) << why;
        EXPECT_TRUE(r->converged);
        const std::vector<double> got = firstValues(*r);
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-4 * c.expected[i]);
        for (const Solver::Solution& s : r->solutions)
            EXPECT_TRUE(s.converged);
    }
}

TEST(Solver, AZCavityIsMadeRoundOnItsEndMirrorByTyingItsFoldAngles)
{
    const SetupFile::ReadResult read = SetupFile::read(std::string(QUON_EXAMPLES_DIR) + "/z-cavity.quon");
    ASSERT_TRUE(read) << read.message;
    const Design z = *read.setup;
    const SolveProblem p = solveProblem(z, {"Fold 1:thetax,Fold 2:thetax=0.05..0.3"}, {"OC:round=0+-1e-7"});
    std::string why;
    const std::optional<Solver::Result> r = Solver::solve(z, p, {}, &why);
    ASSERT_TRUE(r) << why;
    ASSERT_TRUE(r->converged);
    // Applied as one command, the design's own analysis has wx = wy on OC.
    DesignDocument doc(z);
    ASSERT_TRUE(doc.apply(Solver::command(z, r->solutions.front())));
    EXPECT_EQ(doc.undoLabel(), "Apply Solution");
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(doc.setup());
    ASSERT_TRUE(a);
    const BeamAnalysis::Element& oc = a->elements.back();
    const double wx = BeamReading::of(*oc.qOut[0])->w, wy = BeamReading::of(*oc.qOut[1])->w;
    EXPECT_NEAR(wx, wy, 1e-7);
    EXPECT_EQ(doc.setup().elements[2].parameters[1].value, doc.setup().elements[6].parameters[1].value);
}

TEST(Solver, AMoveKeepsTheSumOfItsNeighboursAndAMarginIsKept)
{
    // A lens between two gaps of a flat-flat cavity: arms a and b with
    // a + b = 200 and f = 100: half trace 1 - 2(a + b)/f + 2ab/f^2 ... the
    // cavity is stable for a, b <= f; the position moves the lens only.
    Design s;
    s.wavelength = um;
    s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                  {MatrixGenerator::propagation, "A", {{"d", 60}}},
                  {MatrixGenerator::lens, "L", {{"f", 150}}},
                  {MatrixGenerator::propagation, "B", {{"d", 140}}},
                  {MatrixGenerator::flatEndMirror, "OC", {}}};
    SolveProblem p = solveProblem(s, {}, {"length=200"}, {"L=10..190"});
    p.margin = 0.2;
    std::string why;
    const std::optional<Solver::Result> r = Solver::solve(s, p, {}, &why);
    ASSERT_TRUE(r) << why;
    ASSERT_TRUE(r->converged);
    for (const Solver::Solution& solution : r->solutions) {
        ASSERT_EQ(solution.values.size(), 2u);
        EXPECT_EQ(solution.values[0].first, "A:d");
        EXPECT_EQ(solution.values[1].first, "B:d");
        EXPECT_NEAR(solution.values[0].second + solution.values[1].second, 200.0, 1e-9);
        EXPECT_NEAR(solution.values[0].second, solution.variables[0], 1e-9);
        // The margin: |(A + D)/2| <= 0.8 at the answer.
        DesignDocument doc(s);
        ASSERT_TRUE(doc.apply(Solver::command(s, solution)));
        const std::optional<BeamAnalysis> a = AnalysisReport::analyse(doc.setup());
        ASSERT_TRUE(a);
        EXPECT_LE(std::fabs(a->x.halfTrace), 0.8 + 1e-12);
    }
}

// A beam of M^2 = 4 and real radius W = 1 mm, collimated on a lens of focal
// length f: its embedded Gaussian (w = W / M = 0.5 mm, zR = pi w^2 / lambda)
// focuses to m w with m^2 = f^2 / (f^2 + zR^2), and the real waist is M m w.
// The solver must find f = 100 mm from that real waist, as every front end
// reads it.
TEST(Solver, AnOpenPathsBeamQualityIsTheOneEveryFrontEndReads)
{
    Design s;
    s.configuration = BeamPath::open;
    s.wavelength = um;
    s.initialBeam = Design::InitialBeam{{1.0, HUGE_VAL, 4.0}, {1.0, HUGE_VAL, 4.0}};
    s.elements = {{MatrixGenerator::lens, "L", {{"f", 150.0}}},
                  {MatrixGenerator::propagation, "Gap", {{"d", 500.0}}}};
    const double zR = pi * 0.25 / lambda, f = 100.0;
    const double waist = 2.0 * std::sqrt(f * f / (f * f + zR * zR)) * 0.5;
    const SolveProblem p = solveProblem(s, {"L:f=50..200"}, {"Gap:waist=" + text(waist) + "+-1e-9"});
    std::string why;
    const std::optional<Solver::Result> r = Solver::solve(s, p, {}, &why);
    ASSERT_TRUE(r) << why;
    ASSERT_TRUE(r->converged);
    ASSERT_EQ(r->solutions.size(), 1u);
    EXPECT_NEAR(r->solutions[0].variables[0], f, 1e-4);
}

TEST(Solver, VariablesThatWouldOverwriteEachOtherAreRefused)
{
    // HR, A, F1, B, F2, C, OC: moving both folds changes B twice.
    Design s;
    s.wavelength = um;
    s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                  {MatrixGenerator::propagation, "A", {{"d", 100}}},
                  {MatrixGenerator::lens, "F1", {{"f", 100}}},
                  {MatrixGenerator::propagation, "B", {{"d", 100}}},
                  {MatrixGenerator::lens, "F2", {{"f", 100}}},
                  {MatrixGenerator::propagation, "C", {{"d", 100}}},
                  {MatrixGenerator::flatEndMirror, "OC", {}}};
    struct Case {
        std::vector<std::string> vary, moves;
        const char* reason;
    };
    const Case cases[] = {
        {{}, {"F1=50..150", "F2=150..250"}, "two variables change B:d"},
        {{"B:d=50..150"}, {"F1=50..150"}, "two variables change B:d"},
        {{"A:d,A:d=50..150"}, {}, "two variables change A:d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const SolveProblem p = solveProblem(s, c.vary, {"length=300"}, c.moves);
        std::string why;
        EXPECT_FALSE(Solver::solve(s, p, {}, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // Bounds that would make a neighbouring propagation negative.
    std::string why;
    EXPECT_FALSE(SolveProblem::parseMove(s, "F1=-10..150", &why));
    EXPECT_NE(why.find("can move from 0 to 200 mm"), std::string::npos) << why;
}

TEST(Solver, WithoutASolutionTheBestCompromiseIsNotConverged)
{
    // No length of a half-symmetric cavity of R = 200 gives 1 mm on the flat
    // mirror (zR would have to exceed R/2).
    const Design s = halfSymmetric(100, 200);
    const SolveProblem p = solveProblem(s, {"Gap:d=1..199"}, {"HR:w=1"});
    const std::optional<Solver::Result> r = Solver::solve(s, p);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->converged);
    ASSERT_EQ(r->solutions.size(), 1u);
    EXPECT_FALSE(r->solutions[0].converged);
    // The widest beam there is: at L = R/2.
    EXPECT_NEAR(r->solutions[0].variables[0], 100.0, 1e-3);
    // Deterministic for a seed.
    const std::optional<Solver::Result> again = Solver::solve(s, p);
    EXPECT_EQ(Solver::toJson(*again), Solver::toJson(*r));
}

TEST(Solver, ProblemsAreReadAsAUserTypesThem)
{
    const Design s = halfSymmetric(100, 200);
    struct Case {
        const char* text;
        int which;  // 0 variable, 1 move, 2 target
        const char* reason;  // empty: accepted
    };
    const Case cases[] = {
        {"Gap:d=1..199", 0, ""},
        {"Gap:d=199..1", 0, "LO < HI"},
        {"Gap:d=1..inf", 0, "finite"},
        {"Gap:d=1-199", 0, "not a range"},
        {"Gap:f=1..2", 0, "has no parameter 'f'"},
        {"Gap:d", 0, "ELEMENT:PARAM=LO..HI"},
        {"Gap=1..2", 1, "cannot move"},
        {"Nope=1..2", 1, "no element named 'Nope'"},
        {"HR:w=0.15", 2, ""},
        {"HR:w=0.15+-0.001@2", 2, ""},
        {"HR:w=0.15\xC2\xB1" "0.001", 2, ""},
        {"length=300", 2, ""},
        {"HR:length=300", 2, "whole design"},
        {"w=0.1", 2, "needs an element"},
        {"HR:size=1", 2, "no quantity"},
        {"HR:w=abc", 2, "not a finite number"},
        {"HR:w=0.1+-0", 2, "tolerance"},
        {"HR:w=0.1@-1", 2, "weight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        bool ok = false;
        if (c.which == 0)
            ok = SolveProblem::parseVariable(s, c.text, &why).has_value();
        else if (c.which == 1)
            ok = SolveProblem::parseMove(s, c.text, &why).has_value();
        else
            ok = SolveProblem::parseTarget(s, c.text, &why).has_value();
        EXPECT_EQ(ok, std::string(c.reason).empty()) << why;
        if (!ok) {
            EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        }
    }
    const auto t = SolveProblem::parseTarget(s, "HR:w=0.15+-0.001@2");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->value, 0.15);
    EXPECT_EQ(*t->tolerance, 0.001);
    EXPECT_EQ(t->weight, 2.0);
    EXPECT_EQ(t->key, "HR:w");
}

}  // namespace
