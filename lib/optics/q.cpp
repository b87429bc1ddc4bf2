/*
 * Turns a complex beam parameter into wavefront and beam radius and back, and carries it through
 * an ABCD matrix; each object's own wavelength and index enter the radii, the static default only
 * the constructors given none.
 */
#include "lib/optics/q.h"

#include <cmath>

namespace {
// Beam radius and beam parameter convert with the true pi, so that every
// radius can be checked against a textbook: w0^2 = lambda zR / (pi n).
constexpr double kPi = 3.14159265358979323846;
}  // namespace

double Q::defaultlambda = 0.0;

Q::Q() : Complex(), lambda(defaultlambda), index(1.0) {}

Q::Q(const Complex& c) : Complex(c), lambda(defaultlambda), index(1.0) {}

Q::Q(double wavelength) : Complex(), lambda(wavelength), index(1.0) {}

Q::Q(double wavelength, double re, double im)
    : Complex(re, im), lambda(wavelength), index(1.0)
{
}

double Q::R() const
{
    const double a = Real();
    const double b = Imag();
    if (a == 0.0)
        return -1.0;  // plane wavefront at the waist
    return (a * a + b * b) / a;
}

double Q::w() const
{
    const double a = Real();
    const double b = Imag();
    if (b > 0.0)
        return std::sqrt((a * a + b * b) * lambda / b / index / kPi);
    if (b < 0.0)
        return std::sqrt((a * a + b * b) * (-lambda) / b / index / kPi);
    if (b == 0.0)
        return -1.0;
    return -2.0;  // not-a-number
}

void Q::setRw(double R, double w)
{
    // 1/R and d are the parts of 1/q = 1/R - i d and e is its squared magnitude, so q is the
    // conjugate of 1/q divided by e. An infinite R with d = 0.01 gives e = 0.0001 and q = 0 +
    // 100i, for which R() returns its sentinel.
    const double d = lambda / kPi / index / w / w;
    const double e = 1.0 / R / R + d * d;
    SetReal(1.0 / (e * R));
    SetImag(d / e);
}

void Q::setIndex(double n) { index = n; }

double Q::getIndex() const { return index; }

double Q::getLambda() const { return lambda; }

Q Q::propagate(const GaussMatrix& M) const
{
    const Complex& q = *this;
    const Complex numerator = q * M.A + M.B;
    const Complex denominator = q * M.C + M.D;
    const Complex q1 = numerator / denominator;
    Q result(lambda, q1.Real(), q1.Imag());
    // The constructor leaves index at 1.0, so the new medium has to be set separately.
    result.index = index * M.indexRatio;
    return result;
}

void Q::setDefaultLambda(double l) { defaultlambda = l; }

double Q::getDefaultLambda() { return defaultlambda; }
