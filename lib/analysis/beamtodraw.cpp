#include "lib/analysis/beamtodraw.h"

#include <cmath>

BeamToDraw::Lack BeamToDraw::lack(const BeamAnalysis& a)
{
    if (!(a.wavelength > 0.0 && std::isfinite(a.wavelength)))
        return Lack::invalidWavelength;
    if (a.configuration == BeamPath::open)
        return a.x.q && a.y.q ? Lack::none : Lack::initialBeam;
    // Anything but an open path is a cavity, as the analysis takes it.
    if (!a.stable)
        return Lack::stability;
    if (a.degenerate)
        return Lack::degenerate;
    if (!a.x.q || !a.y.q)
        return Lack::eigenBeam;
    return Lack::none;
}

bool BeamToDraw::drawn(const BeamAnalysis& a, int p)
{
    return (p == 1 ? a.y : a.x).beam().has_value();
}
