#include "lib/beamreading.h"

#include <cmath>

bool BeamReading::plane(const Q& q)
{
    return std::fabs(q.Real()) <= planeTolerance * std::hypot(q.Real(), q.Imag());
}

std::optional<BeamReading> BeamReading::of(const Q& q, double radiusScale)
{
    const double a = q.Real();
    const double b = q.Imag();
    if (!std::isfinite(a) || !std::isfinite(b) || b == 0.0)
        return std::nullopt;
    BeamReading r;
    r.w = q.w() * radiusScale;
    Q atWaist = q;
    atWaist.SetReal(0.0);
    r.waistRadius = atWaist.w() * radiusScale;
    // Q::w() answers a negative wavelength or index with not-a-number and a
    // zero wavelength with 0: neither is a beam.
    if (!(r.w > 0.0) || !std::isfinite(r.w) || !(r.waistRadius > 0.0) || !std::isfinite(r.waistRadius))
        return std::nullopt;
    r.R = plane(q) ? HUGE_VAL : (a * a + b * b) / a;
    r.waistDistance = -a + 0.0;  // no -0 for a beam at its waist
    r.rayleighRange = std::fabs(b);
    return r;
}
