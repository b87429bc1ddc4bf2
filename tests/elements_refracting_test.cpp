// Interfaces, graded-index duct, Brewster plate and the numerical element.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/matrices/brewsterwindowmatrix.h"
#include "lib/optics/matrices/curvedinterfacematrix.h"
#include "lib/optics/matrices/ductmatrix.h"
#include "lib/optics/matrices/flatinterfacematrix.h"
#include "lib/optics/matrices/lensmatrix.h"
#include "lib/optics/matrices/numericalmatrix.h"
#include "lib/optics/q.h"

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double pi = 3.14159265358979323846;

void set(MatrixGenerator& e, const char* name, double value)
{
    double* p = e.getParameter(std::string(name));
    ASSERT_NE(p, nullptr) << name;
    *p = value;
}

double get(MatrixGenerator& e, const char* name)
{
    return *e.getParameter(std::string(name));
}

CurvedInterfaceMatrix curvedInterface(double nIn, double nOut, double R,
                                      double thetaX = 0.0, double thetaY = 0.0)
{
    CurvedInterfaceMatrix s;
    set(s, "nIn", nIn);
    set(s, "nOut", nOut);
    set(s, "R", R);
    set(s, "ThetaX", thetaX);
    set(s, "ThetaY", thetaY);
    return s;
}

// ---------------------------------------------------------------------------
// Flat interface

TEST(FlatInterface, RealSlopesAndIndexRatio)
{
    struct Row {
        double nIn, nOut;
    };
    for (const Row& r : {Row{1.0, 1.0}, Row{1.0, 1.5}, Row{1.5, 1.0}, Row{1.7, 3.8}}) {
        FlatInterfaceMatrix s;
        set(s, "nIn", r.nIn);
        set(s, "nOut", r.nOut);
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            for (const GaussMatrix& m : {s.generate(plane), s.generate(3.0, plane)}) {
                EXPECT_EQ(m.A, 1.0);
                EXPECT_EQ(m.B, 0.0);
                EXPECT_EQ(m.C, 0.0);
                EXPECT_DOUBLE_EQ(m.D, r.nIn / r.nOut);
                EXPECT_DOUBLE_EQ(m.indexRatio, r.nOut / r.nIn);
                EXPECT_EQ(m.distance, 0.0);
            }
        }
    }
}

TEST(FlatInterface, RayleighRangeScalesWithIndex)
{
    // Entering glass of index 1.5 at a waist: the waist size is unchanged and
    // the Rayleigh range pi*n*w0^2/lambda grows by the factor 1.5.
    FlatInterfaceMatrix s;
    set(s, "nOut", 1.5);
    const Q q(0.001, 0.0, 100.0);
    const Q after = q.propagate(s.generate(Q::x));
    EXPECT_NEAR(after.Real(), 0.0, 1e-12);
    EXPECT_NEAR(after.Imag(), 150.0, 1e-12);
    EXPECT_NEAR(after.w(), q.w(), 1e-15);
}

// ---------------------------------------------------------------------------
// Curved interface. Real ray slopes: the surface power is
// (nOut - nIn) / R / nOut, with R > 0 diverging when nOut > nIn.

TEST(CurvedInterface, NewElementIsTheUnitMatrix)
{
    CurvedInterfaceMatrix s;
    testing::internal::CaptureStdout();
    for (Q::beamPlane_ plane : {Q::x, Q::y}) {
        const GaussMatrix m = s.generate(plane);
        EXPECT_EQ(m.A, 1.0);
        EXPECT_EQ(m.B, 0.0);
        EXPECT_EQ(m.C, 0.0);
        EXPECT_EQ(m.D, 1.0);
        EXPECT_EQ(m.indexRatio, 1.0);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

struct UntiltedCase {
    const char* situation;
    double nIn, nOut, R;
    double C, D;
    double tolC, tolD;
};

TEST(CurvedInterface, UntiltedPowerInBothPlanes)
{
    const UntiltedCase cases[] = {
        // Published reference value for this sign convention.
        {"1.7 into 3.8, R = 900 mm", 1.7, 3.8, 900.0, 6.140351e-4, 0.4473684, 1e-10, 1e-7},
        // Hand calculation: (1.5 - 1) / 10 / 1.5.
        {"air into glass, R = 10 mm", 1.0, 1.5, 10.0, 0.5 / 15.0, 1.0 / 1.5, 1e-15, 1e-15},
        {"glass into air, R = -10 mm", 1.5, 1.0, -10.0, 0.05, 1.5, 1e-15, 1e-15},
        {"same index: no power", 1.5, 1.5, 25.0, 0.0, 1.0, 0.0, 0.0},
    };
    for (const UntiltedCase& c : cases) {
        SCOPED_TRACE(c.situation);
        CurvedInterfaceMatrix s = curvedInterface(c.nIn, c.nOut, c.R);
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            const GaussMatrix m = s.generate(plane);
            EXPECT_EQ(m.A, 1.0);
            EXPECT_EQ(m.B, 0.0);
            EXPECT_NEAR(m.C, c.C, c.tolC);
            EXPECT_NEAR(m.D, c.D, c.tolD);
            EXPECT_DOUBLE_EQ(m.indexRatio, c.nOut / c.nIn);
            EXPECT_EQ(m.distance, 0.0);
        }
    }
}

struct LensmakerCase {
    double n;        // index of the lens
    double nMedium;  // index around it
    double R1, R2;   // radii of the two surfaces (mm), this program's sign
};

TEST(CurvedInterface, TwoSurfacesObeyTheLensmakerEquation)
{
    // Thin lens of index n in a medium nMedium: 1/f = (n/nMedium - 1)(1/R1' - 1/R2')
    // with the textbook radii R' = -R (this program counts R the other way).
    const LensmakerCase cases[] = {
        {1.5, 1.0, 10.0, -10.0},   // biconcave, f = -10
        {1.5, 1.0, -10.0, 10.0},   // biconvex, f = +10
        {1.5, 1.0, -100.0, 1e300}, // plano-convex
        {3.8, 1.7, 900.0, -250.0},
        {2.4, 1.33, -50.0, -80.0}, // meniscus
        {1.0, 1.5, -40.0, 60.0},   // air lens in glass
    };
    for (const LensmakerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " in " << c.nMedium
                                        << ", R1 " << c.R1 << ", R2 " << c.R2);
        CurvedInterfaceMatrix first = curvedInterface(c.nMedium, c.n, c.R1);
        CurvedInterfaceMatrix second = curvedInterface(c.n, c.nMedium, c.R2);
        const double invF = (c.n / c.nMedium - 1.0) * (1.0 / -c.R1 - 1.0 / -c.R2);
        LensMatrix lens;
        set(lens, "f", 1.0 / invF);
        const GaussMatrix expected = lens.generate(Q::x);

        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            const GaussMatrix m1 = first.generate(plane);
            const GaussMatrix m2 = second.generate(plane);
            const GaussMatrix m = m2 * m1;
            EXPECT_NEAR(m.A, 1.0, 1e-14);
            EXPECT_EQ(m.B, 0.0);
            EXPECT_NEAR(m.C, expected.C, 1e-14);
            EXPECT_NEAR(m.D, 1.0, 1e-14);

            // The beam through the two surfaces equals the beam through the
            // thin lens, and is back in the surrounding medium.
            Q q(0.001, 30.0, 200.0);
            q.setIndex(c.nMedium);
            const Q through = q.propagate(m1).propagate(m2);
            const Q viaLens = q.propagate(expected);
            EXPECT_NEAR(through.Real(), viaLens.Real(), 1e-9);
            EXPECT_NEAR(through.Imag(), viaLens.Imag(), 1e-9);
            EXPECT_NEAR(through.getIndex(), c.nMedium, 1e-15);
            EXPECT_NEAR(through.w(), viaLens.w(), 1e-12);
        }
    }
}

TEST(CurvedInterface, TiltedInYWorkedNumbers)
{
    // nIn 1, nOut 1.5, R 10, ThetaX 0.1, ThetaY 0.2: the larger tilt (y)
    // survives. theta2 = asin(sin 0.2 / 1.5), N = 1.5 cos theta2 - cos 0.2.
    CurvedInterfaceMatrix s = curvedInterface(1.0, 1.5, 10.0, 0.1, 0.2);
    const GaussMatrix y = s.generate(Q::y);
    EXPECT_NEAR(y.A, 1.01135, 1e-5);
    EXPECT_NEAR(y.C, 0.0347747, 1e-7);
    EXPECT_NEAR(y.D, 0.659185, 1e-6);
    EXPECT_EQ(y.B, 0.0);
    EXPECT_DOUBLE_EQ(y.indexRatio, 1.5);

    // The other plane is untilted in form but still sees the refraction
    // angle through N.
    const GaussMatrix x = s.generate(Q::x);
    EXPECT_EQ(x.A, 1.0);
    EXPECT_NEAR(x.C, 0.0337812, 1e-7);
    EXPECT_DOUBLE_EQ(x.D, 1.0 / 1.5);
    EXPECT_DOUBLE_EQ(x.indexRatio, 1.5);

    EXPECT_EQ(get(s, "ThetaX"), 0.0);
    EXPECT_EQ(get(s, "ThetaY"), 0.2);
}

TEST(CurvedInterface, TiltedFormAgreesWithClosedFormPerPlane)
{
    // Tangential plane (textbook, real slopes):
    //   A = cos t2 / cos t1, C = (nOut cos t2 - nIn cos t1) / (nOut R cos t1 cos t2),
    //   D = nIn cos t1 / (nOut cos t2);
    // sagittal plane: A = 1, C = (nOut cos t2 - nIn cos t1) / (nOut R), D = nIn / nOut.
    struct Row {
        double nIn, nOut, R, thetaX, thetaY;
    };
    const Row rows[] = {
        {1.0, 1.5, 10.0, 0.3, 0.0},
        {1.0, 1.76, -80.0, 0.0, -0.5},
        {1.45, 1.0, 200.0, 0.4, 0.1},
    };
    for (const Row& r : rows) {
        CurvedInterfaceMatrix s = curvedInterface(r.nIn, r.nOut, r.R, r.thetaX, r.thetaY);
        const bool tiltInX = std::fabs(r.thetaX) >= std::fabs(r.thetaY);
        const double t1 = tiltInX ? r.thetaX : r.thetaY;
        const double t2 = std::asin(r.nIn * std::sin(t1) / r.nOut);
        const double N = r.nOut * std::cos(t2) - r.nIn * std::cos(t1);
        const GaussMatrix tangential = s.generate(tiltInX ? Q::x : Q::y);
        const GaussMatrix sagittal = s.generate(tiltInX ? Q::y : Q::x);
        SCOPED_TRACE(testing::Message() << "theta " << t1);
        EXPECT_NEAR(tangential.A, std::cos(t2) / std::cos(t1), 1e-14);
        EXPECT_NEAR(tangential.C, N / (r.nOut * r.R * std::cos(t1) * std::cos(t2)), 1e-14);
        EXPECT_NEAR(tangential.D, r.nIn * std::cos(t1) / (r.nOut * std::cos(t2)), 1e-14);
        EXPECT_EQ(sagittal.A, 1.0);
        EXPECT_NEAR(sagittal.C, N / (r.nOut * r.R), 1e-14);
        EXPECT_NEAR(sagittal.D, r.nIn / r.nOut, 1e-14);
    }
}

TEST(CurvedInterface, OnlyTheLargerTiltIsKept)
{
    struct Row {
        double thetaX, thetaY;
        double keptX, keptY;
    };
    const Row rows[] = {
        {0.1, 0.2, 0.0, 0.2},
        {0.1, -0.1, 0.1, 0.0},   // equal magnitudes: x wins
        {-0.3, 0.1, -0.3, 0.0},
        {0.0, -0.05, 0.0, -0.05},
        {0.0, 0.0, 0.0, 0.0},
    };
    for (const Row& r : rows) {
        for (Q::beamPlane_ plane : {Q::x, Q::y}) {
            CurvedInterfaceMatrix s = curvedInterface(1.0, 1.5, 10.0, r.thetaX, r.thetaY);
            s.generate(2.0, plane);
            EXPECT_EQ(get(s, "ThetaX"), r.keptX) << r.thetaX << " " << r.thetaY;
            EXPECT_EQ(get(s, "ThetaY"), r.keptY) << r.thetaX << " " << r.thetaY;
        }
    }
}

TEST(CurvedInterface, UndefinedAndInvalidPlanesWarn)
{
    CurvedInterfaceMatrix s = curvedInterface(1.0, 1.5, 10.0, 0.2, 0.0);
    const GaussMatrix x = s.generate(Q::x);

    testing::internal::CaptureStdout();
    const GaussMatrix u = s.generate(Q::undefined);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: plane=undefined in CurvedInterfaceMatrix::generate\n");
    EXPECT_EQ(u.A, x.A);
    EXPECT_EQ(u.C, x.C);
    EXPECT_EQ(u.D, x.D);
    EXPECT_EQ(u.indexRatio, x.indexRatio);

    testing::internal::CaptureStdout();
    const GaussMatrix bad = s.generate(5.0, static_cast<Q::beamPlane_>(3));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: plane invalid in CurvedInterfaceMatrix::generate\n");
    EXPECT_EQ(bad.A, 0.0);
    EXPECT_EQ(bad.B, 0.0);
    EXPECT_EQ(bad.C, 0.0);
    EXPECT_EQ(bad.D, 0.0);
    EXPECT_EQ(bad.distance, 0.0);
    EXPECT_DOUBLE_EQ(bad.indexRatio, 1.5);
}

TEST(CurvedInterface, TotalInternalReflectionGivesNotANumber)
{
    // Glass into air beyond the critical angle asin(1/1.5) = 0.73 rad.
    CurvedInterfaceMatrix s = curvedInterface(1.5, 1.0, 10.0, 1.0, 0.0);
    const GaussMatrix m = s.generate(Q::x);
    EXPECT_TRUE(std::isnan(m.A));
    EXPECT_TRUE(std::isnan(m.C));
    EXPECT_TRUE(std::isnan(m.D));
    EXPECT_DOUBLE_EQ(m.indexRatio, 1.0 / 1.5);
}

// ---------------------------------------------------------------------------
// Duct: gamma = sqrt(n2/n0); A = D = cos(gamma L),
// B = sin(gamma L)/(n0 gamma), C = -n0 gamma sin(gamma L).

struct DuctCase {
    const char* situation;
    double n0, n2, L;
    double A, B, C, D;
};

TEST(Duct, SineCosineMatrix)
{
    const DuctCase cases[] = {
        {"gamma L = 1", 1.0, 0.01, 10.0, std::cos(1.0), 8.41471, -0.1 * std::sin(1.0), std::cos(1.0)},
        // Quarter period: a point on axis is imaged to infinity.
        {"quarter period", 1.0, 0.04, pi / 0.4, 0.0, 5.0, -0.2, 0.0},
        {"half period: inverting relay", 2.0, 0.08, pi / 0.2, -1.0, 0.0, 0.0, -1.0},
        {"no length", 1.5, 0.06, 0.0, 1.0, 0.0, 0.0, 1.0},
    };
    for (const DuctCase& c : cases) {
        SCOPED_TRACE(c.situation);
        DuctMatrix duct;
        set(duct, "n0", c.n0);
        set(duct, "n2", c.n2);
        set(duct, "distance", c.L);
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            const GaussMatrix m = duct.generate(plane);
            EXPECT_NEAR(m.A, c.A, 1e-12);
            EXPECT_NEAR(m.B, c.B, 1e-5);
            EXPECT_NEAR(m.C, c.C, 1e-12);
            EXPECT_NEAR(m.D, c.D, 1e-12);
            EXPECT_EQ(m.distance, c.L);
            EXPECT_EQ(m.indexRatio, 1.0);
            EXPECT_NEAR(m.A * m.D - m.B * m.C, 1.0, 1e-12);
        }
    }
}

TEST(Duct, PiecesComposeToTheWhole)
{
    // A uniform medium: the first 2.5 mm followed by the next 7.5 mm is the
    // whole 10 mm.
    DuctMatrix duct;
    set(duct, "n0", 1.8);
    set(duct, "n2", 0.05);
    set(duct, "distance", 10.0);
    const GaussMatrix first = duct.generate(2.5, Q::x);
    EXPECT_EQ(first.distance, 2.5);
    const GaussMatrix rest = duct.generate(7.5, Q::x);
    const GaussMatrix whole = duct.generate(Q::x);
    const GaussMatrix composed = rest * first;
    EXPECT_NEAR(composed.A, whole.A, 1e-12);
    EXPECT_NEAR(composed.B, whole.B, 1e-12);
    EXPECT_NEAR(composed.C, whole.C, 1e-12);
    EXPECT_NEAR(composed.D, whole.D, 1e-12);
}

TEST(Duct, DegenerateProfilesGiveNotANumber)
{
    DuctMatrix duct;
    set(duct, "distance", 10.0);
    set(duct, "n2", -0.01);  // index rising from the axis: no real gamma
    EXPECT_TRUE(std::isnan(duct.generate(Q::x).A));
    set(duct, "n2", 0.0);    // uniform: gamma = 0, B = 0 * inf
    EXPECT_TRUE(std::isnan(duct.generate(Q::x).B));
}

// ---------------------------------------------------------------------------
// Brewster plate: free propagation over the effective lengths
// t sqrt(n^2+1)/n^2 (sagittal) and t sqrt(n^2+1)/n^4 (tangential).

struct BrewsterCase {
    const char* situation;
    double plane;
    double Bx, By, Bundefined;
};

TEST(BrewsterPlate, EffectiveLengthPerPlane)
{
    const double n = 1.5;
    const double t = 10.0;
    const double sag = t * std::sqrt(n * n + 1.0) / (n * n);             // 8.01234
    const double tan = t * std::sqrt(n * n + 1.0) / (n * n * n * n);     // 3.56104
    EXPECT_NEAR(sag, 8.01234, 1e-5);
    EXPECT_NEAR(tan, 3.56104, 1e-5);
    const BrewsterCase cases[] = {
        {"Plane 0 selects x", 0.0, sag, tan, tan},
        {"Plane 1 selects y", 1.0, tan, sag, tan},
        {"just below 0.5 is x", 0.49, sag, tan, tan},
        {"0.5 is y", 0.5, tan, sag, tan},
        {"negative is x", -3.0, sag, tan, tan},
        {"not a number selects neither", nan, tan, tan, tan},
    };
    for (const BrewsterCase& c : cases) {
        SCOPED_TRACE(c.situation);
        BrewsterWindowMatrix plate;
        set(plate, "Index", n);
        set(plate, "Thickness", t);
        set(plate, "Plane", c.plane);
        const double expected[] = {c.Bundefined, c.Bx, c.By};
        for (Q::beamPlane_ plane : {Q::undefined, Q::x, Q::y}) {
            const GaussMatrix m = plate.generate(plane);
            EXPECT_NEAR(m.B, expected[plane], 1e-12) << plane;
            EXPECT_EQ(m.A, 1.0);
            EXPECT_EQ(m.C, 0.0);
            EXPECT_EQ(m.D, 1.0);
            EXPECT_EQ(m.distance, t);
            EXPECT_EQ(m.indexRatio, 1.0);
            // A slice of the plate scales with its thickness.
            const GaussMatrix slice = plate.generate(0.1, plane);
            EXPECT_NEAR(slice.B, expected[plane] * 0.01, 1e-12) << plane;
            EXPECT_EQ(slice.distance, 0.1);
        }
    }
}

// ---------------------------------------------------------------------------
// Numerical element

TEST(NumericalElement, TypedCoefficientsAndPartialRequestWarning)
{
    NumericalMatrix e;
    const GaussMatrix fresh = e.generate(Q::x);
    EXPECT_EQ(fresh.A, 0.0);
    EXPECT_EQ(fresh.B, 0.0);
    EXPECT_EQ(fresh.C, 0.0);
    EXPECT_EQ(fresh.D, 0.0);

    set(e, "A", 0.5);
    set(e, "B", 120.0);
    set(e, "C", -0.004);
    set(e, "D", 1.04);
    testing::internal::CaptureStdout();
    const GaussMatrix whole = e.generate(Q::y);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    const GaussMatrix part1 = e.generate(0.1, Q::x);
    const GaussMatrix part2 = e.generate(0.2, Q::undefined);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING: Distance scaling for numerical matrix requested.\n"
              "WARNING: Distance scaling for numerical matrix requested.\n");
    for (const GaussMatrix& m : {whole, part1, part2}) {
        EXPECT_EQ(m.A, 0.5);
        EXPECT_EQ(m.B, 120.0);
        EXPECT_EQ(m.C, -0.004);
        EXPECT_EQ(m.D, 1.04);
        EXPECT_EQ(m.distance, 0.0);
        EXPECT_EQ(m.indexRatio, 1.0);
    }
}

} // namespace
