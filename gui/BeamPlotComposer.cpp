/*
 * Turns the current beam samples, or the reason there are none to show, into a list of drawing
 * items, so no drawing context is needed here. A message ends the composition at once; otherwise
 * the value ranges give the labels, the label sizes give the frame, and the frame gives the
 * mapping from millimetres to pixels for the curves. No state is kept between calls. The caller
 * must have run the propagation beforehand, because the samples are only read here.
 */
#include "gui/BeamPlotComposer.h"

#include "gui/plotgeometry.h"
#include "lib/beampath.h"
#include "lib/propagation.h"
#include "lib/q.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace {

const char* const invalidWavelengthMessage[] = {
    "The Wavelength selected is not valid.",
    " - Please enter a valid wavelength in micrometers in the 'wavelength' field below",
};

const char* const degenerateMessage[] = {
    "The present cavity is degenerate (The system matrix is the unit matrix) or near degenerate.",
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

// N comes from the array itself, so a message can gain or lose lines without a count to maintain.
// With a line height of 15 the lines start at y = 10, 30 and 50.
template <std::size_t N>
void addMessage(PlotScene& scene, const char* const (&lines)[N], int lineHeight)
{
    for (std::size_t k = 0; k < N; ++k)
        scene.add(PlotScene::Text{lines[k], 10, 10 + static_cast<int>(k) * (lineHeight + 5),
                                  PlotScene::black});
}

}  // namespace

PlotScene BeamPlotComposer::compose(int width, int height, Message message, Propagation& samples,
                                    bool endMirrorSentence, const Measure& measure)
{
    PlotScene scene(width, height);
    const int lineHeight = measure("Gg").height;
    // The message cases return before the sampler is touched, so its samples may be stale or
    // belong to an earlier path then.
    switch (message) {
    case Message::invalidWavelength:
        addMessage(scene, invalidWavelengthMessage, lineHeight);
        return scene;
    case Message::degenerate:
        addMessage(scene, degenerateMessage, lineHeight);
        return scene;
    case Message::unstable:
        addMessage(scene, unstableMessage, lineHeight);
        return scene;
    case Message::none:
        break;
    }

    const int W = width;
    const int H = height;
    const BeamPath* sampled = samples.getBeamPath();
    const plotgeometry::Ranges ranges = plotgeometry::plotRanges(
        samples.getSamplez(0), sampled ? sampled->getCavityLength() : 0.0,
        samples.minwValue(Q::undefined), samples.maxwValue(Q::undefined));

    // The labels come before the frame because plotFrame needs the width of the wider radius label
    // and the text height.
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

    scene.add(PlotScene::Rectangle{frame.left, frame.top, frame.width + 1, frame.height + 1,
                                   PlotScene::black});

    // One polyline per stretch of a plane instead of a segment per sample:
    // the plot is composed about a dozen times per edit.
    const int n = samples.getSamples();
    // A line needs two points; with fewer samples the picture keeps its frame and labels but has
    // no curves.
    if (n >= 2) {
        const plotgeometry::Mapping mapping(ranges, frame);
        std::vector<double> z(static_cast<std::size_t>(n));
        std::vector<double> w(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            z[static_cast<std::size_t>(i)] = samples.getSamplez(static_cast<unsigned>(i));
        const std::pair<Q::beamPlane_, PlotScene::Colour> planes[] = {{Q::x, PlotScene::red},
                                                                       {Q::y, PlotScene::green}};
        for (const auto& plane : planes) {
            // The radii are refilled for each plane, while the positions in z serve both.
            for (int i = 0; i < n; ++i)
                w[static_cast<std::size_t>(i)] =
                    samples.getSampleQ(static_cast<unsigned>(i), plane.first).w();
            // The curve may come back in several pieces; each becomes an item of its own, so no
            // line joins separate stretches.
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
    // The low radius label sits one text row above the position labels: with H = 300 and th = 14,
    // bottom is 16, so it starts at 270 and they start at 284.
    scene.add(PlotScene::Text{wloLabel, 2, H - bottom - th, PlotScene::black});
    // Placed by the wider of the two position labels, which keeps the text inside the right edge:
    // W = 600 and wz = 40 give x = 555.
    scene.add(PlotScene::Text{zhiLabel, W - wz - 5, H - bottom, PlotScene::black});
    scene.add(PlotScene::Text{zloLabel, frame.left, H - bottom, PlotScene::black});

    if (endMirrorSentence)
        scene.add(PlotScene::Text{"First and last element of linear cavity must be end mirrors.",
                                  W / 2 - 80, H / 2 - 8, PlotScene::black});
    return scene;
}
