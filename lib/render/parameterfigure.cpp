/*
 * Lays out a line chart of one swept quantity for two planes. The quantity picks the pair of
 * series, the axis title and the starting range; the finite samples then widen that range, and the
 * axes built from it map all later points to the page. Curves are added after the axes, and the
 * legend comes last because it names only planes that got a curve.
 */
#include "lib/render/parameterfigure.h"

#include <algorithm>
#include <cmath>

#include "lib/render/axisticks.h"
#include "lib/render/beamfigure.h"
#include "lib/render/chartaxes.h"
#include "lib/render/textmeasure.h"

Figure ParameterFigure::compose(const Input& input, const Sweep::Result& result)
{
    Figure figure(input.width, input.height);
    const ChartAxes::Style style = ChartAxes::styleFor(input.width, input.height);
    const std::vector<double>* series[2] = {&result.wAtX, &result.wAtY};
    double factor = 1.0;
    ChartAxes::Spec spec;
    spec.xTitle = input.xTitle;
    if (input.quantity == Quantity::halfTrace) {
        series[0] = &result.halfTraceX;
        series[1] = &result.halfTraceY;
        spec.yTitle = "(A + D) / 2";
    } else if (input.quantity == Quantity::gouy) {
        series[0] = &result.gouyX;
        series[1] = &result.gouyY;
        spec.yTitle = "round-trip Gouy phase (deg)";
    } else {
        // The factor scales both the range search and the drawn points, so a radius of 0.3 mm
        // counts as 0.6 in both when the diameter is asked for. The other quantities keep a factor
        // of 1.
        factor = input.diameter ? 2.0 : 1.0;
        spec.yTitle = std::string(input.diameter ? "2w" : "w") + " at " + input.element + " (mm)";
    }
    const std::vector<double>& v = result.value;
    // The half trace starts from -1 to 1 so that both stability bounds stay on the page even when
    // the curve lies well inside them; the others start at zero.
    double lo = input.quantity == Quantity::halfTrace ? -1.0 : 0.0;
    double hi = input.quantity == Quantity::halfTrace ? 1.0 : 0.0;
    bool any = false;
    for (int p = 0; p < 2; ++p)
        for (std::size_t i = 0; i < series[p]->size() && i < v.size(); ++i) {
            const double y = (*series[p])[i] * factor;
            if (std::isfinite(y)) {
                lo = std::min(lo, y);
                hi = std::max(hi, y);
                any = true;
            }
        }
    if (input.quantity == Quantity::gouy)
        hi = std::max(hi, 360.0);
    // With no finite radius both ends would still be 0, an empty range to divide by.
    if (!any && input.quantity == Quantity::radius)
        hi = 1.0;
    // The half trace runs below zero: its lower end too on a round number.
    if (lo < 0.0)
        lo = -AxisTicks::roundUp(-lo, AxisTicks::step(lo, hi, 5));
    spec.yFrom = lo;
    spec.yTo = hi;
    spec.roundYUp = input.quantity != Quantity::gouy;
    // The extremes are searched for because a sweep may run downwards, from a larger value to a
    // smaller one. An empty sweep has no extremes to dereference and keeps the default x range.
    if (!v.empty()) {
        spec.xFrom = *std::min_element(v.begin(), v.end());
        spec.xTo = *std::max_element(v.begin(), v.end());
    }
    spec.topReserve = TextMeasure::measure("Mg", style.font * 0.9).height() * 1.3;
    ChartAxes axes(figure, spec);
    axes.draw(figure);

    if (input.quantity == Quantity::halfTrace)
        for (double bound : {-1.0, 1.0})
            figure.add(Figure::Path{{{axes.left(), axes.y(bound)}, {axes.right(), axes.y(bound)}},
                                    ChartAxes::grey, style.thin, {style.font * 0.3, style.font * 0.3}, false, false,
                                    "stability bound"});

    const Figure::Colour colours[2] = {BeamFigure::xColour, BeamFigure::yColour};
    bool drawn[2] = {false, false};
    for (int p = 0; p < 2; ++p) {
        Figure::Path curve{{}, colours[p], style.line, {}, false, false, p == 0 ? "curve x" : "curve y"};
        if (p == 1)
            curve.dash = {style.font * 0.6, style.font * 0.3};
        for (std::size_t i = 0; i < series[p]->size() && i < v.size(); ++i) {
            const double y = (*series[p])[i] * factor;
            if (std::isfinite(y) && std::isfinite(v[i])) {
                // A sample that is not finite ends the current run, so the curve shows a gap there
                // instead of a line across it.
                curve.points.push_back({axes.x(v[i]), axes.y(y)});
            } else if (!curve.points.empty()) {
                figure.add(curve);
                drawn[p] = true;
                // Only the points are dropped; colour, width and dash carry over to the next run.
                curve.points.clear();
            }
        }
        if (!curve.points.empty()) {
            figure.add(std::move(curve));
            drawn[p] = true;
        }
    }

    // Outside the frame's top right corner, above the curves.
    const char* labels[2] = {"x plane", "y plane"};
    // The legend is built leftwards from this edge. The y plane goes first, so x ends up to its
    // left, and a plane without a curve takes no room.
    double right = axes.right();
    for (int p = 1; p >= 0; --p) {
        if (!drawn[p])
            continue;
        const double mid = axes.top() - style.font * 0.1;
        const double width = TextMeasure::measure(labels[p], style.font * 0.9).width;
        figure.add(Figure::Text{labels[p], {right, mid}, style.font * 0.9, Figure::Align::end,
                                Figure::Baseline::bottom, false, ChartAxes::black, "legend"});
        right -= width + style.font * 0.3;
        Figure::Path sample{{{right - style.font * 1.6, mid - style.font * 0.35}, {right, mid - style.font * 0.35}},
                            colours[p], style.line, {}, false, false, "legend"};
        if (p == 1)
            sample.dash = {style.font * 0.6, style.font * 0.3};
        figure.add(std::move(sample));
        // The sample line is 1.6 font sizes long, so a shift of 2.4 leaves a gap of 0.8 before the
        // next label: with a font of 10, 16 for the line and 8 for the gap.
        right -= style.font * 2.4;
    }
    return figure;
}
