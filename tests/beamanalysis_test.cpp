// The beam analysis against closed forms of Gaussian beams and resonators,
// and against the sampler the beam plot draws from. Lengths in mm, the
// wavelength 0.001 mm (1 um).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "lib/optics/elementcatalogue.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/optics/matrixgenerator.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"
#include "tests/testsupport.h"

namespace {

using testsupport::add;

constexpr double lambda = 0.001;
constexpr double pi = 3.14159265358979323846;
constexpr double truePi = pi;
constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

double degrees(double radians)
{
    return radians * 180.0 / truePi;
}

// Beam radius of a beam of Rayleigh range zR at its waist, in air.
double waistRadius(double zR)
{
    return std::sqrt(lambda * std::fabs(zR) / pi);
}

class BeamAnalysisTest : public ::testing::Test {
protected:
    // A stale default wavelength must not leak into the results: every
    // number below has to come from the wavelength given to analyse().
    void SetUp() override { Q::setDefaultLambda(0.0); }
};

enum class TwoMirror { halfSymmetric, halfSymmetricReversed, symmetric };

// [flat end mirror, L, curved end mirror ROC R], the same the other way
// round, and [curved R, L, curved R]. The curved end mirror takes its radius
// of curvature (C = -2/ROC).
void twoMirror(BeamPath& path, TwoMirror kind, double L, double R)
{
    const bool flatFirst = kind == TwoMirror::halfSymmetric;
    const bool flatLast = kind == TwoMirror::halfSymmetricReversed;
    if (flatFirst)
        add(path, MatrixGenerator::flatEndMirror);
    else
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", R}});
    add(path, MatrixGenerator::propagation, {{"d", L}});
    if (flatLast)
        add(path, MatrixGenerator::flatEndMirror);
    else
        add(path, MatrixGenerator::curvedEndMirror, {{"ROC", R}});
}

// Two-mirror resonator formulas (Kogelnik and Li, Appl. Opt. 5, 1550 (1966)):
// half-symmetric, waist on the flat mirror, zR^2 = L (R - L),
//   w0^2 = (lambda/pi) sqrt(L (R - L));
// symmetric, waist in the middle, zR^2 = L (2R - L) / 4,
//   w0^2 = (lambda L / 2 pi) sqrt((2R - L) / L).
// Round-trip Gouy phase from the round-trip trace 2 (2 g1 g2 - 1):
// theta = 2 arccos(sqrt(g1 g2)) for B > 0, which both half-symmetric
// orientations have (B = 2 L g2 from the flat mirror, 2 L from the curved
// one); the symmetric cavity is the next test.
// The waist on a flat end mirror is listed once, at that mirror, and must
// not reappear a rounding inside the gap: the R = 333.3 and 1000 mm cases
// round that way.
TEST_F(BeamAnalysisTest, TwoMirrorCavitiesHaveTheirClosedFormWaists)
{
    struct Case {
        const char* situation;
        TwoMirror kind;
        double L, R;
    };
    const std::vector<Case> cases = {
        {"half-symmetric, g2 = 0.6", TwoMirror::halfSymmetric, 100, 250},
        {"half-symmetric, g2 = 0.2", TwoMirror::halfSymmetric, 200, 250},
        {"flat mirror last, g2 = 0.7", TwoMirror::halfSymmetricReversed, 100, 333.3},
        {"flat mirror last, g2 = 0.963", TwoMirror::halfSymmetricReversed, 37, 1000},
        {"flat mirror last, g2 = 0.2", TwoMirror::halfSymmetricReversed, 199.9, 250},
        {"symmetric, g = 0.6", TwoMirror::symmetric, 100, 250},
        {"symmetric, g = -0.6 (beyond confocal)", TwoMirror::symmetric, 400, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        twoMirror(path, c.kind, c.L, c.R);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
        EXPECT_EQ(Q::getDefaultLambda(), 0.0) << "the analysis leaves the default alone";
        EXPECT_TRUE(a.stable);
        EXPECT_FALSE(a.degenerate);
        EXPECT_EQ(a.cavityLength, c.L);
        EXPECT_EQ(a.pathLength, 2 * c.L);
        ASSERT_EQ(a.elements.size(), 3u);

        const double g = 1 - c.L / c.R;
        for (Q::beamPlane_ p : {Q::x, Q::y}) {
            SCOPED_TRACE(p);
            const BeamAnalysis::Plane& plane = a.plane(p);
            ASSERT_TRUE(plane.q && plane.beam() && plane.gouyDeg);
            const BeamAnalysis::Element& gap = a.elements[1];
            const int k = p == Q::y ? 1 : 0;
            if (c.kind != TwoMirror::symmetric) {
                const double zR = std::sqrt(c.L * (c.R - c.L));
                const double w0 = std::sqrt(lambda / pi * std::sqrt(c.L * (c.R - c.L)));
                // The beam where it meets the flat mirror.
                ASSERT_TRUE(gap.qIn[k] && gap.qOut[k]);
                const Q& flat = c.kind == TwoMirror::halfSymmetric ? *plane.q : *gap.qOut[k];
                EXPECT_NEAR(flat.Real(), 0.0, 1e-9 * c.L);
                EXPECT_NEAR(flat.Imag(), zR, 1e-9 * zR);
                EXPECT_NEAR(flat.w(), w0, 1e-9 * w0);
                EXPECT_NEAR(*plane.gouyDeg, degrees(2 * std::acos(std::sqrt(g))), 1e-9);
                const std::size_t flatIndex = c.kind == TwoMirror::halfSymmetric ? 0 : 2;
                for (const BeamAnalysis::Element& e : a.elements) {
                    if (static_cast<std::size_t>(e.index) != flatIndex) {
                        EXPECT_TRUE(e.waists[k].empty()) << e.index;
                        continue;
                    }
                    ASSERT_EQ(e.waists[k].size(), 1u);
                    EXPECT_EQ(e.waists[k][0].z, flatIndex == 0 ? 0.0 : c.L);
                    EXPECT_NEAR(e.waists[k][0].w, w0, 1e-9 * w0);
                    EXPECT_NEAR(e.waists[k][0].rayleighRange, zR, 1e-9 * zR);
                }
            } else {
                const double zR = std::sqrt(c.L * (2 * c.R - c.L)) / 2;
                const double w0 = std::sqrt(lambda * c.L / (2 * pi) * std::sqrt((2 * c.R - c.L) / c.L));
                ASSERT_EQ(gap.waists[k].size(), 1u);
                EXPECT_NEAR(gap.waists[k][0].z, c.L / 2, 1e-9 * c.L);
                EXPECT_NEAR(gap.waists[k][0].w, w0, 1e-9 * w0);
                // q0() takes the root with Im q of the sign of B, which is
                // negative beyond confocal; the Rayleigh range is a length
                // all the same.
                EXPECT_NEAR(gap.waists[k][0].rayleighRange, zR, 1e-9 * zR);
                EXPECT_NEAR(*plane.gouyDeg, degrees(2 * std::acos(g)), 1e-9);
                EXPECT_TRUE(a.elements[0].waists[k].empty());
                EXPECT_TRUE(a.elements[2].waists[k].empty());
            }
        }
    }
}

// The symmetric cavity's round trip from its end mirror has A + D =
// 2 (2 g^2 - 1) and B = 2 L g, so cos(theta) = cos(2 arccos g) and sin(theta)
// takes the sign of g, as sin(2 arccos g) = 2 g sqrt(1 - g^2) does: the phase
// of the definition is exactly 2 arccos(g), below 180 degrees for g > 0 and
// above for g < 0 (beyond the confocal length).
TEST_F(BeamAnalysisTest, GouyPhaseOfASymmetricCavityIsTwiceArccosG)
{
    const double R = 200;
    for (double g : {0.95, 0.5, 0.1, -0.1, -0.5, -0.95}) {
        SCOPED_TRACE(g);
        BeamPath path;
        twoMirror(path, TwoMirror::symmetric, R * (1 - g), R);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
        ASSERT_TRUE(a.x.gouyDeg);
        EXPECT_NEAR(*a.x.gouyDeg, degrees(2 * std::acos(g)), 1e-9);
        EXPECT_EQ(*a.x.gouyDeg > 180, g < 0);
        EXPECT_NEAR(a.x.halfTrace, 2 * g * g - 1, 1e-12);
    }
}

// The static helpers on hand-made round trips, including the edges of the
// definitions: B = 0 counts as a positive sine, a trace that the stability
// test lets exceed 2 by one rounding still gives a phase, and the 1e-5
// bounds of degeneracy are strict.
TEST_F(BeamAnalysisTest, GouyPhaseAndDegeneracyOfGivenMatrices)
{
    const double c30 = std::cos(truePi / 6), s30 = std::sin(truePi / 6);
    struct Case {
        const char* situation;
        GaussMatrix m;
        std::optional<double> gouy;
        bool degenerate;
    };
    const std::vector<Case> cases = {
        {"unit matrix", GaussMatrix(1, 0, 0, 1, 0), 0.0, true},
        {"minus unit", GaussMatrix(-1, 0, 0, -1, 0), 180.0, true},
        {"rotation by +30 degrees (B > 0)", GaussMatrix(c30, s30, -s30, c30, 0), 30.0, false},
        {"rotation by -30 degrees (B < 0)", GaussMatrix(c30, -s30, s30, c30, 0), 330.0, false},
        {"half trace -1 with B < 0", GaussMatrix(-1, -5, 0, -1, 0), 180.0, false},
        {"half trace 1 with B < 0: 0, not 360", GaussMatrix(1, -5, 0, 1, 0), 0.0, false},
        {"trace one rounding above 2", GaussMatrix(1 + 2e-16, 1, 0, 1 + 2e-16, 0), 0.0, false},
        {"unstable", GaussMatrix(2, 1, 1, 1, 0), std::nullopt, false},
        {"not a number", GaussMatrix(nan, 0, 0, 1, 0), std::nullopt, false},
        {"mirrored unit (|A| = 1)", GaussMatrix(-1, 0, 0, 1, 0), 90.0, true},
        {"A off by 0.9e-5: degenerate, yet unstable", GaussMatrix(1 + 0.9e-5, 0, 0, 1, 0), std::nullopt, true},
        {"A off by 1.1e-5", GaussMatrix(1 + 1.1e-5, 0, 0, 1, 0), std::nullopt, false},
        {"B exactly 1e-5", GaussMatrix(1, 1e-5, 0, 1, 0), 0.0, false},
        {"C just below 1e-5", GaussMatrix(1, 0, -0.99e-5, 1, 0), 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        const std::optional<double> gouy = BeamAnalysis::gouyPhase(c.m);
        ASSERT_EQ(gouy.has_value(), c.gouy.has_value());
        if (gouy) {
            EXPECT_NEAR(*gouy, *c.gouy, 1e-6);
            EXPECT_GE(*gouy, 0.0);
            EXPECT_LT(*gouy, 360.0);
            EXPECT_FALSE(std::signbit(*gouy));
        }
        EXPECT_EQ(BeamAnalysis::isDegenerate(c.m), c.degenerate);
    }
}

// Numbers from the textbook, not from any program: the half-symmetric
// resonator of L = 100 mm and R = 200 mm at 1.064 um has zR = sqrt(L (R - L))
// = 100 mm and w0 = sqrt(lambda zR / pi) = 0.184033 mm on its flat mirror
// (Kogelnik and Li 1966). A collimated beam of w0 = 1 mm at 1.064 um
// (zR = pi w0^2 / lambda = 2952.62 mm) through a lens of f = 100 mm at its
// waist: m^2 = f^2 / (f^2 + zR^2), w0' = m w0 = 0.0338488 mm at
// s' = f (1 - m^2) = 99.8854 mm behind the lens (Self 1983). Within each
// report w0^2 = lambda zR / pi to rounding.
TEST_F(BeamAnalysisTest, TextbookWaists)
{
    const double um = 1.064e-3;
    BeamPath cavity;
    twoMirror(cavity, TwoMirror::halfSymmetric, 100, 200);
    const BeamAnalysis a = BeamAnalysis::analyse(cavity, um);
    ASSERT_TRUE(a.x.beam());
    EXPECT_NEAR(a.x.beam()->w, 0.184033, 5e-7);
    EXPECT_EQ(a.x.beam()->R, inf);
    ASSERT_EQ(a.elements[0].waists[0].size(), 1u);
    const BeamAnalysis::Waist& flat = a.elements[0].waists[0][0];
    EXPECT_NEAR(flat.w, 0.184033, 5e-7);
    EXPECT_NEAR(flat.rayleighRange, 100.0, 1e-9);
    EXPECT_NEAR(flat.w * flat.w, um * flat.rayleighRange / pi, 1e-15);

    BeamPath focus;
    focus.setConfiguration(BeamPath::open);
    add(focus, MatrixGenerator::lens, {{"f", 100.0}});
    add(focus, MatrixGenerator::propagation, {{"d", 200.0}});
    Q start(um);
    start.setRw(inf, 1.0);
    const BeamAnalysis b = BeamAnalysis::analyse(focus, um, start, start);
    ASSERT_EQ(b.elements[0].waists[0].size(), 1u);  // the collimated input, on the lens
    ASSERT_EQ(b.elements[1].waists[0].size(), 1u);
    const BeamAnalysis::Waist& spot = b.elements[1].waists[0][0];
    EXPECT_NEAR(spot.w, 0.0338488, 5e-8);
    EXPECT_NEAR(spot.z, 99.8854, 5e-5);
    EXPECT_NEAR(spot.rayleighRange, 3.38294, 5e-6);
    EXPECT_NEAR(spot.w * spot.w, um * spot.rayleighRange / pi, 1e-15);
}

// A collimated-at-the-start beam (waist w0 at the reference plane) through
// [d1, lens f, d2]. Self's lens law (S. A. Self, Appl. Opt. 22, 658 (1983)),
// with s = d1 the distance of the input waist before the lens:
//   s' - f = (s - f) f^2 / ((s - f)^2 + zR^2),
//   m^2 = f^2 / ((s - f)^2 + zR^2),  w0' = m w0,  zR' = m^2 zR.
// The output waist lies in the last element at d1 + s'.
TEST_F(BeamAnalysisTest, FreeBeamThroughALensFollowsSelfsLaw)
{
    struct Case {
        double w0, d1, f;
    };
    const std::vector<Case> cases = {
        {0.5, 200, 100},   // zR = 785 mm >> s - f: focus near f
        {0.1, 200, 100},   // zR = 31.4 mm: close to the geometric image
        {0.5, 60, 100},    // input inside the focal length; the long zR keeps the waist real
        {0.2, 500, -200},  // a diverging lens: the waist is virtual, before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "w0 " << c.w0 << " d1 " << c.d1 << " f " << c.f);
        BeamPath path;
        path.setConfiguration(BeamPath::open);
        add(path, MatrixGenerator::propagation, {{"d", c.d1}});
        add(path, MatrixGenerator::lens, {{"f", c.f}});
        add(path, MatrixGenerator::propagation, {{"d", 2000.0}});
        const double zR = pi * c.w0 * c.w0 / lambda;
        const Q start(lambda, 0.0, zR);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda, start, start);

        EXPECT_TRUE(a.stable);
        EXPECT_FALSE(a.degenerate);
        EXPECT_FALSE(a.x.gouyDeg);
        ASSERT_TRUE(a.x.beam());
        EXPECT_NEAR(a.x.beam()->w, c.w0, 1e-12);
        ASSERT_EQ(a.elements.size(), 3u);
        EXPECT_EQ(a.elements[2].z, c.d1);

        const double s = c.d1, den = (s - c.f) * (s - c.f) + zR * zR;
        const double m2 = c.f * c.f / den;
        const double sImage = c.f + (s - c.f) * m2;
        for (int k : {0, 1}) {
            SCOPED_TRACE(k);
            // The input waist is on the entrance of the first element.
            ASSERT_EQ(a.elements[0].waists[k].size(), 1u);
            EXPECT_EQ(a.elements[0].waists[k][0].z, 0.0);
            EXPECT_NEAR(a.elements[0].waists[k][0].w, c.w0, 1e-12);
            EXPECT_TRUE(a.elements[1].waists[k].empty());
            if (sImage <= 0) {
                EXPECT_TRUE(a.elements[2].waists[k].empty());
                EXPECT_NEAR(-a.elements[2].qIn[k]->Real(), sImage, 1e-9 * std::fabs(sImage));
                continue;
            }
            ASSERT_EQ(a.elements[2].waists[k].size(), 1u);
            const BeamAnalysis::Waist& w = a.elements[2].waists[k][0];
            EXPECT_NEAR(w.z, c.d1 + sImage, 1e-9 * (c.d1 + sImage));
            EXPECT_NEAR(w.w, std::sqrt(m2) * c.w0, 1e-9 * c.w0);
            EXPECT_NEAR(w.rayleighRange, m2 * zR, 1e-9 * m2 * zR);
        }
    }
}

// Waists inside scalable elements other than free space, found by search.
// Brewster plate (thickness t, index n, plane selector 0 = x): free space of
// length t sqrt(n^2+1)/n^2 in x and t sqrt(n^2+1)/n^4 in y, so a beam
// entering with Re q = -a has its waist a n^2/sqrt(n^2+1) (x) and
// a n^4/sqrt(n^2+1) (y) into the plate, zR unchanged. The tangential
// plane (y, which the selector does not choose) is n times wider inside the
// plate than its equivalent air path says: cos(theta_t)/cos(theta_i) =
// tan(theta_B) = n at Brewster incidence.
// Duct (n0, n2): gamma = sqrt(n2/n0), k = n0 gamma; a beam entering at a
// waist of Rayleigh range zR has, a quarter period pi/(2 gamma) later,
// q = -1/(k^2 q): another flat wavefront with zR' = 1/(k^2 zR). That is a
// waist when zR > 1/k (the beam entered wider than the matched mode) and
// the widest point when zR < 1/k, which is no waist; the next waist of the
// narrow beam is half a period in, beyond the duct below.
TEST_F(BeamAnalysisTest, WaistsInsideDuctsAndBrewsterPlatesAreFound)
{
    const double n = 1.5, t = 10, a0 = 2, zRin = 50;
    const double root = std::sqrt(n * n + 1);
    const double gamma = std::sqrt(1e-4 / 1.0), k = 1.0 * gamma;  // 1/k = 100 mm
    const double quarter = truePi / (2 * gamma);                    // 157.08 mm

    struct Case {
        const char* situation;
        MatrixGenerator::type kind;
        std::vector<std::pair<const char*, double>> parameters;
        Q start;
        std::optional<double> xAt[2];  // waist offset from the entrance, per plane
        double zR[2];                  // Rayleigh range there
        double widening[2];            // physical waist / equivalent waist
    };
    const std::vector<Case> cases = {
        {"Brewster plate, converging beam", MatrixGenerator::brewsterWindow,
         {{"Thickness", t}, {"Index", n}, {"Plane", 0}}, Q(lambda, -a0, zRin),
         {a0 * n * n / root, a0 * n * n * n * n / root}, {zRin, zRin}, {1, n}},
        {"Brewster plate, waist beyond its exit", MatrixGenerator::brewsterWindow,
         {{"Thickness", t}, {"Index", n}, {"Plane", 0}}, Q(lambda, -20, zRin),
         {std::nullopt, std::nullopt}, {0, 0}, {1, n}},
        {"Brewster plate, diverging beam", MatrixGenerator::brewsterWindow,
         {{"Thickness", t}, {"Index", n}, {"Plane", 0}}, Q(lambda, a0, zRin),
         {std::nullopt, std::nullopt}, {0, 0}, {1, n}},
        {"duct, beam wider than its mode", MatrixGenerator::duct,
         {{"distance", 250}, {"n0", 1.0}, {"n2", 1e-4}}, Q(lambda, 0, 400),
         {quarter, quarter}, {1 / (k * k * 400), 1 / (k * k * 400)}, {1, 1}},
        {"duct, beam narrower than its mode", MatrixGenerator::duct,
         {{"distance", 250}, {"n0", 1.0}, {"n2", 1e-4}}, Q(lambda, 0, 25),
         {std::nullopt, std::nullopt}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        path.setConfiguration(BeamPath::open);
        add(path, MatrixGenerator::propagation, {{"d", 30.0}});
        MatrixGenerator* e = ElementCatalogue::create(c.kind).release();
        for (const auto& p : c.parameters)
            *e->getParameter(std::string(p.first)) = p.second;
        path << e;
        // Start 30 mm earlier so that the element's entrance sees c.start.
        Q start = c.start;
        start.SetReal(c.start.Real() - 30);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda, start, start);
        ASSERT_EQ(a.elements.size(), 2u);
        // A diverging start has its waist in the free space before.
        EXPECT_EQ(!a.elements[0].waists[0].empty(), c.start.Real() > 0);
        for (int p : {0, 1}) {
            SCOPED_TRACE(p);
            const std::vector<BeamAnalysis::Waist>& list = a.elements[1].waists[p];
            // A start on a waist is one on the element's entrance.
            const std::size_t onEntrance = c.start.Real() == 0.0 ? 1 : 0;
            ASSERT_EQ(list.size(), onEntrance + (c.xAt[p] ? 1 : 0));
            if (onEntrance) {
                EXPECT_EQ(list[0].z, 30.0);
            }
            if (!c.xAt[p])
                continue;
            const BeamAnalysis::Waist* w = &list[onEntrance];
            EXPECT_NEAR(w->z, 30 + *c.xAt[p], 1e-9 * (30 + *c.xAt[p]));
            EXPECT_NEAR(w->rayleighRange, c.zR[p], 1e-9 * c.zR[p]);
            const double w0 = c.widening[p] * waistRadius(c.zR[p]);
            EXPECT_NEAR(w->w, w0, 1e-9 * w0);
        }
    }
}

// [flat end mirror, L1, curved mirror f tilted by theta, L2, flat end mirror]:
// the tilt gives the focal lengths F = f cos(theta) in x, f / cos(theta) in
// y. Per plane the one-way matrix between the flat mirrors is
// [[a, b], [c, d]] with a = 1 - L2/F, b = L1 + L2 - L1 L2/F, c = -1/F,
// d = 1 - L1/F; the round trip from the first mirror is
// [[2ad - 1, 2bd], [2ac, 2ad - 1]]: stable for 0 <= ad <= 1, a waist on the
// flat mirror with zR^2 = -B/C = b d F / a, and a Gouy phase
// theta = 2 arccos(sign(bd) sqrt(ad)).
TEST_F(BeamAnalysisTest, AstigmaticFoldedCavityIsAnalysedPerPlane)
{
    const double L1 = 100, L2 = 50, tilt = 0.3;
    struct Case {
        const char* situation;
        double f;
        bool stableX, stableY;
    };
    const std::vector<Case> cases = {
        {"both planes stable, B < 0 in both", 40, true, true},
        {"x stable, y unstable", 48, true, false},
        {"both unstable", 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        add(path, MatrixGenerator::flatEndMirror);
        add(path, MatrixGenerator::propagation, {{"d", L1}});
        add(path, MatrixGenerator::curvedMirror, {{"f", c.f}, {"thetay", tilt}});
        add(path, MatrixGenerator::propagation, {{"d", L2}});
        add(path, MatrixGenerator::flatEndMirror);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
        EXPECT_EQ(a.stable, c.stableX && c.stableY);
        EXPECT_EQ(a.cavityLength, L1 + L2);
        EXPECT_EQ(a.pathLength, 2 * (L1 + L2));
        for (Q::beamPlane_ p : {Q::x, Q::y}) {
            SCOPED_TRACE(p);
            const BeamAnalysis::Plane& plane = a.plane(p);
            const GaussMatrix m = path.systemMatrix(p);
            EXPECT_EQ(plane.matrix.A, m.A);
            EXPECT_EQ(plane.matrix.B, m.B);
            EXPECT_EQ(plane.matrix.C, m.C);
            EXPECT_EQ(plane.matrix.D, m.D);

            const double F = p == Q::x ? c.f * std::cos(tilt) : c.f / std::cos(tilt);
            const double ea = 1 - L2 / F, eb = L1 + L2 - L1 * L2 / F, ed = 1 - L1 / F;
            EXPECT_NEAR(plane.halfTrace, 2 * ea * ed - 1, 1e-12);
            ASSERT_EQ(plane.stable, p == Q::x ? c.stableX : c.stableY);
            const int k = p == Q::y ? 1 : 0;
            if (!plane.stable) {
                EXPECT_FALSE(plane.q);
                EXPECT_FALSE(plane.beam());
                EXPECT_FALSE(plane.gouyDeg);
                for (const BeamAnalysis::Element& e : a.elements)
                    EXPECT_FALSE(e.qIn[k] || e.qOut[k] || !e.waists[k].empty());
                continue;
            }
            ASSERT_TRUE(plane.q && plane.gouyDeg);
            const double zR = std::sqrt(eb * ed * F / ea);
            EXPECT_NEAR(plane.q->Real(), 0.0, 1e-9 * L1);
            EXPECT_NEAR(std::fabs(plane.q->Imag()), zR, 1e-9 * zR);
            EXPECT_NEAR(plane.beam()->w, waistRadius(zR), 1e-9 * waistRadius(zR));
            const double sign = eb * ed < 0 ? -1 : 1;
            EXPECT_NEAR(*plane.gouyDeg, degrees(2 * std::acos(sign * std::sqrt(ea * ed))), 1e-9);
            for (const BeamAnalysis::Element& e : a.elements)
                EXPECT_TRUE(e.qIn[k] && e.qOut[k]) << e.index;
        }
        if (c.stableX && c.stableY) {
            EXPECT_GT(std::fabs(a.x.beam()->w - a.y.beam()->w), 1e-3 * a.x.beam()->w);
        }
    }
}

// The beam the analysis reports at each element's ends is the sample the
// beam plot draws there: the sampler records one sample per thin element
// and, for a scalable element, interior samples (positions below its exit)
// followed by the exit itself.
TEST_F(BeamAnalysisTest, ElementEndsAgreeWithTheSampler)
{
    struct Case {
        const char* situation;
        BeamPath::configuration configuration;
        std::function<void(BeamPath&)> build;
    };
    const std::vector<Case> cases = {
        {"open path of every scalable kind", BeamPath::open,
         [](BeamPath& p) {
             add(p, MatrixGenerator::propagation, {{"d", 30.0}});
             add(p, MatrixGenerator::lens, {{"f", 50.0}});
             add(p, MatrixGenerator::duct, {{"distance", 40.0}, {"n0", 1.5}, {"n2", 1e-3}});
             add(p, MatrixGenerator::brewsterWindow, {{"Thickness", 10.0}, {"Index", 1.5}, {"Plane", 1}});
             add(p, MatrixGenerator::flatInterface, {{"nIn", 1.0}, {"nOut", 1.5}});
             add(p, MatrixGenerator::curvedMirror, {{"f", 80.0}, {"thetax", 0.2}});
             add(p, MatrixGenerator::propagation, {{"d", 123.4}});
         }},
        {"astigmatic linear cavity with a Brewster plate", BeamPath::cavity,
         [](BeamPath& p) {
             add(p, MatrixGenerator::flatEndMirror);
             add(p, MatrixGenerator::propagation, {{"d", 90.0}});
             add(p, MatrixGenerator::brewsterWindow, {{"Thickness", 5.0}, {"Index", 1.76}});
             add(p, MatrixGenerator::propagation, {{"d", 7.0}});
             add(p, MatrixGenerator::curvedMirror, {{"f", 40.0}, {"thetay", 0.3}});
             add(p, MatrixGenerator::propagation, {{"d", 50.0}});
             add(p, MatrixGenerator::curvedEndMirror, {{"ROC", 500.0}});
         }},
        {"ring", BeamPath::ring,
         [](BeamPath& p) {
             add(p, MatrixGenerator::propagation, {{"d", 120.0}});
             add(p, MatrixGenerator::curvedMirror, {{"f", 100.0}, {"thetax", 0.2}});
             add(p, MatrixGenerator::propagation, {{"d", 80.0}});
             add(p, MatrixGenerator::lens, {{"f", 150.0}});
         }},
    };
    auto expectSame = [](const Q& got, const Q& sample, const char* what) {
        const double scale = std::hypot(sample.Real(), sample.Imag());
        EXPECT_NEAR(got.Real(), sample.Real(), 1e-9 * scale) << what;
        EXPECT_NEAR(got.Imag(), sample.Imag(), 1e-9 * scale) << what;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        path.setConfiguration(c.configuration);
        c.build(path);
        for (int i = 0; i < path.getElements(); ++i)
            path.getElement(i)->setName("E" + std::to_string(i));

        Q startX(lambda, -40, 300), startY(lambda, 10, 150);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda, startX, startY);
        ASSERT_TRUE(a.x.q && a.y.q);
        Propagation sampler;
        sampler.setBeamPath(&path);
        sampler.run(*a.x.q, *a.y.q, Q::undefined);
        ASSERT_GT(sampler.getSamples(), 1);

        ASSERT_EQ(a.elements.size(), static_cast<std::size_t>(path.getElements()));
        unsigned int j = 0;  // sample at the entrance of element i
        double z = 0;
        for (int i = 0; i < path.getElements(); ++i) {
            SCOPED_TRACE(i);
            const MatrixGenerator* e = path.getElement(i);
            const BeamAnalysis::Element& el = a.elements[i];
            EXPECT_EQ(el.index, i);
            EXPECT_EQ(el.name, e->getName());
            EXPECT_EQ(el.kind, e->getTypeString());
            EXPECT_EQ(el.length, e->getDistance());
            EXPECT_NEAR(el.z, z, 1e-12);
            EXPECT_NEAR(sampler.getSamplez(j), z, 1e-9);
            unsigned int exit = j + 1;
            if (e->isScalable())
                while (exit < static_cast<unsigned int>(sampler.getSamples())
                       && sampler.getSamplez(exit) < z + el.length)
                    ++exit;
            ASSERT_LT(exit, static_cast<unsigned int>(sampler.getSamples()));
            for (int k : {0, 1}) {
                const Q::beamPlane_ p = k ? Q::y : Q::x;
                ASSERT_TRUE(el.qIn[k] && el.qOut[k]);
                expectSame(*el.qIn[k], sampler.getSampleQ(j, p), "entering");
                expectSame(*el.qOut[k], sampler.getSampleQ(exit, p), "leaving");
            }
            j = exit;
            z += el.length;
        }
        EXPECT_EQ(j + 1, static_cast<unsigned int>(sampler.getSamples()));
    }
}

// Paths without a beam, or with one in a plane only, and the lengths.
TEST_F(BeamAnalysisTest, PathsWithoutABeam)
{
    {
        SCOPED_TRACE("empty linear cavity: the unit round trip");
        BeamPath path;
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
        EXPECT_EQ(a.configuration, BeamPath::cavity);
        EXPECT_EQ(a.wavelength, lambda);
        EXPECT_TRUE(a.stable);
        EXPECT_TRUE(a.degenerate);
        EXPECT_EQ(a.x.halfTrace, 1.0);
        ASSERT_TRUE(a.x.gouyDeg);
        EXPECT_EQ(*a.x.gouyDeg, 0.0);
        EXPECT_TRUE(a.elements.empty());
        EXPECT_EQ(a.cavityLength, 0.0);
        EXPECT_EQ(a.pathLength, 0.0);
    }
    {
        SCOPED_TRACE("flat-flat cavity of zero spacing is degenerate, 100 mm is not");
        for (double L : {0.0, 100.0}) {
            BeamPath path;
            add(path, MatrixGenerator::flatEndMirror);
            add(path, MatrixGenerator::propagation, {{"d", L}});
            add(path, MatrixGenerator::flatEndMirror);
            const BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
            EXPECT_EQ(a.degenerate, L == 0.0) << L;
            EXPECT_TRUE(a.stable) << L;  // (A + D + 2) / 4 = 1 is inside the bound
            // On the edge of stability the eigen beam parameter has no
            // imaginary part: a parameter, but no beam, and a warning.
            EXPECT_FALSE(a.x.beam() || a.y.beam()) << L;
            EXPECT_EQ(a.warns(BeamAnalysis::noBeamWarning(Q::x, true)), L != 0.0) << L;
            EXPECT_EQ(a.warns(BeamAnalysis::degenerateWarning), L == 0.0) << L;
        }
    }
    {
        SCOPED_TRACE("empty open path: a unit matrix, but never degenerate");
        BeamPath path;
        path.setConfiguration(BeamPath::open);
        const BeamAnalysis a = BeamAnalysis::analyse(path, lambda, Q(lambda, 0, 100), Q(lambda, 0, 100));
        EXPECT_TRUE(BeamAnalysis::isDegenerate(a.x.matrix));
        EXPECT_FALSE(a.degenerate);
        EXPECT_TRUE(a.stable);
        EXPECT_FALSE(a.x.gouyDeg);
        ASSERT_TRUE(a.y.beam());
        EXPECT_EQ(a.y.beam()->R, inf);  // plane wavefront
    }
    {
        SCOPED_TRACE("open path: no beam given, then one plane only");
        BeamPath path;
        path.setConfiguration(BeamPath::open);
        add(path, MatrixGenerator::propagation, {{"d", 10.0}});
        add(path, MatrixGenerator::lens, {{"f", 50.0}});
        add(path, MatrixGenerator::propagation, {{"d", 20.0}});
        BeamAnalysis a = BeamAnalysis::analyse(path, lambda);
        EXPECT_TRUE(a.stable);
        EXPECT_FALSE(a.degenerate);
        EXPECT_FALSE(a.x.q || a.y.q || a.x.gouyDeg || a.y.gouyDeg);
        EXPECT_EQ(a.pathLength, 30.0);  // one pass
        ASSERT_EQ(a.elements.size(), 3u);
        EXPECT_EQ(a.elements[2].z, 10.0);
        for (const BeamAnalysis::Element& e : a.elements)
            EXPECT_FALSE(e.qIn[0] || e.qIn[1] || e.qOut[0] || e.qOut[1]);

        a = BeamAnalysis::analyse(path, lambda, Q(lambda, -5, 100), std::nullopt);
        ASSERT_TRUE(a.x.q);
        EXPECT_FALSE(a.y.q);
        EXPECT_TRUE(a.elements[2].qOut[0]);
        EXPECT_FALSE(a.elements[2].qOut[1]);
        ASSERT_EQ(a.elements[0].waists[0].size(), 1u);
        EXPECT_EQ(a.elements[0].waists[0][0].z, 5.0);
        EXPECT_EQ(&a.plane(static_cast<Q::beamPlane_>(7)), &a.x);
        EXPECT_EQ(&a.plane(Q::undefined), &a.x);
        EXPECT_EQ(&a.plane(Q::y), &a.y);
    }
}

// Inputs that a user can type: not-a-number, infinite and zero values, and
// lengths far beyond the sampler's budget. The analysis must return with
// the numbers flowing on as IEEE values, and whatever it does report must
// still keep its own rules.
TEST_F(BeamAnalysisTest, DegenerateInputsFinishAndKeepTheRules)
{
    struct Case {
        const char* situation;
        double wavelength;
        BeamPath::configuration configuration;
        std::function<void(BeamPath&)> build;
    };
    auto cavityWith = [](MatrixGenerator::type kind,
                         std::vector<std::pair<const char*, double>> parameters) {
        return [kind, parameters](BeamPath& p) {
            add(p, MatrixGenerator::flatEndMirror);
            MatrixGenerator* e = ElementCatalogue::create(kind).release();
            for (const auto& q : parameters)
                *e->getParameter(std::string(q.first)) = q.second;
            p << e;
            add(p, MatrixGenerator::curvedEndMirror, {{"ROC", 500.0}});
        };
    };
    const std::vector<Case> cases = {
        {"zero wavelength", 0.0, BeamPath::cavity, cavityWith(MatrixGenerator::propagation, {{"d", 100}})},
        {"not-a-number wavelength", nan, BeamPath::cavity, cavityWith(MatrixGenerator::propagation, {{"d", 100}})},
        {"infinite wavelength", inf, BeamPath::open, cavityWith(MatrixGenerator::propagation, {{"d", 100}})},
        {"negative wavelength", -lambda, BeamPath::cavity, cavityWith(MatrixGenerator::propagation, {{"d", 100}})},
        {"not-a-number length", lambda, BeamPath::open, cavityWith(MatrixGenerator::propagation, {{"d", nan}})},
        {"infinite length", lambda, BeamPath::open, cavityWith(MatrixGenerator::propagation, {{"d", inf}})},
        {"1e12 mm of free space", lambda, BeamPath::open, cavityWith(MatrixGenerator::propagation, {{"d", 1e12}})},
        {"1e12 mm duct", lambda, BeamPath::open,
         cavityWith(MatrixGenerator::duct, {{"distance", 1e12}, {"n0", 1}, {"n2", 1e-4}})},
        {"infinite duct", lambda, BeamPath::open,
         cavityWith(MatrixGenerator::duct, {{"distance", inf}, {"n0", 1}, {"n2", 1e-4}})},
        {"duct of negative n2", lambda, BeamPath::open,
         cavityWith(MatrixGenerator::duct, {{"distance", 100}, {"n0", 1}, {"n2", -1e-4}})},
        {"not-a-number Brewster index", lambda, BeamPath::open,
         cavityWith(MatrixGenerator::brewsterWindow, {{"Thickness", 10}, {"Index", nan}})},
        {"1e12 mm Brewster plate", lambda, BeamPath::open,
         cavityWith(MatrixGenerator::brewsterWindow, {{"Thickness", 1e12}, {"Index", 1.5}})},
        {"lens of f = 0", lambda, BeamPath::open, cavityWith(MatrixGenerator::lens, {{"f", 0}})},
        {"end mirror of ROC 0", lambda, BeamPath::cavity, [](BeamPath& p) {
             add(p, MatrixGenerator::flatEndMirror);
             add(p, MatrixGenerator::propagation, {{"d", 100.0}});
             add(p, MatrixGenerator::curvedEndMirror, {{"ROC", 0.0}});
         }},
        {"configuration outside the three", lambda, static_cast<BeamPath::configuration>(9),
         cavityWith(MatrixGenerator::propagation, {{"d", 100}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        BeamPath path;
        path.setConfiguration(c.configuration);
        c.build(path);
        const Q start(lambda, -100, 200);
        const BeamAnalysis a = BeamAnalysis::analyse(path, c.wavelength, start, start);
        EXPECT_EQ(Q::getDefaultLambda(), 0.0);
        ASSERT_EQ(a.elements.size(), static_cast<std::size_t>(path.getElements()));
        for (const BeamAnalysis::Plane* p : {&a.x, &a.y}) {
            EXPECT_EQ(p->gouyDeg.has_value(), c.configuration != BeamPath::open && p->stable);
            if (p->gouyDeg) {
                EXPECT_GE(*p->gouyDeg, 0.0);
                EXPECT_LT(*p->gouyDeg, 360.0);
            }
        }
        for (const BeamAnalysis::Element& e : a.elements)
            for (int k : {0, 1})
                for (const BeamAnalysis::Waist& w : e.waists[k]) {
                    EXPECT_GE(w.z, e.z) << e.index;
                    EXPECT_LE(w.z, e.z + e.length) << e.index;
                    EXPECT_TRUE(std::isfinite(w.rayleighRange)) << e.index;
                    EXPECT_GT(w.w, 0.0) << e.index;
                }
    }
}

// A zero wavelength leaves the eigen beam's shape alone (q0 does not
// depend on it) but gives it no radius, so there is no beam to read and no
// waist; an open path's beam of zero wavelength has no Rayleigh range and
// so no waist, only a focus.
TEST_F(BeamAnalysisTest, ZeroWavelengthGivesNoBeamRadiusAndNoWaist)
{
    BeamPath cavity;
    twoMirror(cavity, TwoMirror::symmetric, 100, 250);
    const BeamAnalysis a = BeamAnalysis::analyse(cavity, 0.0);
    ASSERT_TRUE(a.x.q);
    EXPECT_FALSE(a.x.beam());
    EXPECT_TRUE(a.elements[1].waists[0].empty());
    EXPECT_TRUE(a.warns(BeamAnalysis::invalidWavelengthWarning));

    BeamPath open;
    open.setConfiguration(BeamPath::open);
    add(open, MatrixGenerator::propagation, {{"d", 100.0}});
    Q ray(0.0);
    ray.setRw(-50, 1);  // converging to a focus 50 mm in
    const BeamAnalysis b = BeamAnalysis::analyse(open, 0.0, ray, ray);
    ASSERT_TRUE(b.elements[0].qOut[0]);
    EXPECT_TRUE(b.elements[0].waists[0].empty());
}

}  // namespace
