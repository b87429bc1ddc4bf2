// Draws a Figure with cairo into the bytes of an SVG, PDF or PNG file, and
// writes such a file whole or not at all (ReplaceFile). Texts are set in the
// sans-serif face fontconfig offers, their glyphs embedded as outlines, so
// a file shows the same wherever it is opened.
//
// Units: the page is the figure's size in points; a PNG has 'pngScale'
// pixels per point (1 for a figure sized in pixels).
#ifndef QUON_LIB_RENDER_FIGUREWRITER_H
#define QUON_LIB_RENDER_FIGUREWRITER_H

#include <optional>
#include <string>

#include "lib/render/figure.h"

class FigureWriter {
public:
    enum class Format { svg, pdf, png };

    // The format a file name asks for by its extension (".svg", ".pdf",
    // ".png", in any case); none for any other name.
    static std::optional<Format> formatOf(const std::string& fileName);

    // The largest side of a PNG, in pixels.
    static constexpr int maxPngSide = 16384;

    // The file's bytes. False, with one line in 'why', when the page is not
    // a finite positive size, a PNG would be larger than maxPngSide on a
    // side or cairo failed.
    static bool render(const Figure& figure, Format format, double pngScale, std::string& bytes,
                       std::string* why = nullptr);
    // The same written to 'fileName' (format from its extension).
    static bool write(const Figure& figure, const std::string& fileName, double pngScale,
                      std::string* why = nullptr);
};

#endif  // QUON_LIB_RENDER_FIGUREWRITER_H
