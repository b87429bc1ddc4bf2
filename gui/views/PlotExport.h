// Pictures of the result panels as files and on the clipboard: the beam plot
// or the stability diagram as a PNG image (at the panel's size or twice it)
// or as an SVG drawing, drawn by the same code that paints the panel; or,
// for print, the beam plot, the diagram or the parameter plot as SVG, PDF or
// PNG with axes and ticks, drawn by lib/render as quon-cli plot draws them.
// A file is replaced only when the new one is complete.
//
// Works on the window's beam plot view, stability view and their panels.
#ifndef QUON_GUI_VIEWS_PLOTEXPORT_H
#define QUON_GUI_VIEWS_PLOTEXPORT_H

#include <wx/wx.h>

#include <functional>
#include <string>

class MainWindow;

class PlotExport {
public:
    enum class Picture { beamPlot, stabilityDiagram, parameterPlot };

    explicit PlotExport(MainWindow& window);

    // "Save Plot Image ...": asks which picture and size, then for the file;
    // a ".svg" name saves a drawing, any other an image (".png" is added to
    // a name without extension). A failure is reported in a message box.
    void saveImage();
    // "Copy Plot": the beam plot as a bitmap on the clipboard.
    void copyPlot();
    // The picture chosen as a bitmap on the clipboard ("Copy Stability
    // Diagram"), as the panel shows it.
    void copyPicture(Picture picture);

    // Saves the picture to `file`: an SVG drawing when the name ends in
    // ".svg" (any case), a PDF for print when it ends in ".pdf", else a PNG
    // image drawn `scale` times (1 or 2) the panel's size. False, with the
    // reason, when the file was not replaced.
    bool save(Picture picture, int scale, const wxString& file, wxString& reason);
    // The picture for print at the panel's size, its format from the name
    // (".svg", ".pdf", else PNG `scale` times the size).
    bool saveForPrint(Picture picture, int scale, const wxString& file, wxString& reason);

    // The picture as the panel shows it, `scale` times its size.
    wxBitmap bitmap(Picture picture, int scale);

    // What every window that exports a plot shares: how to draw it on a
    // context of its size.
    using Painter = std::function<void(wxDC&)>;
    // The picture `scale` (1 or 2) times `size`.
    static wxBitmap bitmap(const wxSize& size, const Painter& paint, int scale);
    // As save above for any picture; `title` names an SVG drawing.
    static bool save(const wxSize& size, const Painter& paint, int scale, const wxString& title,
                     const wxString& file, wxString& reason);
    // Asks for the name of an image file (PNG or SVG, and PDF when
    // `offerPdf`; ".png" added to a name without extension) and whether to
    // replace one that exists; empty when the person cancels.
    static wxString askImageFile(wxWindow* parent, const wxString& offered, bool offerPdf = false);
    // Replaces `file` with `bytes` only once they are all written.
    static bool writeFile(const wxString& file, const std::string& bytes, wxString& reason);

private:
    MainWindow& w;

    // The panel's size and how to draw the picture on a context of that
    // size; `sharp` asks for the stable region as shapes (a vector file, a
    // scaled image) rather than the screen's cached picture.
    wxSize pictureSize(Picture picture) const;
    Painter painter(Picture picture, bool sharp);

    static bool savePng(const wxSize& size, const Painter& paint, int scale, const wxString& file,
                        wxString& reason);
    static bool saveSvg(const wxSize& size, const Painter& paint, const wxString& title,
                        const wxString& file, wxString& reason);
};

#endif  // QUON_GUI_VIEWS_PLOTEXPORT_H
