// The designs shipped in examples/: each opens, is in the form the program
// writes, carries a beam, and shows the physics its description promises,
// checked against closed forms of resonators and telescopes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "lib/analysis/beamanalysis.h"
#include "lib/analysis/beamreading.h"
#include "lib/optics/beampath.h"
#include "lib/optics/q.h"
#include "lib/design/setup.h"
#include "lib/design/parameterref.h"
#include "lib/design/setupfile.h"
#include "lib/analysis/stablezones.h"
#include "lib/analysis/sweep.h"
#include "tests/testsupport.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double truePi = pi;

std::string examplePath(const std::string& name)
{
    return std::string(QUON_EXAMPLES_DIR) + "/" + name;
}

double degrees(double radians)
{
    return radians * 180.0 / truePi;
}

// A parameter of a named element; NaN when the design has no such thing,
// which fails every comparison it enters.
double parameter(const ::Setup& s, const std::string& element, const std::string& name)
{
    for (const ::Setup::Element& e : s.elements)
        if (e.name == element)
            for (const ::Setup::Parameter& p : e.parameters)
                if (p.name == name)
                    return p.value;
    return std::numeric_limits<double>::quiet_NaN();
}

void setParameter(::Setup& s, const std::string& element, const std::string& name, double value)
{
    for (::Setup::Element& e : s.elements)
        if (e.name == element)
            for (::Setup::Parameter& p : e.parameters)
                if (p.name == name)
                    p.value = value;
}

// The analysis a front end shows for the design: the wavelength typed in
// micrometres, held in millimetres; an open path starts with its typed beam.
BeamAnalysis analyse(const ::Setup& s)
{
    const double lambda = s.wavelength * 0.001;
    std::optional<Q> qx, qy;
    if (s.configuration == BeamPath::open && s.initialBeam) {
        qx = Q(lambda);
        qy = Q(lambda);
        qx->setRw(s.initialBeam->x.R, s.initialBeam->x.w);
        qy->setRw(s.initialBeam->y.R, s.initialBeam->y.w);
    }
    std::unique_ptr<BeamPath> path = s.toPath();
    if (!path)
        return BeamAnalysis();
    return BeamAnalysis::analyse(*path, lambda, qx, qy);
}

::Setup load(const std::string& name)
{
    SetupFile::ReadResult r = SetupFile::read(examplePath(name));
    EXPECT_TRUE(r) << r.message;
    return r ? *r.setup : ::Setup();
}

// Smallest root of g in (lo, hi) by bisection; g(lo) and g(hi) must differ
// in sign. The angles here need no more than rounding, and bisection cannot
// wander out of the bracket.
double bisect(const std::function<double(double)>& g, double lo, double hi)
{
    const bool lowSign = g(lo) > 0;
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
        const double mid = (lo + hi) / 2;
        if ((g(mid) > 0) == lowSign)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// Every file of the folder, not only the ones named below, so that a design
// added later is held to the same rules.
TEST(Examples, EveryDesignOpensInCanonicalFormAndCarriesABeam)
{
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(QUON_EXAMPLES_DIR)) {
        if (entry.path().extension() != ".quon")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        found.insert(name);
        SetupFile::ReadResult r = SetupFile::read(entry.path().string());
        ASSERT_TRUE(r) << r.message;
        const ::Setup& s = *r.setup;
        EXPECT_FALSE(s.description.empty());
        // Shipped in the program's own form, so that opening and saving an
        // example unchanged does not change its text.
        EXPECT_EQ(SetupFile::write(s), testsupport::slurp(entry.path().string()));
        std::string why;
        ASSERT_TRUE(s.toPath(&why)) << why;

        const BeamAnalysis a = analyse(s);
        EXPECT_TRUE(a.stable);
        EXPECT_FALSE(a.degenerate);
        for (Q::beamPlane_ p : {Q::x, Q::y}) {
            SCOPED_TRACE(p);
            const BeamAnalysis::Plane& plane = a.plane(p);
            ASSERT_TRUE(plane.beam());
            EXPECT_GT(plane.beam()->w, 0.0);
            if (s.configuration == BeamPath::open) {
                ASSERT_TRUE(s.initialBeam);
            } else {
                EXPECT_TRUE(plane.stable);
                EXPECT_TRUE(plane.gouyDeg);
            }
        }
    }
    for (const char* shipped : {"half-symmetric.quon", "near-confocal.quon", "z-cavity.quon",
                                "bow-tie-ring.quon", "telescope.quon", "thermal-lens.quon"})
        EXPECT_EQ(found.count(shipped), 1u) << shipped;
}

// Two-mirror resonators (Kogelnik and Li, Appl. Opt. 5, 1550 (1966)), in
// both planes, with L and R taken from the file:
// half-symmetric, waist on the flat mirror, w0^2 = (lambda/pi) sqrt(L (R - L)),
//   round-trip Gouy phase 2 arccos(sqrt(g));
// symmetric, waist in the middle, w0^2 = (lambda L / 2 pi) sqrt((2R - L) / L),
//   round-trip Gouy phase 2 arccos(g).
TEST(Examples, TwoMirrorResonatorsHaveTheirClosedFormWaistsAndGouyPhases)
{
    struct Case {
        const char* file;
        bool halfSymmetric;
        const char* gap;
        const char* curved;
    };
    const std::vector<Case> cases = {
        {"half-symmetric.quon", true, "Cavity", "OC"},
        {"near-confocal.quon", false, "Spacing", "OC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const ::Setup s = load(c.file);
        const double lambda = s.wavelength * 0.001;
        const double L = parameter(s, c.gap, "d");
        const double R = parameter(s, c.curved, "ROC");
        const double g = 1 - L / R;
        const BeamAnalysis a = analyse(s);
        ASSERT_EQ(a.elements.size(), 3u);
        for (int k : {0, 1}) {
            SCOPED_TRACE(k);
            const BeamAnalysis::Plane& plane = k == 0 ? a.x : a.y;
            ASSERT_TRUE(plane.q && plane.gouyDeg);
            if (c.halfSymmetric) {
                const double w0 = std::sqrt(lambda / pi * std::sqrt(L * (R - L)));
                // The reference plane is in front of the flat mirror.
                EXPECT_NEAR(plane.q->Real(), 0.0, 1e-9 * L);
                EXPECT_NEAR(plane.q->w(), w0, 1e-9 * w0);
                EXPECT_NEAR(*plane.gouyDeg, degrees(2 * std::acos(std::sqrt(g))), 1e-9);
            } else {
                const double w0 = std::sqrt(lambda * L / (2 * pi) * std::sqrt((2 * R - L) / L));
                ASSERT_EQ(a.elements[1].waists[k].size(), 1u);
                const BeamAnalysis::Waist* waist = &a.elements[1].waists[k][0];
                EXPECT_NEAR(waist->z, L / 2, 1e-9 * L);
                EXPECT_NEAR(waist->w, w0, 1e-9 * w0);
                EXPECT_NEAR(*plane.gouyDeg, degrees(2 * std::acos(g)), 1e-9);
                // Near confocal: g close to 0, the Gouy phase close to 180 degrees.
                EXPECT_LT(std::fabs(g), 0.1);
            }
        }
    }
}

// The Z cavity's folding mirrors, tilted by theta in x, focus with f/cos(theta)
// in x (sagittal) and f cos(theta) in y (tangential). The Brewster plate
// (Plane 0) is a free path of t sqrt(n^2+1)/n^2 in x and t sqrt(n^2+1)/n^4
// in y. Between the folds the inner arm reaches the edge of stability where
// its length, plate included, equals the sum of the two focal lengths, so
// the two planes share that edge when
//   t sqrt(n^2+1) (n^2-1)/n^4 = 2 f (1/cos(theta) - cos(theta)),
// exactly in these matrices, whatever the outer arms.
class ZCavity : public ::testing::Test {
protected:
    void SetUp() override { s = load("z-cavity.quon"); }

    void setFold(double theta)
    {
        setParameter(s, "Fold 1", "thetax", theta);
        setParameter(s, "Fold 2", "thetax", theta);
    }

    double index() const { return parameter(s, "Crystal", "Index"); }
    double thickness() const { return parameter(s, "Crystal", "Thickness"); }
    double f() const { return parameter(s, "Fold 1", "f"); }

    // The angle at which the shared-edge condition holds.
    double edgeAngle() const
    {
        const double n = index();
        const double plate = thickness() * std::sqrt(n * n + 1) * (n * n - 1) / (n * n * n * n);
        return bisect([&](double th) { return 2 * f() * (1 / std::cos(th) - std::cos(th)) - plate; },
                      1e-6, 1.0);
    }

    ::Setup s;
};

TEST_F(ZCavity, BothPlanesReachTheEdgeOfStabilityTogetherAtTheCompensatedAngle)
{
    ASSERT_EQ(parameter(s, "Crystal", "Plane"), 0.0);
    ASSERT_EQ(parameter(s, "Fold 2", "f"), f());
    const double n = index();
    const double tx = thickness() * std::sqrt(n * n + 1) / (n * n);
    struct Case {
        double theta;
        bool yAtEdge;
    };
    for (const Case& c : {Case{edgeAngle(), true}, Case{0.0, false}}) {
        SCOPED_TRACE(c.theta);
        setFold(c.theta);
        // Gap 2 set so that the x arm is exactly 2 f/cos(theta) long: x at its edge.
        setParameter(s, "Gap 2", "d", 2 * f() / std::cos(c.theta) - tx - parameter(s, "Gap 1", "d"));
        const BeamAnalysis a = analyse(s);
        EXPECT_NEAR(std::fabs(a.x.halfTrace), 1.0, 1e-9);
        // Without the fold the plate alone is astigmatic: y is far from its edge.
        if (c.yAtEdge)
            EXPECT_NEAR(std::fabs(a.y.halfTrace), 1.0, 1e-9);
        else
            EXPECT_GT(std::fabs(std::fabs(a.y.halfTrace) - 1.0), 0.1);
    }
}

// The shipped angle makes the round trips of both planes equal (equal half
// traces), solved here in the program's own matrices. The beam it emits is
// then round. The angle is a few per cent below the shared-edge angle: the
// stable range of the inner arm is f^2-wide, so the wider sagittal range
// needs a slightly smaller tilt for the operating point to sit at the same
// place within both.
TEST_F(ZCavity, ShippedFoldAngleEqualisesBothPlanesAndGivesARoundBeam)
{
    const double shipped = parameter(s, "Fold 1", "thetax");
    ASSERT_EQ(parameter(s, "Fold 2", "thetax"), shipped);

    ::Setup trial = s;
    const double theta = bisect(
        [&](double th) {
            setParameter(trial, "Fold 1", "thetax", th);
            setParameter(trial, "Fold 2", "thetax", th);
            const BeamAnalysis a = analyse(trial);
            return a.x.halfTrace - a.y.halfTrace;
        },
        1e-3, 0.4);
    // The file holds the angle to five digits.
    EXPECT_NEAR(shipped, theta, 1e-4);
    EXPECT_NEAR(theta, edgeAngle(), 0.05 * edgeAngle());
    EXPECT_LT(theta, edgeAngle());

    // Beam radii on both end mirrors: round within 1 % at the shipped angle;
    // without the fold the planes differ clearly, most on the long arm's mirror.
    struct Case {
        double theta;
        bool round;
    };
    for (const Case& c : {Case{shipped, true}, Case{0.0, false}}) {
        SCOPED_TRACE(c.theta);
        setFold(c.theta);
        const BeamAnalysis a = analyse(s);
        ASSERT_TRUE(a.stable);
        const BeamAnalysis::Element& oc = a.elements.back();
        ASSERT_TRUE(a.x.q && a.y.q && oc.qIn[0] && oc.qIn[1]);
        const double hr = a.x.q->w() / a.y.q->w();
        const double out = oc.qIn[0]->w() / oc.qIn[1]->w();
        if (c.round) {
            EXPECT_NEAR(a.x.halfTrace, a.y.halfTrace, 1e-3);
            EXPECT_NEAR(hr, 1.0, 0.01);
            EXPECT_NEAR(out, 1.0, 0.01);
        } else {
            EXPECT_GT(std::fabs(a.x.halfTrace - a.y.halfTrace), 0.5);
            EXPECT_GT(std::fabs(hr - 1.0), 0.2);
        }
    }
}

// Both end mirrors of the Z cavity are flat: the eigen beam has its waists
// on them, so the wavefront there is plane in both planes. The round trip
// leaves Re q a rounding away from zero (once read as R = +-4e17 mm, its
// sign differing between the planes); it reads as R = inf, and each flat
// mirror lists its waist once, at its own position.
TEST_F(ZCavity, TheWavefrontOnItsFlatMirrorsIsPlane)
{
    const BeamAnalysis a = analyse(s);
    ASSERT_TRUE(a.stable);
    for (const BeamAnalysis::Plane* p : {&a.x, &a.y}) {
        ASSERT_TRUE(p->beam());
        EXPECT_EQ(p->beam()->R, std::numeric_limits<double>::infinity());
    }
    const BeamAnalysis::Element& hr = a.elements.front();
    const BeamAnalysis::Element& oc = a.elements.back();
    for (int k : {0, 1}) {
        SCOPED_TRACE(k);
        ASSERT_EQ(hr.waists[k].size(), 1u);
        EXPECT_EQ(hr.waists[k][0].z, 0.0);
        ASSERT_EQ(oc.waists[k].size(), 1u);
        EXPECT_EQ(oc.waists[k][0].z, oc.z);
        EXPECT_EQ(BeamReading::of(*oc.qIn[k])->R, std::numeric_limits<double>::infinity());
    }
}

// A ring of two focusing mirrors with spacings d1 and d2 (the flat mirrors
// only fold the return path): (A + D)/2 = 1 - (d1 + d2)/f + d1 d2/(2 f^2),
// with f/cos(theta) in x and f cos(theta) in y for mirrors tilted in x.
TEST(Examples, BowTieRingIsStableInBothPlanesWithItsClosedFormTraces)
{
    const ::Setup s = load("bow-tie-ring.quon");
    ASSERT_EQ(s.configuration, BeamPath::ring);
    const double f = parameter(s, "M1", "f");
    const double theta = parameter(s, "M1", "thetax");
    ASSERT_EQ(parameter(s, "M2", "f"), f);
    ASSERT_EQ(parameter(s, "M2", "thetax"), theta);
    const double d1 = parameter(s, "Focus", "d");
    const double d2 = parameter(s, "Arm 1", "d") + parameter(s, "Back", "d") + parameter(s, "Arm 2", "d");

    const BeamAnalysis a = analyse(s);
    EXPECT_TRUE(a.stable);
    EXPECT_EQ(a.cavityLength, d1 + d2);
    EXPECT_EQ(a.pathLength, d1 + d2);
    struct Case {
        Q::beamPlane_ plane;
        double f;
    };
    for (const Case& c : {Case{Q::x, f / std::cos(theta)}, Case{Q::y, f * std::cos(theta)}}) {
        SCOPED_TRACE(c.plane);
        const BeamAnalysis::Plane& plane = a.plane(c.plane);
        const double half = 1 - (d1 + d2) / c.f + d1 * d2 / (2 * c.f * c.f);
        EXPECT_NEAR(plane.halfTrace, half, 1e-12);
        EXPECT_TRUE(plane.stable);
        EXPECT_LT(std::fabs(plane.halfTrace), 0.9);  // a margin, not a marginal design
        ASSERT_TRUE(plane.gouyDeg);
    }
    EXPECT_GT(std::fabs(a.x.halfTrace - a.y.halfTrace), 0.01);  // the tilt is astigmatic
}

// A collimated beam entering a Kepler telescope one focal length in front of
// the first lens leaves one focal length behind the second with the system
// matrix diag(-f2/f1, -f1/f2): q' = (f2/f1)^2 q, so the beam is collimated
// again, wider by f2/f1 (Siegman, Lasers, ch. 20).
TEST(Examples, TelescopeExpandsACollimatedBeamByTheRatioOfItsFocalLengths)
{
    const ::Setup s = load("telescope.quon");
    ASSERT_EQ(s.configuration, BeamPath::open);
    ASSERT_TRUE(s.initialBeam);
    const double f1 = parameter(s, "L1", "f");
    const double f2 = parameter(s, "L2", "f");
    ASSERT_EQ(parameter(s, "Telescope", "d"), f1 + f2);
    const double magnification = f2 / f1;

    const BeamAnalysis a = analyse(s);
    ASSERT_FALSE(a.elements.empty());
    const BeamAnalysis::Element& out = a.elements.back();
    for (int k : {0, 1}) {
        SCOPED_TRACE(k);
        const ::Setup::Beam& in = k == 0 ? s.initialBeam->x : s.initialBeam->y;
        ASSERT_TRUE(std::isinf(in.R));
        ASSERT_TRUE(out.qOut[k]);
        const Q& q = *out.qOut[k];
        EXPECT_NEAR(q.w(), in.w * magnification, 1e-9 * in.w);
        // Plane wavefront: the -1 sentinel, or a radius beyond any bench.
        const double R = q.R();
        EXPECT_TRUE(R == -1.0 || std::fabs(R) > 1e9) << R;
        // The expanded beam is focused inside the telescope: the first lens
        // makes a waist in the gap, f1 behind it.
        ASSERT_EQ(a.elements[2].waists[k].size(), 1u);
        const BeamAnalysis::Waist* waist = &a.elements[2].waists[k][0];
        EXPECT_NEAR(waist->z - a.elements[2].z, f1, 1e-6 * f1);
    }
}

}  // namespace

namespace {

// Flat mirror, arm L1, thin lens of power P, arm L2, flat mirror: the
// equivalent two-mirror cavity has g1 = 1 - L2 P and g2 = 1 - L1 P and is
// stable for 0 <= g1 g2 <= 1, that is for P in [0, 1/L2] and
// [1/L1, 1/L1 + 1/L2]; with 100 mm and 300 mm: [0, 10/3] and [10, 40/3] 1/m.
// The zones are 2 lambda / (pi w_min^2) wide, w_min the smallest radius in
// the lens over the zone: what the design's description promises.
TEST(Examples, ThermalLensCavityIsStableInTheClosedFormZonesOfItsLensPower)
{
    const ::Setup s = load("thermal-lens.quon");
    const double l1 = parameter(s, "Arm1", "d") * 1e-3;  // m
    const double l2 = parameter(s, "Arm2", "d") * 1e-3;
    const double lambda = s.wavelength * 1e-3;           // mm
    const double zones[2][2] = {{0.0, 1.0 / l2}, {1.0 / l1, 1.0 / l1 + 1.0 / l2}};
    for (const char* power : {"Rod:Px", "Rod:Py"}) {
        SCOPED_TRACE(power);
        const ParameterRef ref = *ParameterRef::resolve(s, power);
        std::vector<double> values(301);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = -10.0 + 30.0 * static_cast<double>(k) / 300.0;
        const std::optional<Sweep::Result> sweep = Sweep::run(s, ref, values);
        ASSERT_TRUE(sweep);
        const std::optional<StableZones::Result> found = StableZones::find(s, ref, *sweep);
        ASSERT_TRUE(found);
        const std::vector<StableZones::Zone>& plane = power[5] == 'x' ? found->x : found->y;
        ASSERT_EQ(plane.size(), 2u);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(plane[k].from, zones[k][0], 30e-9);
            EXPECT_NEAR(plane[k].to, zones[k][1], 30e-9);
            const double width = 2.0 * lambda / (pi * plane[k].wMin * plane[k].wMin) * 1000.0;
            EXPECT_NEAR(plane[k].width, width, 1e-6 * width);
        }
        // The design's own power lies in the first zone.
        const double p = parameter(s, "Rod", power + 4);
        EXPECT_GT(p, zones[0][0]);
        EXPECT_LT(p, zones[0][1]);
    }
}

} // namespace
