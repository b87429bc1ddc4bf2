// Pictures of the result panels as files and on the clipboard: the beam plot
// or the stability diagram as a PNG image (at the panel's size or twice it)
// or as an SVG drawing, drawn by the same code that paints the panel; or,
// for print, the beam plot, the diagram or the parameter plot as SVG, PDF or
// PNG with axes and ticks, drawn by lib/render as quon-cli plot draws them.
// A file is replaced only when the new one is complete.
//
// Works on the window's beam plot view, stability view and their panels, and
// on the parameter plot's window while it is open.
#ifndef QUON_GUI_VIEWS_PLOTEXPORT_H
#define QUON_GUI_VIEWS_PLOTEXPORT_H

#include <wx/wx.h>
#include <wx/weakref.h>

#include "gui/views/PictureFile.h"

struct WindowParts;
class BeamPlotView;
class ElementEditor;
class ParameterPlotWindow;
class StabilityView;
class WindowDesign;

class PlotExport {
public:
    enum class Picture { beamPlot, stabilityDiagram, parameterPlot };

    // The parameter plot is exported while its window is open.
    PlotExport(WindowParts& window, BeamPlotView& beamPlot, StabilityView& stability,
               ElementEditor& editor, const WindowDesign& design,
               const wxWeakRef<ParameterPlotWindow>& parameterPlotWindow);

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

private:
    using Painter = PictureFile::Painter;

    WindowParts& w;
    BeamPlotView& beamPlot;
    StabilityView& stability;
    ElementEditor& editor;
    const WindowDesign& design;
    const wxWeakRef<ParameterPlotWindow>& parameterPlotWindow;

    // The panel's size and how to draw the picture on a context of that
    // size; `sharp` asks for the stable region as shapes (a vector file, a
    // scaled image) rather than the screen's cached picture.
    wxSize pictureSize(Picture picture) const;
    Painter painter(Picture picture, bool sharp);
};

#endif  // QUON_GUI_VIEWS_PLOTEXPORT_H
