// The beam at any position of a pass: closed forms of a free Gaussian beam
// and a half-symmetric cavity, the beam arriving at a boundary, the physical
// radius inside a Brewster plate as the sampler reads it, and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "lib/analysis/analysisreport.h"
#include "lib/analysis/beamprobe.h"
#include "lib/analysis/propagation.h"
#include "lib/design/setup.h"

namespace {

using Design = ::Setup;

constexpr double pi = 3.14159265358979323846;
constexpr double degrees = 180.0 / pi;
const double inf = std::numeric_limits<double>::infinity();

// The name comes last here so that most calls can omit it, whereas Design::Element takes it
// second, before the parameters.
Design::Element element(MatrixGenerator::type kind, std::vector<Design::Parameter> parameters = {},
                        std::string name = "")
{
    return Design::Element{kind, std::move(name), std::move(parameters)};
}

// A waist w0 at z = 0, then free space d, a lens f, free space d2.
Design openPath(double w0, double d, double f, double d2)
{
    Design s;
    s.configuration = BeamPath::open;
    // Wavelength in micrometres, lengths in mm: a closed form in mm has to use 1.064e-3.
    s.wavelength = 1.064;
    // One pair of radius and wavefront curvature radius per plane; the infinite one makes the
    // wavefront plane, which puts the waist at z = 0.
    s.initialBeam = Design::InitialBeam{{w0, inf}, {w0, inf}};
    s.elements = {element(MatrixGenerator::propagation, {{"d", d}}),
                  element(MatrixGenerator::lens, {{"f", f}}, "L"),
                  element(MatrixGenerator::propagation, {{"d", d2}})};
    return s;
}

TEST(BeamProbe, FreeBeamFollowsTheGaussianBeamFormulas)
{
    // zR = pi w0^2 / lambda; q = z + i zR, w = w0 sqrt(1 + (z/zR)^2), Gouy arctan(z/zR).
    const double w0 = 0.3;
    // About 265.7 mm, so the largest z below, 3 zR = 797 mm, still lies in the first 1000 mm and
    // the lens is never reached.
    const double zR = pi * w0 * w0 / 1.064e-3;
    const Design s = openPath(w0, 1000.0, 100.0, 10.0);
    for (const double t : {0.0, 0.25, 1.0, 3.0}) {
        SCOPED_TRACE(t);
        const double z = t * zR;
        const std::optional<BeamProbe::Point> p = BeamProbe::at(s, z);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->element, 0u);
        for (const BeamProbe::Plane* plane : {&p->x, &p->y}) {
            ASSERT_TRUE(plane->q && plane->reading);
            EXPECT_NEAR(plane->q->Real(), z, 1e-9);
            // Compared by magnitude, so the test holds for either sign convention of q.
            EXPECT_NEAR(std::fabs(plane->q->Imag()), zR, 1e-9 * zR);
            EXPECT_NEAR(plane->reading->w, w0 * std::sqrt(1.0 + t * t), 1e-12 * w0);
            EXPECT_NEAR(plane->gouyDeg, std::atan(t) * degrees, 1e-12);
        }
    }
}

TEST(BeamProbe, HalfSymmetricCavityGathersHalfTheRoundTripPhase)
{
    // zR = sqrt(d (R - d)); one way arctan(d/zR) = arccos(2g - 1) / 2, g = 1 - d/R.
    Design s;
    // No initial beam is set: the values expected below are those of the cavity's own mode.
    s.wavelength = 1.064;
    const double d = 60.0, roc = 200.0;
    s.elements = {element(MatrixGenerator::flatEndMirror), element(MatrixGenerator::propagation, {{"d", d}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", roc}})};
    const std::optional<BeamProbe::Point> end = BeamProbe::at(s, d);
    ASSERT_TRUE(end && end->x.reading);
    EXPECT_EQ(end->element, 2u);  // in front of the end mirror
    // With d = 60 and R = 200, zR = sqrt(60 * 140) = 91.65 mm, and arctan(60 / 91.65) = 33.21
    // degrees; the round trip gives arccos(0.4) = 66.42 degrees, twice that.
    EXPECT_NEAR(end->x.gouyDeg, std::atan(d / std::sqrt(d * (roc - d))) * degrees, 1e-9);
    EXPECT_NEAR(2.0 * end->x.gouyDeg, std::acos(2.0 * (1.0 - d / roc) - 1.0) * degrees, 1e-9);
    EXPECT_NEAR(end->x.reading->R, roc, 1e-9 * roc);  // arriving: the wavefront fits the mirror
}

TEST(BeamProbe, ABoundaryGivesTheBeamArrivingThere)
{
    // In front of the lens the analysis's qIn, behind it 1/R' = 1/R - 1/f.
    const Design s = openPath(0.3, 200.0, 250.0, 300.0);
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
    const std::optional<BeamProbe::Point> atLens = BeamProbe::at(s, 200.0);
    ASSERT_TRUE(a && atLens && atLens->x.q);
    EXPECT_EQ(atLens->element, 1u);
    // Exact equality on purpose: probe and analysis must agree to the last bit at a boundary, not
    // just within a tolerance.
    EXPECT_EQ(atLens->x.q->Real(), a->elements[1].qIn[0]->Real());
    EXPECT_EQ(atLens->x.q->Imag(), a->elements[1].qIn[0]->Imag());
    // The lens takes up no length, so the smallest step past 200 mm already lies in element 2.
    // Over 1e-9 mm of free space 1/R changes far less than the tolerance. Here R = 553 mm turns
    // into about -456 mm, a converging beam.
    const std::optional<BeamProbe::Point> behind = BeamProbe::at(s, 200.0 + 1e-9);
    ASSERT_TRUE(behind && behind->x.reading);
    EXPECT_EQ(behind->element, 2u);
    EXPECT_NEAR(1.0 / behind->x.reading->R, 1.0 / atLens->x.reading->R - 1.0 / 250.0, 1e-9);
    const std::optional<BeamProbe::Point> end = BeamProbe::at(s, 500.0);
    ASSERT_TRUE(end);
    // One past the last index, 2: at the end of this path no element follows for the beam to
    // arrive at.
    EXPECT_EQ(end->element, 3u);
}

TEST(BeamProbe, InsideABrewsterPlateTheRadiusIsTheSamplersPhysicalOne)
{
    Design s;
    s.wavelength = 1.064;
    // With "Plane" 0 the 5 mm plate acts as about 4.01 mm of free space in x and 1.78 mm in y, so
    // mixing up the planes would show.
    s.elements = {element(MatrixGenerator::flatEndMirror), element(MatrixGenerator::propagation, {{"d", 100}}),
                  element(MatrixGenerator::brewsterWindow, {{"Index", 1.5}, {"Plane", 0}, {"Thickness", 5}}),
                  element(MatrixGenerator::propagation, {{"d", 40}}),
                  element(MatrixGenerator::curvedEndMirror, {{"ROC", 200}})};
    const std::optional<BeamAnalysis> a = AnalysisReport::analyse(s);
    ASSERT_TRUE(a && a->x.q && a->y.q);
    // The sampler gets a raw pointer while ownership stays here; declared before the sampler, the
    // path is destroyed after it.
    std::unique_ptr<BeamPath> path = s.toPath();
    Propagation sampler;
    sampler.setBeamPath(path.get());
    sampler.setStepSize(0.5);
    sampler.run(*a->x.q, *a->y.q, Q::undefined);
    int inside = 0;
    // The first and last samples are left out because the boundary check reads both neighbours.
    for (int i = 1; i + 1 < sampler.getSamples(); ++i) {
        const double z = sampler.getSamplez(static_cast<unsigned>(i));
        // The probe gives only the arriving beam at a boundary, so a doubled sample has no unique
        // counterpart to compare with.
        if (z == sampler.getSamplez(static_cast<unsigned>(i - 1)) || z == sampler.getSamplez(static_cast<unsigned>(i + 1)))
            continue;  // a boundary: two samples at one position
        const std::optional<BeamProbe::Point> p = BeamProbe::at(s, z);
        ASSERT_TRUE(p && p->x.reading && p->y.reading) << z;
        for (const auto& [plane, reading] : {std::pair{Q::x, &p->x.reading}, std::pair{Q::y, &p->y.reading}}) {
            const std::optional<BeamReading> r = sampler.getSampleReading(static_cast<unsigned>(i), plane);
            ASSERT_TRUE(r);
            EXPECT_NEAR((*reading)->w, r->w, 1e-12 * r->w) << z;
        }
        inside += p->element == 2;
    }
    // Keeps the test from passing without having probed the plate: 5 mm in steps of 0.5 mm leave
    // enough samples off its faces.
    EXPECT_GT(inside, 5);
}

TEST(BeamProbe, Refusals)
{
    const Design s = openPath(0.3, 200.0, 250.0, 300.0);
    // Before the start, just past the end at 200 + 300 mm, and NaN, which a plain z < 0 or z >
    // length check would let through because its comparisons are false.
    for (const double z : {-1.0, 500.5, std::nan("")}) {
        std::string why;
        EXPECT_FALSE(BeamProbe::at(s, z, &why));
        EXPECT_NE(why.find("not on the path: it runs from 0 to 500 mm"), std::string::npos) << why;
    }
    Design noBeam = s;
    noBeam.initialBeam.reset();
    const std::optional<BeamProbe::Point> p = BeamProbe::at(noBeam, 10.0);
    // The position is valid, so a point still comes back; just its beam values are empty, with NaN
    // for the phase.
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->x.q || p->x.reading);
    EXPECT_TRUE(std::isnan(p->x.gouyDeg));
}

}  // namespace
