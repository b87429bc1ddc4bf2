#include "lib/render/BeamPlotComposer.h"

#include "lib/io/numbertext.h"
#include "lib/render/plotgeometry.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace {

const char* const invalidWavelengthMessage[] = {
    BeamAnalysis::invalidWavelengthWarning,
    " - Please enter a valid wavelength in micrometers in the 'wavelength' field below",
};

const char* const degenerateMessage[] = {
    BeamAnalysis::degenerateWarning,
    "Every ray will be stable in this cavity. The diameter of the beam is only limited by the diameter of the",
    "optics in use.",
};

const char* const unstableMessage[] = {
    "The present cavity is not stable.",
    " - Use the 'Add Element' button in the 'Optical Element List' below to add elements to the cavity.",
    " - Then select one of the added elements and alter the parameters in the table below ",
    "   the 'Optical Element List' to build a stable cavity.",
    " - As soon as the elements and parameters entered represent a stable cavity, a plot of the beam waist ",
    "   throughout that cavity will appear in this area.",
    " - Alternatively you can also change the 'Configuration' in the 'Cavity Properties' section below ",
    "   to 'Open' and provide innitial beam parameters to simulate the propagation of a beam outside a cavity.",
};

const char* const notFiniteMessage[] = {
    "The system matrix is not finite (inf or nan): the cavity has no eigen beam.",
    " - An element holds a value its matrix cannot use, such as a radius of curvature, a focal",
    "   length or an index of 0, or a value that is inf or nan. Check the values in the table below.",
};

// The notes (the diagnosis of this path) come first, so that they stay in
// view when the panel is too small for the general lines after them.
template <std::size_t N>
void addMessage(PlotScene& scene, const char* const (&lines)[N],
                const std::vector<std::string>& notes, int lineHeight)
{
    int k = 0;
    auto line = [&](const std::string& text) {
        scene.add(PlotScene::Text{text, 10, 10 + k * (lineHeight + 5), PlotScene::black});
        ++k;
    };
    for (const std::string& text : notes)
        line(text);
    for (const char* text : lines)
        line(text);
}

// A plane is drawn when it starts with a beam (BeamReading). The beam
// parameter of a round trip on the edge of stability (|A + D| = 2) has no
// imaginary part and carries none.
bool hasBeam(Propagation& samples, Q::beamPlane_ plane)
{
    return samples.getSamples() >= 1 && samples.getSampleReading(0u, plane).has_value();
}

// One line per pixel column that holds a boundary, its name beside it at the
// top of the frame; a name that would run into the one before it moves down
// a row, so that the names of elements close together stay readable. The
// names are handed back to go in after the range labels, which keeps the
// labels the first texts of every plot.
void addMarks(PlotScene& scene, const std::vector<BeamPlotComposer::Input::Mark>& marks,
              const plotgeometry::Mapping& mapping, const plotgeometry::Frame& frame,
              int lineHeight, const BeamPlotComposer::Measure& measure,
              std::vector<PlotScene::Text>& names)
{
    constexpr int rows = 3;
    int rowEnd[rows];
    std::fill(std::begin(rowEnd), std::end(rowEnd), frame.left - 1000);
    bool anyColumn = false;
    int lastColumn = 0;
    for (const BeamPlotComposer::Input::Mark& mark : marks) {
        int x = 0;
        if (!plotgeometry::toPixel(mapping.x(mark.z), x) || x < frame.left
            || x > frame.left + frame.width)
            continue;
        if (anyColumn && x == lastColumn)
            continue;
        anyColumn = true;
        lastColumn = x;
        scene.add(PlotScene::Polyline{{{x, frame.top + 1}, {x, frame.top + frame.height}},
                                      PlotScene::grey});
        if (mark.name.empty())
            continue;
        // A name that would leave the frame on the right goes left of its line.
        const int nameWidth = measure(mark.name).width;
        const int textX = x + 3 + nameWidth > frame.left + frame.width ? x - 3 - nameWidth : x + 3;
        int row = 0;
        for (int r = 0; r < rows; ++r) {
            if (textX > rowEnd[r] + 4) {
                row = r;
                break;
            }
            if (rowEnd[r] < rowEnd[row])
                row = r;
        }
        names.push_back(PlotScene::Text{mark.name, textX, frame.top + 2 + row * (lineHeight + 1),
                                        PlotScene::grey});
        rowEnd[row] = textX + nameWidth;
    }
}

}  // namespace

std::string BeamPlotComposer::unstableLine(const bool stable[2], const double halfTrace[2])
{
    if (stable[0] && stable[1])
        return std::string();
    if (!stable[0] && !stable[1])
        return "Unstable in x and y: (A + D) / 2 = " + numbertext::formatFixed(halfTrace[0])
               + " and " + numbertext::formatFixed(halfTrace[1]) + ".";
    const int p = stable[0] ? 1 : 0;
    return std::string("Unstable in ") + (p == 0 ? "x" : "y")
           + ": (A + D) / 2 = " + numbertext::formatFixed(halfTrace[p]) + ".";
}

PlotScene BeamPlotComposer::compose(const Input& input, Propagation& samples,
                                    const Measure& measure)
{
    Axes axes;
    return compose(input, samples, measure, axes);
}

PlotScene BeamPlotComposer::compose(const Input& input, Propagation& samples,
                                    const Measure& measure, Axes& axes)
{
    axes = Axes();
    PlotScene scene(input.width, input.height);
    const int lineHeight = measure("Gg").height;
    switch (input.message) {
    case Message::invalidWavelength:
        addMessage(scene, invalidWavelengthMessage, input.notes, lineHeight);
        return scene;
    case Message::degenerate:
        addMessage(scene, degenerateMessage, input.notes, lineHeight);
        return scene;
    case Message::unstable:
        addMessage(scene, unstableMessage, input.notes, lineHeight);
        return scene;
    case Message::empty:
        // The block's hints are written for a path without elements, and
        // it is what a new window shows.
        addMessage(scene, unstableMessage, {}, lineHeight);
        return scene;
    case Message::notFinite:
        addMessage(scene, notFiniteMessage, input.notes, lineHeight);
        return scene;
    case Message::none:
        break;
    }

    const int W = input.width;
    const int H = input.height;
    const bool drawn[2] = {hasBeam(samples, Q::x), hasBeam(samples, Q::y)};
    double wMin = 0.0;
    double wMax = 0.0;
    if (drawn[0] && drawn[1]) {
        wMin = samples.minwValue(Q::undefined);
        wMax = samples.maxwValue(Q::undefined);
    } else if (drawn[0] || drawn[1]) {
        const Q::beamPlane_ plane = drawn[0] ? Q::x : Q::y;
        wMin = samples.minwValue(plane);
        wMax = samples.maxwValue(plane);
    }
    const BeamPath* sampled = samples.getBeamPath();
    const plotgeometry::Ranges ranges = plotgeometry::plotRanges(
        samples.getSamplez(0), sampled ? sampled->getCavityLength() : 0.0, wMin, wMax);

    const std::string whiLabel = plotgeometry::rangeLabel(ranges.whi);
    const std::string wloLabel = plotgeometry::rangeLabel(ranges.wlo);
    const std::string zhiLabel = plotgeometry::rangeLabel(ranges.zhi);
    const std::string zloLabel = plotgeometry::rangeLabel(ranges.zlo);
    const Extent whiExtent = measure(whiLabel);
    const int ww = std::max(whiExtent.width, measure(wloLabel).width);
    const int wz = std::max(measure(zhiLabel).width, measure(zloLabel).width);
    const int th = whiExtent.height;
    const int bottom = th + 2;
    const plotgeometry::Frame frame = plotgeometry::plotFrame(W, H, ww, th);
    axes.plotted = true;
    axes.ranges = ranges;
    axes.frame = frame;

    // Under the frame and the curves, so that both stay as they are.
    std::vector<PlotScene::Text> markNames;
    if (!input.marks.empty())
        addMarks(scene, input.marks, plotgeometry::Mapping(ranges, frame), frame, lineHeight,
                 measure, markNames);

    scene.add(PlotScene::Rectangle{frame.left, frame.top, frame.width + 1, frame.height + 1,
                                   PlotScene::black});

    // One polyline per stretch of a plane instead of a segment per sample:
    // the plot is composed about a dozen times per edit.
    // The sampler's own vectors, read where they lie.
    const std::vector<double>& z = samples.positions();
    if (z.size() >= 2) {
        const plotgeometry::Mapping mapping(ranges, frame);
        const std::pair<Q::beamPlane_, PlotScene::Colour> planes[] = {{Q::x, PlotScene::red},
                                                                       {Q::y, PlotScene::green}};
        for (const auto& plane : planes) {
            if (!drawn[plane.first == Q::x ? 0 : 1])
                continue;
            const std::vector<double>& w = samples.radii(plane.first);
            if (w.size() != z.size())
                continue;
            for (const plotgeometry::Polyline& line :
                 plotgeometry::curve(z.data(), w.data(), z.size(), mapping)) {
                PlotScene::Polyline polyline;
                polyline.colour = plane.second;
                polyline.points.reserve(line.size());
                for (const plotgeometry::Point& p : line)
                    polyline.points.push_back(PlotScene::Point{p.x, p.y});
                scene.add(std::move(polyline));
            }
        }
    }

    scene.add(PlotScene::Text{whiLabel, 2, 5, PlotScene::black});
    scene.add(PlotScene::Text{wloLabel, 2, H - bottom - th, PlotScene::black});
    scene.add(PlotScene::Text{zhiLabel, W - wz - 5, H - bottom, PlotScene::black});
    scene.add(PlotScene::Text{zloLabel, frame.left, H - bottom, PlotScene::black});
    for (PlotScene::Text& name : markNames)
        scene.add(std::move(name));

    // Inside the frame's top left corner, clear of the labels beside it.
    int noteY = frame.top + 5;
    for (int p = 0; p < 2; ++p) {
        if (drawn[p])
            continue;
        scene.add(PlotScene::Text{BeamAnalysis::noBeamWarning(p == 0 ? Q::x : Q::y, input.cavity),
                                  frame.left + 5, noteY, PlotScene::black});
        noteY += lineHeight + 5;
    }

    if (input.legend) {
        // A short stroke of each plane's colour before its name.
        const int nameWidth = std::max(measure("x").width, measure("y").width);
        const int right = frame.left + frame.width - 5;
        const int strokeRight = right - nameWidth - 4;
        const std::pair<const char*, PlotScene::Colour> entries[] = {{"x", PlotScene::red},
                                                                     {"y", PlotScene::green}};
        int y = frame.top + 5;
        for (const auto& entry : entries) {
            const int mid = y + lineHeight / 2;
            scene.add(PlotScene::Polyline{{{strokeRight - 20, mid}, {strokeRight, mid}}, entry.second});
            scene.add(PlotScene::Text{entry.first, strokeRight + 4, y, PlotScene::black});
            y += lineHeight + 2;
        }
    }

    if (input.endMirrorSentence)
        scene.add(PlotScene::Text{BeamAnalysis::endMirrorWarning,
                                  W / 2 - 80, H / 2 - 8, PlotScene::black});
    return scene;
}
