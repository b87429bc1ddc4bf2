/*
 * Renders a Figure through cairo into a string of SVG, PDF or PNG bytes and writes that string to
 * a file. The format only decides which surface is created and how its bytes are collected; the
 * drawing code is shared and works in page points, with a scale set beforehand for PNG. SVG and
 * PDF reach the string through a stream callback while the surface is alive and are complete only
 * once it is finished, whereas PNG is encoded from the pixels after drawing. Failures come back as
 * false with an optional reason.
 */
#include "lib/render/figurewriter.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "lib/render/textmeasure.h"
#include "lib/io/replacefile.h"

namespace {

// Cairo's stream callback, called with one chunk after another; closure is the string to fill,
// which must outlive the surface.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool finite(const Figure::Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

void colour(cairo_t* cr, const Figure::Colour& c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void drawPath(cairo_t* cr, const Figure::Path& path)
{
    // A point that is not finite breaks the line instead of sending it off
    // the page.
    bool pen = false;
    // The pen is up at the start and after each gap, so the next finite point starts a new piece
    // with a move instead of a line.
    for (const Figure::Point& p : path.points) {
        if (!finite(p)) {
            pen = false;
            continue;
        }
        if (pen)
            cairo_line_to(cr, p.x, p.y);
        else
            cairo_move_to(cr, p.x, p.y);
        pen = true;
    }
    if (path.closed)
        cairo_close_path(cr);
    colour(cr, path.colour);
    if (path.filled) {
        // Filling also clears cairo's current path, so the next item starts from an empty one.
        cairo_fill(cr);
        return;
    }
    cairo_set_line_width(cr, path.lineWidth > 0.0 && std::isfinite(path.lineWidth) ? path.lineWidth : 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // An empty dash passes a count of 0, which cairo takes as a solid line.
    cairo_set_dash(cr, path.dash.empty() ? nullptr : path.dash.data(), static_cast<int>(path.dash.size()), 0.0);
    cairo_stroke(cr);
    // The dash belongs to the context and outlasts the stroke, so it is set back to solid.
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void drawText(cairo_t* cr, const Figure::Text& text)
{
    if (text.text.empty() || !finite(text.at) || !(text.size > 0.0) || !std::isfinite(text.size))
        return;
    const TextMeasure::Extent e = TextMeasure::measure(text.text, text.size);
    double dx = 0.0;
    if (text.align == Figure::Align::middle)
        dx = -e.width / 2;
    else if (text.align == Figure::Align::end)
        dx = -e.width;
    // Cairo puts the text's baseline at the current point, so dy shifts from the wanted anchor to
    // the baseline. With ascent 8 and descent 2, top gives 8, middle 3 and bottom -2.
    double dy = e.ascent;  // top
    if (text.baseline == Figure::Baseline::middle)
        dy = (e.ascent - e.descent) / 2;
    else if (text.baseline == Figure::Baseline::bottom)
        dy = -e.descent;
    cairo_save(cr);
    // Moving the origin to the anchor before turning makes the text rotate about that point, and
    // dx and dy then apply along the turned axes.
    cairo_translate(cr, text.at.x, text.at.y);
    if (text.vertical)
        cairo_rotate(cr, -M_PI / 2);
    cairo_select_font_face(cr, TextMeasure::family(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, text.size);
    colour(cr, text.colour);
    cairo_move_to(cr, dx, dy);
    cairo_show_text(cr, text.text.c_str());
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, const Figure::Image& image)
{
    // Anything without a finite, positive size or with an rgb length other than columns * rows * 3
    // is skipped, so the loops below stay inside the vector.
    if (image.columns <= 0 || image.rows <= 0 || !finite(image.at) || !(image.width > 0.0)
        || !(image.height > 0.0) || !std::isfinite(image.width) || !std::isfinite(image.height)
        || image.rgb.size() != static_cast<std::size_t>(image.columns) * static_cast<std::size_t>(image.rows) * 3)
        return;
    cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.columns, image.rows);
    if (cairo_surface_status(raster) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(raster);
        return;
    }
    // Cairo wants a flush before its pixels are written directly, and the mark_dirty call
    // afterwards so that it notices the change.
    cairo_surface_flush(raster);
    unsigned char* data = cairo_image_surface_get_data(raster);
    // Rows may be padded, so they are stepped by cairo's stride in bytes, not by the column count.
    const int stride = cairo_image_surface_get_stride(raster);
    for (int j = 0; j < image.rows; ++j) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(j) * stride);
        for (int i = 0; i < image.columns; ++i) {
            const unsigned char* c = &image.rgb[(static_cast<std::size_t>(j) * image.columns + i) * 3];
            // RGB24 keeps a pixel in a native 32-bit word with red in bits 16 to 23: 153, 199, 237
            // becomes 0x99C7ED.
            row[i] = (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | std::uint32_t(c[2]);
        }
    }
    cairo_surface_mark_dirty(raster);
    cairo_save(cr);
    cairo_translate(cr, image.at.x, image.at.y);
    // One raster cell becomes one unit: 300 columns over 342 points make each 1.14 points wide.
    // The source is set after this, so it is scaled too.
    cairo_scale(cr, image.width / image.columns, image.height / image.rows);
    cairo_set_source_surface(cr, raster, 0, 0);
    // Smoothing would blend neighbouring cells; nearest keeps their edges sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, image.columns, image.rows);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(raster);
}

void draw(cairo_t* cr, const Figure& figure)
{
    // White paper under everything; a new RGB24 surface would otherwise start out black.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, figure.width(), figure.height());
    cairo_fill(cr);
    for (const Figure::Item& item : figure.items()) {
        if (const auto* path = std::get_if<Figure::Path>(&item))
            drawPath(cr, *path);
        else if (const auto* text = std::get_if<Figure::Text>(&item))
            drawText(cr, *text);
        else
            drawImage(cr, std::get<Figure::Image>(item));
    }
}

// Returns false so that a caller can report and leave in one statement; why may be null.
bool fail(std::string* why, const std::string& message)
{
    if (why)
        *why = message;
    return false;
}

}  // namespace

std::optional<FigureWriter::Format> FigureWriter::formatOf(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    // A dot followed by a slash belongs to a directory, so "plots.v2/map" has no format.
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos)
        return std::nullopt;
    std::string ext = fileName.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "svg")
        return Format::svg;
    if (ext == "pdf")
        return Format::pdf;
    if (ext == "png")
        return Format::png;
    return std::nullopt;
}

// pngScale is pixels per point and matters for PNG alone. On every failure bytes is left empty.
bool FigureWriter::render(const Figure& figure, Format format, double pngScale, std::string& bytes,
                          std::string* why)
{
    bytes.clear();
    const double w = figure.width();
    const double h = figure.height();
    if (!(w > 0.0) || !(h > 0.0) || !std::isfinite(w) || !std::isfinite(h))
        return fail(why, "the picture has no size");
    cairo_surface_t* surface = nullptr;
    if (format == Format::svg) {
        surface = cairo_svg_surface_create_for_stream(append, &bytes, w, h);
    } else if (format == Format::pdf) {
        surface = cairo_pdf_surface_create_for_stream(append, &bytes, w, h);
    } else {
        if (!(pngScale > 0.0) || !std::isfinite(pngScale))
            return fail(why, "the image has no resolution");
        // 400 x 300 points at scale 2 give 800 x 600 pixels. The limits are checked on doubles,
        // before the conversion to int could overflow.
        const double pw = std::round(w * pngScale);
        const double ph = std::round(h * pngScale);
        if (pw < 1 || ph < 1 || pw > maxPngSide || ph > maxPngSide)
            return fail(why, "an image of " + std::to_string(static_cast<long long>(pw)) + " x "
                                 + std::to_string(static_cast<long long>(ph)) + " pixels is not between 1 and "
                                 + std::to_string(maxPngSide) + " pixels a side");
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(pw), static_cast<int>(ph));
    }
    cairo_t* cr = cairo_create(surface);
    // Uses the rounded pixel size, not pngScale, so the page fills the image exactly: 100.4 points
    // at scale 1 become 100 pixels, a factor of about 0.996.
    if (format == Format::png)
        cairo_scale(cr, cairo_image_surface_get_width(surface) / w, cairo_image_surface_get_height(surface) / h);
    draw(cr, figure);
    // A cairo context keeps its first error, so one look after drawing covers all calls, but it
    // has to happen before the context is destroyed.
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status == CAIRO_STATUS_SUCCESS && format == Format::png)
        status = cairo_surface_write_to_png_stream(surface, append, &bytes);
    // Finishing writes out what is left of an SVG or PDF, so the surface's status is read only
    // after it.
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        bytes.clear();
        return fail(why, std::string("the picture could not be drawn: ") + cairo_status_to_string(status));
    }
    return true;
}

bool FigureWriter::write(const Figure& figure, const std::string& fileName, double pngScale, std::string* why)
{
    const std::optional<Format> format = formatOf(fileName);
    if (!format)
        return fail(why, "'" + fileName + "' does not end in .svg, .pdf or .png");
    std::string bytes;
    // The whole picture is made in memory before the file is opened, so a failed rendering does
    // not touch an existing file.
    if (!render(figure, *format, pngScale, bytes, why))
        return false;
    ReplaceFile file;
    file.open(fileName);
    file.write(bytes.data(), bytes.size());
    if (!file.commit())
        return fail(why, "cannot write " + fileName + ": " + file.failure());
    return true;
}
