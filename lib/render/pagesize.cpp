/*
 * Turns a requested width and height into a page in points plus a PNG scale, or refuses them with
 * a sentence. Both units share one range check, whose success only hands back a default page; the
 * caller then overwrites its size and scale.
 */
#include "lib/render/pagesize.h"

#include <cmath>

#include "lib/io/numbertext.h"

namespace {

bool within(double v, double lo, double hi)
{
    // Both limits are themselves accepted.
    return std::isfinite(v) && v >= lo && v <= hi;
}

std::optional<PageSize> checked(double width, double height, double lo, double hi, const char* unit,
                                std::string* why)
{
    if (within(width, lo, hi) && within(height, lo, hi))
        return PageSize{};
    if (why)
        *why = "a picture of " + numbertext::formatShortest(width) + " x " + numbertext::formatShortest(height)
               + " " + unit + ": width and height must be numbers from " + numbertext::formatShortest(lo)
               + " to " + numbertext::formatShortest(hi) + " " + unit;
    return std::nullopt;
}

}  // namespace

std::optional<PageSize> PageSize::pixels(double width, double height, std::string* why)
{
    std::optional<PageSize> page = checked(width, height, minPixels, maxPixels, "pixels", why);
    if (page) {
        page->width = width;
        page->height = height;
        page->pngScale = 1.0;
    }
    return page;
}

std::optional<PageSize> PageSize::millimetres(double width, double height, std::string* why)
{
    std::optional<PageSize> page = checked(width, height, minMillimetres, maxMillimetres, "mm", why);
    if (page) {
        // An inch is 25.4 mm or 72 points: 127 mm becomes 360 points, and at 300 / 72 pixels per
        // point 1500 pixels.
        page->width = width * 72.0 / 25.4;
        page->height = height * 72.0 / 25.4;
        page->pngScale = dotsPerInch / 72.0;
    }
    return page;
}
