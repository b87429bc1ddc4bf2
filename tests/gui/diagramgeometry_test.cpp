// Pixel geometry and axis labels of the stability diagram, without drawing
// anything.
#include "lib/render/diagramgeometry.h"
#include "lib/render/plotgeometry.h"
#include "tests/gui/listsupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <utility>

namespace {

TEST(DiagramGeometry, LayoutFollowsTheLabelExtents)
{
    const diagram::Layout l = diagram::layout({600, 400}, {50, 15}, {60, 14});
    EXPECT_EQ(l.x0, 56);
    EXPECT_EQ(l.y0, 6);
    EXPECT_EQ(l.x1, 588);
    EXPECT_EQ(l.y1, 373);
    EXPECT_EQ(l.xLowLabel.x, 56);
    EXPECT_EQ(l.xLowLabel.y, 376);
    EXPECT_EQ(l.xName.x, 256);
    EXPECT_EQ(l.xHighLabel.x, 588 - 60 - 12);
    EXPECT_EQ(l.yHighLabel.y, 373 - 14 - 3);
    EXPECT_EQ(l.outdatedLine2.y, 47);
    EXPECT_TRUE(l.hasPlotArea());
    EXPECT_FALSE(diagram::layout({40, 30}, {50, 15}, {60, 14}).hasPlotArea());
}

// The frame lines are the sweep's ends: the left line is 0, the right one 1.
TEST(DiagramGeometry, FrameFractionRunsFromLineToLine)
{
    const struct {
        int pixel;
        double fraction;  // not a number: refused
    } cases[] = {
        {99, 0.0}, {100, 0.01}, {149, 0.5}, {199, 1.0}, {98, NAN}, {200, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixel);
        const double f = diagram::frameFraction(c.pixel, 99, 199);
        if (std::isnan(c.fraction))
            EXPECT_TRUE(std::isnan(f));
        else
            EXPECT_DOUBLE_EQ(f, c.fraction);
    }
    EXPECT_TRUE(std::isnan(diagram::frameFraction(5, 5, 5)));
    EXPECT_EQ(diagram::framePixel(0.0, 99, 199), 99);
    EXPECT_EQ(diagram::framePixel(0.5, 99, 199), 149);
    EXPECT_EQ(diagram::framePixel(1.0, 99, 199), 199);
}

// Value i of a sweep of 300 lies at the fraction i / 300; the fraction
// 299.5 / 300 and beyond is nearest to the last one computed.
TEST(DiagramGeometry, NearestCellIsTheGridValueClosestToTheFraction)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int> cases[] = {
        {0.0, 0}, {0.4 / 300, 0}, {0.6 / 300, 1}, {0.5, 150}, {299.4 / 300, 299}, {1.0, 299},
        {-1e-12, -1}, {1 + 1e-12, -1}, {nan, -1}, {std::numeric_limits<double>::infinity(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diagram::nearestCell(c.first, 300), c.second) << c.first;
    EXPECT_EQ(diagram::nearestCell(0.5, 0), -1);
}

// The mask must show, at every pixel, the grid value nearest to the value
// the pixel stands for between the frame lines, while asking for each cell
// once.
TEST(DiagramGeometry, MaskShowsTheNearestCellAndAsksEachOnce)
{
    const diagram::Extent bitmap = {613, 397};
    const diagram::Layout l = diagram::layout(bitmap, {47, 15}, {52, 15});
    const int n = 300;
    auto stable = [](int i, int j) { return (i * 7 + j * 3) % 5 < 2 || (i > 250 && j < 40); };
    std::multiset<std::pair<int, int>> asked;
    const std::vector<unsigned char> mask = diagram::stableMask(l, n, [&](int i, int j) {
        asked.insert({i, j});
        return stable(i, j);
    });
    // The grid value whose place i / n lies closest to `fraction`, by search.
    auto nearest = [n](double fraction) {
        int best = 0;
        for (int i = 1; i < n; ++i)
            if (std::fabs(static_cast<double>(i) / n - fraction)
                < std::fabs(static_cast<double>(best) / n - fraction))
                best = i;
        return best;
    };
    std::vector<int> column(static_cast<std::size_t>(l.x1));
    for (int i = l.x0; i < l.x1; ++i)
        column[static_cast<std::size_t>(i)] =
            nearest(static_cast<double>(i - (l.x0 - 1)) / (l.x1 - (l.x0 - 1)));
    const int width = l.x1 - l.x0;
    ASSERT_EQ(mask.size(), static_cast<std::size_t>(width * (l.y1 - l.y0)));
    int mismatches = 0;
    for (int j = l.y0; j < l.y1; ++j) {
        const int r = nearest(static_cast<double>(j - (l.y0 - 1)) / (l.y1 - (l.y0 - 1)));
        for (int i = l.x0; i < l.x1; ++i) {
            const bool expected = stable(column[static_cast<std::size_t>(i)], r);
            mismatches += (mask[static_cast<std::size_t>((j - l.y0) * width + (i - l.x0))] != 0)
                          != expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (const auto& cell : asked)
        EXPECT_EQ(asked.count(cell), 1u) << cell.first << ", " << cell.second;
}

TEST(DiagramGeometry, EmptyPlotAreaGivesAnEmptyMask)
{
    const diagram::Extent bitmap = {30, 20};
    int calls = 0;
    const auto mask = diagram::stableMask(diagram::layout(bitmap, {40, 15}, {40, 15}), 300, [&](int, int) { return ++calls > 0; });
    EXPECT_TRUE(mask.empty());
    EXPECT_EQ(calls, 0);
}

struct EndCase {
    const char* what;
    double low;
    double high;
    const char* unit;
    int digits;
    const char* lowLabel;
    const char* highLabel;
};

const double inf = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// Ends as the sweep produces them: a range of W around a value, in the
// parameter's own unit.
const EndCase endCases[] = {
    {"10 mm around 420 mm", 415, 425, "mm", 3, "415 mm", "425 mm"},
    {"10 mm around 100 mm", 95, 105, "mm", 2, "95 mm", "1E+02 mm"},
    {"0.1 rad around 0.1 rad", 0.05, 0.15, "rad", 2, "0.05 rad", "0.15 rad"},
    {"an index, 0.01 around 1.5", 1.495, 1.505, "", 4, "1.495", "1.505"},
    {"0.1 mm around 100 mm", 99.95, 100.05, "mm", 4, "99.95 mm", "100 mm"},
    {"neighbouring doubles", 1.0, std::nextafter(1.0, 2.0), "mm", 17, "1 mm",
     "1.0000000000000002 mm"},
    {"a range of zero", 420, 420, "mm", 2, "4.2E+02 mm", "4.2E+02 mm"},
    {"zero and minus zero", -0.0, 0.0, "rad", 2, "-0 rad", "0 rad"},
    {"infinite ends", -inf, inf, "mm", 2, "-INF mm", "INF mm"},
    {"an infinite and a finite end", 5, inf, "", 2, "5", "INF"},
    {"ends that are not numbers", notANumber, notANumber, "mm", 2, "NAN mm", "NAN mm"},
};

std::string printfG(double value, int digits)
{
    char text[400];  // "%G" of any double at any precision fits
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    return text;
}

TEST(EndLabels, UseTheFewestDigitsThatTellTheEndsApart)
{
    for (const EndCase& c : endCases) {
        SCOPED_TRACE(c.what);
        const diagram::EndLabels labels = diagram::endLabels(c.low, c.high, c.unit);
        EXPECT_EQ(labels.low, c.lowLabel);
        EXPECT_EQ(labels.high, c.highLabel);
        EXPECT_EQ(diagram::labelDigits(c.low, c.high), c.digits);
        // The expected digit counts are minimal: printf with one digit fewer
        // (down to 2) prints both ends alike.
        for (int n = 2; n < c.digits; ++n)
            EXPECT_EQ(printfG(c.low, n), printfG(c.high, n)) << n << " digits";
        // Where two digits do, a length keeps the label the diagram always had.
        if (c.digits == 2 && std::string(c.unit) == "mm") {
            EXPECT_EQ(labels.low, plotgeometry::rangeLabel(c.low));
            EXPECT_EQ(labels.high, plotgeometry::rangeLabel(c.high));
        }
    }
}

// The toolkit puts the C library into the user's locale at start; the
// labels and the hover readout keep their point.
TEST(EndLabels, KeepTheDecimalPointUnderACommaLocale)
{
    listtest::CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no decimal-comma locale available";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.2G", 0.5);
    ASSERT_STREQ(probe, "0,5") << "the locale must print a comma";
    for (const EndCase& c : endCases) {
        SCOPED_TRACE(c.what);
        const diagram::EndLabels labels = diagram::endLabels(c.low, c.high, c.unit);
        EXPECT_EQ(labels.low, c.lowLabel);
        EXPECT_EQ(labels.high, c.highLabel);
    }
    EXPECT_EQ(diagram::readout({"d1 -> d", 97.3125, "mm"}, {"I1 -> nOut", 1.5, ""}, false, 4),
              "d1 -> d = 97.31 mm   I1 -> nOut = 1.5   unstable");
}

}  // namespace

// The x axis name keeps its place unless it would run into the high label;
// then it moves left, but never onto the low label.
TEST(DiagramGeometry, TheXAxisNameMakesWayForTheHighLabel)
{
    struct Case {
        const char* what;
        int bitmapWidth;
        int nameWidth;
        int expectedX;  // -1: at its usual place
    };
    const Case cases[] = {
        {"room enough", 600, 120, -1},
        {"narrow panel, long name", 450, 160, 0},
        {"too narrow for all three", 300, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const diagram::Layout l = diagram::layout({c.bitmapWidth, 400}, {50, 15}, {60, 15});
        const int lowWidth = 40;
        const diagram::Point at = diagram::xNamePlace(l, lowWidth, c.nameWidth);
        EXPECT_EQ(at.y, l.xName.y);
        if (c.expectedX < 0) {
            EXPECT_EQ(at.x, l.xName.x);
            continue;
        }
        EXPECT_LT(at.x, l.xName.x);
        EXPECT_GE(at.x, l.xLowLabel.x + lowWidth) << "not onto the low label";
        if (l.xLowLabel.x + lowWidth + 8 + c.nameWidth + 8 <= l.xHighLabel.x) {
            EXPECT_LE(at.x + c.nameWidth, l.xHighLabel.x) << "clear of the high label";
        }
    }
}
