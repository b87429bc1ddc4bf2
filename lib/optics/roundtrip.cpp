#include "lib/optics/roundtrip.h"

RoundTrip::RoundTrip(PathConfiguration::configuration c, int elements)
    : isKnown(true), count(0), rising(0), fold(0)
{
    const int n = elements > 0 ? elements : 0;
    switch (c) {
    case PathConfiguration::open:
    case PathConfiguration::ring:
        count = n;
        fold = n - 1;
        break;
    case PathConfiguration::cavity:
        if (n >= 2) {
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

GaussMatrix RoundTrip::reversed(const GaussMatrix& m)
{
    // Symmetric elements keep their own bits, so that every design without
    // interfaces or numerical elements keeps the results it always had.
    if (symmetric(m))
        return m;
    // Each coefficient divided by the determinant (rather than multiplied
    // by its inverse): a flat interface then turns back into exactly 1 in A.
    const double det = m.A * m.D - m.B * m.C;
    GaussMatrix r(m.D / det, m.B / det, m.C / det, m.A / det, m.distance);
    r.indexRatio = 1.0 / m.indexRatio;
    return r;
}
