/*
 * Turns the samples of a beam into a printable chart. compose() first reads the samples of both
 * planes, which settles the range of the radius axis, then fixes the frame through ChartAxes in
 * two rounds because the element names need room above it. After that it adds items from back to
 * front: element lines, names, axes, curves and finally the legend. The curve points are also
 * collected on the way, since the legend's corner is chosen by counting them.
 */
#include "lib/render/beamfigure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "lib/optics/beampath.h"
#include "lib/analysis/propagation.h"
#include "lib/render/chartaxes.h"
#include "lib/render/textmeasure.h"

namespace {

struct Box {
    double left, top, right, bottom;
    bool holds(const Figure::Point& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

// Greedy rows for the names along the top: each name goes in the first row
// where it clears the name before it.
struct NameRows {
    // Right end of the last name in each row. A name is compared with that end alone, so names
    // should come from left to right; one lying left of an earlier name finds that row taken.
    std::vector<double> rowEnd;
    int place(double from, double to, int maxRows)
    {
        // With rows ending at 50 and 90, a name from 55 to 80 goes in row 0, while one from 45
        // clears neither and needs a new row.
        for (std::size_t r = 0; r < rowEnd.size(); ++r)
            if (from > rowEnd[r]) {
                rowEnd[r] = to;
                return static_cast<int>(r);
            }
        if (static_cast<int>(rowEnd.size()) < maxRows) {
            rowEnd.push_back(to);
            return static_cast<int>(rowEnd.size()) - 1;
        }
        // All rows are taken: the caller leaves the name out, though its boundary line is still
        // drawn.
        return -1;
    }
};

constexpr int maxNameRows = 3;

}  // namespace

Figure BeamFigure::compose(const Input& input, Propagation& samples)
{
    Figure figure(input.width, input.height);
    const double factor = input.diameter ? 2.0 : 1.0;
    const int n = samples.getSamples();
    std::vector<double> z(static_cast<std::size_t>(std::max(n, 0)));
    std::vector<double> w[2];
    double wMax = 0.0;
    bool drawn[2] = {false, false};
    const Q::beamPlane_ planes[2] = {Q::x, Q::y};
    for (int p = 0; p < 2; ++p)
        w[p].resize(z.size());
    // A value that is not finite means no beam at that sample. It stays in w, where it later
    // breaks the curve, but must not reach wMax. The doubling for a diameter comes first, so the
    // axis range fits what is drawn.
    for (int i = 0; i < n; ++i) {
        const unsigned k = static_cast<unsigned>(i);
        z[k] = samples.getSamplez(k);
        for (int p = 0; p < 2; ++p) {
            const double v = samples.getSampleW(k, planes[p]) * factor;
            w[p][k] = v;
            if (std::isfinite(v)) {
                drawn[p] = true;
                wMax = std::max(wMax, v);
            }
        }
    }
    const BeamPath* path = samples.getBeamPath();
    ChartAxes::Spec spec;
    spec.xFrom = n > 0 ? z[0] : 0.0;
    // Without a path the axis ends at the last sample, and without samples it falls back to 0 to
    // 1, so the axes can still be drawn.
    spec.xTo = path ? path->getCavityLength() : (n > 0 ? z.back() : 1.0);
    spec.yFrom = 0.0;
    spec.yTo = wMax > 0.0 ? wMax : 1.0;
    spec.xTitle = "z (mm)";
    spec.yTitle = input.diameter ? "2w (mm)" : "w (mm)";

    const ChartAxes::Style style = ChartAxes::styleFor(input.width, input.height);
    const double nameSize = style.font * 0.85;
    const double nameRow = TextMeasure::measure("Mg", nameSize).height() * 1.1;
    // The names' rows depend on where the frame's sides fall, and the frame
    // on the room kept for the rows: lay them out on a first frame, keep
    // room for the rows they took, and lay them out again on the final one.
    auto layOut = [&](const ChartAxes& axes, std::vector<std::pair<Figure::Text, int>>* names) {
        // Rows start empty on each call, so the trial layout leaves nothing behind for the final
        // one.
        NameRows rows;
        for (const Mark& m : input.marks) {
            // The same range test guards the boundary lines below; a name outside the frame would
            // otherwise take up a row.
            if (m.name.empty() || !std::isfinite(m.z) || m.z < axes.xFrom() || m.z > axes.xTo())
                continue;
            const double x = axes.x(m.z);
            const double half = TextMeasure::measure(m.name, nameSize).width / 2;
            // Shifts a name near a page edge inwards so that it is not cut off: a name 40 wide
            // centred at x = 10 starts at 0 instead of -10. The outer max keeps the upper limit
            // from falling below zero, which clamp does not allow, when a name is wider than the
            // page.
            const double from = std::clamp(x - half, 0.0, std::max(0.0, input.width - 2 * half));
            // Half a letter size of extra width keeps neighbouring names in a row apart.
            const int row = rows.place(from, from + 2 * half + nameSize * 0.5, maxNameRows);
            if (row < 0)
                continue;
            if (names)
                names->push_back({Figure::Text{m.name, {from + half, 0.0}, nameSize, Figure::Align::middle,
                                               Figure::Baseline::bottom, false, ChartAxes::grey, "element"},
                                  row});
        }
        return static_cast<int>(rows.rowEnd.size());
    };
    // One row is assumed for the trial frame. The reserve alters the frame's height, which can
    // alter the radius ticks, the width of their labels and so the left side, hence the second
    // layout.
    spec.topReserve = nameRow;
    int rowsUsed = layOut(ChartAxes(figure, spec), nullptr);
    // The 0.3 of the font size covers the gap of 0.2 left between the lowest row and the frame.
    spec.topReserve = std::max(rowsUsed, 1) * nameRow + style.font * 0.3;
    ChartAxes axes(figure, spec);

    // Element boundaries under everything else.
    for (const Mark& m : input.marks) {
        if (!std::isfinite(m.z) || m.z < axes.xFrom() || m.z > axes.xTo())
            continue;
        const double x = axes.x(m.z);
        figure.add(Figure::Path{{{x, axes.top()}, {x, axes.bottom()}}, {0.75, 0.75, 0.75}, style.thin,
                                {style.font * 0.3, style.font * 0.3}, false, false, "element line"});
    }
    std::vector<std::pair<Figure::Text, int>> names;
    layOut(axes, &names);
    // The height is known only now that the final frame stands. Row 0 sits next to the frame and
    // higher rows stack upwards.
    for (auto& [text, row] : names) {
        text.at.y = axes.top() - style.font * 0.2 - row * nameRow;
        figure.add(std::move(text));
    }

    // Drawn after the element lines so that the frame covers their ends, and before the curves so
    // that those stay on top.
    axes.draw(figure);

    // One path per plane and stretch of samples with a beam.
    const Figure::Colour colours[2] = {xColour, yColour};
    std::vector<Figure::Point> all;
    for (int p = 0; p < 2; ++p) {
        if (!drawn[p])
            continue;
        Figure::Path curve{{}, colours[p], style.line, {}, false, false, p == 0 ? "curve x" : "curve y"};
        // The dashes tell the planes apart without colour too; the legend's sample line below has
        // to repeat the same pattern.
        if (p == 1)
            curve.dash = {style.font * 0.6, style.font * 0.3};
        for (std::size_t i = 0; i < z.size(); ++i) {
            if (std::isfinite(w[p][i])) {
                curve.points.push_back({axes.x(z[i]), axes.y(w[p][i])});
                all.push_back(curve.points.back());
            } else if (!curve.points.empty()) {
                // Adds a copy and clears just the points, so the next stretch keeps the colour,
                // width and dashes. Joining across the gap would show a beam where there is none.
                figure.add(curve);
                curve.points.clear();
            }
        }
        if (!curve.points.empty())
            figure.add(std::move(curve));
    }

    // The legend in the corner of the frame that the fewest curve points
    // cross; the top corners first, as the radius axis starts at zero.
    const char* labels[2] = {"x plane", "y plane"};
    const double entry = TextMeasure::measure("Mg", style.font).height() * 1.25;
    double labelWidth = 0.0;
    int entries = 0;
    for (int p = 0; p < 2; ++p)
        if (drawn[p]) {
            labelWidth = std::max(labelWidth, TextMeasure::measure(labels[p], style.font).width);
            ++entries;
        }
    if (entries == 0)
        return figure;
    const double stroke = style.font * 2.0;
    // From left to right: a margin of half the font size, the sample line, a gap of half, the
    // label and another half. At font size 10 with a label 30 wide that is 20 + 5 + 30 + 10 = 65.
    const double boxW = stroke + style.font * 0.5 + labelWidth + style.font;
    const double boxH = entries * entry + style.font * 0.5;
    const double inset = style.font * 0.5;
    const Box corners[] = {
        {axes.right() - inset - boxW, axes.top() + inset, axes.right() - inset, axes.top() + inset + boxH},
        {axes.left() + inset, axes.top() + inset, axes.left() + inset + boxW, axes.top() + inset + boxH},
        {axes.right() - inset - boxW, axes.bottom() - inset - boxH, axes.right() - inset, axes.bottom() - inset},
        {axes.left() + inset, axes.bottom() - inset - boxH, axes.left() + inset + boxW, axes.bottom() - inset},
    };
    const Box* best = &corners[0];
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const Box& box : corners) {
        // The samples lie a step apart along z, so counting them finds
        // the curves crossing a box.
        std::size_t crossing = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (box.holds(all[i]))
                ++crossing;
        // The strict comparison lets the earlier corner win a tie, so an empty top right corner is
        // always taken.
        if (crossing < fewest) {
            fewest = crossing;
            best = &box;
        }
    }
    double y = best->top + style.font * 0.25;
    for (int p = 0; p < 2; ++p) {
        if (!drawn[p])
            continue;
        // Line and label share this centre; y then moves down one entry, and a plane without a
        // curve takes up no space.
        const double mid = y + entry / 2;
        Figure::Path sample{{{best->left + style.font * 0.5, mid}, {best->left + style.font * 0.5 + stroke, mid}},
                            colours[p], style.line, {}, false, false, "legend"};
        if (p == 1)
            sample.dash = {style.font * 0.6, style.font * 0.3};
        figure.add(std::move(sample));
        figure.add(Figure::Text{labels[p], {best->left + style.font + stroke, mid}, style.font, Figure::Align::start,
                                Figure::Baseline::middle, false, ChartAxes::black, "legend"});
        y += entry;
    }
    return figure;
}
