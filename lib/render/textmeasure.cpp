#include "lib/render/textmeasure.h"

#include <cairo.h>

#include <cmath>

const char* TextMeasure::family()
{
    return "sans-serif";
}

TextMeasure::Extent TextMeasure::measure(const std::string& text, double size)
{
    Extent e;
    if (!(size > 0.0) || !std::isfinite(size))
        return e;
    // A scratch surface per call: composers measure a few dozen labels per
    // figure, and no state is shared between threads.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, family(), CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, text.c_str(), &te);
    if (cairo_status(cr) == CAIRO_STATUS_SUCCESS) {
        e.width = te.x_advance;
        e.ascent = fe.ascent;
        e.descent = fe.descent;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return e;
}
