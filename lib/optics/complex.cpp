/*
 * Builds the polar, exponential, hyperbolic, circular and power functions on the inline arithmetic
 * of the header. Logarithms and powers go through Abs and Phi, so the rounded pi used in Phi
 * reaches their results.
 */
#include "lib/optics/complex.h"

#include <cmath>

namespace {
// The system's own rounded constants (part of the behaviour).
const double kPi = 3.1415926535;
const double kHalfPi = 1.57079632675;
const double kDegToRad = 0.017453292519444445;  // 3.1415926535 / 180
const double kHalf = 0.5;
}  // namespace

void Complex::SetPolar(double r, double phi, bool radians)
{
    if (!radians)
        phi = phi * kDegToRad;
    real = r * std::cos(phi);
    imag = r * std::sin(phi);
}

double Complex::Abs() const
{
    return std::sqrt(real * real + imag * imag);
}

double Complex::Phi() const
{
    // Handled apart to avoid dividing by zero. The number 0 + 0i also lands here and gets the
    // argument kHalfPi.
    if (real == 0.0)
        return imag >= 0.0 ? kHalfPi : -kHalfPi;
    const double t = std::atan(imag / real);
    if (real > 0.0)
        return t;
    // atan only covers the right half plane, so the left half is shifted by kPi. For -1 + 1i,
    // atan(-1) is about -0.785 and the result about 2.356.
    return imag >= 0.0 ? t + kPi : t - kPi;
}

Complex Complex::Conjugate() const { return Complex(real, -imag); }

Complex Complex::Exp() const
{
    const double e = std::exp(real);
    return Complex(e * std::cos(imag), e * std::sin(imag));
}

Complex Complex::Log() const { return Complex(std::log(Abs()), Phi()); }

Complex Complex::Log10() const { return Log() / std::log(10.0); }

Complex Complex::Sinh() const { return (Exp() - (-*this).Exp()) * kHalf; }

Complex Complex::Cosh() const { return (Exp() + (-*this).Exp()) * kHalf; }

Complex Complex::Tanh() const
{
    const Complex ep = Exp();
    const Complex em = (-*this).Exp();
    return (ep - em) / (ep + em);
}

Complex Complex::Sin() const
{
    // Uses sin(z) = -i * sinh(i * z); Cos and Tan turn to their hyperbolic counterparts in the
    // same way.
    return Complex(0.0, -1.0) * (*this * Complex(0.0, 1.0)).Sinh();
}

Complex Complex::Cos() const { return (*this * Complex(0.0, 1.0)).Cosh(); }

Complex Complex::Tan() const
{
    return Complex(0.0, -1.0) * (*this * Complex(0.0, 1.0)).Tanh();
}

const Complex& Complex::operator^=(const Complex& w)
{
    *this = (Log() * w).Exp();
    return *this;
}

const Complex& Complex::operator^=(double x)
{
    // Modulus and angle are both taken before real changes, because Abs and Phi read the two
    // members. For 2i squared, m = 4 and a is about pi, giving about -4.
    const double m = std::pow(Abs(), x);
    const double a = x * Phi();
    real = m * std::cos(a);
    imag = m * std::sin(a);
    return *this;
}

Complex Complex::operator^(const Complex& w) const { Complex r(*this); r ^= w; return r; }
Complex Complex::operator^(double x) const { Complex r(*this); r ^= x; return r; }

bool Complex::operator==(const Complex& w) const
{
    return real == w.real && imag == w.imag;
}
