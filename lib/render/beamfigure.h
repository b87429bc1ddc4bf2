// The beam plot for print: the beam radius (or diameter) of both planes
// against the position along the path, one curve per plane made of every
// sample, axes with round ticks from zero, a legend naming the planes where
// no curve passes, and the element boundaries with the names of the thin
// elements along the top.
//
// Units: positions and radii in mm; the page in points.
#ifndef QUON_LIB_RENDER_BEAMFIGURE_H
#define QUON_LIB_RENDER_BEAMFIGURE_H

#include <string>
#include <vector>

#include "lib/render/figure.h"

class Propagation;

class BeamFigure {
public:
    struct Mark {
        double z = 0.0;    // mm
        std::string name;  // empty: a line without a name
    };
    struct Input {
        double width = 400.0, height = 250.0;  // points
        bool diameter = false;                 // 2w instead of w
        std::vector<Mark> marks;
    };

    // The figure of the sampler's current samples; z runs from the first
    // sample to the length of the sampled path. A plane whose samples carry
    // no beam has no curve and no legend entry.
    static Figure compose(const Input& input, Propagation& samples);

    static constexpr Figure::Colour xColour{0.80, 0.08, 0.08};
    static constexpr Figure::Colour yColour{0.0, 0.50, 0.0};
};

#endif  // QUON_LIB_RENDER_BEAMFIGURE_H
