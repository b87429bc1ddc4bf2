#include "lib/optics/complex.h"

#include <cmath>

namespace {
// The system's own rounded constants (part of the behaviour).
const double kPi = 3.1415926535;
const double kHalfPi = 1.57079632675;
const double kDegToRad = 0.017453292519444445;  // 3.1415926535 / 180
const double kHalf = 0.5;
}  // namespace

Complex::Complex() : real(0.0), imag(0.0) {}

Complex::Complex(double re, double im) : real(re), imag(im) {}

Complex::Complex(const Complex& other) : real(other.real), imag(other.imag) {}

Complex& Complex::operator=(const Complex& other)
{
    real = other.real;
    imag = other.imag;
    return *this;
}

const Complex& Complex::operator=(double re)
{
    real = re;
    imag = 0.0;
    return *this;
}

void Complex::SetReal(double re) { real = re; }
void Complex::SetImag(double im) { imag = im; }
double Complex::Real() const { return real; }
double Complex::Imag() const { return imag; }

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
    if (real == 0.0)
        return imag >= 0.0 ? kHalfPi : -kHalfPi;
    const double t = std::atan(imag / real);
    if (real > 0.0)
        return t;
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
    return Complex(0.0, -1.0) * (*this * Complex(0.0, 1.0)).Sinh();
}

Complex Complex::Cos() const { return (*this * Complex(0.0, 1.0)).Cosh(); }

Complex Complex::Tan() const
{
    return Complex(0.0, -1.0) * (*this * Complex(0.0, 1.0)).Tanh();
}

const Complex& Complex::operator+=(const Complex& w)
{
    real += w.real;
    imag += w.imag;
    return *this;
}

const Complex& Complex::operator+=(double x)
{
    real += x;
    return *this;
}

const Complex& Complex::operator-=(const Complex& w)
{
    real -= w.real;
    imag -= w.imag;
    return *this;
}

const Complex& Complex::operator-=(double x)
{
    real -= x;
    return *this;
}

const Complex& Complex::operator*=(const Complex& w)
{
    // New real part into a temporary first: w may be this object.
    const double re = real * w.real - imag * w.imag;
    imag = real * w.imag + imag * w.real;
    real = re;
    return *this;
}

const Complex& Complex::operator*=(double x)
{
    real *= x;
    imag *= x;
    return *this;
}

const Complex& Complex::operator/=(const Complex& w)
{
    const double n = w.real * w.real + w.imag * w.imag;
    const double re = (real * w.real + imag * w.imag) / n;
    imag = (imag * w.real - real * w.imag) / n;
    real = re;
    return *this;
}

const Complex& Complex::operator/=(double x)
{
    real /= x;
    imag /= x;
    return *this;
}

const Complex& Complex::operator^=(const Complex& w)
{
    *this = (Log() * w).Exp();
    return *this;
}

const Complex& Complex::operator^=(double x)
{
    const double m = std::pow(Abs(), x);
    const double a = x * Phi();
    real = m * std::cos(a);
    imag = m * std::sin(a);
    return *this;
}

Complex Complex::operator+(const Complex& w) const { Complex r(*this); r += w; return r; }
Complex Complex::operator+(double x) const { Complex r(*this); r += x; return r; }
Complex Complex::operator-(const Complex& w) const { Complex r(*this); r -= w; return r; }
Complex Complex::operator-(double x) const { Complex r(*this); r -= x; return r; }
Complex Complex::operator*(const Complex& w) const { Complex r(*this); r *= w; return r; }
Complex Complex::operator*(double x) const { Complex r(*this); r *= x; return r; }
Complex Complex::operator/(const Complex& w) const { Complex r(*this); r /= w; return r; }
Complex Complex::operator/(double x) const { Complex r(*this); r /= x; return r; }
Complex Complex::operator^(const Complex& w) const { Complex r(*this); r ^= w; return r; }
Complex Complex::operator^(double x) const { Complex r(*this); r ^= x; return r; }

Complex Complex::operator-() const { return Complex(-real, -imag); }

bool Complex::operator==(const Complex& w) const
{
    return real == w.real && imag == w.imag;
}
