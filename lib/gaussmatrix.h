// 2x2 ABCD matrix with the path length it spans and the refractive-index
// ratio across it. Plain value type; the determinant is never checked.
#ifndef QUON_LIB_GAUSSMATRIX_H
#define QUON_LIB_GAUSSMATRIX_H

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

    GaussMatrix();  // all coefficients 0, distance 0, indexRatio 1
    GaussMatrix(double a, double b, double c, double d, double dist); // indexRatio 1
    GaussMatrix(const GaussMatrix& other);
    const GaussMatrix& operator=(GaussMatrix other);

    // Product with this matrix on the left; distance 0 and indexRatio 1.
    GaussMatrix operator*(const GaussMatrix& m) const;

    // 0 <= (A + D + 2)/4 <= 1, bounds inclusive; false for not-a-number.
    bool isStable() const;
    // Self-consistent beam parameter of the matrix as a round trip; no
    // precondition is tested (unstable or B = 0 give non-finite parts).
    Q q0() const;

    // "[ A B ]" and "[ C D ]", each line ended by a newline with flush, in
    // the stream's current number formatting.
    void write(std::ostream& os) const;
    void write() const;  // to standard output
};

#endif // QUON_LIB_GAUSSMATRIX_H

// q0() returns a Q by value: make Q complete for every user of this header.
#include "lib/q.h"
