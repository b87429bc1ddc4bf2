// View > Misalignment ...: a window beside the main window with the table
// of misalignmenttable: each mirror tilted on its own by the angle typed
// (urad) in the plane chosen, against the offset of the optical axis (um)
// at every element, the largest offset highlighted. It follows every change
// of the design while it is open; "Copy" puts the table on the clipboard as
// tab-separated text.
#ifndef QUON_GUI_DIALOGS_MISALIGNMENTWINDOW_H
#define QUON_GUI_DIALOGS_MISALIGNMENTWINDOW_H

#include <wx/wx.h>
#include <wx/grid.h>
#include <wx/weakref.h>

#include <string>

#include "lib/render/misalignmenttable.h"
#include "lib/design/setup.h"

class MisalignmentWindow : public wxFrame {
public:
    // Brings up the window of `owner` (the one in `window`, or a new one
    // kept there) showing `design`.
    static void open(wxWindow* owner, wxWeakRef<MisalignmentWindow>& window, const Setup& design);

    MisalignmentWindow(wxWindow* owner, const Setup& design);

    // Shows the table of `design`; the grid is rebuilt only when it changed.
    void follow(const Setup& design);

    const misalignmenttable::Table& table() const { return shown; }
    const std::string& text() const { return tsv; }

    static constexpr int copyId = wxID_COPY;
    static constexpr int planeId = wxID_HIGHEST + 71;
    static constexpr int tiltId = wxID_HIGHEST + 72;

private:
    wxPanel* panel;
    wxChoice* plane;
    wxTextCtrl* tilt;
    wxStaticText* message;
    wxGrid* grid;
    Setup design;
    misalignmenttable::Table shown;
    std::string tsv;

    void refresh();
    void copy(wxCommandEvent& event);
    void optionChanged(wxCommandEvent& event);
};

#endif  // QUON_GUI_DIALOGS_MISALIGNMENTWINDOW_H
