// Geometry and texts of the stability diagram, free of the toolkit so that
// they can be checked without a display.
//
// The diagram maps a stability map onto the framed plot area of a panel. The
// frame's lines stand for the sweep's ends, as the labels at them say: the
// left line for the lower end of x, the right one for its upper end, the top
// line for the lower end of y and the bottom one for its upper end, and the
// pixels between for values in proportion. The marks, the clicks, the hover
// readout and the current-value mark all go through this one mapping, so a
// click on a red pixel sets the values that pixel shows.
#ifndef QUON_LIB_RENDER_DIAGRAMGEOMETRY_H
#define QUON_LIB_RENDER_DIAGRAMGEOMETRY_H

#include <functional>
#include <string>
#include <vector>

namespace diagram {

// Grid values per axis of the window's map.
constexpr int samples = 300;

struct Point {
    int x;
    int y;
};

struct Extent {
    int width;
    int height;
};

// Where everything of a diagram with a map goes. The plot area spans the
// pixel columns x0 .. x1-1 and rows y0 .. y1-1; the frame lies one pixel
// outside it.
struct Layout {
    int x0, y0, x1, y1;
    Point xLowLabel;    // value at the left edge, under the plot
    Point xName;        // the x axis name, under the plot
    Point yLowLabel;    // value at the top edge, top left corner
    Point xHighLabel;   // value at the right edge, under the plot
    Point yHighLabel;   // value at the bottom edge, left of the plot
    Point yName;        // the y axis name, drawn reading upwards
    Point outdatedLine1;
    Point outdatedLine2;

    bool hasPlotArea() const { return x1 > x0 && y1 > y0; }
};

// bitmap: the picture's size; yHigh and xHigh: the text extents of the
// labels of the y value at the bottom and of the x value at the right.
Layout layout(Extent bitmap, Extent yHigh, Extent xHigh);

// Where the x axis name goes when it is `nameWidth` wide and the low label
// `lowWidth`: at its place in `l`, unless it would run into the high label;
// then it moves left, no further than just after the low label.
Point xNamePlace(const Layout& l, int lowWidth, int nameWidth);

// The fraction of the sweep at `pixel` on an axis whose frame lines lie at
// `lowEdge` (fraction 0) and `highEdge` (fraction 1). Not a number outside
// the lines and when they leave no room between them, which every lookup
// then refuses.
double frameFraction(int pixel, int lowEdge, int highEdge);

// The pixel nearest to `fraction` on the same axis (the inverse of
// frameFraction up to rounding); any fraction is taken, the caller decides
// what lies outside.
int framePixel(double fraction, int lowEdge, int highEdge);

// The grid value nearest to `fraction` of a sweep of `count` values at the
// fractions i / count (the upper end itself is not computed, see Stability):
// round(fraction * count), the last value at the upper end; -1 outside
// 0 .. 1 and for not-a-number.
int nearestCell(double fraction, int count);

// One byte per pixel of the plot area, row by row (width x1 - x0), 1 where
// the map cell under the pixel is stable. The frame lines around the area
// are the sweep's ends. stable(i, j) answers for grid column i and row j; it
// is asked once per distinct cell, not per pixel.
std::vector<unsigned char> stableMask(const Layout& area, int count,
                                      const std::function<bool(int, int)>& stable);

// The hover readout: "d1 -> d = 97.31 mm   M2 -> ROC = 201.1 mm   stable",
// each value with `digits` significant digits and a point whatever the
// locale, the unit left out when empty.
struct AxisValue {
    std::string name;
    double value;
    std::string unit;
};
std::string readout(const AxisValue& x, const AxisValue& y, bool stable, int digits);

// The labels of an axis's two ends: each end as "%.<n>G" prints it in the C
// locale, whatever the user's locale ("415", "0.05", "INF", "NAN"), then a
// blank and `unit` ("mm", "rad"); a dimensionless parameter has an empty
// unit and its labels are the bare numbers.
struct EndLabels {
    std::string low;
    std::string high;
};
EndLabels endLabels(double low, double high, const std::string& unit);

// The n of endLabels: the fewest significant digits, at least 2, with which
// the two ends print differently. A narrow sweep far from zero needs more
// than two ("415" and "425" would both be "4.2E+02"). Ends that print alike
// with every count up to 17, which tells any two distinct doubles apart, are
// the same value (or both not a number) and keep 2.
int labelDigits(double low, double high);

}  // namespace diagram

#endif  // QUON_LIB_RENDER_DIAGRAMGEOMETRY_H
