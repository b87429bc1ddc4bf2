/*
 * Exports the beam plot, the stability diagram and the parameter plot to files and the clipboard
 * by two routes. The screen route replays the panel's own painting through PictureFile, or hands
 * the job to the parameter plot's window. The print route composes a figure from a snapshot of the
 * design, or from that window's sweep result, and has FigureWriter render it. PDF exists only on
 * the print route, so save sends such names there. The user commands commit a pending cell edit
 * before the picture is taken.
 */
#include "gui/views/PlotExport.h"

#include "gui/app/WindowDesign.h"
#include "gui/app/WindowParts.h"
#include "gui/dialogs/ParameterPlotWindow.h"
#include "gui/dialogs/PlotImageDialog.h"
#include "gui/views/BeamPlotView.h"
#include "gui/views/ElementEditor.h"
#include "gui/views/PictureFile.h"
#include "gui/views/SceneRenderer.h"
#include "gui/views/StabilityView.h"
#include "lib/render/figurewriter.h"
#include "lib/render/pagesize.h"
#include "lib/render/parameterfigure.h"
#include "lib/render/plotfigure.h"

#include <wx/clipbrd.h>
#include <wx/filename.h>

#include <algorithm>

// All arguments are kept as references and must outlive this object. The weak reference is one of
// them, so a parameter plot window opened or destroyed later is noticed at the next test.
PlotExport::PlotExport(WindowParts& window, BeamPlotView& beamPlot, StabilityView& stability,
                       ElementEditor& editor, const WindowDesign& design,
                       const wxWeakRef<ParameterPlotWindow>& parameterPlotWindow)
    : w(window), beamPlot(beamPlot), stability(stability), editor(editor), design(design),
      parameterPlotWindow(parameterPlotWindow)
{
}

wxSize PlotExport::pictureSize(Picture picture) const
{
    if (picture == Picture::beamPlot)
        return beamPlot.bitmapSize();
    // With the parameter plot closed this falls through to the stability panel's size;
    // saveForPrint asks for the size before it checks the window, so the call must work without
    // one.
    if (picture == Picture::parameterPlot && parameterPlotWindow)
        return parameterPlotWindow->bitmap(1).GetSize();
    const wxSize size = w.stabilityDiagramPanel->GetClientSize();
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

PlotExport::Painter PlotExport::painter(Picture picture, bool sharp)
{
    if (picture == Picture::beamPlot) {
        const PlotScene scene = beamPlot.scene();
        return [scene](wxDC& dc) { SceneRenderer::draw(dc, scene); };
    }
    const wxSize size = pictureSize(picture);
    // With rectangles, each run of stable pixels in a row becomes a filled shape; cachedPicture
    // would put a bitmap of the unscaled size into the output.
    const StabilityView::Marks marks =
        sharp ? StabilityView::Marks::rectangles : StabilityView::Marks::cachedPicture;
    // Unlike the scene above, which is copied into its painter, the view is only pointed to: it
    // must live until the painter runs, and the map drawn is the one present then.
    StabilityView* view = &stability;
    return [view, size, marks](wxDC& dc) { view->draw(dc, size, marks); };
}

wxBitmap PlotExport::bitmap(Picture picture, int scale)
{
    if (picture == Picture::parameterPlot && parameterPlotWindow)
        return parameterPlotWindow->bitmap(scale);
    return PictureFile::bitmap(pictureSize(picture), painter(picture, scale != 1), scale);
}

bool PlotExport::save(Picture picture, int scale, const wxString& file, wxString& reason)
{
    // Checked first because PictureFile::save would write PNG bytes under a .pdf name.
    if (wxFileName(file).GetExt().Lower() == "pdf")
        return saveForPrint(picture, scale, file, reason);
    if (picture == Picture::parameterPlot) {
        if (parameterPlotWindow)
            return parameterPlotWindow->saveImage(file, scale, reason);
        reason = "the parameter plot is not open";
        return false;
    }
    // For the diagram, an SVG needs shapes at any scale: a.svg at scale 1 is drawn sharp, a.png at
    // scale 1 from the cached marks.
    return PictureFile::save(pictureSize(picture), painter(picture, scale != 1 || wxFileName(file).GetExt().Lower() == "svg"),
                scale, picture == Picture::beamPlot ? "Beam Propagation Plot" : "Stability Diagram", file,
                reason);
}

bool PlotExport::saveForPrint(Picture picture, int scale, const wxString& file, wxString& reason)
{
    // The panel's size, within what a figure may take.
    const wxSize size = pictureSize(picture);
    PlotFigure::Request request;
    // Each side is clamped on its own, so a panel beyond the limits can change its proportions.
    request.page.width = std::clamp<double>(size.x, PageSize::minPixels, PageSize::maxPixels);
    request.page.height = std::clamp<double>(size.y, PageSize::minPixels, PageSize::maxPixels);
    std::string why;
    std::optional<Figure> figure;
    const Setup setup = design.snapshot();
    if (picture == Picture::parameterPlot) {
        if (!parameterPlotWindow) {
            reason = "the parameter plot is not open";
            return false;
        }
        // The curves the window shows, from its own sweep.
        const ParameterPlotComposer::Input& shown = parameterPlotWindow->plotInput();
        ParameterFigure::Input input;
        input.width = request.page.width;
        input.height = request.page.height;
        input.quantity = shown.quantity == ParameterPlotComposer::Quantity::halfTrace ? ParameterFigure::Quantity::halfTrace
                         : shown.quantity == ParameterPlotComposer::Quantity::gouy ? ParameterFigure::Quantity::gouy
                                                                                  : ParameterFigure::Quantity::radius;
        // The split is at the last colon, so an element name may hold colons itself: a:b:length
        // gives a:b and length. Without a colon the whole text becomes the title.
        const std::size_t colon = shown.parameter.rfind(':');
        input.xTitle = colon == std::string::npos
                           ? shown.parameter
                           : PlotFigure::titleOf(setup, shown.parameter.substr(0, colon), shown.parameter.substr(colon + 1));
        input.element = shown.element;
        // The window's existing sweep result is drawn, so the setup snapshot serves only the axis
        // title in this branch.
        figure = ParameterFigure::compose(input, parameterPlotWindow->result());
    } else {
        request.what = picture == Picture::beamPlot ? PlotFigure::What::beam : PlotFigure::What::diagram;
        figure = PlotFigure::make(setup, request, &why);
    }
    if (!figure) {
        reason = wxString::FromUTF8(why.c_str());
        return false;
    }
    const std::string ext = wxFileName(file).GetExt().Lower().ToStdString();
    const FigureWriter::Format format = ext == "svg"   ? FigureWriter::Format::svg
                                        : ext == "pdf" ? FigureWriter::Format::pdf
                                                       : FigureWriter::Format::png;
    std::string bytes;
    // Rendering goes to memory and writeFile comes last, so a failure up to here leaves an
    // existing file as it was.
    if (!FigureWriter::render(*figure, format, scale == 2 ? 2.0 : 1.0, bytes, &why)) {
        reason = wxString::FromUTF8(why.c_str());
        return false;
    }
    return PictureFile::writeFile(file, bytes, reason);
}

void PlotExport::saveImage()
{
    editor.commitCellEdit();
    PlotImageDialog choice(&w.frame, static_cast<bool>(parameterPlotWindow));
    if (choice.ShowModal() != wxID_OK)
        return;
    const wxString file = PictureFile::askImageFile(&w.frame, choice.parameterPlot()      ? "parameter-plot.png"
                                           : choice.stabilityDiagram() ? "stability-diagram.png"
                                                                       : "beam-plot.png",
                                          true);
    if (file.empty())
        return;
    const Picture picture = choice.parameterPlot()      ? Picture::parameterPlot
                            : choice.stabilityDiagram() ? Picture::stabilityDiagram
                                                        : Picture::beamPlot;
    wxString reason;
    // A .pdf name is made for print either way, because save diverts it; forPrint decides for the
    // other names.
    const bool saved = choice.forPrint() ? saveForPrint(picture, choice.scale(), file, reason)
                                         : save(picture, choice.scale(), file, reason);
    if (!saved)
        wxMessageBox(wxString::Format("The picture could not be saved to \"%s\":\n%s", file, reason),
                     "Save Plot Image", wxOK | wxICON_ERROR, &w.frame);
}

void PlotExport::copyPlot()
{
    copyPicture(Picture::beamPlot);
}

void PlotExport::copyPicture(Picture picture)
{
    editor.commitCellEdit();
    // The locker closes the clipboard when it leaves scope. Opening it first avoids drawing a
    // picture that could not be delivered.
    wxClipboardLocker clipboard;
    if (!clipboard) {
        wxMessageBox("The clipboard could not be opened.", "Copy Plot", wxOK | wxICON_ERROR, &w.frame);
        return;
    }
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap(picture, 1)));
}
