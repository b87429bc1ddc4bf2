// Stable zones over a thermal lens: the closed forms of a flat-lens-flat
// cavity.
//
// Flat end mirror, arm L1, thin lens of power P, arm L2, flat end mirror.
// The equivalent two-mirror cavity has g1 = 1 - L2 P, g2 = 1 - L1 P, and it
// is stable where 0 <= g1 g2 <= 1. With L1 = 0.1 m and L2 = 0.3 m:
//   g1 g2 >= 0  for P <= 10/3 or P >= 10 (1/m),
//   g1 g2 <= 1  for 0 <= P <= 40/3,
// so the zones are [0, 10/3] and [10, 40/3], each 10/3 1/m wide. The beam
// radius in a thin lens over a zone has a minimum w_min with
//   width = 2 lambda / (pi w_min^2)
// (the dioptric width of a stability zone; both zones have the same width,
// hence the same w_min).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lib/design/parameterref.h"
#include "lib/design/setup.h"
#include "lib/analysis/stablezones.h"
#include "lib/analysis/sweep.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLambdaUm = 1.064;

Setup::Element element(MatrixGenerator::type kind, std::vector<Setup::Parameter> parameters,
                       std::string name)
{
    Setup::Element e;
    e.kind = kind;
    e.name = std::move(name);
    e.parameters = std::move(parameters);
    return e;
}

Setup thermallyLoaded(double pyDioptres)
{
    Setup s;
    s.configuration = BeamPath::cavity;
    s.wavelength = kLambdaUm;
    s.elements = {
        element(MatrixGenerator::flatEndMirror, {}, "M1"),
        element(MatrixGenerator::propagation, {{"d", 100}}, "Arm1"),
        element(MatrixGenerator::thermalLens, {{"Px", 0}, {"Py", pyDioptres}}, "Rod"),
        element(MatrixGenerator::propagation, {{"d", 300}}, "Arm2"),
        element(MatrixGenerator::flatEndMirror, {}, "M2"),
    };
    return s;
}

std::vector<double> range(double from, double to, int steps)
{
    std::vector<double> v(static_cast<std::size_t>(steps));
    for (int k = 0; k < steps; ++k)
        v[static_cast<std::size_t>(k)] = k == steps - 1 ? to : from + (to - from) * k / (steps - 1);
    return v;
}

StableZones::Result zonesOf(const Setup& s, const std::string& parameter, const std::vector<double>& values)
{
    const std::optional<ParameterRef> ref = ParameterRef::resolve(s, parameter);
    EXPECT_TRUE(ref);
    const std::optional<Sweep::Result> sweep = Sweep::run(s, *ref, values);
    EXPECT_TRUE(sweep);
    std::string why;
    const std::optional<StableZones::Result> zones = StableZones::find(s, *ref, *sweep, &why);
    EXPECT_TRUE(zones) << why;
    return zones ? *zones : StableZones::Result{};
}

struct ZoneCase {
    const char* situation;
    double from, to;
    int steps;
    std::vector<std::pair<double, double>> zones;  // expected [from, to]
};

TEST(StableZones, FlatLensFlatCavityAgainstThePowerOfTheLens)
{
    const double third = 10.0 / 3.0;
    const ZoneCase cases[] = {
        {"both zones inside the sweep", -5, 20, 2501, {{0, third}, {10, 40.0 / 3.0}}},
        {"swept downwards", 20, -5, 2501, {{0, third}, {10, 40.0 / 3.0}}},
        {"a coarse sweep still finds the edges", -5, 20, 26, {{0, third}, {10, 40.0 / 3.0}}},
        {"starting inside a zone: its edge is the first value", 1, 12, 1101, {{1, third}, {10, 12}}},
        {"negative powers only: no zone", -10, -1, 101, {}},
    };
    const ::Setup s = thermallyLoaded(0.0);
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.situation);
        const StableZones::Result r = zonesOf(s, "Rod:Px", range(c.from, c.to, c.steps));
        const double tolerance = StableZones::edgeTolerance * std::fabs(c.to - c.from);
        ASSERT_EQ(r.x.size(), c.zones.size());
        for (std::size_t k = 0; k < c.zones.size(); ++k) {
            EXPECT_NEAR(r.x[k].from, c.zones[k].first, tolerance) << k;
            EXPECT_NEAR(r.x[k].to, c.zones[k].second, tolerance) << k;
            EXPECT_EQ(r.x[k].width, r.x[k].to - r.x[k].from) << k;
        }
        // Py = 0: the y round trip is a flat-flat cavity, (A + D) / 2 = 1
        // for every Px, on the edge and stable, with no beam.
        ASSERT_EQ(r.y.size(), 1u);
        EXPECT_EQ(r.y[0].from, std::min(c.from, c.to));
        EXPECT_EQ(r.y[0].to, std::max(c.from, c.to));
        EXPECT_TRUE(std::isnan(r.y[0].wMin));
    }
}

TEST(StableZones, ZoneWidthIsTwoLambdaOverPiWMinSquared)
{
    // Py = 5: the y plane sits in its first zone whatever Px is; sweeping
    // Py instead gives the y plane the same zones as x had.
    const ::Setup s = thermallyLoaded(5.0);
    const StableZones::Result r = zonesOf(s, "Rod:Py", range(-5, 20, 501));
    ASSERT_EQ(r.y.size(), 2u);
    const double lambdaMm = kLambdaUm * 1e-3;
    for (const StableZones::Zone& z : r.y) {
        SCOPED_TRACE(z.from);
        ASSERT_TRUE(std::isfinite(z.wMin));
        // 1/mm to the lens's 1/m.
        const double closedWidth = 2.0 * lambdaMm / (kPi * z.wMin * z.wMin) * 1000.0;
        EXPECT_NEAR(z.width, closedWidth, 1e-6 * closedWidth);
        EXPECT_NEAR(z.width, 10.0 / 3.0, 1e-7);
    }
    // Px = 0 everywhere: the x plane never has a beam.
    ASSERT_EQ(r.x.size(), 1u);
    EXPECT_TRUE(std::isnan(r.x[0].wMin));
}

TEST(StableZones, RefusedWithoutTheParameter)
{
    ::Setup s = thermallyLoaded(0.0);
    const ParameterRef ref = *ParameterRef::resolve(s, "Rod:Px");
    const std::optional<Sweep::Result> sweep = Sweep::run(s, ref, range(0, 1, 3));
    ASSERT_TRUE(sweep);
    ParameterRef missing = ref;
    missing.element = 99;
    std::string why;
    EXPECT_FALSE(StableZones::find(s, missing, *sweep, &why));
    EXPECT_NE(why.find("no parameter"), std::string::npos) << why;
    // An empty sweep has no zones.
    const std::optional<Sweep::Result> none = Sweep::run(s, ref, {});
    const std::optional<StableZones::Result> empty = StableZones::find(s, ref, *none);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->x.empty());
    EXPECT_TRUE(empty->y.empty());
}

} // namespace
