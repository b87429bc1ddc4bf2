// The axes of a printed figure: a frame, ticks at round numbers outside it
// with their labels, and the titles of both axes with their units. Laid out
// for the page of a Figure (font and line widths follow the page size, so a
// figure a printed column wide reads like the text beside it), with room
// kept above the frame for what a composer names there.
#ifndef QUON_LIB_RENDER_CHARTAXES_H
#define QUON_LIB_RENDER_CHARTAXES_H

#include <string>
#include <vector>

#include "lib/render/axisticks.h"
#include "lib/render/figure.h"

class ChartAxes {
public:
    // Font size and line widths for a page of this size, points.
    struct Style {
        double font = 10.0;
        double line = 1.0;       // curves
        double thin = 0.5;       // frame, ticks, guides
        double tick = 4.0;       // tick length
        double pad = 6.0;        // page margin
    };
    static Style styleFor(double pageWidth, double pageHeight);

    struct Spec {
        double xFrom = 0.0, xTo = 1.0;  // the data range along x, drawn edge to edge
        double yFrom = 0.0, yTo = 1.0;  // the data range along y
        // The top of y goes up to the next tick above yTo.
        bool roundYUp = true;
        std::string xTitle, yTitle;
        double topReserve = 0.0;  // points kept free above the frame
    };

    ChartAxes(const Figure& page, const Spec& spec);

    const Style& style() const { return style_; }
    // The frame, points.
    double left() const { return left_; }
    double right() const { return right_; }
    double top() const { return top_; }
    double bottom() const { return bottom_; }
    // The ranges the frame shows.
    double xFrom() const { return spec_.xFrom; }
    double xTo() const { return spec_.xTo; }
    double yFrom() const { return spec_.yFrom; }
    double yTo() const { return spec_.yTo; }
    const std::vector<AxisTicks::Tick>& xTicks() const { return xTicks_; }
    const std::vector<AxisTicks::Tick>& yTicks() const { return yTicks_; }

    // Page position of a data value.
    double x(double v) const;
    double y(double v) const;

    // The frame, ticks, their labels and the titles.
    void draw(Figure& figure) const;

    static constexpr Figure::Colour black{0.0, 0.0, 0.0};
    static constexpr Figure::Colour grey{0.55, 0.55, 0.55};

private:
    Style style_;
    Spec spec_;
    double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
    std::vector<AxisTicks::Tick> xTicks_, yTicks_;
};

#endif  // QUON_LIB_RENDER_CHARTAXES_H
