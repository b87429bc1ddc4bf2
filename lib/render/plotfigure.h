// The figures of a design as quon-cli's `plot`, the Python module's
// Setup.plot and the window's Save Plot Image make them: from the design, by
// the same core calls as the other front ends (AnalysisReport and
// Propagation for the beam, StabilityGrid over the design's diagram axes,
// Sweep for the parameter plot), laid out on a page of the size asked for.
#ifndef QUON_LIB_RENDER_PLOTFIGURE_H
#define QUON_LIB_RENDER_PLOTFIGURE_H

#include <optional>
#include <string>

#include "lib/render/figure.h"
#include "lib/render/pagesize.h"
#include "lib/render/parameterfigure.h"
#include "lib/design/setup.h"

class PlotFigure {
public:
    enum class What { beam, diagram, parameter };

    struct Request {
        What what = What::beam;
        PageSize page;
        bool diameter = false;  // 2w instead of w
        // The beam: sampling step inside elements, mm; 0 for the sampler's own.
        double step = 0.0;
        // The diagram: grid values per axis.
        int mapSize = 400;
        // The parameter plot: "ELEMENT:PARAM" from 'from' to 'to' in
        // 'steps' values, the quantity, and for the radius the element in
        // front of which it is read (empty: the first).
        std::string parameter;
        double from = 0.0, to = 0.0;
        int steps = 501;
        ParameterFigure::Quantity quantity = ParameterFigure::Quantity::radius;
        std::string at;
    };

    // "beam", "diagram", "parameter"; none for any other text.
    static std::optional<What> whatOf(const std::string& text);
    // "radius", "halftrace", "gouy"; none for any other text.
    static std::optional<ParameterFigure::Quantity> quantityOf(const std::string& text);

    // None, with one line in 'why', for a design without the beam, diagram
    // or parameter asked for, a range that is not two different finite
    // numbers, or fewer than two values.
    static std::optional<Figure> make(const Setup& setup, const Request& request, std::string* why = nullptr);

    // "M1:ROC (mm)": a parameter with its unit, as axis titles name it.
    static std::string titleOf(const Setup& setup, const std::string& element, const std::string& parameter);
};

#endif  // QUON_LIB_RENDER_PLOTFIGURE_H
