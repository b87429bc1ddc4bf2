#include "gui/views/PlotExport.h"

#include "gui/views/BeamPlotView.h"
#include "gui/app/MainWindow.h"
#include "gui/dialogs/OverwriteQuestion.h"
#include "gui/dialogs/ParameterPlotWindow.h"
#include "gui/app/SetupDocument.h"
#include "gui/dialogs/PlotImageDialog.h"
#include "gui/views/SceneRenderer.h"
#include "gui/views/StabilityView.h"
#include "lib/render/figurewriter.h"
#include "lib/render/pagesize.h"
#include "lib/render/parameterfigure.h"
#include "lib/render/plotfigure.h"
#include "lib/io/replacefile.h"

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>

PlotExport::PlotExport(MainWindow& window) : w(window) {}

wxSize PlotExport::pictureSize(Picture picture) const
{
    if (picture == Picture::beamPlot)
        return w.beamPlotView->bitmapSize();
    if (picture == Picture::parameterPlot && w.parameterPlotWindow)
        return w.parameterPlotWindow->bitmap(1).GetSize();
    const wxSize size = w.stabilityDiagramPanel->GetClientSize();
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

PlotExport::Painter PlotExport::painter(Picture picture, bool sharp)
{
    if (picture == Picture::beamPlot) {
        const PlotScene scene = w.beamPlotView->scene();
        return [scene](wxDC& dc) { SceneRenderer::draw(dc, scene); };
    }
    const wxSize size = pictureSize(picture);
    const StabilityView::Marks marks =
        sharp ? StabilityView::Marks::rectangles : StabilityView::Marks::cachedPicture;
    StabilityView* view = w.stabilityView.get();
    return [view, size, marks](wxDC& dc) { view->draw(dc, size, marks); };
}

wxBitmap PlotExport::bitmap(Picture picture, int scale)
{
    if (picture == Picture::parameterPlot && w.parameterPlotWindow)
        return w.parameterPlotWindow->bitmap(scale);
    return bitmap(pictureSize(picture), painter(picture, scale != 1), scale);
}

wxBitmap PlotExport::bitmap(const wxSize& size, const Painter& paint, int scale)
{
    scale = scale == 2 ? 2 : 1;
    wxBitmap image(std::max(size.x, 1) * scale, std::max(size.y, 1) * scale, 24);
    {
        wxMemoryDC dc(image);
        dc.SetUserScale(scale, scale);
        paint(dc);
        dc.SelectObject(wxNullBitmap);
    }
    return image;
}

bool PlotExport::save(Picture picture, int scale, const wxString& file, wxString& reason)
{
    if (wxFileName(file).GetExt().Lower() == "pdf")
        return saveForPrint(picture, scale, file, reason);
    if (picture == Picture::parameterPlot) {
        if (w.parameterPlotWindow)
            return w.parameterPlotWindow->saveImage(file, scale, reason);
        reason = "the parameter plot is not open";
        return false;
    }
    return save(pictureSize(picture), painter(picture, scale != 1 || wxFileName(file).GetExt().Lower() == "svg"),
                scale, picture == Picture::beamPlot ? "Beam Propagation Plot" : "Stability Diagram", file,
                reason);
}

bool PlotExport::saveForPrint(Picture picture, int scale, const wxString& file, wxString& reason)
{
    // The panel's size, within what a figure may take.
    const wxSize size = pictureSize(picture);
    PlotFigure::Request request;
    request.page.width = std::clamp<double>(size.x, PageSize::minPixels, PageSize::maxPixels);
    request.page.height = std::clamp<double>(size.y, PageSize::minPixels, PageSize::maxPixels);
    std::string why;
    std::optional<Figure> figure;
    const Setup design = w.document->snapshot();
    if (picture == Picture::parameterPlot) {
        if (!w.parameterPlotWindow) {
            reason = "the parameter plot is not open";
            return false;
        }
        // The curves the window shows, from its own sweep.
        const ParameterPlotComposer::Input& shown = w.parameterPlotWindow->plotInput();
        ParameterFigure::Input input;
        input.width = request.page.width;
        input.height = request.page.height;
        input.quantity = shown.quantity == ParameterPlotComposer::Quantity::halfTrace ? ParameterFigure::Quantity::halfTrace
                         : shown.quantity == ParameterPlotComposer::Quantity::gouy ? ParameterFigure::Quantity::gouy
                                                                                  : ParameterFigure::Quantity::radius;
        const std::size_t colon = shown.parameter.rfind(':');
        input.xTitle = colon == std::string::npos
                           ? shown.parameter
                           : PlotFigure::titleOf(design, shown.parameter.substr(0, colon), shown.parameter.substr(colon + 1));
        input.element = shown.element;
        figure = ParameterFigure::compose(input, w.parameterPlotWindow->result());
    } else {
        request.what = picture == Picture::beamPlot ? PlotFigure::What::beam : PlotFigure::What::diagram;
        figure = PlotFigure::make(design, request, &why);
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
    if (!FigureWriter::render(*figure, format, scale == 2 ? 2.0 : 1.0, bytes, &why)) {
        reason = wxString::FromUTF8(why.c_str());
        return false;
    }
    return writeFile(file, bytes, reason);
}

bool PlotExport::save(const wxSize& size, const Painter& paint, int scale, const wxString& title,
                      const wxString& file, wxString& reason)
{
    if (wxFileName(file).GetExt().Lower() == "svg")
        return saveSvg(size, paint, title, file, reason);
    return savePng(size, paint, scale, file, reason);
}

bool PlotExport::savePng(const wxSize& size, const Painter& paint, int scale, const wxString& file,
                         wxString& reason)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxImage image = bitmap(size, paint, scale).ConvertToImage();
    wxMemoryOutputStream stream;
    if (!image.IsOk() || !image.SaveFile(stream, wxBITMAP_TYPE_PNG)) {
        reason = "the image could not be encoded";
        return false;
    }
    std::string bytes(stream.GetSize(), '\0');
    stream.CopyTo(&bytes[0], bytes.size());
    return writeFile(file, bytes, reason);
}

// The toolkit's SVG context writes only to a file of its own: it draws into a
// scratch file, which is read back whole and then saved like every file.
bool PlotExport::saveSvg(const wxSize& size, const Painter& paint, const wxString& title,
                         const wxString& file, wxString& reason)
{
    const wxString scratch = wxFileName::CreateTempFileName("quon-svg");
    if (scratch.empty()) {
        reason = "no scratch file could be made in the temporary folder";
        return false;
    }
    {
        // A failure is reported once, below, not by the toolkit as well.
        wxLogNull quiet;
        wxSVGFileDC dc(scratch, size.x, size.y, 72.0, title);
        if (dc.IsOk())
            paint(dc);
    }
    std::string bytes;
    {
        wxFFile in(scratch, "rb");
        wxFileOffset length = in.IsOpened() ? in.Length() : -1;
        if (length > 0) {
            bytes.resize(static_cast<std::size_t>(length));
            if (in.Read(&bytes[0], bytes.size()) != bytes.size())
                bytes.clear();
        }
    }
    wxRemoveFile(scratch);
    // A drawing cut short (a full temporary folder) lacks its closing tag.
    if (bytes.find("</svg>") == std::string::npos) {
        reason = "the drawing could not be composed in the temporary folder";
        return false;
    }
    return writeFile(file, bytes, reason);
}

bool PlotExport::writeFile(const wxString& file, const std::string& bytes, wxString& reason)
{
    // The name goes to the file system in its own encoding, byte for byte.
    const wxCharBuffer native = file.fn_str();
    if (native.length() == 0) {
        reason = "the name cannot be represented in the file system's encoding";
        return false;
    }
    ReplaceFile out;
    if (out.open(std::string(native.data(), native.length()))
        && out.write(bytes.data(), bytes.size()) && out.commit())
        return true;
    reason = wxString(out.failure().c_str(), *wxConvCurrent);
    return false;
}

void PlotExport::saveImage()
{
    w.commitCellEdit();
    PlotImageDialog choice(&w, static_cast<bool>(w.parameterPlotWindow));
    if (choice.ShowModal() != wxID_OK)
        return;
    const wxString file = askImageFile(&w, choice.parameterPlot()      ? "parameter-plot.png"
                                           : choice.stabilityDiagram() ? "stability-diagram.png"
                                                                       : "beam-plot.png",
                                          true);
    if (file.empty())
        return;
    const Picture picture = choice.parameterPlot()      ? Picture::parameterPlot
                            : choice.stabilityDiagram() ? Picture::stabilityDiagram
                                                        : Picture::beamPlot;
    wxString reason;
    const bool saved = choice.forPrint() ? saveForPrint(picture, choice.scale(), file, reason)
                                         : save(picture, choice.scale(), file, reason);
    if (!saved)
        wxMessageBox(wxString::Format("The picture could not be saved to \"%s\":\n%s", file, reason),
                     "Save Plot Image", wxOK | wxICON_ERROR, &w);
}

wxString PlotExport::askImageFile(wxWindow* parent, const wxString& offeredName, bool offerPdf)
{
    // Declining to replace the file of the final name goes back to a new
    // dialog for another name.
    wxString offered = offeredName;
    wxString offeredFolder;
    for (;;) {
        wxFileDialog dialog(parent, "Save Plot Image", offeredFolder, offered,
                            offerPdf ? "PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf"
                                     : "PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK || dialog.GetFilename().empty())
            return wxString();
        const wxString chosen = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
        wxString file = chosen;
        if (wxFileName(file).GetExt().empty())
            file += dialog.GetFilterIndex() == 1 ? ".svg" : dialog.GetFilterIndex() == 2 ? ".pdf" : ".png";
        if (OverwriteQuestion::allows(parent, chosen, file, "Save Plot Image"))
            return file;
        offeredFolder = dialog.GetDirectory();
        offered = dialog.GetFilename();
    }
}

void PlotExport::copyPlot()
{
    copyPicture(Picture::beamPlot);
}

void PlotExport::copyPicture(Picture picture)
{
    w.commitCellEdit();
    wxClipboardLocker clipboard;
    if (!clipboard) {
        wxMessageBox("The clipboard could not be opened.", "Copy Plot", wxOK | wxICON_ERROR, &w);
        return;
    }
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap(picture, 1)));
}
