// Gaussian beam parameter. q = z + i z_R, lengths in mm.
// With lambda = 0.001 mm and n = 1, q = 0 + pi i has w = sqrt(lambda).
#include "lib/optics/q.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

#include "lib/optics/gaussmatrix.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const double kPi = 3.14159265358979323846;

class QTest : public testing::Test {
protected:
    void SetUp() override { Q::setDefaultLambda(0.001); }
    void TearDown() override { Q::setDefaultLambda(0.0); }
};

// The wavelength of a Q is private; w() of q = 0 + pi i reveals it.
double wavelengthOf(const Q& q)
{
    Q probe(q);
    probe.SetReal(0.0);
    probe.SetImag(kPi);
    const double w = probe.w();
    return w * w * probe.getIndex();
}

// Callers turn plain ints into planes and elements must tolerate values
// outside the three, which is only well defined while the selector's
// underlying type is fixed.
static_assert(std::is_same<std::underlying_type<Q::beamPlane_>::type, int>::value,
              "a plane selector must hold any int");

// The numbers are what callers pass for a plane (0 asks for both).
TEST_F(QTest, PlaneSelectorValues)
{
    EXPECT_EQ(static_cast<int>(Q::undefined), 0);
    EXPECT_EQ(static_cast<int>(Q::x), 1);
    EXPECT_EQ(static_cast<int>(Q::y), 2);
}

TEST_F(QTest, ConstructorsAndTheDefaultWavelength)
{
    const Q a;
    EXPECT_EQ(a.Real(), 0.0);
    EXPECT_EQ(a.Imag(), 0.0);
    EXPECT_EQ(a.getIndex(), 1.0);
    EXPECT_DOUBLE_EQ(wavelengthOf(a), 0.001);

    const Q b(Complex(2.0, 3.0));
    EXPECT_EQ(b.Real(), 2.0);
    EXPECT_EQ(b.Imag(), 3.0);
    EXPECT_EQ(b.getIndex(), 1.0);
    EXPECT_DOUBLE_EQ(wavelengthOf(b), 0.001);

    // The wavelength constructors leave the default alone: a thread that
    // names its wavelength cannot change another's.
    const Q c(0.002);
    EXPECT_EQ(Q::getDefaultLambda(), 0.001);
    EXPECT_EQ(c.Real(), 0.0);
    EXPECT_EQ(c.Imag(), 0.0);
    EXPECT_EQ(c.getIndex(), 1.0);
    EXPECT_DOUBLE_EQ(wavelengthOf(c), 0.002);
    EXPECT_EQ(c.getLambda(), 0.002);
    EXPECT_DOUBLE_EQ(wavelengthOf(Q()), 0.001);

    const Q d(0.0005, 4.0, 5.0);
    EXPECT_EQ(Q::getDefaultLambda(), 0.001);
    EXPECT_EQ(d.Real(), 4.0);
    EXPECT_EQ(d.Imag(), 5.0);
    EXPECT_EQ(d.getIndex(), 1.0);
    EXPECT_DOUBLE_EQ(wavelengthOf(d), 0.0005);

    // Earlier values keep their own wavelength.
    EXPECT_DOUBLE_EQ(wavelengthOf(a), 0.001);

    Q::setDefaultLambda(0.0);
    EXPECT_EQ(Q::getDefaultLambda(), 0.0);
}

TEST_F(QTest, CopiesCarryWavelengthAndIndex)
{
    Q src(0.003, 1.0, 2.0);
    src.setIndex(1.5);
    Q::setDefaultLambda(0.001);
    const Q copy(src);
    Q assigned;
    assigned = src;
    const Q* both[] = {&copy, &assigned};
    for (const Q* q : both) {
        EXPECT_EQ(q->Real(), 1.0);
        EXPECT_EQ(q->Imag(), 2.0);
        EXPECT_EQ(q->getIndex(), 1.5);
        EXPECT_DOUBLE_EQ(wavelengthOf(*q), 0.003);
    }
}

struct RCase {
    double re, im, R;
};

TEST_F(QTest, RadiusOfCurvature)
{
    const RCase cases[] = {
        {0.0, 5.0, -1.0},     // sentinel: plane wavefront at the waist
        {-0.0, 5.0, -1.0},
        {0.0, 0.0, -1.0},
        {10.0, 10.0, 20.0},   // (100 + 100) / 10
        {-10.0, 10.0, -20.0},
        {3.0, 0.0, 3.0},
        {1.0, -1.0, 2.0},
    };
    for (const RCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.re << " + " << c.im << "i");
        EXPECT_EQ(Q(Complex(c.re, c.im)).R(), c.R);
    }
    EXPECT_TRUE(std::isnan(Q(Complex(kNaN, 1.0)).R()));  // NaN is not 0
    EXPECT_TRUE(std::isnan(Q(Complex(1.0, kNaN)).R()));
}

struct WCase {
    const char* name;
    double re, im, lambda, index, w;
};

TEST_F(QTest, BeamRadius)
{
    const double w0 = std::sqrt(0.001);
    const WCase cases[] = {
        {"waist", 0.0, kPi, 0.001, 1.0, w0},
        {"negative root", 0.0, -kPi, 0.001, 1.0, w0},
        {"index 4", 0.0, kPi, 0.001, 4.0, w0 / 2.0},
        {"one Rayleigh range on", kPi, kPi, 0.001, 1.0, w0 * std::sqrt(2.0)},
        {"zero imaginary part", 0.0, 0.0, 0.001, 1.0, -1.0},
        {"negative zero imaginary part", 1.0, -0.0, 0.001, 1.0, -1.0},
        {"not-a-number imaginary part", 1.0, kNaN, 0.001, 1.0, -2.0},
    };
    for (const WCase& c : cases) {
        SCOPED_TRACE(c.name);
        Q q(c.lambda, c.re, c.im);
        q.setIndex(c.index);
        EXPECT_DOUBLE_EQ(q.w(), c.w);
    }
    // Negative wavelength or index: root of a negative number, returned as is.
    EXPECT_TRUE(std::isnan(Q(-0.001, 0.0, kPi).w()));
    Q negIndex(0.001, 0.0, kPi);
    negIndex.setIndex(-1.0);
    EXPECT_TRUE(std::isnan(negIndex.w()));
    // Zero wavelength (the user interface's "invalid" mark) gives radius 0.
    EXPECT_EQ(Q(0.0, 0.0, kPi).w(), 0.0);
}

struct RwCase {
    double R, w, index;
};

TEST_F(QTest, SetRwRoundTrips)
{
    const RwCase cases[] = {
        {1000.0, 0.5, 1.0}, {-250.0, 1.0, 1.0}, {1e6, 0.1, 1.0}, {50.0, 2.0, 1.5},
    };
    for (const RwCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "R=" << c.R << " w=" << c.w << " n=" << c.index);
        Q q;
        q.setIndex(c.index);
        q.setRw(c.R, c.w);
        EXPECT_NEAR(q.R(), c.R, std::fabs(c.R) * 1e-12);
        EXPECT_NEAR(q.w(), c.w, c.w * 1e-12);
    }
}

TEST_F(QTest, SetRwWithInfiniteRadiusGivesAWaist)
{
    Q q;
    q.setRw(kInf, 1.0);
    EXPECT_EQ(q.Real(), 0.0);
    EXPECT_NEAR(q.Imag(), 1000.0 * kPi, 1e-9);  // 1/d, d = 0.001/pi
    EXPECT_EQ(q.R(), -1.0);
    EXPECT_DOUBLE_EQ(q.w(), 1.0);

    Q slow(0.001, 0.0, 0.0);  // the object's own lambda counts, not the default
    Q::setDefaultLambda(0.004);
    slow.setRw(kInf, 1.0);
    EXPECT_NEAR(slow.Imag(), 1000.0 * kPi, 1e-9);
}

TEST_F(QTest, SetRwWithZeroRadiusIsNotSpecialCased)
{
    Q q;
    q.setRw(0.0, 1.0);
    EXPECT_TRUE(std::isnan(q.Real()));
    EXPECT_EQ(q.Imag(), 0.0);
    EXPECT_EQ(q.w(), -1.0);
}

TEST_F(QTest, PropagateThroughFreeSpace)
{
    const Q q(0.001, 0.0, 100.0);
    const Q p = q.propagate(GaussMatrix(1.0, 50.0, 0.0, 1.0, 50.0));
    EXPECT_EQ(p.Real(), 50.0);
    EXPECT_EQ(p.Imag(), 100.0);
    EXPECT_EQ(q.Real(), 0.0);  // the source is unchanged
    EXPECT_EQ(q.Imag(), 100.0);

    // One Rayleigh range from the waist: w grows by sqrt(2), R = 2 z_R.
    const Q r = q.propagate(GaussMatrix(1.0, 100.0, 0.0, 1.0, 100.0));
    EXPECT_DOUBLE_EQ(r.w(), q.w() * std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(r.R(), 200.0);
}

TEST_F(QTest, PropagateThroughAThinLens)
{
    // A lens of focal length f on a waist: R becomes -f, w is unchanged.
    const Q q(0.001, 0.0, 1000.0);
    const Q p = q.propagate(GaussMatrix(1.0, 0.0, -1.0 / 100.0, 1.0, 0.0));
    EXPECT_NEAR(p.R(), -100.0, 1e-9);
    EXPECT_NEAR(p.w(), q.w(), 1e-12);
}

TEST_F(QTest, PropagateKeepsTheWavelengthAndScalesTheIndex)
{
    Q q(0.005, 0.0, kPi);
    q.setIndex(2.0);
    Q::setDefaultLambda(0.001);  // a default of another wavelength counts for nothing
    GaussMatrix m(1.0, 0.0, 0.0, 1.0, 0.0);
    m.indexRatio = 1.5;
    const Q p = q.propagate(m);
    EXPECT_DOUBLE_EQ(wavelengthOf(p), 0.005);
    EXPECT_DOUBLE_EQ(wavelengthOf(q), 0.005);
    EXPECT_EQ(p.getIndex(), 3.0);

    // A product matrix always has ratio 1: the index is kept.
    const GaussMatrix prod = m * m;
    EXPECT_EQ(q.propagate(prod).getIndex(), 2.0);
}

TEST_F(QTest, PropagateWithZeroDenominatorIsNotFinite)
{
    const Q q(0.001, 0.0, 0.0);
    const Q p = q.propagate(GaussMatrix(1.0, 1.0, 1.0, 0.0, 0.0));  // 0*C + D = 0
    EXPECT_FALSE(std::isfinite(p.Real()) && std::isfinite(p.Imag()));
}

}  // namespace
