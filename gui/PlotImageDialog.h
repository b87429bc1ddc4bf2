// The first step of "Save Plot Image ...": which picture, and for a PNG
// file whether at the panel's size or at twice that size. The file name,
// and with it the format, is asked for next.
#ifndef QUON_GUI_PLOTIMAGEDIALOG_H
#define QUON_GUI_PLOTIMAGEDIALOG_H

#include <wx/wx.h>

class PlotImageDialog : public wxDialog {
public:
    explicit PlotImageDialog(wxWindow* parent);

    bool stabilityDiagram() const;  // else the beam plot
    int scale() const;              // 1 or 2

    // As the user would choose.
    void choose(bool diagram, int scale);

private:
    wxRadioBox* picture;
    wxRadioBox* size;
};

#endif  // QUON_GUI_PLOTIMAGEDIALOG_H
