#include "lib/analysis/beamreading.h"

#include <cmath>
#include <limits>

bool BeamReading::plane(const Q& q)
{
    return std::fabs(q.Real()) <= planeTolerance * std::hypot(q.Real(), q.Imag());
}

double BeamReading::radius(const Q& q, double radiusScale)
{
    const double a = q.Real();
    const double b = q.Imag();
    if (!std::isfinite(a) || !std::isfinite(b) || b == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    const double w = q.w() * radiusScale;
    return w > 0.0 && std::isfinite(w) ? w : std::numeric_limits<double>::quiet_NaN();
}

std::optional<BeamReading> BeamReading::of(const Q& q, double radiusScale)
{
    const double a = q.Real();
    const double b = q.Imag();
    if (!std::isfinite(a) || !std::isfinite(b) || b == 0.0)
        return std::nullopt;
    BeamReading r;
    // Q::w() answers a negative wavelength or index with not-a-number and a
    // zero wavelength with 0: neither is a beam.
    r.w = radius(q, radiusScale);
    if (std::isnan(r.w))
        return std::nullopt;
    Q atWaist = q;
    atWaist.SetReal(0.0);
    r.waistRadius = atWaist.w() * radiusScale;
    r.R = plane(q) ? HUGE_VAL : (a * a + b * b) / a;
    r.waistDistance = -a + 0.0;  // no -0 for a beam at its waist
    r.rayleighRange = std::fabs(b);
    return r;
}
