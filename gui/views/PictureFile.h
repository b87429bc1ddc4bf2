// A picture drawn by the toolkit as a file or a bitmap: what every window
// that exports a plot shares. A file is replaced only when the new one is
// complete.
#ifndef QUON_GUI_VIEWS_PICTUREFILE_H
#define QUON_GUI_VIEWS_PICTUREFILE_H

#include <wx/wx.h>

#include <functional>
#include <string>

class PictureFile {
public:
    // How to draw the picture on a context of its size.
    using Painter = std::function<void(wxDC&)>;

    // The picture `scale` (1 or 2) times `size`.
    static wxBitmap bitmap(const wxSize& size, const Painter& paint, int scale);
    // An SVG drawing when the name ends in ".svg" (any case; `title` names
    // it), else a PNG image `scale` times `size`. False, with the reason,
    // when the file was not replaced.
    static bool save(const wxSize& size, const Painter& paint, int scale, const wxString& title,
                     const wxString& file, wxString& reason);
    // Asks for the name of an image file (PNG or SVG, and PDF when
    // `offerPdf`; ".png" added to a name without extension) and whether to
    // replace one that exists; empty when the person cancels.
    static wxString askImageFile(wxWindow* parent, const wxString& offered, bool offerPdf = false);
    // Replaces `file` with `bytes` only once they are all written.
    static bool writeFile(const wxString& file, const std::string& bytes, wxString& reason);

private:
    static bool savePng(const wxSize& size, const Painter& paint, int scale, const wxString& file,
                        wxString& reason);
    static bool saveSvg(const wxSize& size, const Painter& paint, const wxString& title,
                        const wxString& file, wxString& reason);
};

#endif  // QUON_GUI_VIEWS_PICTUREFILE_H
