// Whether a design has a beam to follow along its path, and why not. The
// window's beam plot, quon-cli beam and plot, the figures for print and
// Python's sample all decide by this one rule, so none of them draws a beam
// that another refuses.
#ifndef QUON_LIB_ANALYSIS_BEAMTODRAW_H
#define QUON_LIB_ANALYSIS_BEAMTODRAW_H

#include "lib/analysis/beamanalysis.h"

class BeamToDraw {
public:
    // What stands between an analysis and a beam sampled from its x.q and
    // y.q, the first that holds in this order.
    enum class Lack {
        none,               // the sampler can start from x.q and y.q
        invalidWavelength,  // no positive, finite wavelength
        initialBeam,        // an open path without an initial beam in both planes
        stability,          // a cavity not stable in both planes
        degenerate,         // a cavity whose round trip is the unit matrix
        eigenBeam,          // a cavity without eigen beam parameters (a round trip not finite)
    };
    static Lack lack(const BeamAnalysis& a);

    // Whether plane p (0 = x, 1 = y) of a beam without Lack starts with a
    // beam (BeamReading) and is drawn: a plane whose initial beam has no real
    // radius, or whose round trip is on the edge of stability, is left out
    // and explained. A design with neither plane drawn has nothing to show.
    static bool drawn(const BeamAnalysis& a, int p);
};

#endif  // QUON_LIB_ANALYSIS_BEAMTODRAW_H
