// The order in which the elements of a beam path enter its system matrix,
// as factors from left to right. The right-hand factor acts on the beam
// first, so the element the beam meets first stands last.
//
//   open, ring: E(n-1) ... E1 E0 (one pass; for a ring the round trip)
//   cavity:     E1 .. E(n-2) E(n-1) E(n-2) .. E1 E0, the round trip from in
//               front of element 0; the end mirrors' matrices are already
//               full reflections, so each end enters once and each inner
//               element twice. No factors below two elements (unit matrix).
//
// BeamPath::systemMatrix and the stability map both walk this order: a point
// on the edge of stability (|A + D| = 2) is judged alike only when both
// group the same factors in the same order.
#ifndef QUON_LIB_ROUNDTRIP_H
#define QUON_LIB_ROUNDTRIP_H

#include "lib/beampath.h"

class RoundTrip {
public:
    // The order for a path of 'elements' elements (negative counts as 0)
    // closed as 'c'. A value that is no configuration gives no factors and
    // known() false.
    RoundTrip(BeamPath::configuration c, int elements);

    // False when the configuration was none of open, cavity, ring.
    bool known() const { return isKnown; }
    // Number of factors.
    int factors() const { return count; }
    // Element index of the k-th factor from the left, 0 <= k < factors()
    // (not checked).
    int element(int k) const { return k < rising ? k + 1 : fold - k; }

private:
    bool isKnown;
    int count;
    int rising;  // factors before the turn, whose index rises (cavity only)
    int fold;    // index + position of the factors after the turn
};

#endif // QUON_LIB_ROUNDTRIP_H
