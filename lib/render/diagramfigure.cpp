/*
 * Composes the printed stability map as a list of Figure items. One ChartAxes, built from the
 * map's ranges, fixes the frame, and the raster, the key and the mark of the current values are
 * all placed through it, so they agree on where a value lies. The order of the add calls is the
 * painting order: the raster goes in first, then the axes, the key and the mark, because later
 * items cover earlier ones.
 */
#include "lib/render/diagramfigure.h"

#include <cmath>

#include "lib/render/chartaxes.h"
#include "lib/render/textmeasure.h"

namespace {

// Turns a colour part in 0 .. 1 into 0 .. 255, rounded to nearest: 0.60 gives 153 and 0.78 gives
// 199. A value outside 0 .. 1 would not fit the byte.
unsigned char byte(double c)
{
    return static_cast<unsigned char>(std::lround(c * 255.0));
}

}  // namespace

Figure DiagramFigure::compose(const Input& input, const StabilityGrid::Result& map)
{
    Figure figure(input.width, input.height);
    const ChartAxes::Style style = ChartAxes::styleFor(input.width, input.height);
    ChartAxes::Spec spec;
    spec.xFrom = map.xFrom;
    spec.xTo = map.xTo;
    spec.yFrom = map.yFrom;
    spec.yTo = map.yTo;
    // The raster is stretched over the whole frame, so the frame has to end exactly at the map's
    // yTo; rounding up to a tick would stretch the cells away from their values.
    spec.roundYUp = false;
    spec.xTitle = input.xTitle;
    spec.yTitle = input.yTitle;
    const double keySize = style.font * 0.9;
    spec.topReserve = TextMeasure::measure("Mg", keySize).height() * 1.4;
    const ChartAxes axes(figure, spec);

    // A map whose cell count does not match nx * ny is left out, and the figure still gets its
    // axes and key.
    if (map.nx > 0 && map.ny > 0
        && map.stable.size() == static_cast<std::size_t>(map.nx) * static_cast<std::size_t>(map.ny)) {
        Figure::Image image;
        image.at = {axes.left(), axes.top()};
        image.width = axes.right() - axes.left();
        image.height = axes.bottom() - axes.top();
        image.columns = map.nx;
        image.rows = map.ny;
        image.role = "map";
        image.rgb.resize(map.stable.size() * 3);
        const unsigned char shade[3] = {byte(stableColour.r), byte(stableColour.g), byte(stableColour.b)};
        // The map's row 0 is the lower end of y; the image's is its top.
        for (int j = 0; j < map.ny; ++j)
            for (int i = 0; i < map.nx; ++i) {
                // With nx = 4 and ny = 3, map cell (1, 0) lands in image row 2, at byte (2 * 4 +
                // 1) * 3 = 27.
                unsigned char* c =
                    &image.rgb[(static_cast<std::size_t>(map.ny - 1 - j) * map.nx + static_cast<std::size_t>(i)) * 3];
                for (int k = 0; k < 3; ++k)
                    c[k] = map.at(i, j) ? shade[k] : 255;
            }
        figure.add(std::move(image));
    }
    // Added after the raster so that the frame line is not hidden under it.
    axes.draw(figure);

    // The key above the frame's right end.
    const double swatch = TextMeasure::measure("M", keySize).height() * 0.8;
    const std::string key = "stable in both planes";
    const double keyWidth = TextMeasure::measure(key, keySize).width;
    const double keyY = axes.top() - style.font * 0.3;
    // Worked out from the right: the text ends at the frame's right edge, then come a gap of 0.4
    // of the key's font size and the swatch.
    const double keyLeft = axes.right() - keyWidth - swatch - keySize * 0.4;
    figure.add(Figure::Path{{{keyLeft, keyY - swatch}, {keyLeft + swatch, keyY - swatch}, {keyLeft + swatch, keyY},
                             {keyLeft, keyY}},
                            stableColour, 0.0, {}, true, true, "key"});
    figure.add(Figure::Text{key, {axes.right(), keyY}, keySize, Figure::Align::end, Figure::Baseline::bottom, false,
                            ChartAxes::black, "key"});

    // The current design: a ring with a dot, seen on shaded and white cells.
    if (std::isfinite(input.xNow) && std::isfinite(input.yNow) && input.xNow >= axes.xFrom()
        && input.xNow <= axes.xTo() && input.yNow >= axes.yFrom() && input.yNow <= axes.yTo()) {
        const double cx = axes.x(input.xNow);
        const double cy = axes.y(input.yNow);
        const double r = style.font * 0.45;
        Figure::Path ring{{}, pointColour, style.line, {}, true, false, "current"};
        Figure::Path dot{{}, pointColour, 0.0, {}, true, true, "current"};
        for (int k = 0; k < 36; ++k) {
            // Steps of 10 degrees; the last point is at 350, and the closed path supplies the
            // final side.
            const double a = k * M_PI / 18;
            ring.points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            dot.points.push_back({cx + r * 0.35 * std::cos(a), cy + r * 0.35 * std::sin(a)});
        }
        figure.add(std::move(ring));
        figure.add(std::move(dot));
    }
    return figure;
}
