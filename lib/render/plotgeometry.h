// Geometry of the beam plot: the value ranges, the frame inside the bitmap,
// the mapping of positions and radii to pixels, and the curves as polylines
// in pixel coordinates. No wxWidgets here, so all of it can be tested without
// a display; the window only measures texts and draws what this computes.
//
// Ordinary input (a negative wavelength, R = 0 in an open path, a lens with
// f = 0) puts not-a-number and infinite radii into the samples, and odd
// lengths can put finite samples far outside the frame. Converting such a
// double to int is undefined behaviour, so no pixel coordinate is ever made
// from one: segments with a non-finite end are left out, and segments that
// reach beyond the safe pixel range are cut at its border, which keeps the
// visible part of them where it belongs.
#ifndef QUON_LIB_RENDER_PLOTGEOMETRY_H
#define QUON_LIB_RENDER_PLOTGEOMETRY_H

#include <cstddef>
#include <string>
#include <vector>

namespace plotgeometry {

// Every coordinate handed to the drawing context lies within
// [-pixelLimit, pixelLimit]: far beyond any panel, and small enough for
// 16-bit window-system coordinates and the drawing library's fixed point.
constexpr double pixelLimit = 32767.0;

// Value ranges of the plot, lower bound first in each.
struct Ranges {
    double zlo;
    double zhi;
    double wlo;
    double whi;
};

// The plotted ranges from the first sample position, the path length and the
// extreme radii: an empty range is widened to 1 mm around its value, and each
// range is put in ascending order.
Ranges plotRanges(double zFirst, double pathLength, double wMin, double wMax);

// "%.2G mm" of the value as the C locale prints it ("0.5 mm", "1.2E+03 mm",
// "INF mm", "NAN mm"), whatever the user's locale.
std::string rangeLabel(double value);

// The plot frame in the bitmap: its top-left corner and the plot width and
// height. The frame rectangle drawn around it is one pixel larger.
struct Frame {
    int left;
    int top;
    int width;
    int height;
};

// W x H bitmap, `wLabelWidth` the wider of the two radius labels,
// `labelHeight` the height of a label.
Frame plotFrame(int bitmapWidth, int bitmapHeight, int wLabelWidth, int labelHeight);

// Position z and radius w to pixel coordinates, in double precision.
class Mapping {
public:
    Mapping(const Ranges& ranges, const Frame& frame);

    double x(double z) const;
    double y(double w) const;

private:
    Ranges r;
    double left;
    double top;
    double width;
    double height;
};

struct Point {
    int x;
    int y;

    bool operator==(const Point& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Point& other) const { return !(*this == other); }
};

using Polyline = std::vector<Point>;

// The pixel coordinate of a double that is finite and within the safe range,
// truncated toward zero; false (and `pixel` untouched) otherwise.
bool toPixel(double coordinate, int& pixel);

// The curve through the samples (z[i], w[i]), i < n: segment i joins sample
// i and sample i + 1, each end truncated toward zero. Returned as polylines
// that draw the same pixels as the segments drawn one by one: consecutive
// segments share a polyline, a segment with a non-finite end is left out
// (ending the polyline), a segment reaching beyond the safe range is cut at
// its border, and within one pixel column only the points that reach the
// column's extremes are kept.
std::vector<Polyline> curve(const double* z, const double* w, std::size_t n,
                            const Mapping& mapping);

}  // namespace plotgeometry

#endif  // QUON_LIB_RENDER_PLOTGEOMETRY_H
