// Free space, thin lens and mirrors: matrices per plane.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrices/curvedendmirrormatrix.h"
#include "lib/optics/matrices/curvedmirrormatrix.h"
#include "lib/optics/matrices/flatmirrormatrix.h"
#include "lib/optics/matrices/lensmatrix.h"
#include "lib/optics/matrices/propagationmatrix.h"
#include "lib/optics/q.h"

namespace {

const double inf = std::numeric_limits<double>::infinity();
const Q::beamPlane_ allPlanes[] = {Q::undefined, Q::x, Q::y};

TEST(FreeSpace, WholeAndPartialLength)
{
    PropagationMatrix p;
    *p.getParameter(0) = 50.0;
    for (Q::beamPlane_ plane : allPlanes) {
        const GaussMatrix whole = p.generate(plane);
        EXPECT_EQ(whole.A, 1.0);
        EXPECT_EQ(whole.B, 50.0);
        EXPECT_EQ(whole.C, 0.0);
        EXPECT_EQ(whole.D, 1.0);
        EXPECT_EQ(whole.distance, 50.0);
        EXPECT_EQ(whole.indexRatio, 1.0);

        // The sampler steps 0.1 mm at a time through the element.
        const GaussMatrix step = p.generate(0.1, plane);
        EXPECT_EQ(step.B, 0.1);
        EXPECT_EQ(step.distance, 0.1);
        EXPECT_EQ(step.A, 1.0);
        EXPECT_EQ(step.C, 0.0);
        EXPECT_EQ(step.D, 1.0);
    }
}

TEST(FreeSpace, WaistGrowsToRayleighRangeAfterItsLength)
{
    // q = i*zR at a waist; after a length zR the radius is sqrt(2) times the
    // waist (closed form w(z) = w0*sqrt(1 + (z/zR)^2)).
    Q q(0.001, 0.0, 100.0);
    PropagationMatrix p;
    *p.getParameter(std::string("d")) = 100.0;
    const Q after = q.propagate(p.generate(Q::x));
    EXPECT_NEAR(after.Real(), 100.0, 1e-12);
    EXPECT_NEAR(after.Imag(), 100.0, 1e-12);
    EXPECT_NEAR(after.w() / q.w(), std::sqrt(2.0), 1e-12);
}

// Elements of no extent ignore the partial length and give their whole
// matrix; a new lens or mirror has no power yet (0 focal length gives -inf).
TEST(LensAndMirrors, NewElementsAndPartialRequests)
{
    LensMatrix lens;
    CurvedMirrorMatrix mirror;
    CurvedEndMirrorMatrix endMirror;
    FlatMirrorMatrix flat;
    MatrixGenerator* focusing[] = {&lens, &mirror, &endMirror};
    for (MatrixGenerator* e : focusing) {
        SCOPED_TRACE(e->getTypeString());
        EXPECT_EQ(e->generate(Q::x).C, -inf);
        EXPECT_EQ(e->generate(Q::y).C, -inf);
        *e->getParameter(0) = 80.0;
        for (Q::beamPlane_ plane : allPlanes) {
            const GaussMatrix whole = e->generate(plane);
            const GaussMatrix part = e->generate(0.1, plane);
            EXPECT_EQ(part.C, whole.C);
            EXPECT_EQ(part.distance, 0.0);
            EXPECT_EQ(whole.B, 0.0);
            EXPECT_EQ(whole.indexRatio, 1.0);
        }
    }
    for (Q::beamPlane_ plane : allPlanes) {
        const GaussMatrix m = flat.generate(plane);
        EXPECT_EQ(m.A, 1.0);
        EXPECT_EQ(m.B, 0.0);
        EXPECT_EQ(m.C, 0.0);
        EXPECT_EQ(m.D, 1.0);
        EXPECT_EQ(flat.generate(5.0, plane).distance, 0.0);
    }
    EXPECT_EQ(flat.getParameter(0), nullptr);
    EXPECT_EQ(flat.getParameterName(0), "");
}

struct FocusCase {
    const char* situation;
    double value;         // f of a lens or mirror, ROC of an end mirror (mm)
    double focalLength;   // expected focal length (mm)
};

TEST(LensAndMirrors, FocalLengthFromParameter)
{
    // A thin lens and an unfolded mirror of focal length f both have C = -1/f;
    // an end mirror of radius R focuses at R/2.
    const FocusCase lenses[] = {
        {"converging lens", 250.0, 250.0},
        {"diverging lens", -40.0, -40.0},
        {"very weak lens", 1e12, 1e12},
    };
    for (const FocusCase& c : lenses) {
        LensMatrix lens;
        *lens.getParameter(std::string("f")) = c.value;
        EXPECT_DOUBLE_EQ(lens.generate(Q::x).C, -1.0 / c.focalLength) << c.situation;
        EXPECT_DOUBLE_EQ(lens.generate(Q::y).C, -1.0 / c.focalLength) << c.situation;
    }
    const FocusCase endMirrors[] = {
        {"concave end mirror R = 200", 200.0, 100.0},
        {"convex end mirror R = -500", -500.0, -250.0},
    };
    for (const FocusCase& c : endMirrors) {
        CurvedEndMirrorMatrix m;
        *m.getParameter(std::string("ROC")) = c.value;
        EXPECT_DOUBLE_EQ(m.generate(Q::x).C, -1.0 / c.focalLength) << c.situation;
        EXPECT_DOUBLE_EQ(m.generate(Q::undefined).C, -1.0 / c.focalLength) << c.situation;
    }
}

TEST(LensAndMirrors, LensFocusesCollimatedBeamToWaistAtF)
{
    // A beam with a very long Rayleigh range (nearly collimated) comes to a
    // waist one focal length behind a thin lens: R after the lens is -f.
    LensMatrix lens;
    *lens.getParameter(0) = 250.0;
    const Q q(0.001, 0.0, 1e9);
    const Q after = q.propagate(lens.generate(Q::x));
    EXPECT_NEAR(after.R(), -250.0, 1e-6);
}

// Tilted mirror: with the angle of incidence theta in one plane the focal
// length is f*cos(theta) in that (tangential) plane and f/cos(theta) in the
// other (sagittal) one. thetay tilts in the x plane, thetax in the y plane.
struct TiltCase {
    const char* situation;
    double f, thetax, thetay;
    double fx, fy, fUndefined;  // expected focal lengths per plane (mm)
};

TEST(CurvedMirror, TiltedFocalLengthPerPlane)
{
    const double c01 = std::cos(0.1);
    const double c02 = std::cos(0.2);
    const TiltCase cases[] = {
        {"untilted", 100, 0, 0, 100, 100, 100},
        {"thetay 0.1: tangential in x", 100, 0, 0.1, 100 * c01, 100 / c01, 100},
        {"thetax 0.1: tangential in y", 100, 0.1, 0, 100 / c01, 100 * c01, 100},
        {"negative angle acts like positive", 100, 0, -0.1, 100 * c01, 100 / c01, 100},
        {"both angles at once", 100, 0.1, 0.2, 100 * c02 / c01, 100 * c01 / c02, 100},
        {"convex mirror tilted", -300, 0, 0.2, -300 * c02, -300 / c02, -300},
    };
    for (const TiltCase& c : cases) {
        SCOPED_TRACE(c.situation);
        CurvedMirrorMatrix m;
        *m.getParameter(std::string("f")) = c.f;
        *m.getParameter(std::string("thetax")) = c.thetax;
        *m.getParameter(std::string("thetay")) = c.thetay;
        EXPECT_NEAR(m.generate(Q::x).C, -1.0 / c.fx, 1e-15);
        EXPECT_NEAR(m.generate(Q::y).C, -1.0 / c.fy, 1e-15);
        EXPECT_NEAR(m.generate(Q::undefined).C, -1.0 / c.fUndefined, 1e-15);
        // Both angles stay as typed (unlike the curved interface).
        EXPECT_EQ(*m.getParameter(1), c.thetax);
        EXPECT_EQ(*m.getParameter(2), c.thetay);
    }
}

TEST(CurvedMirror, WorkedNumbersForTiltInY)
{
    CurvedMirrorMatrix m;
    *m.getParameter(0) = 100.0;
    *m.getParameter(2) = 0.1;
    EXPECT_NEAR(m.generate(Q::x).C, -0.0100502, 1e-7);
    EXPECT_NEAR(m.generate(Q::y).C, -0.0099500, 1e-7);
    EXPECT_EQ(m.generate(Q::undefined).C, -0.01);
}

} // namespace
