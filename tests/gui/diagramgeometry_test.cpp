// Pixel geometry of the stability diagram, without drawing anything.
#include "gui/diagramgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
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

TEST(DiagramGeometry, CellIndexMatchesTheMapsLookup)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, int> cases[] = {
        {0.0, 0}, {1.0, 299}, {0.5, 149}, {1.0 / 299, 1}, {-1e-12, -1}, {1 + 1e-12, -1},
        {nan, -1}, {std::numeric_limits<double>::infinity(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(diagram::cellIndex(c.first, 300), c.second) << c.first;
    EXPECT_EQ(diagram::cellIndex(0.5, 0), -1);
}

TEST(DiagramGeometry, PixelFractionIsOverTheWholeExtent)
{
    EXPECT_EQ(diagram::pixelFraction(0, 600), 0.0);
    EXPECT_EQ(diagram::pixelFraction(300, 600), 0.5);
    EXPECT_EQ(diagram::pixelFraction(600, 600), 1.0);
    EXPECT_TRUE(std::isnan(diagram::pixelFraction(3, 0)));
    EXPECT_TRUE(std::isnan(diagram::pixelFraction(3, -5)));
}

// The mask must equal the per-pixel lookup, while asking for each cell once.
TEST(DiagramGeometry, MaskAsksEachCellOnceAndMatchesThePixelLookup)
{
    const diagram::Extent bitmap = {613, 397};
    const diagram::Layout l = diagram::layout(bitmap, {47, 15}, {52, 15});
    auto stable = [](int i, int j) { return (i * 7 + j * 3) % 5 < 2 || (i > 250 && j < 40); };
    std::multiset<std::pair<int, int>> asked;
    const std::vector<unsigned char> mask =
        diagram::stableMask(l, bitmap, 300, [&](int i, int j) {
            asked.insert({i, j});
            return stable(i, j);
        });
    const int width = l.x1 - l.x0;
    ASSERT_EQ(mask.size(), static_cast<std::size_t>(width * (l.y1 - l.y0)));
    int mismatches = 0;
    for (int j = l.y0; j < l.y1; ++j) {
        for (int i = l.x0; i < l.x1; ++i) {
            const int c = diagram::cellIndex(static_cast<double>(i) / bitmap.width, 300);
            const int r = diagram::cellIndex(static_cast<double>(j) / bitmap.height, 300);
            const bool expected = stable(c, r);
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
    const auto mask = diagram::stableMask(diagram::layout(bitmap, {40, 15}, {40, 15}), bitmap,
                                          300, [&](int, int) { return ++calls > 0; });
    EXPECT_TRUE(mask.empty());
    EXPECT_EQ(calls, 0);
}

}  // namespace
