/*
 * Turns the result of a parameter sweep into a picture, a line of text for one sample, or a
 * tab-separated table. All three pick their two vectors, one per plane, through the same selector,
 * so they agree on what a quantity means. The picture is built in a fixed order: find the finite
 * range, stop with a centred message if there is nothing to plot, settle the vertical range and
 * the frame, then add items from back to front. Nothing is kept between calls; where the curves
 * lie is handed back through the axes argument.
 */
#include "lib/render/ParameterPlotComposer.h"

#include "lib/render/beamtable.h"
#include "lib/io/numbertext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>

namespace {

using Quantity = ParameterPlotComposer::Quantity;

// Lets series() return a reference even for a quantity outside the enum; such a plot then ends in
// a message, as it has no finite value.
const std::vector<double> kNone;

// The half trace is plotted within these bounds: stability is decided
// between -1 and 1, and a far unstable value would flatten the zones to
// nothing. Values beyond are pinned to the frame's edge.
constexpr double kTraceLimit = 3.0;
// The bounds of stability always show, with a margin.
constexpr double kTraceShown = 1.1;

// "%.4G" without the locale: a range label.
std::string label(double value)
{
    // to_chars writes no terminating zero, so the text is cut at the returned pointer, and a
    // failed conversion gives an empty label. 1234.56 becomes 1235 and 0.00001234 becomes
    // 1.234E-05.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 4);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string title(const ParameterPlotComposer::Input& input)
{
    switch (input.quantity) {
    case Quantity::radius:
        return "w at " + input.element + " (mm)";
    case Quantity::halfTrace:
        return "(A + D) / 2";
    case Quantity::gouy:
        return "round-trip Gouy phase (deg)";
    }
    return std::string();
}

// The quantity of one plane as the readout and the data name it.
std::string name(Quantity q, int p)
{
    const char* plane = p == 0 ? "x" : "y";
    switch (q) {
    case Quantity::radius:
        return std::string("w ") + plane;
    case Quantity::halfTrace:
        return std::string("(A + D) / 2 ") + plane;
    case Quantity::gouy:
        return std::string("Gouy ") + plane;
    }
    return std::string();
}

// The readout appends this straight after the number, so the leading space belongs to the unit.
// The half trace has none.
std::string unit(Quantity q)
{
    return q == Quantity::radius ? " mm" : q == Quantity::gouy ? " deg" : "";
}

int pixel(double coordinate)
{
    // The success flag of toPixel is dropped; starting from 0 keeps the result defined even if
    // nothing is written to p.
    int p = 0;
    plotgeometry::toPixel(coordinate, p);
    return p;
}

}  // namespace

std::vector<std::string> ParameterPlotComposer::quantityNames()
{
    return {"Beam Radius at Element", "Half Trace", "Gouy Phase"};
}

// The reference points into the result, which must outlive it. Plane 0 is x and any other p is y.
const std::vector<double>& ParameterPlotComposer::series(const Sweep::Result& result, Quantity quantity,
                                                         int p)
{
    switch (quantity) {
    case Quantity::radius:
        return p == 0 ? result.wAtX : result.wAtY;
    case Quantity::halfTrace:
        return p == 0 ? result.halfTraceX : result.halfTraceY;
    case Quantity::gouy:
        return p == 0 ? result.gouyX : result.gouyY;
    }
    return kNone;
}

PlotScene ParameterPlotComposer::compose(const Input& input, const Sweep::Result& result,
                                         const Measure& measure, Axes& axes)
{
    const int width = std::max(input.width, 1);
    const int height = std::max(input.height, 1);
    PlotScene scene(width, height);
    // Reset before the early return below, so that a message picture does not keep the ranges and
    // frame of an earlier plot.
    axes = Axes{};
    const Extent line = measure("Xg");

    const std::vector<double>& values = result.value;
    const std::vector<double>* planes[2] = {&series(result, input.quantity, 0),
                                            &series(result, input.quantity, 1)};
    // Both planes share one vertical axis, so they share one search. The bounds start crossed and
    // stay so when no finite value turns up, which is what the test lo <= hi detects; a single
    // finite value makes them equal and passes.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const std::vector<double>* s : planes)
        for (std::size_t i = 0; i < s->size() && i < values.size(); ++i)
            if (std::isfinite((*s)[i])) {
                lo = std::min(lo, (*s)[i]);
                hi = std::max(hi, (*s)[i]);
            }

    // The caller's message wins, then a sweep that is too short, then one without finite values.
    // The return that follows also protects values.front() and values.back() further down, which
    // need a non-empty vector.
    std::string message = input.message;
    if (message.empty() && values.size() < 2)
        message = "Choose a range of at least two values.";
    if (message.empty() && !(lo <= hi))
        message = input.quantity == Quantity::radius ? "No value has a beam at " + input.element + "."
                  : input.quantity == Quantity::gouy ? "No value gives a stable round trip."
                                                     : "No value gives a finite half trace.";
    if (!message.empty()) {
        const Extent e = measure(message);
        // A message wider than the panel starts at the left edge, so its beginning stays in view.
        scene.add(PlotScene::Text{message, std::max(0, (width - e.width) / 2),
                                  std::max(0, (height - e.height) / 2), PlotScene::black});
        return scene;
    }

    switch (input.quantity) {
    case Quantity::radius:
        lo = 0.0;  // radii are compared with nothing
        break;
    case Quantity::halfTrace:
        // Values from 0.2 to 7.5 give the range -1.1 to 3; values all near -9 give -3 to 1.1.
        lo = std::min(std::max(lo, -kTraceLimit), -kTraceShown);
        hi = std::max(std::min(hi, kTraceLimit), kTraceShown);
        break;
    case Quantity::gouy:
        // The axis spans the full turn whatever the sweep holds, so the bounds found above only
        // decide whether there is something to plot.
        lo = 0.0;
        hi = 360.0;
        break;
    }
    const plotgeometry::Ranges ranges = plotgeometry::plotRanges(values.front(), values.back(), lo, hi);
    const std::string yTitle = title(input);
    // Taken from the ranges the curves are mapped with, not from lo and hi, so that the labels
    // match the picture.
    const std::string yLabels[2] = {label(ranges.whi), label(ranges.wlo)};
    const std::string xLabels[2] = {label(ranges.zlo), label(ranges.zhi)};
    const int labelWidth = std::max(measure(yLabels[0]).width, measure(yLabels[1]).width);

    plotgeometry::Frame frame;
    // The margins hold the texts placed at the end: value labels on the left, title and legend
    // above, sweep labels below. With a height of 300 and a line of 14 the frame runs from 22 to
    // 276 and the lower labels from 280 to 294. A tiny panel still gets a frame one pixel wide and
    // high.
    frame.left = labelWidth + 8;
    frame.top = line.height + 8;
    frame.width = std::max(1, width - frame.left - 12);
    frame.height = std::max(1, height - frame.top - line.height - 10);
    const plotgeometry::Mapping mapping(ranges, frame);
    axes.plotted = true;
    axes.ranges = ranges;
    axes.frame = frame;
    const int bottom = frame.top + frame.height;
    const int right = frame.left + frame.width;

    if (input.quantity == Quantity::halfTrace) {
        // Runs of one state of stability, shaded from the first sample of a
        // run to its last.
        const std::vector<unsigned char>& sx = result.stableX;
        const std::vector<unsigned char>& sy = result.stableY;
        // The shortest of the three lengths keeps every index below valid; without stability flags
        // nothing is shaded.
        const std::size_t n = std::min({values.size(), sx.size(), sy.size()});
        // 1 stands for x stable, 2 for y, 3 for both and 0 for neither, which is left unshaded.
        auto state = [&](std::size_t i) { return (sx[i] ? 1 : 0) + (sy[i] ? 2 : 0); };
        // States 3, 3, 1, 1, 0 make the runs 0 to 1, 2 to 3 and 4. The stretch between samples 1
        // and 2 stays unshaded, since the change lies somewhere between them.
        for (std::size_t first = 0; first < n;) {
            std::size_t last = first;
            while (last + 1 < n && state(last + 1) == state(first))
                ++last;
            if (const int s = state(first)) {
                const double a = mapping.x(values[first]);
                const double b = mapping.x(values[last]);
                // Ordering the two ends lets a sweep run downwards as well. Both end columns
                // count, so a run of one sample is still one pixel wide.
                const int x0 = std::clamp(pixel(std::min(a, b)), frame.left, right);
                const int x1 = std::clamp(pixel(std::max(a, b)), frame.left, right);
                const PlotScene::Colour colour = s == 3 ? bothStable : s == 1 ? xStable : yStable;
                scene.add(PlotScene::Rectangle{x0, frame.top, std::max(1, x1 - x0 + 1), frame.height, colour, true});
            }
            first = last + 1;
        }
        // The range chosen above reaches at least from -1.1 to 1.1, which gives both lines a place
        // inside the frame.
        for (double bound : {-1.0, 1.0}) {
            const int y = pixel(mapping.y(bound));
            scene.add(PlotScene::Polyline{{{frame.left, y}, {right, y}}, PlotScene::grey});
        }
    }

    // Added after the shading, so that the fill does not cover the outline.
    scene.add(PlotScene::Rectangle{frame.left - 1, frame.top - 1, frame.width + 2, frame.height + 2,
                                   PlotScene::black});

    const PlotScene::Colour colours[2] = {PlotScene::red, PlotScene::green};
    // Declared outside the loop because y may point into it while the curve is computed.
    std::vector<double> pinned;
    for (int p = 0; p < 2; ++p) {
        const std::vector<double>& s = *planes[p];
        const double* y = s.data();
        const std::size_t n = std::min(s.size(), values.size());
        if (input.quantity == Quantity::halfTrace) {
            // Pinned to the frame, so that the curve leaves and enters it
            // where the values do.
            pinned.assign(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
            // With an upper bound of 3, 7.5 is drawn at 3. An infinite value is pinned too,
            // although it took no part in the range, while a NaN gets no place on an edge.
            for (double& v : pinned)
                if (!std::isnan(v))
                    v = std::clamp(v, ranges.wlo, ranges.whi);
            y = pinned.data();
        }
        // One series can yield several runs; each becomes its own polyline, so no stroke joins one
        // run to the next.
        for (plotgeometry::Polyline& run : plotgeometry::curve(values.data(), y, n, mapping)) {
            PlotScene::Polyline polyline;
            polyline.colour = colours[p];
            for (const plotgeometry::Point& q : run)
                polyline.points.push_back({q.x, q.y});
            scene.add(std::move(polyline));
        }
    }

    scene.add(PlotScene::Text{yTitle, frame.left, 2, PlotScene::black});
    scene.add(PlotScene::Text{yLabels[0], frame.left - 4 - measure(yLabels[0]).width, frame.top - 1,
                              PlotScene::black});
    scene.add(PlotScene::Text{yLabels[1], frame.left - 4 - measure(yLabels[1]).width,
                              bottom - line.height + 1, PlotScene::black});
    const int under = bottom + 4;
    scene.add(PlotScene::Text{xLabels[0], frame.left, under, PlotScene::black});
    scene.add(PlotScene::Text{xLabels[1], right - measure(xLabels[1]).width, under, PlotScene::black});
    scene.add(PlotScene::Text{input.parameter, frame.left + (frame.width - measure(input.parameter).width) / 2,
                              under, PlotScene::black});
    // The legend at the top right, outside the frame, clear of the curves.
    int x = right;
    // Placed from right to left, y first, so that the legend reads x y. With the right edge at 388
    // and letters 6 wide, y starts at 382 and x at 368.
    for (int p = 1; p >= 0; --p) {
        const std::string text = p == 0 ? "x" : "y";
        x -= measure(text).width;
        scene.add(PlotScene::Text{text, x, 2, colours[p]});
        x -= 8;
    }
    return scene;
}

// An index past the sweep gives an empty text. A plane without a finite value is left out, and the
// closing words appear only when both are. The half trace is reported as computed, not pinned as
// in the curve.
std::string ParameterPlotComposer::readout(const Input& input, const Sweep::Result& result, std::size_t i)
{
    if (i >= result.value.size())
        return std::string();
    std::string text = input.parameter + " = " + beamtable::number(result.value[i]) + ":";
    bool any = false;
    for (int p = 0; p < 2; ++p) {
        const std::vector<double>& s = series(result, input.quantity, p);
        if (i >= s.size() || !std::isfinite(s[i]))
            continue;
        text += std::string(any ? "," : "") + " " + name(input.quantity, p) + " = " + beamtable::number(s[i])
                + unit(input.quantity);
        any = true;
    }
    if (!any)
        text += input.quantity == Quantity::radius ? " no beam" : " not stable";
    return text;
}

std::string ParameterPlotComposer::tsv(const Input& input, const Sweep::Result& result)
{
    // The units stand in the header, so the cells below hold bare numbers.
    const std::string u = input.quantity == Quantity::radius ? " (mm)" : input.quantity == Quantity::gouy ? " (deg)" : "";
    std::string text = input.parameter + "\t" + name(input.quantity, 0) + u + "\t" + name(input.quantity, 1) + u + "\n";
    const std::vector<double>& x = series(result, input.quantity, 0);
    const std::vector<double>& y = series(result, input.quantity, 1);
    // Every swept value gets a row of three columns: where a series is shorter, NaN fills the
    // cell, and values that are not finite are written too, unlike in the readout.
    for (std::size_t i = 0; i < result.value.size(); ++i) {
        text += numbertext::formatShortest(result.value[i]) + "\t"
                + numbertext::formatShortest(i < x.size() ? x[i] : std::nan("")) + "\t"
                + numbertext::formatShortest(i < y.size() ? y[i] : std::nan("")) + "\n";
    }
    return text;
}
