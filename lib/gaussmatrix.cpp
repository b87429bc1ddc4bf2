/*
 * Ray-matrix arithmetic. Products combine matrices into one, whose trace isStable() tests and from
 * which q0() derives the beam that repeats itself. No state is shared, and q0() does not call
 * isStable() itself.
 */
#include "lib/gaussmatrix.h"

#include <cmath>
#include <iostream>

GaussMatrix::GaussMatrix()
    : A(0.0), B(0.0), C(0.0), D(0.0), distance(0.0), indexRatio(1.0) {}

GaussMatrix::GaussMatrix(double a, double b, double c, double d, double dist)
    : A(a), B(b), C(c), D(d), distance(dist), indexRatio(1.0) {}

GaussMatrix::GaussMatrix(const GaussMatrix& other)
    : A(other.A), B(other.B), C(other.C), D(other.D),
      distance(other.distance), indexRatio(other.indexRatio) {}

const GaussMatrix& GaussMatrix::operator=(GaussMatrix other)
{
    A = other.A;
    B = other.B;
    C = other.C;
    D = other.D;
    distance = other.distance;
    indexRatio = other.indexRatio;
    return *this;
}

GaussMatrix GaussMatrix::operator*(const GaussMatrix& m) const
{
    GaussMatrix r;  // distance 0, indexRatio 1 whatever the operands hold
    r.A = A * m.A + B * m.C;
    r.B = A * m.B + B * m.D;
    r.C = C * m.A + D * m.C;
    r.D = C * m.B + D * m.D;
    return r;
}

bool GaussMatrix::isStable() const
{
    // Maps a trace A + D of -2..2 onto 0..1: A = D = 0 gives 0.5, while A + D = 3 gives 1.25 and
    // fails.
    const double x = (A + D + 2.0) / 4.0;
    return x >= 0.0 && x <= 1.0;  // false for not-a-number
}

Q GaussMatrix::q0() const
{
    // Solves q = (A q + B)/(C q + D) for 1/q; the root needs only the trace because A D - B C is
    // taken as 1.
    const double u = (A - D) / (-2.0) / B;                     // Re(1/q)
    const double v = -std::sqrt(1.0 - (A + D) * (A + D) / 4.0) / B;  // Im(1/q)
    const Complex q = Complex(1.0, 0.0) / Complex(u, v);
    Q result;
    result.SetReal(q.Real());
    result.SetImag(q.Imag());
    return result;
}

void GaussMatrix::write(std::ostream& os) const
{
    os << "[ " << A << " " << B << " ]" << std::endl;
    os << "[ " << C << " " << D << " ]" << std::endl;
}

void GaussMatrix::write() const { write(std::cout); }
