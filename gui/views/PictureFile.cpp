/*
 * Turns a drawing callback into a bitmap, a PNG file or an SVG file, and asks the user for the
 * file name. The name's extension picks the encoder, and both encoders build the complete contents
 * in memory before handing them to writeFile, so a failed encoding leaves the target alone. No
 * state is kept between calls; a failed save comes back as false with the text in reason.
 */
#include "gui/views/PictureFile.h"

#include "gui/dialogs/OverwriteQuestion.h"
#include "lib/io/replacefile.h"

#include <wx/dcmemory.h>
#include <wx/dcsvg.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>

wxBitmap PictureFile::bitmap(const wxSize& size, const Painter& paint, int scale)
{
    // Only 2 doubles the picture; any other value, 0 and 3 included, counts as 1.
    scale = scale == 2 ? 2 : 1;
    // Each side is raised to 1 before scaling, since a bitmap needs a positive size: 0 by 300 at
    // scale 2 becomes 2 by 600.
    wxBitmap image(std::max(size.x, 1) * scale, std::max(size.y, 1) * scale, 24);
    {
        wxMemoryDC dc(image);
        dc.SetUserScale(scale, scale);
        paint(dc);
        // The bitmap has to leave the context before anyone reads or converts it.
        dc.SelectObject(wxNullBitmap);
    }
    return image;
}

bool PictureFile::save(const wxSize& size, const Painter& paint, int scale, const wxString& title,
                      const wxString& file, wxString& reason)
{
    if (wxFileName(file).GetExt().Lower() == "svg")
        return saveSvg(size, paint, title, file, reason);
    // Every extension but svg ends here, so a .pdf name would get PNG bytes; PlotExport::save
    // takes such names out first.
    return savePng(size, paint, scale, file, reason);
}

bool PictureFile::savePng(const wxSize& size, const Painter& paint, int scale, const wxString& file,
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
bool PictureFile::saveSvg(const wxSize& size, const Painter& paint, const wxString& title,
                         const wxString& file, wxString& reason)
{
    // The call creates the file as well as naming it, so it has to be removed below whether or not
    // the drawing succeeded.
    const wxString scratch = wxFileName::CreateTempFileName("quon-svg");
    if (scratch.empty()) {
        reason = "no scratch file could be made in the temporary folder";
        return false;
    }
    {
        // A failure is reported once, below, not by the toolkit as well.
        wxLogNull quiet;
        // The context's destructor writes the closing tags, so this block must end before the file
        // is read.
        wxSVGFileDC dc(scratch, size.x, size.y, 72.0, title);
        if (dc.IsOk())
            paint(dc);
    }
    std::string bytes;
    {
        wxFFile in(scratch, "rb");
        // An unopened file counts as length -1 and, like an empty file or a short read, leaves
        // bytes empty for the closing tag check to reject.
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

bool PictureFile::writeFile(const wxString& file, const std::string& bytes, wxString& reason)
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

wxString PictureFile::askImageFile(wxWindow* parent, const wxString& offeredName, bool offerPdf)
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
        // The filter matters only for a name without extension: plot under the second filter
        // (index 1) becomes plot.svg, while beam.v2 already has the extension v2 and gets nothing
        // added.
        if (wxFileName(file).GetExt().empty())
            file += dialog.GetFilterIndex() == 1 ? ".svg" : dialog.GetFilterIndex() == 2 ? ".pdf" : ".png";
        // The added extension can turn the name into that of another, existing file, so the
        // question gets both names.
        if (OverwriteQuestion::allows(parent, chosen, file, "Save Plot Image"))
            return file;
        offeredFolder = dialog.GetDirectory();
        offered = dialog.GetFilename();
    }
}
