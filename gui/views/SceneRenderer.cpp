/*
 * Plays a scene's items onto any drawing context in their stored order, so later items cover
 * earlier ones. Between items the brush stays transparent; pen and text colour are set anew by
 * each item that uses them.
 */
#include "gui/views/SceneRenderer.h"

#include <wx/brush.h>
#include <wx/gdicmn.h>
#include <wx/pen.h>

#include <vector>

namespace {

wxColour toolkitColour(const PlotScene::Colour& c)
{
    return wxColour(c.r, c.g, c.b);
}

}  // namespace

void SceneRenderer::draw(wxDC& dc, const PlotScene& scene)
{
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(*wxSWISS_FONT);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);

    // One buffer serves all polylines, so its memory is reused.
    std::vector<wxPoint> points;
    for (const PlotScene::Item& item : scene.items()) {
        if (const auto* rect = std::get_if<PlotScene::Rectangle>(&item)) {
            dc.SetPen(wxPen(toolkitColour(rect->colour), 1, wxPENSTYLE_SOLID));
            // The fill brush is taken out again after the rectangle, or the next hollow one would
            // be filled too.
            if (rect->filled)
                dc.SetBrush(wxBrush(toolkitColour(rect->colour)));
            dc.DrawRectangle(rect->x, rect->y, rect->width, rect->height);
            if (rect->filled)
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
        } else if (const auto* line = std::get_if<PlotScene::Polyline>(&item)) {
            // A line needs two points; a shorter one is skipped, not drawn as a dot.
            if (line->points.size() < 2)
                continue;
            points.clear();
            for (const PlotScene::Point& p : line->points)
                points.emplace_back(p.x, p.y);
            dc.SetPen(wxPen(toolkitColour(line->colour), 1, wxPENSTYLE_SOLID));
            dc.DrawLines(static_cast<int>(points.size()), points.data());
        } else if (const auto* text = std::get_if<PlotScene::Text>(&item)) {
            dc.SetTextForeground(toolkitColour(text->colour));
            // The position is the text's top left corner.
            dc.DrawText(wxString::FromUTF8(text->text.c_str()), text->x, text->y);
        }
    }
    // Stock objects rather than null ones: a vector context still writes
    // the pen and brush in force when it closes, and a null one has none.
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
}
