/*
 * Solves a round-trip matrix for the beam that reproduces itself and prints the coefficients; the
 * short forms supply a default wavelength or standard output and forward.
 */
#include "lib/optics/gaussmatrix.h"

#include <cmath>
#include <iostream>

Q GaussMatrix::q0(double wavelength) const
{
    const double u = (A - D) / (-2.0) / B;                     // Re(1/q)
    // This form of the root relies on a determinant of 1. The minus sign gives q a positive
    // imaginary part for positive B: A = D = 0, B = 100 gives v = -0.01 and q = 100i.
    const double v = -std::sqrt(1.0 - (A + D) * (A + D) / 4.0) / B;  // Im(1/q)
    const Complex q = Complex(1.0, 0.0) / Complex(u, v);
    return Q(wavelength, q.Real(), q.Imag());
}

Q GaussMatrix::q0() const { return q0(Q::getDefaultLambda()); }

void GaussMatrix::write(std::ostream& os) const
{
    os << "[ " << A << " " << B << " ]" << std::endl;
    os << "[ " << C << " " << D << " ]" << std::endl;
}

void GaussMatrix::write() const { write(std::cout); }
