// Composes the plot of one quantity against one parameter of the design as a
// PlotScene: the curves of both planes over the values of a sweep, the
// frame, the range labels and axis titles, and for the half trace the
// bounds +-1 of stability with the stable zones shaded behind the curves.
// The curves are read straight from the sweep's result, never copied. Free
// of the toolkit: only the text extents come from outside, through
// `measure`.
//
// Units: the parameter's own; radii in mm, Gouy phases in degrees.
#ifndef QUON_LIB_RENDER_PARAMETERPLOTCOMPOSER_H
#define QUON_LIB_RENDER_PARAMETERPLOTCOMPOSER_H

#include <functional>
#include <string>
#include <vector>

#include "lib/render/PlotScene.h"
#include "lib/render/plotgeometry.h"
#include "lib/analysis/sweep.h"

class ParameterPlotComposer {
public:
    // The quantities on offer, in the order the window lists them.
    enum class Quantity { radius, halfTrace, gouy };
    static std::vector<std::string> quantityNames();

    struct Extent {
        int width = 0;
        int height = 0;
    };
    using Measure = std::function<Extent(const std::string&)>;

    struct Input {
        int width = 1;
        int height = 1;
        Quantity quantity = Quantity::radius;
        std::string parameter;  // the x axis's title ("M2:ROC")
        std::string element;    // where the radius is read (its name)
        // Drawn alone, in place of the curves, when not empty.
        std::string message;
    };

    // Where the curves lie: what a position on the panel means.
    struct Axes {
        bool plotted = false;
        plotgeometry::Ranges ranges{0.0, 1.0, 0.0, 1.0};
        plotgeometry::Frame frame{0, 0, 0, 0};
    };

    // The values of plane p (0 = x, 1 = y) of the quantity in the sweep's
    // result; empty when the sweep did not compute them.
    static const std::vector<double>& series(const Sweep::Result& result, Quantity quantity, int p);

    static PlotScene compose(const Input& input, const Sweep::Result& result, const Measure& measure,
                             Axes& axes);

    // The readout of sample i: "d = 120: w x = 0.3012 mm, w y = 0.2871 mm";
    // a plane without a value is left out.
    static std::string readout(const Input& input, const Sweep::Result& result, std::size_t i);

    // The curves as tab-separated text: a header naming the parameter and
    // both planes' quantity with its unit, then one line per value, numbers
    // as printf's "%.17g" in the C locale ("nan" where there is none).
    static std::string tsv(const Input& input, const Sweep::Result& result);

    // Shading behind the half trace: both planes stable, x alone, y alone.
    static constexpr PlotScene::Colour bothStable{225, 225, 225};
    static constexpr PlotScene::Colour xStable{255, 228, 228};
    static constexpr PlotScene::Colour yStable{225, 245, 225};
};

#endif  // QUON_LIB_RENDER_PARAMETERPLOTCOMPOSER_H
