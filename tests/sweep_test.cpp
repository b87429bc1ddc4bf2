// Sweep: every value must give the numbers of the design with that value
// typed in, to the last bit, whatever the batching and the thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/beamreading.h"
#include "lib/design/parameterref.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"
#include "lib/design/setupfile.h"
#include "lib/analysis/sweep.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Setup::Element element(MatrixGenerator::type kind, std::vector<Setup::Parameter> parameters,
                       std::string name = "")
{
    Setup::Element e;
    e.kind = kind;
    e.name = std::move(name);
    e.parameters = std::move(parameters);
    return e;
}

// The benchmarks' short reference cavity: a tilted folding mirror and a
// Brewster plate make the two planes differ.
Setup referenceCavity()
{
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        element(MatrixGenerator::flatEndMirror, {}),
        element(MatrixGenerator::propagation, {{"d", 100}}),
        element(MatrixGenerator::curvedMirror, {{"f", 75}, {"thetax", 0.1}}, "Fold"),
        element(MatrixGenerator::propagation, {{"d", 60}}),
        element(MatrixGenerator::brewsterWindow, {{"Index", 1.5}, {"Plane", 0}, {"Thickness", 5}}),
        element(MatrixGenerator::propagation, {{"d", 40}}),
        element(MatrixGenerator::curvedEndMirror, {{"ROC", 200}}),
    };
    return s;
}

Setup ringWithInterface()
{
    ::Setup s;
    s.configuration = BeamPath::ring;
    s.wavelength = 0.633;
    s.elements = {
        element(MatrixGenerator::curvedInterface,
                {{"R", 80}, {"nIn", 1}, {"nOut", 1.5}, {"ThetaX", 0.05}, {"ThetaY", 0.2}}, "Surface"),
        element(MatrixGenerator::propagation, {{"d", 120}}),
        element(MatrixGenerator::curvedInterface, {{"R", -80}, {"nIn", 1.5}, {"nOut", 1}}),
        element(MatrixGenerator::propagation, {{"d", 150}}),
        element(MatrixGenerator::lens, {{"f", 60}}),
        element(MatrixGenerator::propagation, {{"d", 90}}),
    };
    return s;
}

// A glass slab with a numerical element of A != D in it: both are crossed
// backwards on the return pass.
Setup slabCavity()
{
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {
        element(MatrixGenerator::flatEndMirror, {}),
        element(MatrixGenerator::propagation, {{"d", 80}}),
        element(MatrixGenerator::flatInterface, {{"nIn", 1}, {"nOut", 1.5}}, "Entry"),
        element(MatrixGenerator::numerical, {{"A", 1.1}, {"B", 3}, {"C", -0.004}, {"D", 0.6}}, "Block"),
        element(MatrixGenerator::propagation, {{"d", 10}}),
        element(MatrixGenerator::flatInterface, {{"nIn", 1.5}, {"nOut", 1}}),
        element(MatrixGenerator::propagation, {{"d", 60}}),
        element(MatrixGenerator::curvedEndMirror, {{"ROC", 250}}),
    };
    return s;
}

Setup openTelescope()
{
    ::Setup s;
    s.configuration = BeamPath::open;
    s.wavelength = 1.0;
    s.initialBeam = Setup::InitialBeam{{0.5, kInf}, {0.3, 2000.0}};
    s.elements = {
        element(MatrixGenerator::propagation, {{"d", 100}}),
        element(MatrixGenerator::lens, {{"f", 50}}),
        element(MatrixGenerator::propagation, {{"d", 150}}),
        element(MatrixGenerator::lens, {{"f", 100}}),
    };
    return s;
}

// The same telescope fed by a beam of M^2 = 4 in x and 2 in y.
Setup openTelescopeWithM2()
{
    ::Setup s = openTelescope();
    s.initialBeam->x.m2 = 4.0;
    s.initialBeam->y.m2 = 2.0;
    return s;
}

// The scalar path: the setup with the value typed in, made into a path and
// analysed as every front end analyses it; the radii entering element
// 'at' and the Gouy phases as the analysis reads them.
struct Scalar {
    double halfTrace[2];
    bool stable[2];
    double w[2];
    double wAt[2];
    double gouy[2];
};

Scalar scalar(Setup setup, const ParameterRef& ref, double value, std::size_t at)
{
    *ref.in(setup) = value;
    std::unique_ptr<BeamPath> path = setup.toPath();
    const double lambda = setup.wavelength * 1e-3;
    std::optional<Q> qx, qy;
    double m2[2] = {1.0, 1.0};
    if (setup.configuration == BeamPath::open && setup.initialBeam) {
        const Setup::Beam& x = setup.initialBeam->x;
        const Setup::Beam& y = setup.initialBeam->y;
        qx = Q(lambda);
        qx->setRw(x.R, x.m2 == 1.0 ? x.w : x.w / std::sqrt(x.m2));
        qy = Q(lambda);
        qy->setRw(y.R, y.m2 == 1.0 ? y.w : y.w / std::sqrt(y.m2));
        m2[0] = x.m2;
        m2[1] = y.m2;
    }
    const BeamAnalysis a = BeamAnalysis::analyse(*path, lambda, qx, qy, m2[0], m2[1]);
    Scalar s{};
    const BeamAnalysis::Plane* planes[2] = {&a.x, &a.y};
    for (int p = 0; p < 2; ++p) {
        s.halfTrace[p] = planes[p]->halfTrace;
        s.stable[p] = planes[p]->stable;
        // The reference plane reads the initial beam as typed (index 1).
        Q q0(lambda);
        const std::optional<BeamReading> r = planes[p]->beam();
        s.w[p] = r ? r->w : kNaN;
        if (setup.configuration == BeamPath::open && setup.initialBeam) {
            const Setup::Beam& b = p == 0 ? setup.initialBeam->x : setup.initialBeam->y;
            q0.setRw(b.R, b.w);
            s.w[p] = BeamReading::radius(q0);
        }
        const std::optional<BeamReading> in = a.reading(a.elements[at].qIn[p], p);
        s.wAt[p] = in ? in->w : kNaN;
        s.gouy[p] = planes[p]->gouyDeg.value_or(kNaN);
    }
    return s;
}

std::vector<double> range(double from, double to, int n)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + (to - from) * i / (n - 1));
    return v;
}

struct Case {
    const char* what;
    ::Setup (*setup)();
    const char* parameter;
    std::vector<double> values;
    std::size_t radiusAt;  // the element whose entering radius is compared
};

class SweepAgainstScalar : public testing::TestWithParam<Case> {};

TEST_P(SweepAgainstScalar, EveryValueToTheLastBitForAnyThreadCount)
{
    const Case& c = GetParam();
    const ::Setup setup = c.setup();
    const std::optional<ParameterRef> ref = ParameterRef::resolve(setup, c.parameter);
    ASSERT_TRUE(ref);
    std::vector<Scalar> expected;
    for (double v : c.values)
        expected.push_back(scalar(setup, *ref, v, c.radiusAt));
    Sweep::Extras extras;
    extras.radiusAt = c.radiusAt;
    extras.gouy = true;
    for (unsigned threads : {1u, 2u, 3u}) {
        std::string message;
        // The extras must not change the numbers every sweep has.
        const std::optional<Sweep::Result> r =
            threads == 2 ? Sweep::run(setup, *ref, c.values, threads, &message)
                         : Sweep::run(setup, *ref, c.values, extras, threads, &message);
        ASSERT_TRUE(r) << message;
        ASSERT_EQ(r->value.size(), c.values.size());
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            SCOPED_TRACE(std::string(c.what) + ", value " + std::to_string(c.values[i])
                         + ", threads " + std::to_string(threads));
            EXPECT_TRUE(sameBits(r->value[i], c.values[i]));
            EXPECT_TRUE(sameBits(r->halfTraceX[i], expected[i].halfTrace[0])) << r->halfTraceX[i];
            EXPECT_TRUE(sameBits(r->halfTraceY[i], expected[i].halfTrace[1])) << r->halfTraceY[i];
            EXPECT_EQ(r->stableX[i] != 0, expected[i].stable[0]);
            EXPECT_EQ(r->stableY[i] != 0, expected[i].stable[1]);
            EXPECT_TRUE(sameBits(r->wX[i], expected[i].w[0])) << r->wX[i] << " vs " << expected[i].w[0];
            EXPECT_TRUE(sameBits(r->wY[i], expected[i].w[1])) << r->wY[i] << " vs " << expected[i].w[1];
            if (threads == 2)
                continue;
            for (int p = 0; p < 2; ++p) {
                const double wAt = (p == 0 ? r->wAtX : r->wAtY)[i];
                const double gouy = (p == 0 ? r->gouyX : r->gouyY)[i];
                EXPECT_TRUE(sameBits(wAt, expected[i].wAt[p])) << p << ": " << wAt << " vs " << expected[i].wAt[p];
                EXPECT_TRUE(sameBits(gouy, expected[i].gouy[p])) << p << ": " << gouy << " vs " << expected[i].gouy[p];
            }
        }
    }
}

// Enough values that two and three threads each get several batches and a
// partial last one; the ranges cross the stability edges of both planes.
INSTANTIATE_TEST_SUITE_P(
    Designs, SweepAgainstScalar,
    testing::Values(
        // The radii are read at an element behind the swept one, and in
        // front of it, so both the swept matrix and the fixed ones carry
        // the beam there.
        Case{"first arm across both edges", referenceCavity, "1:d", range(0.0, 400.0, 13001), 3},
        Case{"folding mirror focal length", referenceCavity, "Fold:f", range(20.0, 160.0, 8999), 5},
        Case{"fold angle", referenceCavity, "Fold:thetax", range(-1.5, 1.5, 8193), 2},
        // Each value alone: the end mirror is the last factor, once.
        Case{"end mirror", referenceCavity, "6:ROC", range(-300.0, 600.0, 8200), 6},
        // A surface that zeroes its lesser tilt as it forms its matrix:
        // every value must start again from the design's own angles.
        Case{"tilted surface of a ring", ringWithInterface, "Surface:ThetaX",
             range(-0.4, 0.4, 8201), 2},
        Case{"index of a slab crossed both ways", slabCavity, "Entry:nOut", range(0.5, 3.0, 4099), 2},
        Case{"numerical element crossed both ways", slabCavity, "Block:A", range(0.2, 2.0, 4097), 0},
        Case{"lens of an open path", openTelescope, "1:f", range(20.0, 80.0, 8195), 3},
        Case{"lens of an open path, beam of M2 > 1", openTelescopeWithM2, "3:f", range(20.0, 80.0, 4097), 3},
        Case{"degenerate and non-finite values", referenceCavity, "1:d",
             {0.0, -0.0, 100.0, 275.0, 200.0, 1e300, -1e300, kInf, -kInf, kNaN}, 4}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

TEST(Sweep, EdgesOfStabilityOfAnEmptyAndAConfocalCavity)
{
    // Two mirrors of ROC 100 mm at d: half trace 2 (1 - d/100)^2 - 1; d = 0,
    // 100 and 200 mm lie exactly on the edges and count as stable.
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.0;
    s.elements = {element(MatrixGenerator::curvedEndMirror, {{"ROC", 100}}),
                  element(MatrixGenerator::propagation, {{"d", 50}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 100}})};
    const std::optional<ParameterRef> ref = ParameterRef::resolve(s, "1:d");
    ASSERT_TRUE(ref);
    const std::vector<double> d = {0.0, 50.0, 100.0, 150.0, 200.0, 250.0};
    const std::optional<Sweep::Result> r = Sweep::run(s, *ref, d);
    ASSERT_TRUE(r);
    for (std::size_t i = 0; i < d.size(); ++i) {
        const double g = 1.0 - d[i] / 100.0;
        EXPECT_NEAR(r->halfTraceX[i], 2.0 * g * g - 1.0, 1e-12) << d[i];
        EXPECT_EQ(r->stableX[i] != 0, d[i] <= 200.0) << d[i];
        EXPECT_EQ(r->stableY[i], r->stableX[i]);
    }
    // On the mirrors of a symmetric cavity w^2 = (lambda d / pi) / sqrt(1 - g^2);
    // at d = 50, g = 1/2.
    EXPECT_NEAR(r->wX[1], std::sqrt(0.001 * 50.0 / M_PI / std::sqrt(0.75)), 1e-12);
    // The confocal round trip is minus the unit matrix: stable, but its
    // eigen beam has no radius: no beam, not a sentinel radius.
    EXPECT_TRUE(std::isnan(r->wX[2]));
    EXPECT_TRUE(std::isnan(r->wX[5]));

    // Through the confocal point and past both edges, finely: every radius
    // is a beam radius or not a number, never a negative stand-in.
    std::vector<double> fine;
    for (int i = 0; i <= 4000; ++i)
        fine.push_back(-10.0 + 220.0 * i / 4000.0);
    fine.push_back(100.0);
    fine.push_back(std::nextafter(100.0, 0.0));
    fine.push_back(std::nextafter(100.0, 200.0));
    const std::optional<Sweep::Result> f = Sweep::run(s, *ref, fine);
    ASSERT_TRUE(f);
    for (std::size_t i = 0; i < fine.size(); ++i) {
        EXPECT_TRUE(std::isnan(f->wX[i]) || f->wX[i] > 0.0) << fine[i] << ": " << f->wX[i];
        EXPECT_TRUE(std::isnan(f->wY[i]) || f->wY[i] > 0.0) << fine[i] << ": " << f->wY[i];
    }
}

TEST(Sweep, RadiusAtAnElementAndGouyPhaseOfAFlatCurvedCavity)
{
    // Flat mirror, arm L, mirror of ROC 500 mm: g1 = 1, g2 = 1 - L / 500.
    // Kogelnik and Li: w1^2 = (lambda L / pi) sqrt(g2 / (g1 (1 - g1 g2))),
    // w2^2 = (lambda L / pi) sqrt(g1 / (g2 (1 - g1 g2))); the round-trip
    // Gouy phase is 2 arccos(sqrt(g1 g2)) (B > 0 here, so no reflection
    // to 360 - theta).
    ::Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = 1.064;
    s.elements = {element(MatrixGenerator::flatEndMirror, {}),
                  element(MatrixGenerator::propagation, {{"d", 100}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 500}})};
    const ParameterRef d = *ParameterRef::resolve(s, "1:d");
    const std::vector<double> lengths = {10.0, 100.0, 250.0, 400.0, 499.0, 600.0};
    const double lambda = 1.064e-3;
    for (std::size_t at : {std::size_t(0), std::size_t(2)}) {
        Sweep::Extras extras;
        extras.radiusAt = at;
        extras.gouy = true;
        const std::optional<Sweep::Result> r = Sweep::run(s, d, lengths, extras);
        ASSERT_TRUE(r);
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            const double l = lengths[i], g1 = 1.0, g2 = 1.0 - l / 500.0;
            SCOPED_TRACE("L = " + std::to_string(l) + ", at " + std::to_string(at));
            if (l > 500.0) {
                EXPECT_TRUE(std::isnan(r->wAtX[i]) && std::isnan(r->gouyY[i]));
                continue;
            }
            const double w2 = lambda * l / M_PI
                              * std::sqrt(at == 0 ? g2 / (g1 * (1 - g1 * g2)) : g1 / (g2 * (1 - g1 * g2)));
            EXPECT_NEAR(r->wAtX[i], std::sqrt(w2), 1e-10 * std::sqrt(w2));
            EXPECT_NEAR(r->wAtY[i], std::sqrt(w2), 1e-10 * std::sqrt(w2));
            const double gouy = 2.0 * std::acos(std::sqrt(g1 * g2)) * 180.0 / M_PI;
            EXPECT_NEAR(r->gouyX[i], gouy, 1e-7);
            EXPECT_NEAR(r->gouyY[i], gouy, 1e-7);
        }
    }
    std::string message;
    Sweep::Extras beyond;
    beyond.radiusAt = 3;
    EXPECT_FALSE(Sweep::run(s, d, lengths, beyond, 0, &message));
    EXPECT_EQ(message, "the path has no element 3");
}

TEST(Sweep, NoValuesGiveAnEmptyResult)
{
    const ::Setup s = referenceCavity();
    const std::optional<Sweep::Result> r = Sweep::run(s, *ParameterRef::resolve(s, "1:d"), {});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->value.empty() && r->halfTraceX.empty() && r->wY.empty() && r->stableY.empty());
}

TEST(Sweep, RefusesWithAReason)
{
    const ::Setup good = referenceCavity();
    const ParameterRef d = *ParameterRef::resolve(good, "1:d");
    struct Refusal {
        const char* what;
        ::Setup setup;
        ParameterRef parameter;
        const char* says;
    };
    ::Setup noWavelength = good;
    noWavelength.wavelength = 0.0;
    ::Setup nanWavelength = good;
    nanWavelength.wavelength = kNaN;
    ::Setup twice = good;
    twice.elements[3].name = "Fold";
    ParameterRef beyond = d;
    beyond.element = 7;
    ParameterRef unknown = d;
    unknown.parameter = "f";
    const Refusal table[] = {
        {"zero wavelength", noWavelength, d, "wavelength"},
        {"nan wavelength", nanWavelength, d, "wavelength"},
        {"a name used twice", twice, d, "already used"},
        {"an element beyond the end", good, beyond, "no parameter"},
        {"a parameter the kind lacks", good, unknown, "no parameter"},
    };
    for (const Refusal& t : table) {
        std::string message;
        EXPECT_FALSE(Sweep::run(t.setup, t.parameter, {1.0, 2.0}, 0, &message)) << t.what;
        EXPECT_NE(message.find(t.says), std::string::npos) << t.what << ": " << message;
    }
}

TEST(Sweep, LeavesTheDefaultWavelengthAlone)
{
    Q::setDefaultLambda(0.5e-3);
    const ::Setup s = referenceCavity();
    ASSERT_TRUE(Sweep::run(s, *ParameterRef::resolve(s, "1:d"), range(50, 150, 20000)));
    EXPECT_EQ(Q::getDefaultLambda(), 0.5e-3);
}

} // namespace
