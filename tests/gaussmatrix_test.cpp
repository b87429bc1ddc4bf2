// Ray-transfer matrix. Physical cases are worked by hand: free
// space P(d) = (1, d, 0, 1), a mirror of radius R = (1, 0, -2/R, 1).
#include "lib/optics/gaussmatrix.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "lib/optics/q.h"

namespace {

// Checks the ray-transfer matrix against values worked by hand: its storage, product, stability
// test, eigen beam and text listing. Small builders make free space and mirror matrices, which the
// tests multiply into round trips whose eigen beam is compared with the closed form of a
// resonator. The fixture sets the default wavelength in Q, a process-wide value, before each test
// and puts it back to zero afterwards. Tables of cases drive the product, stability and listing
// tests, and the edge cases pin down what unstable, marginal and non-finite matrices give.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The length goes in twice, as the coefficient B and as the separate distance, which the product
// does not derive from B.
GaussMatrix freeSpace(double d) { return GaussMatrix(1.0, d, 0.0, 1.0, d); }
GaussMatrix mirror(double R) { return GaussMatrix(1.0, 0.0, -2.0 / R, 1.0, 0.0); }

// Compares the four coefficients only, to within a few units in the last place. Distance and index
// ratio need checks of their own.
void expectCoefficients(const GaussMatrix& m, double a, double b, double c, double d)
{
    EXPECT_DOUBLE_EQ(m.A, a);
    EXPECT_DOUBLE_EQ(m.B, b);
    EXPECT_DOUBLE_EQ(m.C, c);
    EXPECT_DOUBLE_EQ(m.D, d);
}

class GaussMatrixTest : public testing::Test {
protected:
    void SetUp() override { Q::setDefaultLambda(0.001); }
    // Also undoes the default that a test itself changes, so no test depends on which one ran
    // before it.
    void TearDown() override { Q::setDefaultLambda(0.0); }
};

TEST_F(GaussMatrixTest, ConstructionCopyAndAssignment)
{
    const GaussMatrix zero;
    expectCoefficients(zero, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(zero.distance, 0.0);
    EXPECT_EQ(zero.indexRatio, 1.0);

    GaussMatrix m(1.0, 2.0, 3.0, 4.0, 5.0);
    expectCoefficients(m, 1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(m.distance, 5.0);
    EXPECT_EQ(m.indexRatio, 1.0);

    // Moved off the constructor's value of 1, so that a copy or assignment that dropped the ratio
    // would show.
    m.indexRatio = 1.5;
    const GaussMatrix copy(m);
    expectCoefficients(copy, 1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(copy.distance, 5.0);
    EXPECT_EQ(copy.indexRatio, 1.5);

    GaussMatrix target;
    const GaussMatrix& ref = (target = m);
    EXPECT_EQ(&ref, &target);
    expectCoefficients(target, 1.0, 2.0, 3.0, 4.0);
    EXPECT_EQ(target.distance, 5.0);
    EXPECT_EQ(target.indexRatio, 1.5);
}

struct ProductCase {
    const char* name;
    GaussMatrix left, right;
    double a, b, c, d;
};

// The right factor acts on the ray first. For the mirror after 100 mm, C = -2/500 = -0.004 and D =
// -0.004 * 100 + 1 = 0.6.
TEST_F(GaussMatrixTest, ProductIsLeftTimesRight)
{
    const ProductCase cases[] = {
        {"general", GaussMatrix(1, 2, 3, 4, 0), GaussMatrix(5, 6, 7, 8, 0), 19, 22, 43, 50},
        {"reversed", GaussMatrix(5, 6, 7, 8, 0), GaussMatrix(1, 2, 3, 4, 0), 23, 34, 31, 46},
        {"free space adds lengths", freeSpace(5), freeSpace(3), 1, 8, 0, 1},
        {"mirror after 100 mm", mirror(500), freeSpace(100), 1, 100, -0.004, 0.6},
        {"identity", GaussMatrix(1, 0, 0, 1, 0), GaussMatrix(2, 3, 4, 5, 0), 2, 3, 4, 5},
    };
    for (const ProductCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectCoefficients(c.left * c.right, c.a, c.b, c.c, c.d);
    }
}

TEST_F(GaussMatrixTest, ProductCarriesNeitherDistanceNorIndexRatio)
{
    GaussMatrix a = freeSpace(5);
    GaussMatrix b = freeSpace(3);
    a.indexRatio = 1.5;
    b.indexRatio = 2.0;
    const GaussMatrix p = a * b;
    // Not 5 + 3 = 8, although B of the product is 8: whoever needs the total length must add it up
    // separately.
    EXPECT_EQ(p.distance, 0.0);
    EXPECT_EQ(p.indexRatio, 1.0);
    EXPECT_EQ(a.distance, 5.0);  // operands unchanged
    EXPECT_EQ(a.indexRatio, 1.5);
    EXPECT_EQ(b.B, 3.0);
}

struct StabilityCase {
    double a, d;
    bool stable;
};

// Only the sum A + D decides: B and C stay at 1 and 0, so most rows do not even have determinant
// 1. The rows 1e-12 outside the bounds rule out a tolerance that wide, and a NaN sum must count as
// unstable.
TEST_F(GaussMatrixTest, StabilityBoundsAreInclusive)
{
    const StabilityCase cases[] = {
        {1.0, 1.0, true},            // A + D = 2
        {-1.0, -1.0, true},          // A + D = -2
        {0.6, 0.6, true},
        {0.0, 0.0, true},
        {1.0, 1.0 + 1e-12, false},   // slightly above 2
        {-1.0, -1.0 - 1e-12, false}, // slightly below -2
        {2.0, 1.5, false},
        {kNaN, 1.0, false},
        {1.0, kNaN, false},
        {kInf, 0.0, false},
        {kInf, -kInf, false},        // NaN sum
    };
    for (const StabilityCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "A=" << c.a << " D=" << c.d);
        EXPECT_EQ(GaussMatrix(c.a, 1.0, 0.0, c.d, 0.0).isStable(), c.stable);
    }
}

TEST_F(GaussMatrixTest, EigenBeamOfTheWorkedExample)
{
    // The eigen beam solves q = (A q + B)/(C q + D), here q^2 + q + 1 = 0, so q = -1/2 + i
    // sqrt(3/4).
    const Q q = GaussMatrix(1.0, 1.0, -1.0, 0.0, 0.0).q0(0.001);
    EXPECT_DOUBLE_EQ(q.Real(), -0.5);
    EXPECT_DOUBLE_EQ(q.Imag(), std::sqrt(0.75));
    EXPECT_EQ(q.getIndex(), 1.0);
}

TEST_F(GaussMatrixTest, EigenBeamOfAFlatConcaveCavityHasItsWaistAtTheFlatMirror)
{
    // Flat mirror at the reference plane, 100 mm to a mirror of R = 500 mm and
    // back: M = P(100) M(500) P(100) = (0.6, 160, -0.004, 0.6). The waist sits
    // on the flat mirror with z_R = sqrt(L (R - L)) = 200 mm.
    const GaussMatrix m = freeSpace(100) * mirror(500) * freeSpace(100);
    expectCoefficients(m, 0.6, 160.0, -0.004, 0.6);
    ASSERT_TRUE(m.isStable());
    const Q q = m.q0(0.001);
    EXPECT_NEAR(q.Real(), 0.0, 1e-12);
    EXPECT_NEAR(q.Imag(), 200.0, 1e-9);
    EXPECT_NEAR(q.w(), std::sqrt(200.0 * 0.001 / M_PI), 1e-12);
    EXPECT_EQ(q.R(), -1.0);  // plane wavefront: exactly zero real part

    // Self-consistent: one round trip reproduces it.
    const Q back = q.propagate(m);
    EXPECT_NEAR(back.Real(), q.Real(), 1e-9);
    EXPECT_NEAR(back.Imag(), q.Imag(), 1e-9);

    // Reference plane just before the curved mirror: 100 mm from the waist,
    // q = 100 + 200i and the wavefront matches the mirror, R = 500 mm.
    const Q atMirror = (freeSpace(200) * mirror(500)).q0(0.001);
    EXPECT_NEAR(atMirror.Real(), 100.0, 1e-9);
    EXPECT_NEAR(atMirror.Imag(), 200.0, 1e-9);
    EXPECT_NEAR(atMirror.R(), 500.0, 1e-9);
}

TEST_F(GaussMatrixTest, EigenBeamRootFollowsTheSignOfB)
{
    const Q pos = GaussMatrix(0.6, 160.0, -0.004, 0.6, 0.0).q0(0.001);
    // The inverse of the matrix above: same trace, B and C negated. The root changes sign with B,
    // while the beam radius stays the same.
    const Q neg = GaussMatrix(0.6, -160.0, 0.004, 0.6, 0.0).q0(0.001);
    EXPECT_GT(pos.Imag(), 0.0);
    EXPECT_LT(neg.Imag(), 0.0);
    EXPECT_NEAR(neg.Imag(), -200.0, 1e-9);
    EXPECT_DOUBLE_EQ(pos.w(), neg.w());
}

TEST_F(GaussMatrixTest, EigenBeamTakesTheWavelengthGivenNotTheDefault)
{
    const GaussMatrix m(0.6, 160.0, -0.004, 0.6, 0.0);
    // A default unlike the argument, so that using the wrong one would change the radius. The call
    // must also leave the default as it was.
    Q::setDefaultLambda(0.005);
    EXPECT_NEAR(m.q0(0.002).w(), std::sqrt(200.0 * 0.002 / M_PI), 1e-12);
    EXPECT_EQ(Q::getDefaultLambda(), 0.005);
    GaussMatrix ratio = m;  // index ratio and distance play no part
    ratio.indexRatio = 3.0;
    ratio.distance = 42.0;
    EXPECT_EQ(ratio.q0(0.002).getIndex(), 1.0);
    EXPECT_EQ(ratio.q0(0.002).Imag(), m.q0(0.002).Imag());
}

TEST_F(GaussMatrixTest, EigenBeamAtTheStabilityEdgeIsReal)
{
    // A + D = 2 with A != D: v = 0, u = -0.5, q = -2 + 0i.
    const Q q = GaussMatrix(1.5, 1.0, -0.25, 0.5, 0.0).q0(0.001);
    EXPECT_DOUBLE_EQ(q.Real(), -2.0);
    EXPECT_EQ(q.Imag(), 0.0);
    EXPECT_EQ(q.w(), -1.0);  // sentinel for a real parameter
}

TEST_F(GaussMatrixTest, EigenBeamOfDegenerateMatricesIsNotFinite)
{
    // Both streams are captured because a degenerate matrix must yield its result without printing
    // a message.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const Q unstable = GaussMatrix(1.5, 1.0, 0.0, 1.5, 0.0).q0(0.001);  // A + D = 3
    const Q noB = GaussMatrix(1.0, 0.0, -0.01, 1.0, 0.0).q0(0.001);     // B = 0
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(std::isnan(unstable.Real()));
    EXPECT_TRUE(std::isnan(unstable.Imag()));
    // A NaN parameter reads as -2, distinct from the -1 that a real parameter gives.
    EXPECT_EQ(unstable.w(), -2.0);
    // With B = 0 it is enough that one part is not finite; which one is left open.
    EXPECT_FALSE(std::isfinite(noB.Real()) && std::isfinite(noB.Imag()));
}

struct ListingCase {
    const char* name;
    GaussMatrix m;
    std::string text;
};

TEST_F(GaussMatrixTest, ListingUsesTheStreamFormatting)
{
    GaussMatrix withExtras(1, 0, 0, 1, 99.0);
    withExtras.indexRatio = 2.0;  // neither distance nor ratio is listed
    const ListingCase cases[] = {
        {"identity", GaussMatrix(1, 0, 0, 1, 0), "[ 1 0 ]\n[ 0 1 ]\n"},
        {"extras", withExtras, "[ 1 0 ]\n[ 0 1 ]\n"},
        {"lens", GaussMatrix(1, 250, -1.0 / 250, 1, 0), "[ 1 250 ]\n[ -0.004 1 ]\n"},
        {"six digits", GaussMatrix(1.0 / 3, 1234567.0, 0.5, -2, 0),
         "[ 0.333333 1.23457e+06 ]\n[ 0.5 -2 ]\n"},
        {"non-finite", GaussMatrix(kInf, -kInf, kNaN, 0, 0), "[ inf -inf ]\n[ nan 0 ]\n"},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream os;
        c.m.write(os);
        EXPECT_EQ(os.str(), c.text);
    }

    // The caller's flags and precision apply to each coefficient: with two fixed decimals -0.004
    // rounds to zero but keeps its sign, hence -0.00.
    std::ostringstream fixed;
    fixed.setf(std::ios::fixed);
    fixed.precision(2);
    GaussMatrix(1, 250, -1.0 / 250, 1, 0).write(fixed);
    EXPECT_EQ(fixed.str(), "[ 1.00 250.00 ]\n[ -0.00 1.00 ]\n");
}

TEST_F(GaussMatrixTest, ListingWithoutStreamGoesToStandardOutput)
{
    testing::internal::CaptureStdout();
    GaussMatrix(1, 250, -1.0 / 250, 1, 0).write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ 1 250 ]\n[ -0.004 1 ]\n");
}

}  // namespace
