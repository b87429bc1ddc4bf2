/*
 * Turns pixels of the plot area into grid cells and back, and prints the values shown beside them.
 * A pixel goes through frameFraction to a fraction of the sweep and through nearestCell to a grid
 * index; not-a-number from the first becomes -1 in the second, so pixels off the axis need no
 * separate check. The functions keep no state, and the texts share formatG, so labels and readout
 * follow the same number format.
 */
#include "lib/render/diagramgeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <charconv>
#include <cstddef>
#include <limits>

namespace diagram {

namespace {

// "%.<digits>G" without the locale: to_chars' general format with a
// precision is printf's "%g", which "%G" differs from only in case.
std::string formatG(double value, int digits)
{
    // Ample for 17 significant digits with sign, point and exponent; if the conversion fails, the
    // text comes out empty.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, digits);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

constexpr int fewestDigits = 2;
constexpr int mostDigits = 17;

}  // namespace

// Tries growing precision until the texts differ: 100 and 100.5 both print as "1E+02" with 2
// digits and as "100" with 3, but 4 digits give "100" and "100.5", so the answer is 4.
int labelDigits(double low, double high)
{
    for (int n = fewestDigits; n <= mostDigits; ++n)
        if (formatG(low, n) != formatG(high, n))
            return n;
    return fewestDigits;
}

EndLabels endLabels(double low, double high, const std::string& unit)
{
    const int n = labelDigits(low, high);
    const std::string suffix = unit.empty() ? std::string() : " " + unit;
    return EndLabels{formatG(low, n) + suffix, formatG(high, n) + suffix};
}

// Margins are fixed pixels plus the label extents. A 400 x 300 bitmap with a 40 x 15 yHigh gives
// x0 = 46, x1 = 388 and y1 = 273. A small bitmap can leave x1 <= x0 or y1 <= y0, which hasPlotArea
// reports.
Layout layout(Extent bitmap, Extent yHigh, Extent xHigh)
{
    Layout l;
    l.x0 = yHigh.width + 6;
    l.y0 = 6;
    l.x1 = bitmap.width - 12;
    l.y1 = bitmap.height - yHigh.height - 12;
    l.xLowLabel = {yHigh.width + 6, l.y1 + 3};
    l.xName = {yHigh.width + 206, l.y1 + 3};
    l.yLowLabel = {3, 3};
    l.xHighLabel = {l.x1 - xHigh.width - 12, l.y1 + 3};
    l.yHighLabel = {3, l.y1 - xHigh.height - 3};
    l.yName = {3, 253};
    l.outdatedLine1 = {80, 30};
    l.outdatedLine2 = {80, xHigh.height + 33};
    return l;
}

Point xNamePlace(const Layout& l, int lowWidth, int nameWidth)
{
    const int gap = 8;
    Point at = l.xName;
    // With the high label at 300, a name at 246 that is 80 wide would need 334, so it moves to 300
    // - 8 - 80 = 212, or to just after the low label if that lies further right.
    if (at.x + nameWidth + gap > l.xHighLabel.x)
        at.x = std::max(l.xLowLabel.x + lowWidth + gap, l.xHighLabel.x - gap - nameWidth);
    return at;
}

double frameFraction(int pixel, int lowEdge, int highEdge)
{
    // Both frame lines count as inside and give exactly 0 and 1.
    if (highEdge <= lowEdge || pixel < lowEdge || pixel > highEdge)
        return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(pixel - lowEdge) / (highEdge - lowEdge);
}

int framePixel(double fraction, int lowEdge, int highEdge)
{
    return lowEdge + static_cast<int>(std::lround(fraction * (highEdge - lowEdge)));
}

int nearestCell(double fraction, int count)
{
    // Written as a negated range test because not-a-number fails every comparison and so is
    // refused here too.
    if (!(fraction >= 0 && fraction <= 1) || count < 1)
        return -1;
    // With 300 cells, fraction 1 rounds to 300, one past the last index, and is capped to 299.
    return std::min(static_cast<int>(std::lround(fraction * count)), count - 1);
}

std::vector<unsigned char> stableMask(const Layout& area, int count,
                                      const std::function<bool(int, int)>& stable)
{
    if (!area.hasPlotArea())
        return {};
    const int width = area.x1 - area.x0;
    const int height = area.y1 - area.y0;
    // The column lookup is the same for every pixel row, so it is done once. The edges passed are
    // the frame lines at x0 - 1 and x1: for x0 = 46 and x1 = 388, pixel 46 has fraction 1 / 343,
    // which is cell 1 of 300.
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i)
        columns[static_cast<std::size_t>(i)] =
            nearestCell(frameFraction(area.x0 + i, area.x0 - 1, area.x1), count);

    std::vector<unsigned char> mask(static_cast<std::size_t>(width) * height, 0);
    std::vector<unsigned char> row(static_cast<std::size_t>(width), 0);
    // nearestCell returns -1 or more, so -2 matches no result and forces the first row to be
    // computed.
    int rowCell = -2;  // the grid row the buffered pixel row belongs to
    for (int j = 0; j < height; ++j) {
        const int cellRow = nearestCell(frameFraction(area.y0 + j, area.y0 - 1, area.y1), count);
        // Cell indices never decrease along an axis, so comparing with the previous one is enough
        // to ask stable once per cell.
        if (cellRow != rowCell) {
            rowCell = cellRow;
            int column = -2;
            bool mark = false;
            for (int i = 0; i < width; ++i) {
                const int c = columns[static_cast<std::size_t>(i)];
                if (c != column) {
                    column = c;
                    // The index tests come first so that stable is not called with -1.
                    mark = c >= 0 && cellRow >= 0 && stable(c, cellRow);
                }
                row[static_cast<std::size_t>(i)] = mark ? 1 : 0;
            }
        }
        std::copy(row.begin(), row.end(), mask.begin() + static_cast<std::ptrdiff_t>(j) * width);
    }
    return mask;
}

std::string readout(const AxisValue& x, const AxisValue& y, bool stable, int digits)
{
    auto part = [digits](const AxisValue& a) {
        std::string text = a.name + " = ";
        text += formatG(a.value, digits);
        if (!a.unit.empty())
            text += " " + a.unit;
        return text;
    };
    return part(x) + "   " + part(y) + "   " + (stable ? "stable" : "unstable");
}

}  // namespace diagram
