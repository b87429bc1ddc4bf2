// The parameter plot for print: one quantity of both planes against the
// values of one parameter (a Sweep), axes with round ticks, titles with
// units and a legend naming the planes. The half trace shows the bounds
// +-1 of stability as dashed lines.
//
// Units: the parameter's own; radii in mm, Gouy phases in degrees; the page
// in points.
#ifndef QUON_LIB_RENDER_PARAMETERFIGURE_H
#define QUON_LIB_RENDER_PARAMETERFIGURE_H

#include <string>

#include "lib/render/figure.h"
#include "lib/analysis/sweep.h"

class ParameterFigure {
public:
    enum class Quantity { radius, halfTrace, gouy };
    struct Input {
        double width = 400.0, height = 250.0;  // points
        Quantity quantity = Quantity::radius;
        std::string xTitle;   // "M1:ROC (mm)"
        std::string element;  // where the radius is read
        bool diameter = false;
    };

    // The radius is read from the result's wAt (the element asked for) and
    // the Gouy phase from its gouy series.
    static Figure compose(const Input& input, const Sweep::Result& result);
};

#endif  // QUON_LIB_RENDER_PARAMETERFIGURE_H
