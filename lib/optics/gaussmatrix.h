// 2x2 ABCD matrix with the path length it spans and the refractive-index
// ratio across it. Plain value type; the determinant is never checked.
//
// The arithmetic is inline: the stability map forms two round trips of a
// dozen dependent products at each of its grid points, and a call and a
// copy per product cost as much as the product itself. The map and
// BeamPath::systemMatrix both multiply through operator* below, so a point
// on the edge of stability rounds the same way in both (the build turns
// off fused multiply-adds for the same reason).
#ifndef QUON_LIB_OPTICS_GAUSSMATRIX_H
#define QUON_LIB_OPTICS_GAUSSMATRIX_H

#include <ostream>

class Q;

class GaussMatrix {
public:
    double A;           // upper-left (dimensionless)
    double B;           // upper-right (mm)
    double C;           // lower-left (1/mm)
    double D;           // lower-right (dimensionless)
    double distance;    // path length represented (mm); 0 for a product or default matrix
    double indexRatio;  // index after / index before; 1 when the medium does not change

    // All coefficients 0, distance 0, indexRatio 1.
    GaussMatrix() : A(0.0), B(0.0), C(0.0), D(0.0), distance(0.0), indexRatio(1.0) {}
    // indexRatio 1.
    GaussMatrix(double a, double b, double c, double d, double dist)
        : A(a), B(b), C(c), D(d), distance(dist), indexRatio(1.0) {}
    GaussMatrix(const GaussMatrix& other) = default;
    const GaussMatrix& operator=(const GaussMatrix& other)
    {
        A = other.A;
        B = other.B;
        C = other.C;
        D = other.D;
        distance = other.distance;
        indexRatio = other.indexRatio;
        return *this;
    }

    // Product with this matrix on the left; distance 0 and indexRatio 1.
    GaussMatrix operator*(const GaussMatrix& m) const
    {
        return GaussMatrix(A * m.A + B * m.C, A * m.B + B * m.D,
                           C * m.A + D * m.C, C * m.B + D * m.D, 0.0);
    }

    // 0 <= (A + D + 2)/4 <= 1, bounds inclusive; false for not-a-number.
    bool isStable() const
    {
        const double x = (A + D + 2.0) / 4.0;
        return x >= 0.0 && x <= 1.0;
    }
    // Self-consistent beam parameter of the matrix as a round trip, at the
    // vacuum wavelength given (mm), index 1; no precondition is tested
    // (unstable or B = 0 give non-finite parts).
    Q q0(double wavelength) const;
    // The same at Q's process-wide default wavelength, for callers that
    // keep one; the program passes its wavelength to the form above.
    Q q0() const;

    // "[ A B ]" and "[ C D ]", each line ended by a newline with flush, in
    // the stream's current number formatting.
    void write(std::ostream& os) const;
    void write() const;  // to standard output
};

#endif // QUON_LIB_OPTICS_GAUSSMATRIX_H

// q0(wavelength) returns a Q by value: make Q complete for every user of this header.
#include "lib/optics/q.h"
