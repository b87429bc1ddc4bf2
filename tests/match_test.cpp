// Mode matching against closed forms of Gaussian beam optics: the overlap
// of two beams, the one-lens "waist to waist" solution, a cavity's eigen
// mode as the target, and a two-lens solution followed through the core's
// own analysis of the path it makes.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/match/matchspec.h"
#include "lib/match/modematch.h"
#include "lib/design/setup.h"

namespace {

using Design = ::Setup;
using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;
constexpr double kLambda = 1.064e-3;  // mm

double rayleigh(double w0, double lambda = kLambda)
{
    return kPi * w0 * w0 / lambda;
}

ModeMatch::Problem oneLens(double w1, double m2, double w2, double f, double from, double to)
{
    ModeMatch::Problem p;
    p.wavelength = kLambda;
    p.source = ModeMatch::waist(w1, 0.0, m2, kLambda);
    p.target = ModeMatch::waistTarget(w2, kLambda, -ModeMatch::inf, ModeMatch::inf);
    ModeMatch::Lens lens;
    lens.focalLengths = {f};
    lens.from = from;
    lens.to = to;
    p.lenses = {lens};
    return p;
}

// Flat end mirror HR, gap d, curved end mirror OC of radius roc: the waist
// sits on HR with w0^2 = (lambda / pi) sqrt(d (roc - d)).
Design planoConcave(double d, double roc)
{
    Design s;
    s.wavelength = kLambda * 1000.0;
    s.elements = {{MatrixGenerator::flatEndMirror, "HR", {}},
                  {MatrixGenerator::propagation, "Gap", {{"d", d}}},
                  {MatrixGenerator::curvedEndMirror, "OC", {{"ROC", roc}}}};
    return s;
}

TEST(ModeMatch, OverlapOfTwoBeamsAtOnePlane)
{
    // With q = z + i zR (z from the waist), q1* - q2 = (z1 - z2) - i (zR1 + zR2),
    // so eta = 4 zR1 zR2 / ((z1 - z2)^2 + (zR1 + zR2)^2). Two waists at one
    // place (z1 = z2 = 0), zR = pi w^2 / lambda:
    //   eta = 4 w1^2 w2^2 / (w1^2 + w2^2)^2 = (2 w1 w2 / (w1^2 + w2^2))^2.
    // Two equal waists d apart: eta = 4 zR^2 / (d^2 + 4 zR^2).
    const double b1 = rayleigh(0.1), b2 = rayleigh(0.3), b = rayleigh(0.2);
    const double sizes = std::pow(2.0 * 0.1 * 0.3 / (0.01 + 0.09), 2);
    struct Case {
        const char* what;
        cplx q1, q2;
        double eta;
    } cases[] = {
        {"identical waists", {0.0, b}, {0.0, b}, 1.0},
        {"identical beams away from the waist", {-123.0, b}, {-123.0, b}, 1.0},
        {"two waist sizes at one place", {0.0, b1}, {0.0, b2}, sizes},
        {"the same, behind both waists", {40.0, b1}, {40.0, b2}, 4.0 * b1 * b2 / ((b1 + b2) * (b1 + b2))},
        {"equal waists 50 mm apart", {0.0, b}, {50.0, b}, 4.0 * b * b / (2500.0 + 4.0 * b * b)},
        {"no beam in one", {10.0, 0.0}, {0.0, b}, 0.0},
        {"not finite", {NAN, b}, {0.0, b}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(ModeMatch::overlap(c.q1, c.q2), c.eta, 1e-14);
        EXPECT_NEAR(ModeMatch::overlap(c.q2, c.q1), c.eta, 1e-14);
    }
}

// One lens of focal length f between waists w1 and w2 (the target's
// position free): d1 = f +- (w1/w2) sqrt(f^2 - f0^2) before the lens and
// d2 = f +- (w2/w1) sqrt(f^2 - f0^2) behind it, same signs, f0 = pi w1 w2 /
// lambda. A root with d2 < 0 has its waist ahead of the lens (virtual) and
// a root outside the region cannot be built: neither is listed. With M^2
// the embedded waist w1 / sqrt(M^2) takes w1's place, and the waist made
// is sqrt(M^2) times the target's.
TEST(ModeMatch, OneLensFloatingTargetIsTheClosedForm)
{
    struct Case {
        const char* what;
        double w1, m2, w2, f, from, to;
        int sign;  // the root expected
    } cases[] = {
        {"the minus root's waist is virtual", 0.1, 1.0, 0.5, 200.0, 0.0, 400.0, +1},
        {"both real, the region holds the plus root", 0.2, 1.0, 0.2, 150.0, 100.0, 400.0, +1},
        {"both real, the region holds the minus root", 0.2, 1.0, 0.2, 150.0, 0.0, 100.0, -1},
        {"the minus root stands before the source, outside the region", 0.5, 1.0, 0.1, 200.0, 0.0, 1000.0, +1},
        {"a beam of M^2 = 4", 0.4, 4.0, 0.5, 400.0, 0.0, 600.0, +1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double w1 = c.w1 / std::sqrt(c.m2);
        const double f0 = kPi * w1 * c.w2 / kLambda;
        ASSERT_GT(c.f, f0);
        const double s = std::sqrt(c.f * c.f - f0 * f0);
        double d1[2], d2[2];
        for (int k = 0; k < 2; ++k) {
            const double sign = k == 0 ? 1.0 : -1.0;
            d1[k] = c.f + sign * (w1 / c.w2) * s;
            d2[k] = c.f + sign * (c.w2 / w1) * s;
        }
        const int want = c.sign > 0 ? 0 : 1;
        std::string why;
        const std::optional<ModeMatch::Result> r =
            ModeMatch::solve(oneLens(c.w1, c.m2, c.w2, c.f, c.from, c.to), {}, &why);
        ASSERT_TRUE(r) << why;
        ASSERT_FALSE(r->solutions.empty());
        const ModeMatch::Solution& best = r->solutions.front();
        ASSERT_EQ(best.lenses.size(), 1u);
        EXPECT_NEAR(best.lenses[0].z, d1[want], 1e-6 * c.f);
        EXPECT_NEAR(best.waistZ[0] - best.lenses[0].z, d2[want], 1e-6 * c.f);
        // The overlap is flat at its maximum: a waist good to 1e-8 is as good
        // as the overlap can tell.
        EXPECT_NEAR(best.waistW[0], c.w2 * std::sqrt(c.m2), 1e-7 * c.w2);
        EXPECT_NEAR(best.overlap, 1.0, 1e-12);
        // Fine positioning matters: the overlap falls off the optimum.
        EXPECT_GT(best.sensitivity, 0.0);
        // Nothing at the other root: it is virtual or outside the region.
        for (const ModeMatch::Solution& other : r->solutions)
            EXPECT_GT(std::fabs(other.lenses[0].z - d1[1 - want]), 1.0) << other.lenses[0].z;
    }
}

// The mode of the plano-concave cavity as a target at OC: the beam that
// enters through OC travels towards HR, its waist d further on, with the
// cavity's w0; where it meets OC its wavefront radius is the mirror's.
TEST(ModeMatch, TwoLensesReachACavitysModeThroughTheCore)
{
    const double d = 100.0, roc = 250.0;
    const double w0 = std::sqrt(kLambda / kPi * std::sqrt(d * (roc - d)));
    const double zR = rayleigh(w0);
    std::string why;
    const std::optional<ModeMatch::Target> target = ModeMatch::targetFromDesign(planoConcave(d, roc), "OC", 600.0, 600.0, &why);
    ASSERT_TRUE(target) << why;
    for (int p = 0; p < 2; ++p) {
        EXPECT_NEAR(target->offset[p], d, 1e-9);
        EXPECT_NEAR(target->rayleigh[p], zR, 1e-9 * zR);
    }

    ModeMatch::Problem problem;
    problem.wavelength = kLambda;
    problem.source = ModeMatch::waist(0.4, 0.0, 1.0, kLambda);
    problem.target = *target;
    ModeMatch::Lens first, second;
    first.focalLengths = second.focalLengths = {-50.0, 50.0, 75.0, 100.0, 150.0, 200.0};
    first.from = 20.0;
    first.to = 250.0;
    second.from = 150.0;
    second.to = 550.0;
    problem.lenses = {first, second};
    problem.minSpacing = 25.0;
    const std::optional<ModeMatch::Result> r = ModeMatch::solve(problem, {}, &why);
    ASSERT_TRUE(r) << why;
    ASSERT_FALSE(r->solutions.empty());
    EXPECT_EQ(r->combinations, 36u);
    for (const ModeMatch::Solution& s : r->solutions) {
        ASSERT_EQ(s.lenses.size(), 2u);
        EXPECT_GE(s.lenses[0].z, first.from);
        EXPECT_LE(s.lenses[0].z, first.to);
        EXPECT_GE(s.lenses[1].z, second.from);
        EXPECT_LE(s.lenses[1].z, second.to);
        EXPECT_GE(s.lenses[1].z - s.lenses[0].z, problem.minSpacing - 1e-9);
        EXPECT_GE(s.overlap, problem.minOverlap);
    }
    for (std::size_t i = 1; i < r->solutions.size(); ++i)
        EXPECT_GE(r->solutions[i - 1].overlap, r->solutions[i].overlap - 1e-9);

    // The best solution as the open path it makes, analysed by the core:
    // at the target plane the beam is the cavity's mode at OC.
    const ModeMatch::Solution& best = r->solutions.front();
    EXPECT_NEAR(best.overlap, 1.0, 1e-9);
    const Design path = ModeMatch::toSetup(problem, best);
    ASSERT_EQ(path.configuration, BeamPath::open);
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(path, &why);
    ASSERT_TRUE(a) << why;
    ASSERT_FALSE(a->elements.empty());
    EXPECT_NEAR(a->elements.back().z + a->elements.back().length, 600.0, 1e-9);
    for (int p = 0; p < 2; ++p) {
        const std::optional<BeamReading> end = a->reading(a->elements.back().qOut[p], p);
        ASSERT_TRUE(end);
        EXPECT_NEAR(end->w, w0 * std::sqrt(1.0 + (d / zR) * (d / zR)), 1e-5 * w0);
        EXPECT_NEAR(end->R, -roc, 1e-3 * roc);
    }
    // Its lenses are the ones listed, where they are listed.
    int lenses = 0;
    for (const BeamAnalysis::Element& e : a->elements)
        if (e.kind == "Lens") {
            EXPECT_NEAR(e.z, best.lenses[static_cast<std::size_t>(lenses)].z, 1e-9);
            ++lenses;
        }
    EXPECT_EQ(lenses, 2);
}

// A free focal length makes one lens enough for a waist at a fixed place:
// then f and the distances satisfy the closed form above with d1 + d2 = L.
TEST(ModeMatch, AFreeFocalLengthMeetsAFixedWaist)
{
    ModeMatch::Problem p = oneLens(0.3, 1.0, 0.1, 1.0, 50.0, 800.0);
    p.lenses[0].focalLengths.clear();
    p.lenses[0].freeFrom = 20.0;
    p.lenses[0].freeTo = 500.0;
    p.target.lo = p.target.hi = 900.0;
    std::string why;
    const std::optional<ModeMatch::Result> r = ModeMatch::solve(p, {}, &why);
    ASSERT_TRUE(r) << why;
    ASSERT_FALSE(r->solutions.empty());
    for (const ModeMatch::Solution& s : r->solutions) {
        if (s.overlap < 1.0 - 1e-9)
            continue;
        const double f = s.lenses[0].f, d1 = s.lenses[0].z, d2 = 900.0 - d1;
        const double f0 = kPi * 0.3 * 0.1 / kLambda;
        const double root = std::sqrt(f * f - f0 * f0);
        // (d1 - f)(d2 - f) = f^2 - f0^2 and (d1 - f) / (d2 - f) = (w1 / w2)^2.
        EXPECT_NEAR((d1 - f) * (d2 - f), root * root, 1e-5 * f * f);
        EXPECT_NEAR((d1 - f) / (d2 - f), 9.0, 1e-5);
        EXPECT_NEAR(s.waistZ[0], 900.0, 1e-5);
    }
    EXPECT_NEAR(r->solutions.front().overlap, 1.0, 1e-9);
}

TEST(ModeMatch, ProgressReachesTheEndAndCancels)
{
    ModeMatch::Problem p = oneLens(0.2, 1.0, 0.2, 100.0, 0.0, 400.0);
    p.lenses[0].focalLengths = ModeMatch::stockLenses();
    std::vector<double> seen;
    ASSERT_TRUE(ModeMatch::solve(p, [&](double x) {
        seen.push_back(x);
        return true;
    }));
    ASSERT_EQ(seen.size(), ModeMatch::stockLenses().size());
    EXPECT_EQ(seen.back(), 1.0);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    int calls = 0;
    const std::optional<ModeMatch::Result> r = ModeMatch::solve(p, [&](double) { return ++calls < 3; });
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->cancelled);
    EXPECT_EQ(calls, 3);
}

TEST(ModeMatch, ProblemsThatAreNotOneEndInAMessage)
{
    const ModeMatch::Problem good = oneLens(0.2, 1.0, 0.2, 100.0, 0.0, 400.0);
    struct Case {
        const char* message;
        std::function<void(ModeMatch::Problem&)> change;
    } cases[] = {
        {"wavelength", [](ModeMatch::Problem& p) { p.wavelength = 0.0; }},
        {"wavelength", [](ModeMatch::Problem& p) { p.wavelength = NAN; }},
        {"source beam", [](ModeMatch::Problem& p) { p.source.x.rayleigh = 0.0; }},
        {"source beam", [](ModeMatch::Problem& p) { p.source.y.waistZ = INFINITY; }},
        {"M^2", [](ModeMatch::Problem& p) { p.source.m2x = 0.5; }},
        {"target needs", [](ModeMatch::Problem& p) { p.target.rayleigh[1] = -1.0; }},
        {"position range", [](ModeMatch::Problem& p) { p.target.lo = 5.0, p.target.hi = 1.0; }},
        {"position range", [](ModeMatch::Problem& p) { p.target.lo = NAN; }},
        {"one or two lenses", [](ModeMatch::Problem& p) { p.lenses.clear(); }},
        {"one or two lenses", [](ModeMatch::Problem& p) { p.lenses.resize(3, p.lenses[0]); }},
        {"region of lens 1", [](ModeMatch::Problem& p) { p.lenses[0].from = 500.0; }},
        {"region of lens 1", [](ModeMatch::Problem& p) { p.lenses[0].to = INFINITY; }},
        {"focal length 0", [](ModeMatch::Problem& p) { p.lenses[0].focalLengths = {100.0, 0.0}; }},
        {"focal length inf", [](ModeMatch::Problem& p) { p.lenses[0].focalLengths = {INFINITY}; }},
        {"free focal length", [](ModeMatch::Problem& p) {
             p.lenses[0].focalLengths.clear();
             p.lenses[0].freeFrom = -50.0;
             p.lenses[0].freeTo = 50.0;
         }},
        {"at most 2000", [](ModeMatch::Problem& p) { p.lenses[0].focalLengths.assign(2001, 100.0); }},
        {"too many", [](ModeMatch::Problem& p) {
             std::vector<double> many;
             for (int i = 1; i <= 1000; ++i)
                 many.push_back(i);
             p.lenses = {p.lenses[0], p.lenses[0]};
             p.lenses[0].focalLengths = p.lenses[1].focalLengths = many;
         }},
        {"spacing", [](ModeMatch::Problem& p) { p.minSpacing = -1.0; }},
        {"minimum overlap", [](ModeMatch::Problem& p) { p.minOverlap = 2.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ModeMatch::Problem p = good;
        c.change(p);
        std::string why;
        EXPECT_FALSE(ModeMatch::solve(p, {}, &why));
        EXPECT_NE(why.find(c.message), std::string::npos) << why;
    }
    // A region the target leaves no room in is no error: nothing fits.
    ModeMatch::Problem p = good;
    p.target.lo = p.target.hi = -10.0;
    const std::optional<ModeMatch::Result> r = ModeMatch::solve(p);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->solutions.empty());
}

TEST(MatchSpec, TextsAreReadOrRefusedWithAReason)
{
    struct Case {
        const char* kind;  // source, target, design target, range, lenses, file
        const char* text;
        const char* refusal;  // nullptr: read
    } cases[] = {
        {"source", "w0=0.5,z=-10", nullptr},
        {"source", "z=3,m2=1.3,w0=0.25", nullptr},
        {"source", "w0=0.5", "needs w0=MM and z=MM"},
        {"source", "w0=0.5,z=1..2", "one position"},
        {"source", "w0=0,z=1", "w0 must be a positive"},
        {"source", "w0=-1,z=1", "w0 must be a positive"},
        {"source", "w0=nan,z=1", "not a finite number"},
        {"source", "w0=inf,z=1", "not a finite number"},
        {"source", "w0=1,z=1,m2=0.5", "at least 1"},
        {"source", "w0=1,z=1,w0=2", "given twice"},
        {"source", "w0=1,z=1,q=2", "is not one of"},
        {"source", "w0=1,,z=1", "is not one of"},
        {"source", "", "needs w0"},
        {"target", "w0=0.1", nullptr},
        {"target", "w0=0.1,z=300", nullptr},
        {"target", "w0=0.1,z=200..300", nullptr},
        {"target", "w0=0.1,z=300..200", "runs backwards"},
        {"target", "w0=0.1,z=-inf..3", "finite numbers"},
        {"target", "z=300", "needs w0"},
        {"target", "w0=0.1,m2=2", "is not one of"},
        {"design target", "z=300", nullptr},
        {"design target", "", nullptr},
        {"design target", "w0=0.1,z=3", "is not one of"},
        {"range", "-5..7.5", nullptr},
        {"range", "1,5", "is not LO..HI"},
        {"range", "1..x", "finite numbers"},
        {"lenses", "50,-75,100", nullptr},
        {"lenses", "50..500", nullptr},
        {"lenses", "-500..-50", nullptr},
        {"lenses", "-50..50", "must not reach 0"},
        {"lenses", "50,0", "is not a focal length"},
        {"lenses", "50,,75", "is not a focal length"},
        {"lenses", "", "is not a focal length"},
        {"lenses", "1e999", "is not a focal length"},
        {"file", "# f (mm)\n50 LA1131\n\n-75, note\r\n100\n", nullptr},
        {"file", "# nothing\n\n", "no focal length"},
        {"file", "50\nlens\n", "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.text);
        std::string why;
        const std::string kind = c.kind;
        bool read = false;
        if (kind == "source")
            read = MatchSpec::parseSource(c.text, &why).has_value();
        else if (kind == "target")
            read = MatchSpec::parseTarget(c.text, true, &why).has_value();
        else if (kind == "design target")
            read = MatchSpec::parseTarget(c.text, false, &why).has_value();
        else if (kind == "range")
            read = MatchSpec::parseRange(c.text, &why).has_value();
        else if (kind == "lenses")
            read = MatchSpec::parseLenses(c.text, &why).has_value();
        else
            read = MatchSpec::parseLensFile(c.text, &why).has_value();
        EXPECT_EQ(read, c.refusal == nullptr) << why;
        if (c.refusal) {
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        }
    }
    // What the texts hold.
    const auto source = MatchSpec::parseSource("z=3,m2=1.3,w0=0.25");
    EXPECT_EQ(*source->w0, 0.25);
    EXPECT_EQ(source->lo, 3.0);
    EXPECT_EQ(source->m2, 1.3);
    const auto floating = MatchSpec::parseTarget("w0=0.1", true);
    EXPECT_TRUE(std::isinf(floating->lo) && std::isinf(floating->hi));
    const auto file = MatchSpec::parseLensFile("# f (mm)\n50 LA1131\n\n-75, note\r\n100\n");
    EXPECT_EQ(*file, (std::vector<double>{50.0, -75.0, 100.0}));
    std::string many = "1";
    for (std::size_t i = 1; i <= ModeMatch::maxLenses; ++i)
        many += ",1";
    std::string why;
    EXPECT_FALSE(MatchSpec::parseLenses(many, &why));
    EXPECT_NE(why.find("at most"), std::string::npos) << why;
}

} // namespace
