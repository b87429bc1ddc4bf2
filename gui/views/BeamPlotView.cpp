/*
 * Turns an analysed beam into a picture in the window's bitmap and copies that bitmap to the panel
 * on each paint. An evaluation reaches sample(), which runs the sampler and leaves the flag
 * `unchanged`; the next rePlot() reads and clears that flag to decide whether to compose again.
 * Composing also records where the curves lie in plotAxes, and the mouse handlers use these to
 * turn a pixel into a position and a readout text. The readout is laid over the bitmap at paint
 * time, so moving the mouse needs no new composition. create() has to run first, since sizes and
 * repaints are asked of the panel it makes.
 */
#include "gui/views/BeamPlotView.h"

#include "gui/app/WindowParts.h"
#include "gui/views/SceneRenderer.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/optics/beampath.h"
#include "lib/analysis/beamtodraw.h"
#include "lib/analysis/propagation.h"
#include "lib/optics/q.h"
#include "lib/render/beamfigure.h"
#include "lib/render/figurewriter.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

BeamPlotView::BeamPlotView(WindowParts& window) : w(window) {}

void BeamPlotView::create(wxSizer* column)
{
    wxFrame* const frame = &w.frame;
    w.label_3 = new wxStaticText(frame, wxID_ANY, "Beam Propagation Plot");
    w.beamPlotPanel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxBORDER_SUNKEN | wxBORDER_DOUBLE | wxTAB_TRAVERSAL
                                      | wxFULL_REPAINT_ON_RESIZE);
    // However small the screen, the plot keeps room to be read.
    w.beamPlotPanel->SetMinSize(wxSize(-1, 150));
    // The panel paints its own picture and shows the readout under the mouse.
    w.beamPlotPanel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { paint(); });
    w.beamPlotPanel->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) { hover(event.GetX(), event.GetY()); });
    w.beamPlotPanel->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { leave(); });
    column->Add(w.label_3, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    column->Add(w.beamPlotPanel, 1, wxEXPAND | wxALL, 0);
}

const BeamAnalysis& BeamPlotView::analysis() const { return w.evaluation.analysis(); }

void BeamPlotView::observe()
{
    // Only samples. The picture follows with a separate call of rePlot(), which has to come after
    // this one to see the right `unchanged` flag.
    evaluated = w.evaluation.subscribe([this](const Evaluation& e) {
        if (w.BeamPropagation)
            sample(e.analysis());
    });
}

// Remembers the flag it found, so that scopes can nest. The inputs are forgotten on entry, so the
// first run inside a scope cannot count as unchanged.
BeamPlotView::SettledPath::SettledPath(BeamPlotView& v) : view(v), outer(v.pathSettled)
{
    view.pathSettled = true;
    view.settledInputs.reset();
}

// Leaving an inner scope forgets the inputs too: the outer scope is still settled, but its next
// run samples afresh.
BeamPlotView::SettledPath::~SettledPath()
{
    view.pathSettled = outer;
    view.settledInputs.reset();
}

// Compares exactly, without tolerance; a NaN anywhere makes the inputs unequal and so leads to a
// new run. The path's elements are not among the inputs, so equality stands for the same beam only
// while the path stays as it is.
bool BeamPlotView::Inputs::operator==(const Inputs& o) const
{
    return lambda == o.lambda && stable == o.stable && degenerate == o.degenerate
           && configuration == o.configuration && initialBeam == o.initialBeam
           && qx[0] == o.qx[0] && qx[1] == o.qx[1] && qy[0] == o.qy[0] && qy[1] == o.qy[1]
           && m2[0] == o.m2[0] && m2[1] == o.m2[1];
}

void BeamPlotView::sample(const BeamAnalysis& analysis)
{

    Inputs inputs;
    inputs.lambda = analysis.wavelength;
    inputs.configuration = analysis.configuration;
    // Taken from the window, not from the analysis: message() reads stablePath as well, so a
    // change of it has to lead to a new picture.
    inputs.stable = w.stablePath;
    inputs.degenerate = w.degeneratePath;
    inputs.m2[0] = analysis.x.m2;
    inputs.m2[1] = analysis.y.m2;

    const bool stable[2] = {analysis.x.stable, analysis.y.stable};
    const double halfTrace[2] = {analysis.x.halfTrace, analysis.y.halfTrace};
    // Set on every call, whether or not the sampler runs, because compose() needs it in just the
    // case where the message says unstable.
    unstableNote = analysis.configuration == BeamPath::open
                       ? std::string()
                       : BeamPlotComposer::unstableLine(stable, halfTrace);

    // The rule every front end draws by. On an open path a field that is
    // not a number leaves no initial beam, and the previous samples stay on
    // show.
    const bool run = BeamToDraw::lack(analysis) == BeamToDraw::Lack::none;
    // An open path's q can change while the path does not, so it belongs to the inputs. For a
    // cavity the arrays stay zero and compare equal.
    if (run && analysis.configuration == BeamPath::open) {
        inputs.initialBeam = true;
        inputs.qx[0] = analysis.x.q->Real();
        inputs.qx[1] = analysis.x.q->Imag();
        inputs.qy[0] = analysis.y.q->Real();
        inputs.qy[1] = analysis.y.q->Imag();
    }

    // Must come before settledInputs is overwritten below. Outside a SettledPath nothing is
    // remembered, so the result is false there and the beam is sampled every time.
    unchanged = settledInputs && *settledInputs == inputs;
    if (run && !unchanged && w.BeamPropagation) {
        w.BeamPropagation->setM2(analysis.x.m2, analysis.y.m2);
        w.BeamPropagation->run(*analysis.x.q, *analysis.y.q, Q::undefined);
    }
    if (pathSettled)
        settledInputs = inputs;
}

wxSize BeamPlotView::bitmapSize() const
{
    const wxSize size = w.beamPlotPanel->GetClientSize();
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

bool BeamPlotView::stale() const
{
    // The null test stands first, so the size is asked only of a bitmap that exists.
    return !w.BeamPlotBitmap || w.BeamPlotBitmap->GetSize() != bitmapSize();
}

void BeamPlotView::rePlot()
{
    std::cout << "-" << std::endl;
    // Asked before the bitmap is replaced; afterwards stale() would be false and a new, still
    // blank bitmap could pass for the finished picture.
    const bool sameSize = !stale();
    if (!sameSize) {
        delete w.BeamPlotBitmap;
        const wxSize size = bitmapSize();
        w.BeamPlotBitmap = new wxBitmap(size.x, size.y, wxBITMAP_SCREEN_DEPTH);
    }
    // An unchanged run of the same evaluation finds this picture in the
    // bitmap and on the panel already.
    if (!(unchanged && sameSize)) {
        compose();
        w.beamPlotPanel->Refresh(false);
    }
    // Good for one call only: a later rePlot() without a new sample(), say after a change of the
    // view options, composes again.
    unchanged = false;
    std::cout << ":" << std::endl;
}

void BeamPlotView::rePlotBeam()
{
    rePlot();
    w.frame.Refresh(true);
}

void BeamPlotView::paint()
{
    wxPaintDC dc(w.beamPlotPanel);
    // Afterwards the bitmap exists in the panel's size, so it can be drawn below. The repaint
    // requested on the way finds stale() false and does not compose a second time.
    if (stale())
        rePlotBeam();
    dc.DrawBitmap(*w.BeamPlotBitmap, 0, 0);
    if (readout.empty() || !plotAxes.plotted)
        return;
    // In the strip under the frame, between the position labels: clear of
    // the curves wherever the mouse is.
    dc.SetFont(*wxSWISS_FONT);
    const wxString line = wxString::FromUTF8(readout.c_str());
    const wxSize extent = dc.GetTextExtent(line);
    const wxSize size = bitmapSize();
    // Centred, but never starting left of the panel: a text 340 wide on a panel of 300 would give
    // -20 and is put at 0. On a panel of 600 a text 200 wide starts at 200, and its white ground
    // runs from 196 for 208 pixels.
    const int x = std::max(0, (size.x - extent.x) / 2);
    const int y = plotAxes.frame.top + plotAxes.frame.height + 2;
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(x - 4, y, extent.x + 8, extent.y);
    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxTRANSPARENT);
    dc.DrawText(line, x, y);
}

bool BeamPlotView::updateReadout()
{
    current.reset();
    const BeamPlotComposer::Axes& a = plotAxes;
    if (mouse && a.plotted && a.frame.width > 0 && w.BeamPropagation) {
        const int x = mouse->x;
        const int y = mouse->y;
        // Both edges of the frame count as inside, and they give zlo and zhi exactly. With left
        // 50, width 400 and a range from 0 to 200, the mouse at 150 reads z = 200 * 100 / 400 =
        // 50. The width was tested above, so the division is never by zero.
        if (x >= a.frame.left && x <= a.frame.left + a.frame.width && y >= a.frame.top
            && y <= a.frame.top + a.frame.height) {
            // Pixel column x stands for the positions the curves map to it.
            const double z = a.ranges.zlo
                             + (a.ranges.zhi - a.ranges.zlo) * (x - a.frame.left) / a.frame.width;
            current = plotreadout::read(*w.BeamPropagation, z, w.evaluation.analysis().elements);
        }
    }
    std::string line = current ? plotreadout::text(*current) : std::string();
    // Compares the texts, not the readings: `current` may have moved on while the text, and so the
    // panel, stays the same.
    if (line == readout)
        return false;
    readout = std::move(line);
    return true;
}

void BeamPlotView::hover(int x, int y)
{
    mouse = wxPoint(x, y);
    if (updateReadout())
        w.beamPlotPanel->Refresh(false);
}

void BeamPlotView::leave()
{
    mouse.reset();
    if (updateReadout())
        w.beamPlotPanel->Refresh(false);
}

BeamPlotComposer::Message BeamPlotView::message() const
{
    // The checks are the analysis's, as every report lists them.
    if (w.evaluation.analysis().warns(BeamAnalysis::invalidWavelengthWarning))
        return BeamPlotComposer::Message::invalidWavelength;
    // An empty cavity's round trip is the unit matrix, degenerate to the
    // analysis; to the user it is a design not yet begun.
    if (w.Path && w.Path->getElements() == 0 && w.evaluation.analysis().configuration != BeamPath::open)
        return BeamPlotComposer::Message::empty;
    if (w.evaluation.analysis().warns(BeamAnalysis::degenerateWarning))
        return BeamPlotComposer::Message::degenerate;
    // A missing sampler ends here at the latest, so the result is never `none` without one.
    // compose() counts on that when it passes an empty Propagation instead.
    if (!w.stablePath || !w.BeamPropagation) {
        if (w.evaluation.analysis().configuration != BeamPath::open
            && (!std::isfinite(w.evaluation.analysis().x.halfTrace) || !std::isfinite(w.evaluation.analysis().y.halfTrace)))
            return BeamPlotComposer::Message::notFinite;
        return BeamPlotComposer::Message::unstable;
    }
    return BeamPlotComposer::Message::none;
}

bool BeamPlotView::endMirrorSentence() const
{
    return w.Path && w.evaluation.analysis().warns(BeamAnalysis::endMirrorWarning);
}

PlotScene BeamPlotView::scene() const
{
    BeamPlotComposer::Axes axes;
    // Uses axes of its own, so an export leaves plotAxes, and with it the readout on the panel,
    // untouched.
    return compose(axes);
}

PlotScene BeamPlotView::compose(BeamPlotComposer::Axes& axes) const
{
    const wxSize size = bitmapSize();
    // A device context only for a text not measured before.
    wxBitmap probe;
    // Declared after `probe` and therefore destroyed before it, so the context lets go of the
    // bitmap while that still exists.
    std::optional<wxMemoryDC> dc;
    const auto measure = [this, &probe, &dc](const std::string& text) {
        const auto known = measured.find(text);
        if (known != measured.end())
            return known->second;
        if (!dc) {
            probe = wxBitmap(1, 1);
            dc.emplace(probe);
            dc->SetFont(*wxSWISS_FONT);
        }
        const wxSize extent = dc->GetTextExtent(wxString::FromUTF8(text.c_str()));
        // The labels are numbers of the ranges and element names: a few
        // hundred are plenty, and many more only follow a long session.
        if (measured.size() >= 512)
            measured.clear();
        return measured[text] = BeamPlotComposer::Extent{extent.x, extent.y};
    };
    Propagation none;  // only a window without a sampler, which shows a message
    Propagation& samples = w.BeamPropagation ? *w.BeamPropagation : none;
    BeamPlotComposer::Input input;
    input.width = size.x;
    input.height = size.y;
    input.message = message();
    if (input.message == BeamPlotComposer::Message::unstable && !unstableNote.empty())
        input.notes.push_back(unstableNote);
    // Without a path the plot is composed as for a cavity.
    input.cavity = !w.Path || w.Path->getConfiguration() != BeamPath::open;
    input.endMirrorSentence = endMirrorSentence();
    input.legend = w.viewOptions.showLegend;
    if (w.viewOptions.showElementPositions) {
        const std::vector<BeamAnalysis::Element>& elements = w.evaluation.analysis().elements;
        for (const BeamAnalysis::Element& e : elements)
            input.marks.push_back(BeamPlotComposer::Input::Mark{e.z, e.name});
        // Elements are marked where they begin, so a last element with a length gets one more
        // mark, without a name, at its end: z = 100 and length 20 add a mark at 120.
        if (!elements.empty() && elements.back().length != 0.0)
            input.marks.push_back(BeamPlotComposer::Input::Mark{
                elements.back().z + elements.back().length, std::string()});
    }
    return BeamPlotComposer::compose(input, samples, measure, axes);
}

void BeamPlotView::compose()
{
    const PlotScene picture = compose(plotAxes);
    // Needs the axes just filled in: the frame or the samples may have changed under a mouse that
    // stands still.
    updateReadout();
    drawnTexts.clear();
    for (const PlotScene::Text* text : picture.texts())
        drawnTexts.emplace_back(wxString::FromUTF8(text->text.c_str()), wxPoint(text->x, text->y));
    wxMemoryDC dc(*w.BeamPlotBitmap);
    SceneRenderer::draw(dc, picture);
    if (w.viewOptions.axesWithTicks && plotAxes.plotted && w.BeamPropagation)
        drawWithTicks(dc);
    dc.SelectObject(wxNullBitmap);
}

void BeamPlotView::drawWithTicks(wxDC& dc)
{
    const wxSize size = bitmapSize();
    BeamFigure::Input input;
    input.width = size.x;
    input.height = size.y;
    if (w.viewOptions.showElementPositions) {
        // Only elements of zero length carry their name here; one with a length is marked at its
        // start without text.
        for (const BeamAnalysis::Element& e : w.evaluation.analysis().elements)
            input.marks.push_back(BeamFigure::Mark{e.z, e.length == 0.0 ? e.name : std::string()});
    }
    const Figure figure = BeamFigure::compose(input, *w.BeamPropagation);
    std::string png;
    if (!FigureWriter::render(figure, FigureWriter::Format::png, 1.0, png))
        return;  // the scene stays
    // This runs at every composition, so the handler is added only if none is registered yet.
    // wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream stream(png.data(), png.size());
    const wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (!image.IsOk())
        return;
    dc.DrawBitmap(wxBitmap(image), 0, 0);
    // The readout maps the cursor through the scene's frame, which this
    // picture does not share.
    plotAxes = BeamPlotComposer::Axes();
}
