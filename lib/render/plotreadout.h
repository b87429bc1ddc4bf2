// The cursor readout of the beam plot: the beam radius of both planes and the
// element at one position along the path, read from the sampler's own
// samples, so the readout and the curves under the cursor cannot disagree.
// No wxWidgets here, so it can be tested without a display.
//
// Units: positions and radii in mm.
#ifndef QUON_LIB_RENDER_PLOTREADOUT_H
#define QUON_LIB_RENDER_PLOTREADOUT_H

#include <optional>
#include <string>
#include <vector>

#include "lib/analysis/beamanalysis.h"

class Propagation;

namespace plotreadout {

struct Reading {
    double z = 0.0;
    // Beam radius of x ([0]) and y ([1]); none where the plane has no real,
    // finite radius there (no beam, the edge of stability, a lens of f = 0).
    std::optional<double> w[2];
    // The element at z: a thin element sitting exactly there, else the one
    // whose length holds z (the last one at the far end of the path); empty
    // when none does.
    std::string element;
};

// The beam at z. The sampler looks a position up as the first sample at or
// beyond it; between that sample and the one before it the radius is
// interpolated linearly, and a position on a sample (an element boundary
// holds one on each side of a thin element) takes that first sample as it
// is. z is held to the sampled range. None when there are no samples or z is
// not a number.
// `elements` are the analysis's, along the pass the plot shows.
std::optional<Reading> read(Propagation& samples, double z,
                            const std::vector<BeamAnalysis::Element>& elements);

// The element at z by the rule of Reading::element.
std::string elementAt(double z, const std::vector<BeamAnalysis::Element>& elements);

// "z = 512.3 mm   w x = 0.4123 mm   w y = 0.4011 mm   M1" with four
// significant digits and a point whatever the locale; a plane without a
// radius is left out, and a reading with no radius at all gives an empty
// text, which shows nothing.
std::string text(const Reading& reading);

}  // namespace plotreadout

#endif  // QUON_LIB_RENDER_PLOTREADOUT_H
