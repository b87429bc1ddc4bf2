// Complex numbers. Expected values are worked by hand from the defining
// formulas, with the system's rounded pi (3.1415926535).
#include "lib/optics/complex.h"

#include <cmath>
#include <complex>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Ten decimals, about 9e-11 below the true pi. Many checks compare exactly, so a Complex built on
// the full value would fail them.
const double kPi = 3.1415926535;
// Exactly kPi / 2 as a double too, since halving only changes the exponent.
const double kHalfPi = 1.57079632675;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// EXPECT_DOUBLE_EQ allows 4 units in the last place, fails for NaN and takes -0 for 0. Tests that
// need the exact bits of a formula use EXPECT_EQ instead.
void expectParts(const Complex& z, double re, double im)
{
    EXPECT_DOUBLE_EQ(z.Real(), re);
    EXPECT_DOUBLE_EQ(z.Imag(), im);
}

TEST(ComplexTest, ConstructionAssignmentAndAccess)
{
    expectParts(Complex(), 0.0, 0.0);
    expectParts(Complex(1.5, -2.5), 1.5, -2.5);

    const Complex a(3.0, 4.0);
    Complex b(a);
    expectParts(b, 3.0, 4.0);

    Complex c;
    // Comparing addresses shows that assignment returns the object itself and not a copy.
    Complex& ref = (c = a);
    EXPECT_EQ(&ref, &c);
    expectParts(c, 3.0, 4.0);

    // Assigning a real number also clears the imaginary part: 4 becomes 0. A const reference could
    // bind to a temporary, which the address check would reveal.
    const Complex& cref = (c = 7.0);
    EXPECT_EQ(&cref, &c);
    expectParts(c, 7.0, 0.0);

    c.SetReal(-1.0);
    expectParts(c, -1.0, 0.0);
    c.SetImag(9.0);
    expectParts(c, -1.0, 9.0);
}

// One point re + im i and the exact angle expected for it.
struct PhiCase {
    double re, im, phi;
};

TEST(ComplexTest, PhiUsesRoundedPiAndItsBranchRules)
{
    // With a real part of 0 only the sign of b decides. With a negative one, atan(b/a) is moved by
    // pi into the right quadrant: for -1 - i it is atan(1) - pi, about -2.356.
    const PhiCase cases[] = {
        {0.0, 0.0, kHalfPi},                // origin counts as b >= 0
        {0.0, 2.0, kHalfPi},
        {-0.0, 2.0, kHalfPi},               // -0 equals 0
        {0.0, -1.0, -kHalfPi},
        {0.0, kNaN, -kHalfPi},              // NaN b is not >= 0
        {1.0, 1.0, std::atan(1.0)},
        {1.0, -1.0, -std::atan(1.0)},
        {-1.0, 0.0, kPi},                   // negative real axis
        {-1.0, -0.0, kPi},                  // -0 >= 0 as well
        {-1.0, 1.0, std::atan(-1.0) + kPi},
        {-1.0, -1.0, std::atan(1.0) - kPi},
    };
    for (const PhiCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.re << " + " << c.im << "i");
        EXPECT_EQ(Complex(c.re, c.im).Phi(), c.phi);
    }
    // Kept out of the table because NaN equals nothing, itself included, so the exact comparison
    // there could never hold.
    EXPECT_TRUE(std::isnan(Complex(kNaN, 1.0).Phi()));
}

TEST(ComplexTest, SetPolarConvertsDegreesWithRoundedFactor)
{
    Complex z;
    z.SetPolar(2.0, 90.0, false);  // angle becomes exactly 1.57079632675
    // The rounded right angle falls short, so the real part is 2 * 4.49e-11 = 8.98e-11 and not 0.
    // The full pi would leave only about 1e-16.
    EXPECT_EQ(z.Real(), 2.0 * std::cos(kHalfPi));
    EXPECT_NEAR(z.Real(), 8.98e-11, 1e-13);
    EXPECT_NE(z.Real(), 0.0);
    // The sine is off by about 1e-21, too little for a double, so it is exactly 1.
    EXPECT_EQ(z.Imag(), 2.0);

    z.SetPolar(1.0, 180.0, false);  // exactly 3.1415926535
    EXPECT_EQ(z.Real(), std::cos(kPi));
    EXPECT_EQ(z.Imag(), std::sin(kPi));

    z.SetPolar(2.0, 0.5, true);  // radians are used unchanged
    EXPECT_EQ(z.Real(), 2.0 * std::cos(0.5));
    EXPECT_EQ(z.Imag(), 2.0 * std::sin(0.5));
}

TEST(ComplexTest, AbsIsThePlainFormula)
{
    // The sum of squares 9 + 16 and its root are exact in doubles, so no tolerance is needed.
    EXPECT_EQ(Complex(3.0, 4.0).Abs(), 5.0);
    EXPECT_EQ(Complex(-3.0, -4.0).Abs(), 5.0);
    EXPECT_EQ(Complex(1e200, 0.0).Abs(), kInf);  // no rescaling: squares overflow
}

// The result is worked out while the table is built; the loop only compares it with the parts
// expected.
struct ArithCase {
    const char* name;
    Complex result;
    double re, im;
};

TEST(ComplexTest, ArithmeticWithComplexAndRealOperands)
{
    const Complex z(1.0, 2.0);
    const Complex w(3.0, -4.0);
    const ArithCase cases[] = {
        {"z+w", z + w, 4.0, -2.0},
        {"z+x", z + 2.0, 3.0, 2.0},          // real part only
        {"z-w", z - w, -2.0, 6.0},
        {"z-x", z - 2.0, -1.0, 2.0},         // real part only
        {"z*w", z * w, 11.0, 2.0},           // (3+8) + (-4+6)i
        {"z*x", z * 2.0, 2.0, 4.0},
        {"z/w", z / w, -0.2, 0.4},           // (3-8)/25 + (6+4)/25 i
        {"z/x", z / 2.0, 0.5, 1.0},
        {"-z", -z, -1.0, -2.0},
        {"conj", z.Conjugate(), 1.0, -2.0},
    };
    for (const ArithCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectParts(c.result, c.re, c.im);
    }
    expectParts(z, 1.0, 2.0);  // plain forms leave the operand unchanged
}

// One object is carried through the whole sequence, so each expected value starts from the one
// before it, and a step added or moved changes all that follow.
TEST(ComplexTest, CompoundOperatorsChangeTheObjectAndReturnIt)
{
    const Complex w(3.0, -4.0);
    Complex z(1.0, 2.0);
    EXPECT_EQ(&(z += w), &z);
    expectParts(z, 4.0, -2.0);
    EXPECT_EQ(&(z += 1.0), &z);
    expectParts(z, 5.0, -2.0);
    EXPECT_EQ(&(z -= w), &z);
    expectParts(z, 2.0, 2.0);
    EXPECT_EQ(&(z -= 1.0), &z);
    expectParts(z, 1.0, 2.0);
    EXPECT_EQ(&(z *= w), &z);
    expectParts(z, 11.0, 2.0);
    EXPECT_EQ(&(z *= 0.5), &z);
    expectParts(z, 5.5, 1.0);
    EXPECT_EQ(&(z /= 0.5), &z);
    expectParts(z, 11.0, 2.0);
    EXPECT_EQ(&(z /= w), &z);
    expectParts(z, 1.0, 2.0);
    EXPECT_EQ(&(z ^= 2.0), &z);
    // The power goes through length and angle, which rounds: 5 * -0.6 and 5 * 0.8 come out close
    // to -3 and 4, not exactly.
    EXPECT_NEAR(z.Real(), -3.0, 1e-12);  // (1 + 2i)^2
    EXPECT_NEAR(z.Imag(), 4.0, 1e-12);
    // The complex power takes the principal logarithm: back to 1 + 2i, not
    // -1 - 2i. The rounded pi in the argument of -3 + 4i moves the result by
    // about 1e-10.
    EXPECT_EQ(&(z ^= Complex(0.5, 0.0)), &z);
    EXPECT_NEAR(z.Real(), 1.0, 1e-9);
    EXPECT_NEAR(z.Imag(), 2.0, 1e-9);
}

TEST(ComplexTest, InPlaceOperationsWithItselfUseTheOldParts)
{
    Complex z(1.0, 2.0);
    // Both parts must come from the old values: (1 - 4) + (2 + 2)i. Writing the real part first
    // would make the imaginary one -3 * 2 + 2 * -3 = -12.
    z *= z;
    expectParts(z, -3.0, 4.0);

    Complex q(1.0, 2.0);
    q /= q;
    expectParts(q, 1.0, 0.0);
}

TEST(ComplexTest, EqualityIsExactAndFalseForNaN)
{
    EXPECT_TRUE(Complex(1.0, 2.0) == Complex(1.0, 2.0));
    EXPECT_TRUE(Complex(0.0, 0.0) == Complex(-0.0, -0.0));
    // Doubles near 2 are about 4.4e-16 apart, so adding 1e-15 does give another number.
    EXPECT_FALSE(Complex(1.0, 2.0) == Complex(1.0, 2.0 + 1e-15));
    const Complex n(kNaN, 0.0);
    EXPECT_FALSE(n == n);
    const Complex m(0.0, kNaN);
    EXPECT_FALSE(m == m);
}

TEST(ComplexTest, DivisionByZeroFlowsOnAsIEEEValues)
{
    const Complex a = Complex(1.0, 0.0) / Complex(0.0, 0.0);
    EXPECT_FALSE(std::isfinite(a.Real()));
    EXPECT_FALSE(std::isfinite(a.Imag()));

    // A real divisor divides each part by itself, so each infinity keeps the sign of its part.
    const Complex b = Complex(1.0, -1.0) / 0.0;
    EXPECT_EQ(b.Real(), kInf);
    EXPECT_EQ(b.Imag(), -kInf);
}

TEST(ComplexTest, ExponentialAndLogarithms)
{
    expectParts(Complex(0.0, 0.0).Exp(), 1.0, 0.0);
    const Complex e = Complex(1.0, kHalfPi).Exp();
    EXPECT_EQ(e.Real(), std::exp(1.0) * std::cos(kHalfPi));
    EXPECT_EQ(e.Imag(), std::exp(1.0) * std::sin(kHalfPi));

    // The real part is the logarithm of the length, ln 1 = 0, and the imaginary part is the angle.
    const Complex l = Complex(-1.0, 0.0).Log();
    EXPECT_EQ(l.Real(), 0.0);
    EXPECT_EQ(l.Imag(), kPi);  // the rounded pi, through Phi()

    // ln 0 is minus infinity, while the angle of the origin is still the one Phi() gives it.
    const Complex l0 = Complex(0.0, 0.0).Log();
    EXPECT_EQ(l0.Real(), -kInf);
    EXPECT_EQ(l0.Imag(), kHalfPi);

    expectParts(Complex(100.0, 0.0).Log10(), 2.0, 0.0);
    const Complex l10 = Complex(0.0, 10.0).Log10();
    EXPECT_DOUBLE_EQ(l10.Real(), 1.0);
    // Changing the base divides the angle too: 1.5708 / 2.3026 is about 0.682.
    EXPECT_DOUBLE_EQ(l10.Imag(), kHalfPi / std::log(10.0));
}

TEST(ComplexTest, HyperbolicAndCircularFunctionsAgreeWithTheStandardOnes)
{
    // The origin, a point on each axis and two mixed ones, all well away from the poles of tan and
    // tanh, where a fixed tolerance would not do.
    const Complex zs[] = {Complex(0.0, 0.0), Complex(0.5, 0.0), Complex(0.0, 0.7),
                          Complex(0.3, -1.2), Complex(-1.1, 0.4)};
    for (const Complex& z : zs) {
        const std::complex<double> s(z.Real(), z.Imag());
        SCOPED_TRACE(testing::Message() << s);
        struct {
            const char* name;
            Complex got;
            std::complex<double> want;
        } rows[] = {
            {"Sinh", z.Sinh(), std::sinh(s)}, {"Cosh", z.Cosh(), std::cosh(s)},
            {"Tanh", z.Tanh(), std::tanh(s)}, {"Sin", z.Sin(), std::sin(s)},
            {"Cos", z.Cos(), std::cos(s)},    {"Tan", z.Tan(), std::tan(s)},
        };
        for (const auto& r : rows) {
            SCOPED_TRACE(r.name);
            EXPECT_NEAR(r.got.Real(), r.want.real(), 1e-12);
            EXPECT_NEAR(r.got.Imag(), r.want.imag(), 1e-12);
        }
    }
    // Large arguments overflow the plain exponential formula: inf/inf.
    const Complex t = Complex(800.0, 0.0).Tanh();
    // exp overflows a double above about 709, so 800 is far enough. The true value would be 1.
    EXPECT_TRUE(std::isnan(t.Real()));
}

TEST(ComplexTest, Powers)
{
    // Real exponent: Abs()^x (cos(x Phi) + i sin(x Phi)).
    const Complex z(1.0, 1.0);
    const Complex p = z ^ 2.0;
    EXPECT_EQ(p.Real(), std::pow(std::sqrt(2.0), 2.0) * std::cos(2.0 * std::atan(1.0)));
    EXPECT_NEAR(p.Real(), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(p.Imag(), 2.0);

    const Complex sq = Complex(-4.0, 0.0) ^ 0.5;  // uses the rounded pi
    // The length is 4^0.5 = 2 and the angle half the rounded pi, so the real part is about 9e-11
    // instead of 0.
    EXPECT_EQ(sq.Real(), 2.0 * std::cos(0.5 * kPi));
    EXPECT_DOUBLE_EQ(sq.Imag(), 2.0);

    // Complex exponent: Exp(Log(z) * w).
    const Complex c = z ^ Complex(2.0, 0.0);
    EXPECT_NEAR(c.Real(), 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(c.Imag(), 2.0);
    // Log(i) is i times kHalfPi, and times i that is -kHalfPi with no imaginary part, hence the
    // exact 0 below.
    const Complex ii = Complex(0.0, 1.0) ^ Complex(0.0, 1.0);  // i^i = e^(-pi/2)
    EXPECT_DOUBLE_EQ(ii.Real(), std::exp(-kHalfPi));
    EXPECT_EQ(ii.Imag(), 0.0);

    // Zero to a complex power: Log(0) is -inf, the product gives NaN.
    const Complex zc = Complex(0.0, 0.0) ^ Complex(2.0, 0.0);
    // The product's imaginary part contains -inf * 0, which is NaN, and its sine and cosine carry
    // that into both parts.
    EXPECT_TRUE(std::isnan(zc.Real()));
    EXPECT_TRUE(std::isnan(zc.Imag()));
    // Zero to a real power stays (signed) zero.
    const Complex zr = Complex(0.0, 0.0) ^ 2.0;
    // The factor cos(2 * kHalfPi) is -1, so the real part is -0, which compares equal to 0.
    EXPECT_EQ(zr.Real(), 0.0);
    EXPECT_EQ(zr.Imag(), 0.0);
}

}  // namespace
