/*
 * Reduces a configuration and an element count to the few numbers from which element() computes
 * each index, so no list is stored.
 */
#include "lib/roundtrip.h"

RoundTrip::RoundTrip(BeamPath::configuration c, int elements)
    : isKnown(true), count(0), rising(0), fold(0)
{
    const int n = elements > 0 ? elements : 0;
    switch (c) {
    case BeamPath::open:
    case BeamPath::ring:
        count = n;
        fold = n - 1;
        break;
    case BeamPath::cavity:
        if (n >= 2) {
            // Four elements give count 6, rising 3 and fold 5, hence the order 1 2 3 2 1 0.
            count = 2 * n - 2;
            rising = n - 1;
            fold = 2 * n - 3;
        }
        break;
    default:
        isKnown = false;
        break;
    }
}
