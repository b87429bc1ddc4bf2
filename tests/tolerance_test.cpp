// Tolerance: yields against closed forms for a half-symmetric cavity, the
// same bits whatever the ranges and threads, and the spread texts refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/setup.h"
#include "lib/tolerance/tolerance.h"
#include "lib/tolerance/tolerancespec.h"

namespace {

// gtest's own Setup member would hide the class in test bodies.
using Design = ::Setup;

Design::Element element(MatrixGenerator::type kind, std::vector<Design::Parameter> parameters, std::string name)
{
    Design::Element e;
    e.kind = kind;
    e.name = std::move(name);
    e.parameters = std::move(parameters);
    return e;
}

// A flat mirror, a gap d and a mirror of radius R: stable for 0 <= d <= R
// (g1 = 1, g2 = 1 - d/R, 0 <= g1 g2 <= 1).
Design halfSymmetric(double d, double R)
{
    Design s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        element(MatrixGenerator::flatEndMirror, {}, "HR"),
        element(MatrixGenerator::propagation, {{"d", d}}, "Gap"),
        element(MatrixGenerator::curvedEndMirror, {{"ROC", R}}, "OC"),
    };
    return s;
}

// The benchmarks' short reference cavity: a tilted folding mirror and a
// Brewster plate make the two planes differ.
Design referenceCavity()
{
    Design s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        element(MatrixGenerator::flatEndMirror, {}, "HR"),
        element(MatrixGenerator::propagation, {{"d", 100}}, "Arm 1"),
        element(MatrixGenerator::curvedMirror, {{"f", 75}, {"thetax", 0.1}}, "Fold"),
        element(MatrixGenerator::propagation, {{"d", 60}}, "Arm 2"),
        element(MatrixGenerator::brewsterWindow, {{"Index", 1.5}, {"Plane", 0}, {"Thickness", 5}}, "Plate"),
        element(MatrixGenerator::propagation, {{"d", 40}}, "Arm 3"),
        element(MatrixGenerator::curvedEndMirror, {{"ROC", 200}}, "OC"),
    };
    return s;
}

ToleranceSpec spec(const Design& setup, const std::vector<std::string>& spreads,
                   const std::vector<std::string>& targets = {}, std::uint64_t seed = 1)
{
    ToleranceSpec s;
    s.seed = seed;
    for (const std::string& text : spreads) {
        std::string why;
        const std::optional<ToleranceSpec::Spread> spread = ToleranceSpec::parseSpread(setup, text, &why);
        EXPECT_TRUE(spread) << text << ": " << why;
        if (spread)
            s.spreads.push_back(*spread);
    }
    for (const std::string& text : targets) {
        std::string why;
        const std::optional<SolveProblem::Target> target = ToleranceSpec::parseTarget(setup, text, &why);
        EXPECT_TRUE(target) << text << ": " << why;
        if (target)
            s.targets.push_back(*target);
    }
    return s;
}

// The binomial standard error of a share p of N samples.
double standardError(double p, double n)
{
    return std::sqrt(p * (1.0 - p) / n);
}

// The standard normal distribution function.
double Phi(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// A half-symmetric cavity (R = 100 mm) whose only spread is its length,
// across the edge d = R: the yield is the share of the length's
// distribution below R, and with a length target the share inside the
// target's window as well.
TEST(ToleranceYield, HalfSymmetricLengthAcrossTheEdge)
{
    const double R = 100.0;
    struct Case {
        const char* spread;
        const char* target;  // "" for stability alone
        double yield;        // closed form
    } cases[] = {
        // Uniform over 95 +- 10: (R - 85) / 20.
        {"Gap:d=abs:10", "", (R - 85.0) / 20.0},
        // 10 % of 95: uniform over 85.5 .. 104.5.
        {"Gap:d=rel:0.1", "", (R - 95.0 * 0.9) / (95.0 * 0.2)},
        // Normal with sigma 5: P(d < R) = Phi(1); d < 0 is 19 sigma away.
        {"Gap:d=abs:5:normal", "", Phi((R - 95.0) / 5.0)},
        // Stable and within 93 .. 97: 4 / 20 of the interval.
        {"Gap:d=abs:10", "length=95+-2", 4.0 / 20.0},
        // The same with the sign typed as in print.
        {"Gap:d=abs:10", "length=95\xC2\xB1" "2", 4.0 / 20.0},
        // A window that reaches past the edge: 97 .. 100 of 85 .. 105.
        {"Gap:d=abs:10:uniform", "length=100+-3", 3.0 / 20.0},
    };
    const Design setup = halfSymmetric(95.0, R);
    for (const Case& c : cases) {
        const std::uint64_t n = *c.target ? 40000 : 400000;
        const ToleranceSpec s = spec(setup, {c.spread}, *c.target ? std::vector<std::string>{c.target}
                                                                  : std::vector<std::string>{});
        std::string why;
        const std::optional<Tolerance::Result> r = Tolerance::run(setup, s, n, 0, &why);
        ASSERT_TRUE(r) << c.spread << ": " << why;
        EXPECT_EQ(r->samples, n);
        EXPECT_NEAR(r->yield, c.yield, 4.0 * standardError(c.yield, static_cast<double>(n)))
            << c.spread << " " << c.target;
    }
}

// The distribution of the length over the stable copies, uniform 85 .. 100
// (the stable part of 95 +- 10): mean 92.5, standard deviation 15 / sqrt(12),
// median 92.5; and a normal spread's own mean, deviation and 5 % point
// (mu - 1.6449 sigma) where every copy is stable.
TEST(ToleranceYield, QuantityDistribution)
{
    const std::uint64_t n = 40000;
    {
        const Design setup = halfSymmetric(95.0, 100.0);
        const Tolerance::Result r =
            *Tolerance::run(setup, spec(setup, {"Gap:d=abs:10"}, {"length=95+-2"}), n);
        ASSERT_EQ(r.quantities.size(), 1u);
        const Tolerance::Summary& q = r.quantities[0].second;
        EXPECT_EQ(r.quantities[0].first, "length");
        EXPECT_EQ(q.count, r.stable);
        EXPECT_EQ(q.within, r.passed);
        const double sigma = 15.0 / std::sqrt(12.0);
        const double se = sigma / std::sqrt(static_cast<double>(q.count));
        EXPECT_NEAR(q.mean, 92.5, 4.0 * se);
        EXPECT_NEAR(q.std, sigma, 4.0 * sigma / std::sqrt(2.0 * static_cast<double>(q.count)));
        EXPECT_NEAR(q.p50, 92.5, 8.0 * se);
        EXPECT_GE(q.min, 85.0);
        EXPECT_LE(q.max, 100.0);
    }
    {
        const Design setup = halfSymmetric(50.0, 1000.0);
        const Tolerance::Result r =
            *Tolerance::run(setup, spec(setup, {"Gap:d=abs:2:normal"}, {"length=50+-100"}), n);
        const Tolerance::Summary& q = r.quantities[0].second;
        EXPECT_EQ(q.count, n);
        EXPECT_DOUBLE_EQ(r.yield, 1.0);
        const double se = 2.0 / std::sqrt(static_cast<double>(n));
        EXPECT_NEAR(q.mean, 50.0, 4.0 * se);
        EXPECT_NEAR(q.std, 2.0, 4.0 * 2.0 / std::sqrt(2.0 * n));
        EXPECT_NEAR(q.p05, 50.0 - 1.6448536 * 2.0, 12.0 * se);
    }
}

// Harm: only the length decides, failing above R, i.e. for the quantile u
// above 3/4 of a uniform spread. corr(u, [u > 3/4]) = (E[u f] - E[u] E[f]) /
// (sd u sd f) = (7/32 - 1/8) / (sqrt(1/12) sqrt(3/16)) = 3/4. A radius spread
// far too small to matter correlates with nothing.
TEST(ToleranceHarm, RankCorrelationWithFailure)
{
    const Design setup = halfSymmetric(95.0, 100.0);
    const std::uint64_t n = 200000;
    const Tolerance::Result r = *Tolerance::run(setup, spec(setup, {"OC:ROC=abs:1e-9", "Gap:d=abs:10"}), n);
    ASSERT_EQ(r.harm.size(), 2u);
    EXPECT_EQ(r.harm[0].first, "Gap:d");  // the most harmful first
    EXPECT_NEAR(r.harm[0].second, 0.75, 0.01);
    EXPECT_EQ(r.harm[1].first, "OC:ROC");
    EXPECT_NEAR(r.harm[1].second, 0.0, 4.0 / std::sqrt(static_cast<double>(n)));
    Design flipped = halfSymmetric(95.0, 100.0);
    flipped.elements[2].parameters[0].value = -100.0;  // a convex mirror: never stable
    const Tolerance::Result all = *Tolerance::run(flipped, spec(flipped, {"OC:ROC=rel:0.01"}), 1000);
    EXPECT_EQ(all.passed, 0u);
    EXPECT_EQ(all.harm[0].second, 0.0);  // every copy failed: nothing to explain
}

bool sameResult(const Tolerance::Result& a, const Tolerance::Result& b)
{
    return Tolerance::toJson(a).dump() == Tolerance::toJson(b).dump();
}

// Five spreads of the reference cavity, both shapes, with and without a
// target on the beam: the partials of any split into ranges, of any thread
// count, and through bytes, join to the bits of one run. (Threads share
// out 4096 samples or more each; the analyses of targets are slow, so the
// run with a target is short and stays on one thread.)
TEST(ToleranceDeterminism, SameBitsWhateverTheChunking)
{
    const Design setup = referenceCavity();
    const std::vector<std::string> spreads = {"Arm 1:d=abs:5", "Fold:f=rel:0.02:normal", "Arm 2:d=abs:3",
                                              "Fold:thetax=abs:0.01", "OC:ROC=rel:0.01"};
    struct Case {
        ToleranceSpec spec;
        std::uint64_t n;
    } cases[] = {
        // The radius at OC is 0.137 +- 0.003 mm over these copies.
        {spec(setup, spreads, {"OC:w=0.137+-0.003"}, 42), 2000},
        // Arm 1 to 160 mm crosses an edge of stability.
        {spec(setup, {"Arm 1:d=abs:60", "Fold:f=rel:0.02:normal", "Arm 2:d=abs:3", "Fold:thetax=abs:0.01",
                      "OC:ROC=rel:0.01"}, {}, 42),
         30000},
    };
    for (const Case& c : cases) {
        const ToleranceSpec& s = c.spec;
        const std::uint64_t n = c.n;
        const std::optional<Tolerance::Partial> whole = Tolerance::evaluate(setup, s, 0, n, 1);
        ASSERT_TRUE(whole);
        const std::string bytes = whole->toBytes();
        const Tolerance::Result one = Tolerance::summarise(s, *whole);
        EXPECT_GT(one.passed, 0u);
        EXPECT_LT(one.passed, n);

        const std::vector<std::vector<std::uint64_t>> splits = {
            {n}, {1, n - 1}, {n / 3, 63, n / 2, n - n / 3 - 63 - n / 2}, {n / 4, n / 4, n / 4, n - 3 * (n / 4)}};
        for (unsigned threads : {1u, 2u, 5u})
            for (const auto& split : splits) {
                std::optional<Tolerance::Partial> joined;
                std::uint64_t first = 0;
                for (std::uint64_t count : split) {
                    const std::optional<Tolerance::Partial> part =
                        Tolerance::evaluate(setup, s, first, count, threads);
                    ASSERT_TRUE(part);
                    // Through bytes, as a chunk comes back from another process.
                    const std::optional<Tolerance::Partial> back = Tolerance::Partial::fromBytes(part->toBytes());
                    ASSERT_TRUE(back);
                    if (!joined)
                        joined = back;
                    else
                        ASSERT_TRUE(joined->append(*back));
                    first += count;
                }
                EXPECT_EQ(joined->toBytes(), bytes) << threads << " threads, " << split.size() << " ranges";
                EXPECT_TRUE(sameResult(Tolerance::summarise(s, *joined), one));
            }
        // A partial joins only the range that follows it, and bytes are
        // read whole or not at all.
        Tolerance::Partial head = *Tolerance::evaluate(setup, s, 0, 100, 1);
        EXPECT_FALSE(head.append(*Tolerance::evaluate(setup, s, 101, 10, 1)));
        EXPECT_FALSE(Tolerance::Partial::fromBytes(bytes.substr(0, bytes.size() - 1)));
        EXPECT_FALSE(Tolerance::Partial::fromBytes("QTOLPAR1"));
        // Another seed draws other copies.
        ToleranceSpec other = s;
        other.seed = 43;
        EXPECT_NE(Tolerance::evaluate(setup, other, 0, n, 1)->toBytes(), bytes);
    }
}

// The inverse normal distribution function against tabulated quantiles,
// each branch of the approximation (central, tail, far tail).
TEST(ToleranceDraws, NormalQuantile)
{
    struct Case {
        double u, z;
    } cases[] = {
        {0.5, 0.0},
        {0.975, 1.959963984540054},
        {0.95, 1.6448536269514722},
        {0.001, -3.090232306167813},
        {1e-10, -6.361340902404056},
        {0.999, 3.090232306167814},
        {1e-6, -4.753424308822899},
        {1e-12, -7.034483825301132},
        {1e-20, -9.262340089798153},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Tolerance::normalQuantile(c.u), c.z, 1e-12 * std::max(1.0, std::fabs(c.z))) << c.u;
}

TEST(ToleranceSpecText, RefusesBadSpreadsAndTargets)
{
    Design setup = halfSymmetric(95.0, 100.0);
    setup.elements.insert(setup.elements.begin() + 2,
                          element(MatrixGenerator::curvedMirror, {{"f", 50}, {"thetax", 0}}, "Fold"));
    struct Case {
        const char* text;
        const char* message;  // a part of the one line
    } spreads[] = {
        {"Gap:d", "is not ELEMENT:PARAM=abs:HALF"},
        {"Gap:d=abs", "is not ELEMENT:PARAM=abs:HALF"},
        {"Nope:d=abs:1", "no element named 'Nope'"},
        {"Gap:x=abs:1", "has no parameter 'x'"},
        {"Gap:d=pct:1", "'pct' in 'Gap:d=pct:1' is neither abs nor rel"},
        {"Gap:d=abs:0", "must be a positive finite number"},
        {"Gap:d=abs:-1", "must be a positive finite number"},
        {"Gap:d=abs:inf", "must be a positive finite number"},
        {"Gap:d=rel:1,5", "must be a positive finite number"},
        {"Gap:d=abs:1:gauss", "'gauss' in 'Gap:d=abs:1:gauss' is neither uniform nor normal"},
        {"Fold:thetax=rel:0.1", "a relative spread of Fold:thetax needs a finite value other than 0"},
    };
    for (const Case& c : spreads) {
        std::string why;
        EXPECT_FALSE(ToleranceSpec::parseSpread(setup, c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.text << ": " << why;
    }
    const Case targets[] = {
        {"length=95", "needs a tolerance: VALUE+-TOL"},
        {"length=95+-1@2", "a weight means nothing here"},
        {"OC:radius=1+-1", "'radius' is no quantity"},
        {"length=95+-0", "the tolerance in 'length=95+-0' must be a positive number"},
    };
    for (const Case& c : targets) {
        std::string why;
        EXPECT_FALSE(ToleranceSpec::parseTarget(setup, c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.message), std::string::npos) << c.text << ": " << why;
    }
    // The whole spec, and runs the caps refuse.
    std::string why;
    ToleranceSpec none;
    EXPECT_FALSE(Tolerance::run(setup, none, 10, 0, &why));
    EXPECT_EQ(why, "there is no spread");
    const ToleranceSpec twice = spec(setup, {"Gap:d=abs:1", "1:d=rel:0.1"});
    EXPECT_FALSE(Tolerance::run(setup, twice, 10, 0, &why));
    EXPECT_EQ(why, "Gap:d has two spreads: give each parameter one");
    const ToleranceSpec twoTargets = spec(setup, {"Gap:d=abs:1"}, {"length=95+-1", "length=96+-1"});
    EXPECT_FALSE(Tolerance::run(setup, twoTargets, 10, 0, &why));
    EXPECT_EQ(why, "the target length is given twice");
    const ToleranceSpec fine = spec(setup, {"Gap:d=abs:1"});
    EXPECT_FALSE(Tolerance::run(setup, fine, Tolerance::maxSamples + 1, 0, &why));
    EXPECT_EQ(why, "at most 1000000000 samples in one run");
    EXPECT_FALSE(Tolerance::evaluate(setup, fine, Tolerance::maxSamples, 1, 0, &why));
    const ToleranceSpec withTarget = spec(setup, {"Gap:d=abs:1"}, {"length=95+-1"});
    EXPECT_FALSE(Tolerance::run(setup, withTarget, Tolerance::maxSamplesWithTargets + 1, 0, &why));
    EXPECT_EQ(why, "at most 100000000 samples with targets in one run");
    Design open = setup;
    open.configuration = BeamPath::open;
    EXPECT_FALSE(Tolerance::run(open, withTarget, 10, 0, &why));
    EXPECT_EQ(why, "an open path needs an initial beam");
}

} // namespace
