// The beam plot's geometry without drawing: ranges, labels, frame, the
// mapping to pixels and the curves handed to the drawing context.
#include "lib/render/plotgeometry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace plotgeometry;

namespace {

const double inf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so checks on it go through isnan, through printed text or
// through an empty result, and not through EXPECT_EQ on the value.
const double notANumber = std::numeric_limits<double>::quiet_NaN();

// The pixels a one-pixel line through the points covers, as a simple
// integer line algorithm draws them: enough to tell whether two sets of
// segments draw the same picture.
using Pixels = std::set<std::pair<int, int>>;

// An integer error term decides after each pixel whether to step in x, in y or in both. The point
// a is taken by value because it walks to b. Direction matters on ties: (0,0) to (2,1) passes
// (1,1), while the way back passes (1,0), so two pictures can be compared only when their segments
// run the same way.
void rasterise(Point a, const Point& b, Pixels& pixels)
{
    const int dx = std::abs(b.x - a.x);
    // dy is held negative, so the one error term can be compared with both dx and dy.
    const int dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1;
    const int sy = a.y < b.y ? 1 : -1;
    int error = dx + dy;
    while (true) {
        pixels.insert({a.x, a.y});
        // The test comes after the insertion, so the end pixel is included and a line whose ends
        // coincide still leaves one pixel.
        if (a == b)
            break;
        // Both tests below use the error as it was before either step changed it. When both hold,
        // the walk moves diagonally.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            a.x += sx;
        }
        if (e2 <= dx) {
            error += dx;
            a.y += sy;
        }
    }
}

// The loop condition adds to i instead of subtracting from size(), which would wrap around for an
// empty polyline. A polyline of one point has no segment and draws nothing.
Pixels drawnBy(const std::vector<Polyline>& polylines)
{
    Pixels pixels;
    for (const Polyline& line : polylines)
        for (std::size_t i = 0; i + 1 < line.size(); ++i)
            rasterise(line[i], line[i + 1], pixels);
    return pixels;
}

// What drawing every segment on its own gives, for finite samples in range.
Pixels drawnSegmentBySegment(const std::vector<double>& z, const std::vector<double>& w,
                             const Mapping& m)
{
    Pixels pixels;
    for (std::size_t i = 0; i + 1 < z.size(); ++i) {
        // The casts drop the fraction toward zero, as toPixel is expected to do, but without its
        // range check. Samples must therefore be finite and map into the range of int, and w must
        // be at least as long as z.
        const Point a{static_cast<int>(m.x(z[i])), static_cast<int>(m.y(w[i]))};
        const Point b{static_cast<int>(m.x(z[i + 1])), static_cast<int>(m.y(w[i + 1]))};
        rasterise(a, b, pixels);
    }
    return pixels;
}

// An empty list counts as in range, so a curve that lies wholly outside and yields no polyline
// passes as well.
bool allInSafeRange(const std::vector<Polyline>& polylines)
{
    for (const Polyline& line : polylines)
        for (const Point& p : line)
            if (std::abs(p.x) > pixelLimit || std::abs(p.y) > pixelLimit)
                return false;
    return true;
}

// Left, top, width and height: the right edge is at 55 + 940 = 995 and the bottom at 5 + 280 =
// 285. These are the numbers that plotFrame(1000, 300, 50, 13) has to give in the frame test.
const Frame frame{55, 5, 940, 280};
// On this frame one unit of z is 9.4 pixels and the whole radius range is 280 pixels, which gives
// the pixel numbers expected in the tests below.
const Ranges unitRanges{0.0, 100.0, 0.0, 1.0};

}  // namespace

TEST(PlotRanges, WidensEmptyRangesAndOrdersBounds)
{
    struct Case {
        const char* what;
        double zFirst, length, wMin, wMax;
        Ranges expected;
    };
    // An empty range grows by 0.5 to each side, so a constant radius of 0.3 becomes -0.2 to 0.8.
    // The second argument acts as the end position and not as a distance: 7 and 7 make an empty
    // range at 7, widened to 6.5 and 7.5.
    const Case cases[] = {
        {"ordinary", 0, 1000, 0.2, 0.4, {0, 1000, 0.2, 0.4}},
        {"path of zero length", 0, 0, 0.2, 0.4, {-0.5, 0.5, 0.2, 0.4}},
        {"zero length away from 0", 7, 7, 0.2, 0.4, {6.5, 7.5, 0.2, 0.4}},
        {"constant radius", 0, 10, 0.3, 0.3, {0, 10, -0.2, 0.8}},
        {"both empty", 2, 2, 1, 1, {1.5, 2.5, 0.5, 1.5}},
        {"negative length", 0, -40, 0.4, 0.2, {-40, 0, 0.2, 0.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ranges r = plotRanges(c.zFirst, c.length, c.wMin, c.wMax);
        EXPECT_DOUBLE_EQ(r.zlo, c.expected.zlo);
        EXPECT_DOUBLE_EQ(r.zhi, c.expected.zhi);
        EXPECT_DOUBLE_EQ(r.wlo, c.expected.wlo);
        EXPECT_DOUBLE_EQ(r.whi, c.expected.whi);
    }

    // Not-a-number never compares equal: nothing is widened, nothing breaks.
    const Ranges r = plotRanges(0, notANumber, notANumber, 1);
    // Which of the two bounds ends up as NaN depends on how they are compared while being ordered,
    // so either one is accepted.
    EXPECT_TRUE(std::isnan(r.zlo) || std::isnan(r.zhi));
    EXPECT_TRUE(std::isnan(r.wlo) || std::isnan(r.whi));
}

TEST(RangeLabel, PrintsWhatTheCLocaleFormatPrintsUnderAnyLocale)
{
    // Two significant digits switch between notations: 0.000123 prints as 0.00012, 1234 as
    // 1.2E+03, and 9.96 rounds up to 10. Signed zero, a subnormal number and the non-finite values
    // are included because their text has special forms.
    const double values[] = {0.5,  -0.5,    1234.0, 0.000123, 100.0, 0.0,  -0.0, 1e-5,
                             9.96, 1e300, 2.5e-320, inf,      -inf,  notANumber,  0.25, 12.0};
    // The expected texts are kept from before the locale changes, since snprintf itself would
    // write a comma afterwards.
    std::vector<std::string> inC;
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2G mm", v);
        inC.push_back(expected);
        EXPECT_EQ(rangeLabel(v), expected) << v;
    }

    // A locale with a decimal comma, where one is installed.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The two spellings cover systems that name the locale differently. Where neither is
    // installed, setlocale returns null and the comparison is skipped without failing.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "de_DE.utf8")) {
        for (std::size_t i = 0; i < inC.size(); ++i)
            EXPECT_EQ(rangeLabel(values[i]), inC[i]);
    }
    // The locale belongs to the whole process, so it must be put back for later tests. Its name
    // was copied into a string because a later setlocale call may overwrite the buffer it
    // returned.
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(rangeLabel(0.25), "0.25 mm");
}

TEST(PlotFrame, LeavesRoomForTheLabels)
{
    // With labels 50 wide and 13 high, the left margin is 50 + 5 and the bottom margin 13 + 2,
    // while the top and right margins stay at 5.
    const Frame f = plotFrame(1000, 300, 50, 13);
    EXPECT_EQ(f.left, 55);
    EXPECT_EQ(f.top, 5);
    EXPECT_EQ(f.width, 1000 - 55 - 5);
    EXPECT_EQ(f.height, 300 - 5 - 15);
}

TEST(Mapping, PutsTheRangesOnTheFrameWithLargerRadiiHigher)
{
    const Mapping m(unitRanges, frame);
    EXPECT_DOUBLE_EQ(m.x(0.0), 55.0);
    EXPECT_DOUBLE_EQ(m.x(100.0), 995.0);
    EXPECT_DOUBLE_EQ(m.x(50.0), 525.0);
    EXPECT_DOUBLE_EQ(m.y(1.0), 5.0);
    EXPECT_DOUBLE_EQ(m.y(0.0), 285.0);
    // Pixel rows count downward, so the radius is measured up from the bottom edge: 285 - 0.25 *
    // 280 = 215.
    EXPECT_DOUBLE_EQ(m.y(0.25), 215.0);
}

TEST(ToPixel, TruncatesFiniteCoordinatesAndRefusesTheRest)
{
    struct Case {
        double in;
        bool ok;
        int out;
    };
    // Truncation goes toward zero, so -0.7 gives 0 where rounding down would give -1. The limit
    // itself is accepted on both sides and one pixel more is refused.
    const Case cases[] = {
        {3.9, true, 3},       {-0.7, true, 0},      {-2.5, true, -2},     {0.0, true, 0},
        {pixelLimit, true, 32767}, {-pixelLimit, true, -32767},
        {pixelLimit + 1, false, 0}, {1e10, false, 0}, {-1e300, false, 0},
        {inf, false, 0},      {-inf, false, 0},     {notANumber, false, 0},
    };
    for (const Case& c : cases) {
        // The starting value shows that a refused coordinate leaves the output argument untouched.
        int pixel = 12345;
        EXPECT_EQ(toPixel(c.in, pixel), c.ok) << c.in;
        EXPECT_EQ(pixel, c.ok ? c.out : 12345) << c.in;
    }
}

TEST(Curve, OneTruncatedPolylineForAFiniteBeam)
{
    const Mapping m(unitRanges, frame);
    const std::vector<double> z = {0.0, 30.0, 60.0, 100.0};
    const std::vector<double> w = {0.5, 1.0, 0.1, 0.0};
    const std::vector<Polyline> lines = curve(z.data(), w.data(), z.size(), m);
    ASSERT_EQ(lines.size(), 1u);
    // The second point, for example, is x = 55 + 30 * 9.4 = 337 and y = 285 - 1.0 * 280 = 5.
    const Polyline expected = {{55, 145}, {337, 5}, {619, 257}, {995, 285}};
    EXPECT_EQ(lines[0], expected);

    // One sample or none makes no segment, so the result holds no polyline at all, not even an
    // empty one.
    EXPECT_TRUE(curve(z.data(), w.data(), 1, m).empty());
    EXPECT_TRUE(curve(z.data(), w.data(), 0, m).empty());
}

TEST(Curve, LeavesOutEverySegmentWithANonFiniteEnd)
{
    const Mapping m(unitRanges, frame);
    // An infinite radius must break the curve just as NaN does. It has no finite point through
    // which a line to the cut could be drawn.
    for (double bad : {notANumber, inf, -inf}) {
        SCOPED_TRACE(bad);
        const std::vector<double> z = {0, 20, 40, 60, 80, 100};
        const std::vector<double> w = {0.1, 0.2, bad, 0.4, 0.5, 0.6};
        const std::vector<Polyline> lines = curve(z.data(), w.data(), z.size(), m);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].size(), 2u);  // 0-1; 1-2 and 2-3 are left out
        EXPECT_EQ(lines[1].size(), 3u);  // 3-4-5
        EXPECT_EQ(lines[1].front().x, static_cast<int>(m.x(60)));
    }

    // Ranges that are themselves not finite make every coordinate so.
    const Mapping broken(Ranges{0, notANumber, 0, 1}, frame);
    const std::vector<double> z = {0, 50, 100};
    const std::vector<double> w = {0.1, 0.2, 0.3};
    EXPECT_TRUE(curve(z.data(), w.data(), z.size(), broken).empty());
    const Mapping infinite(Ranges{0, 100, -inf, inf}, frame);
    EXPECT_TRUE(curve(z.data(), w.data(), z.size(), infinite).empty());
}

TEST(Curve, CutsSegmentsReachingBeyondTheSafeRangeAlongTheirOwnLine)
{
    const Mapping m(unitRanges, frame);
    struct Case {
        const char* what;
        std::vector<double> z, w;
    };
    // In the third case the differences reach 2e308, more than a double can hold, so the cutting
    // must also cope with an overflow to infinity.
    const Case cases[] = {
        {"far above", {0, 50, 100}, {0.5, 1e9, 0.5}},
        {"far left and below", {-1e12, 50, 100}, {-1e7, 0.5, 0.5}},
        {"at the ends of the doubles", {-1e308, 1e308}, {1e308, -1e308}},
        {"entirely outside", {1e9, 2e9}, {0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Polyline> lines = curve(c.z.data(), c.w.data(), c.z.size(), m);
        EXPECT_TRUE(allInSafeRange(lines));
    }

    // The cut end stays on the original line, so the part inside the panel
    // is drawn where it belongs.
    const std::vector<double> z = {50, 50.001};
    const std::vector<double> w = {0.5, 1e9};
    const std::vector<Polyline> lines = curve(z.data(), w.data(), 2, m);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    EXPECT_EQ(lines[0][0], (Point{525, 145}));
    EXPECT_EQ(lines[0][1].y, -32767);
    // This is the change of x per pixel of y along the uncut line. The second sample lies some
    // 2.8e11 pixels up, so at the cut x has hardly left 525; the tolerance of one pixel allows for
    // truncation.
    const double slope = (m.x(50.001) - m.x(50)) / (m.y(1e9) - m.y(0.5));
    EXPECT_NEAR(lines[0][1].x, 525.0 + slope * (-32767.0 - 145.0), 1.0);

    const std::vector<double> zOut = {1e9, 2e9};
    const std::vector<double> wOut = {0.5, 0.5};
    EXPECT_TRUE(curve(zOut.data(), wOut.data(), 2, m).empty());
}

TEST(Curve, DrawsTheSamePixelsAsTheSegmentsWithFarFewerPoints)
{
    // A beam sampled every 0.1 mm over 1 m: about ten samples per column.
    const Mapping m(Ranges{0, 1000, 0.0, 1.0}, frame);
    std::vector<double> z, w;
    for (int i = 0; i <= 10000; ++i) {
        z.push_back(0.1 * i);
        w.push_back(0.5 + 0.45 * std::sin(i * 0.002) * std::cos(i * 0.0007));
    }
    // A thin element: two samples at one position, and a jump.
    z.insert(z.begin() + 5000, z[5000]);
    // This goes in at the same index as the extra z, which keeps the arrays aligned. The curve
    // jumps to 0.95 and back at 500 mm, a spike inside one pixel column that thinning must not
    // lose.
    w.insert(w.begin() + 5000, 0.95);

    const std::vector<Polyline> lines = curve(z.data(), w.data(), z.size(), m);
    ASSERT_EQ(lines.size(), 1u);
    // Allows four points for each of the 941 columns from 55 to 995, 3764 in all. The next check
    // is tighter here: 10002 samples allow fewer than 2500 points.
    EXPECT_LE(lines[0].size(), 4u * (frame.width + 1));
    EXPECT_LT(lines[0].size(), z.size() / 4);
    // The sets ignore order and repeats, so the thinned curve may visit its pixels differently but
    // must cover the same ones.
    EXPECT_EQ(drawnBy(lines), drawnSegmentBySegment(z, w, m));
}

TEST(Curve, KeepsTheDotOfASegmentOfZeroLength)
{
    const Mapping m(unitRanges, frame);
    const std::vector<double> z = {50, 50};
    const std::vector<double> w = {0.5, 0.5};
    const std::vector<Polyline> lines = curve(z.data(), w.data(), 2, m);
    ASSERT_EQ(lines.size(), 1u);
    // The repeated point has to stay: with a single point there would be no segment left to draw,
    // and the dot would vanish.
    EXPECT_EQ(lines[0], (Polyline{{525, 145}, {525, 145}}));
}
