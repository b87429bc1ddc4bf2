// The order in which the elements of a beam path enter its system matrix,
// as factors from left to right, and the direction in which the beam passes
// each. The right-hand factor acts on the beam first, so the element the
// beam meets first stands last.
//
//   open, ring: E(n-1) ... E1 E0 (one pass; for a ring the round trip)
//   cavity:     E1' .. E(n-2)' E(n-1) E(n-2) .. E1 E0, the round trip from in
//               front of element 0; the end mirrors' matrices are already
//               full reflections, so each end enters once and each inner
//               element twice. No factors below two elements (unit matrix).
//
// On the way back from the far end mirror (the factors marked ' above) the
// beam crosses every inner element from its far side. An interface from nIn
// to nOut is then one from nOut to nIn; in general an element of matrix
// [[A, B], [C, D]] with determinant nIn/nOut is crossed backwards by
// (1/det) [[D, B], [C, A]]. For a symmetric element (A = D, one medium on
// both sides: propagation, lens, mirrors, duct, Brewster plate) that is its
// own matrix, which is then used as it is, to the bit.
//
// BeamPath::systemMatrix and every stability map and sweep (through
// RoundTripKernel) take their factors from here: a point on the edge of
// stability (|A + D| = 2) is judged alike only when all of them group the
// same factors in the same order.
#ifndef QUON_LIB_OPTICS_ROUNDTRIP_H
#define QUON_LIB_OPTICS_ROUNDTRIP_H

#include "lib/optics/gaussmatrix.h"
#include "lib/optics/pathconfiguration.h"

class RoundTrip {
public:
    // The order for a path of 'elements' elements (negative counts as 0)
    // closed as 'c'. A value that is no configuration gives no factors and
    // known() false.
    RoundTrip(PathConfiguration::configuration c, int elements);

    // False when the configuration was none of open, cavity, ring.
    bool known() const { return isKnown; }
    // Number of factors.
    int factors() const { return count; }
    // Element index of the k-th factor from the left, 0 <= k < factors()
    // (not checked).
    int element(int k) const { return k < rising ? k + 1 : fold - k; }
    // Whether the beam crosses the k-th factor's element backwards (the
    // return pass of a linear cavity), 0 <= k < factors() (not checked).
    bool backwards(int k) const { return k < rising - 1; }

    // The matrix of an element crossed backwards, given its forward matrix:
    // the matrix itself when it is symmetric (A = D and index ratio 1),
    // otherwise [[D, B], [C, A]] divided by the determinant, with the
    // inverse index ratio. Distance kept. A zero determinant gives IEEE
    // infinities and not-a-number values.
    static GaussMatrix reversed(const GaussMatrix& forward);
    // Whether an element of this matrix is its own reverse.
    static bool symmetric(const GaussMatrix& m) { return m.A == m.D && m.indexRatio == 1.0; }
    // The k-th factor, given the forward matrix of its element (inline: the
    // system matrix asks for every factor, and nearly all are symmetric).
    GaussMatrix factor(int k, const GaussMatrix& forward) const
    {
        if (backwards(k) && !symmetric(forward))
            return reversed(forward);
        return forward;
    }

private:
    bool isKnown;
    int count;
    int rising;  // factors before the turn, whose index rises (cavity only)
    int fold;    // index + position of the factors after the turn
};

#endif // QUON_LIB_OPTICS_ROUNDTRIP_H
