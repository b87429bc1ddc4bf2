/*
 * Works out where the frame of a chart lies on its page, which ticks it carries, and how values
 * map to page positions. The constructor does all the layout: it repairs the ranges, sets top and
 * bottom, derives the y ticks from that height, the left side from their labels, and at last the
 * right side together with the x ticks. x(), y() and draw() then just read the result, so the
 * order of these steps matters.
 */
#include "lib/render/chartaxes.h"

#include <algorithm>
#include <cmath>

#include "lib/render/textmeasure.h"

namespace {

// A range that can be drawn: finite, and wider than nothing.
void usable(double& from, double& to)
{
    if (!std::isfinite(from) || !std::isfinite(to)) {
        from = 0.0;
        to = 1.0;
    }
    if (to < from)
        std::swap(from, to);
    // x() and y() divide by the width of the range, so one that is empty or nearly so is widened:
    // 50 to 50 becomes 45 to 55, and 0 to 0 becomes -1 to 1.
    if (!(to - from > std::max(std::abs(from), std::abs(to)) * 1e-12)) {
        const double half = from == 0.0 ? 1.0 : std::abs(from) * 0.1;
        from -= half;
        to += half;
    }
}

double widest(const std::vector<AxisTicks::Tick>& ticks, double size)
{
    double w = 0.0;
    for (const AxisTicks::Tick& t : ticks)
        w = std::max(w, TextMeasure::measure(t.label, size).width);
    return w;
}

}  // namespace

ChartAxes::Style ChartAxes::styleFor(double pageWidth, double pageHeight)
{
    Style s;
    // The shorter side sets the font and the font sets the rest: a side of 160 gives size 8, lines
    // about 1.14 wide and ticks 3.2 long.
    const double side = std::min(pageWidth, pageHeight);
    // 8 points on a figure a column wide (about 60 mm high), 12 on a
    // screen-sized one.
    s.font = std::clamp(side / 20.0, 7.0, 12.0);
    s.line = std::clamp(s.font / 7.0, 0.8, 1.8);
    s.thin = s.line * 0.6;
    s.tick = s.font * 0.4;
    s.pad = s.font * 0.6;
    return s;
}

ChartAxes::ChartAxes(const Figure& page, const Spec& spec) : style_(styleFor(page.width(), page.height())), spec_(spec)
{
    usable(spec_.xFrom, spec_.xTo);
    usable(spec_.yFrom, spec_.yTo);
    const double f = style_.font;
    const double textHeight = TextMeasure::measure("0", f).height();
    // Half a text height is the least room on top, as the label of a tick at the upper edge is
    // centred on it and sticks out by that much.
    top_ = style_.pad + std::max(spec_.topReserve, textHeight / 2);
    // Counted upwards from the page's lower edge: margin, axis title, gap, tick labels, gap and
    // tick. draw() places these items with the same distances.
    bottom_ = page.height() - style_.pad - textHeight - f * 0.4 - textHeight - style_.tick - f * 0.2;
    const double frameHeight = std::max(1.0, bottom_ - top_);
    // Allows about three font sizes of height per interval, within 2 to 8 intervals.
    const int yTarget = std::clamp(static_cast<int>(frameHeight / (3.0 * f)), 2, 8);
    // Has to come before the ticks are made, so that they reach the new end: 0 to 0.9 with four
    // intervals has a step of 0.5 and ends at 1.
    if (spec_.roundYUp)
        spec_.yTo = AxisTicks::roundUp(spec_.yTo, AxisTicks::step(spec_.yFrom, spec_.yTo, yTarget));
    yTicks_ = AxisTicks::ticks(spec_.yFrom, spec_.yTo, yTarget);
    // From the page's edge inwards: margin, the turned title, gap, widest label, gap and tick. It
    // needs the y ticks, so they come first.
    left_ = style_.pad + textHeight + f * 0.5 + widest(yTicks_, f) + style_.tick + f * 0.2;
    // Room for half of the last x label beyond the frame; two passes, as the
    // labels depend on the frame's width.
    double rightMargin = style_.pad + 2.0 * f;
    for (int pass = 0; pass < 2; ++pass) {
        right_ = page.width() - rightMargin;
        const double frameWidth = std::max(1.0, right_ - left_);
        // On the first pass there are no x ticks yet and 2.5 font sizes stand in for the label
        // width; the second pass uses the labels found by the first.
        const double labelWidth = std::max(widest(xTicks_, f), 2.5 * f);
        const int xTarget = std::clamp(static_cast<int>(frameWidth / (labelWidth * 3.0)), 2, 8);
        xTicks_ = AxisTicks::ticks(spec_.xFrom, spec_.xTo, xTarget);
        rightMargin = style_.pad + (xTicks_.empty() ? 0.0 : widest({xTicks_.back()}, f) / 2);
    }
    // On a tiny page the margins can exceed the space; a frame at least one point in size keeps
    // the axes from turning round.
    right_ = std::max(right_, left_ + 1.0);
    bottom_ = std::max(bottom_, top_ + 1.0);
}

double ChartAxes::x(double v) const
{
    // Values outside the range are not clipped but land outside the frame, so callers have to test
    // them first.
    return left_ + (v - spec_.xFrom) / (spec_.xTo - spec_.xFrom) * (right_ - left_);
}

double ChartAxes::y(double v) const
{
    // Subtracted from the bottom because page positions grow downwards: with top 20, bottom 220
    // and a range of 0 to 1, the value 0.25 lands at 170.
    return bottom_ - (v - spec_.yFrom) / (spec_.yTo - spec_.yFrom) * (bottom_ - top_);
}

void ChartAxes::draw(Figure& figure) const
{
    const double f = style_.font;
    figure.add(Figure::Path{{{left_, top_}, {right_, top_}, {right_, bottom_}, {left_, bottom_}},
                            black, style_.thin, {}, true, false, "frame"});
    // Ticks point outwards, away from the curves, and their labels start a small gap beyond the
    // ends.
    for (const AxisTicks::Tick& t : xTicks_) {
        const double px = x(t.value);
        figure.add(Figure::Path{{{px, bottom_}, {px, bottom_ + style_.tick}}, black, style_.thin, {}, false, false,
                                "tick x"});
        figure.add(Figure::Text{t.label, {px, bottom_ + style_.tick + f * 0.2}, f, Figure::Align::middle,
                                Figure::Baseline::top, false, black, "tick label x"});
    }
    for (const AxisTicks::Tick& t : yTicks_) {
        const double py = y(t.value);
        figure.add(Figure::Path{{{left_ - style_.tick, py}, {left_, py}}, black, style_.thin, {}, false, false,
                                "tick y"});
        figure.add(Figure::Text{t.label, {left_ - style_.tick - f * 0.2, py}, f, Figure::Align::end,
                                Figure::Baseline::middle, false, black, "tick label y"});
    }
    // Both titles are placed from the page's edges rather than from the tick labels, in the strips
    // the constructor kept for them, and centred on the frame.
    figure.add(Figure::Text{spec_.xTitle, {(left_ + right_) / 2, figure.height() - style_.pad}, f,
                            Figure::Align::middle, Figure::Baseline::bottom, false, black, "title x"});
    figure.add(Figure::Text{spec_.yTitle, {style_.pad, (top_ + bottom_) / 2}, f, Figure::Align::middle,
                            Figure::Baseline::top, true, black, "title y"});
}
