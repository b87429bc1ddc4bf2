// The stability diagram for print: the stability map of two parameters as
// one image (stable cells shaded), axes with round ticks and the
// parameters' names and units as titles, and the design's current values
// marked.
//
// Units: the parameters' own; the page in points.
#ifndef QUON_LIB_RENDER_DIAGRAMFIGURE_H
#define QUON_LIB_RENDER_DIAGRAMFIGURE_H

#include <string>

#include "lib/render/figure.h"
#include "lib/analysis/stabilitygrid.h"

class DiagramFigure {
public:
    struct Input {
        double width = 400.0, height = 300.0;  // points
        std::string xTitle, yTitle;            // "M1:ROC (mm)"
        double xNow = 0.0, yNow = 0.0;         // the design's values
    };

    static Figure compose(const Input& input, const StabilityGrid::Result& map);

    static constexpr Figure::Colour stableColour{0.60, 0.78, 0.93};
    static constexpr Figure::Colour pointColour{0.80, 0.08, 0.08};
};

#endif  // QUON_LIB_RENDER_DIAGRAMFIGURE_H
