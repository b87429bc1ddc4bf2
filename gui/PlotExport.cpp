/*
 * Turns the beam plot or the stability diagram into a PNG file, an SVG file or a clipboard bitmap.
 * A painter closure draws the chosen picture on whatever device context it is given, so the three
 * outputs share one way of drawing. Both file formats end up as bytes in memory, which writeFile()
 * puts in place through ReplaceFile. A failing step returns false with a reason, and saveImage()
 * shows it.
 */
#include "gui/PlotExport.h"

#include "gui/BeamPlotView.h"
#include "gui/MainWindow.h"
#include "gui/OverwriteQuestion.h"
#include "gui/PlotImageDialog.h"
#include "gui/SceneRenderer.h"
#include "gui/StabilityView.h"
#include "lib/replacefile.h"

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
    const wxSize size = w.stabilityDiagramPanel->GetClientSize();
    // A panel collapsed to 0 x 40 counts as 1 x 40, because a bitmap needs at least one pixel each
    // way.
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

PlotExport::Painter PlotExport::painter(Picture picture, bool sharp)
{
    if (picture == Picture::beamPlot) {
        // The scene is captured by value, so this painter no longer needs the view. The stability
        // painter below holds a plain pointer instead and may run only while the window still has
        // that view.
        const PlotScene scene = w.beamPlotView->scene();
        return [scene](wxDC& dc) { SceneRenderer::draw(dc, scene); };
    }
    const wxSize size = pictureSize(picture);
    // The cached marks are a picture made of pixels; a sharp painter draws rectangles instead,
    // which stay crisp when enlarged or written as SVG.
    const StabilityView::Marks marks =
        sharp ? StabilityView::Marks::rectangles : StabilityView::Marks::cachedPicture;
    StabilityView* view = w.stabilityView.get();
    return [view, size, marks](wxDC& dc) { view->draw(dc, size, marks); };
}

wxBitmap PlotExport::bitmap(Picture picture, int scale)
{
    // Anything but 2 counts as 1, so a scale of 0 or 3 still gives a valid bitmap.
    scale = scale == 2 ? 2 : 1;
    const wxSize size = pictureSize(picture);
    wxBitmap image(size.x * scale, size.y * scale, 24);
    {
        wxMemoryDC dc(image);
        // The painter keeps working in panel coordinates: at scale 2 a 400 x 300 panel fills an
        // 800 x 600 bitmap without the drawing code knowing.
        dc.SetUserScale(scale, scale);
        painter(picture, scale != 1)(dc);
        // The bitmap is released from the context before it is returned, since it should not be
        // used elsewhere while still selected.
        dc.SelectObject(wxNullBitmap);
    }
    return image;
}

bool PlotExport::save(Picture picture, int scale, const wxString& file, wxString& reason)
{
    // The extension alone decides, in any letter case: "plot.SVG" is a drawing and every other
    // extension gets PNG data. The scale has no effect on an SVG.
    if (wxFileName(file).GetExt().Lower() == "svg")
        return saveSvg(picture, file, reason);
    return savePng(picture, scale, file, reason);
}

bool PlotExport::savePng(Picture picture, int scale, const wxString& file, wxString& reason)
{
    // The toolkit can only encode PNG once a handler is registered. It takes ownership of the
    // handler, and the check keeps a second save from adding another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxImage image = bitmap(picture, scale).ConvertToImage();
    wxMemoryOutputStream stream;
    if (!image.IsOk() || !image.SaveFile(stream, wxBITMAP_TYPE_PNG)) {
        reason = "the image could not be encoded";
        return false;
    }
    // CopyTo() fills a buffer that already exists, so the string gets its full length first.
    std::string bytes(stream.GetSize(), '\0');
    stream.CopyTo(&bytes[0], bytes.size());
    return writeFile(file, bytes, reason);
}

// The toolkit's SVG context writes only to a file of its own: it draws into a
// scratch file, which is read back whole and then saved like every file.
bool PlotExport::saveSvg(Picture picture, const wxString& file, wxString& reason)
{
    // This call also creates the file, so every way out after it has to come past the
    // wxRemoveFile() below.
    const wxString scratch = wxFileName::CreateTempFileName("quon-svg");
    if (scratch.empty()) {
        reason = "no scratch file could be made in the temporary folder";
        return false;
    }
    const wxSize size = pictureSize(picture);
    {
        // A failure is reported once, below, not by the toolkit as well.
        wxLogNull quiet;
        // The context writes the end of the document when it is destroyed. The enclosing block
        // must therefore close before the scratch file is read, or the closing tag tested below
        // would be missing.
        wxSVGFileDC dc(scratch, size.x, size.y, 72.0,
                       picture == Picture::beamPlot ? "Beam Propagation Plot" : "Stability Diagram");
        if (dc.IsOk())
            painter(picture, true)(dc);
    }
    std::string bytes;
    {
        wxFFile in(scratch, "rb");
        // A file that cannot be opened counts as length -1. That case, an empty file and a short
        // read all leave bytes empty, so the one test for the closing tag catches them together.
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
    // The chain stops at the first step that fails, so commit() runs only after a complete write,
    // and failure() is asked for the text afterwards.
    if (out.open(std::string(native.data(), native.length()))
        && out.write(bytes.data(), bytes.size()) && out.commit())
        return true;
    reason = wxString(out.failure().c_str(), *wxConvCurrent);
    return false;
}

void PlotExport::saveImage()
{
    w.commitCellEdit();
    PlotImageDialog choice(&w);
    if (choice.ShowModal() != wxID_OK)
        return;
    // Declining to replace the file of the final name goes back to a new
    // dialog for another name.
    wxString offered = choice.stabilityDiagram() ? "stability-diagram.png" : "beam-plot.png";
    wxString offeredFolder;
    wxString file;
    for (;;) {
        wxFileDialog dialog(&w, "Save Plot Image", offeredFolder, offered,
                            "PNG image (*.png)|*.png|SVG drawing (*.svg)|*.svg",
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK || dialog.GetFilename().empty())
            return;
        const wxString chosen = dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
        file = chosen;
        // A typed extension wins over the filter. Without one, "plot" becomes "plot.svg" under the
        // second filter (index 1) and "plot.png" otherwise.
        if (wxFileName(file).GetExt().empty())
            file += dialog.GetFilterIndex() == 1 ? ".svg" : ".png";
        // The file dialog's own prompt knew only the chosen name. The final name can differ by the
        // added extension, so both are passed on.
        if (OverwriteQuestion::allows(&w, chosen, file, "Save Plot Image"))
            break;
        offeredFolder = dialog.GetDirectory();
        offered = dialog.GetFilename();
    }
    const Picture picture = choice.stabilityDiagram() ? Picture::stabilityDiagram : Picture::beamPlot;
    wxString reason;
    if (!save(picture, choice.scale(), file, reason))
        wxMessageBox(wxString::Format("The picture could not be saved to \"%s\":\n%s", file, reason),
                     "Save Plot Image", wxOK | wxICON_ERROR, &w);
}

void PlotExport::copyPlot()
{
    w.commitCellEdit();
    wxClipboardLocker clipboard;
    if (!clipboard) {
        wxMessageBox("The clipboard could not be opened.", "Copy Plot", wxOK | wxICON_ERROR, &w);
        return;
    }
    // The clipboard takes ownership of the data object, so it is not deleted here; the locker
    // closes the clipboard on return.
    wxTheClipboard->SetData(new wxBitmapDataObject(bitmap(Picture::beamPlot, 1)));
}
