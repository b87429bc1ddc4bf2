// The page of an exported figure, asked for in pixels or in millimetres,
// checked before anything is drawn: a size that is not a finite number, is
// too small to hold the axes or too large to draw is refused with a
// sentence naming the limits.
//
// Units: the page in points; a page in pixels has one point per pixel and
// its PNG one pixel per point; a page in millimetres has its PNG at 300
// pixels per inch.
#ifndef QUON_LIB_RENDER_PAGESIZE_H
#define QUON_LIB_RENDER_PAGESIZE_H

#include <optional>
#include <string>

class PageSize {
public:
    double width = 640.0, height = 400.0;  // points
    double pngScale = 1.0;                 // PNG pixels per point

    static constexpr double minPixels = 120.0, maxPixels = 8000.0;
    static constexpr double minMillimetres = 30.0, maxMillimetres = 600.0;
    static constexpr double dotsPerInch = 300.0;

    // None, with one line in 'why', outside the limits above.
    static std::optional<PageSize> pixels(double width, double height, std::string* why = nullptr);
    static std::optional<PageSize> millimetres(double width, double height, std::string* why = nullptr);
};

#endif  // QUON_LIB_RENDER_PAGESIZE_H
