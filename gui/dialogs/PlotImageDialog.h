// The first step of "Save Plot Image ...": which picture, for a PNG file
// whether at the panel's size or at twice that size, and whether as on
// screen or for print (axes with ticks, drawn by lib/render). The file name,
// and with it the format, is asked for next.
#ifndef QUON_GUI_DIALOGS_PLOTIMAGEDIALOG_H
#define QUON_GUI_DIALOGS_PLOTIMAGEDIALOG_H

#include <wx/wx.h>

class PlotImageDialog : public wxDialog {
public:
    // The parameter plot is offered while its window is open.
    explicit PlotImageDialog(wxWindow* parent, bool parameterPlot = false);

    bool stabilityDiagram() const;  // else the beam plot
    bool parameterPlot() const;
    int scale() const;              // 1 or 2
    bool forPrint() const;          // else as on screen

    // As the user would choose.
    void choose(bool diagram, int scale);
    // 0 beam plot, 1 stability diagram, 2 parameter plot.
    void choose(int picture, int scale, bool forPrint);

private:
    wxRadioBox* picture;
    wxRadioBox* size;
    wxRadioBox* style;
};

#endif  // QUON_GUI_DIALOGS_PLOTIMAGEDIALOG_H
