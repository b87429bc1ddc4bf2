// The small modal dialog behind "Add Element": which kind of element to add
// and where to put it in the beam path.
#ifndef QUON_GUI_ADDELEMENT_H
#define QUON_GUI_ADDELEMENT_H

#include <wx/wx.h>

class AddElement : public wxDialog {
public:
    // The dialog always gets the default dialog style (caption, system menu,
    // close box); `style` is ignored.
    AddElement(wxWindow* parent, int id, const wxString& title,
               const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize,
               long style = wxDEFAULT_DIALOG_STYLE);

    AddElement(const AddElement&) = delete;
    AddElement& operator=(const AddElement&) = delete;

    // Modal results: 1 for "Ok"; 0 for "Cancel", the close box and Escape.
    virtual void okayPressed(wxCommandEvent& event);
    virtual void cancelPressed(wxCommandEvent& event);

    // The chosen kind as a MatrixGenerator::type value (-1 if none).
    int getSelection();
    // 0 at the end, 1 at the beginning, 2 after the selected element.
    int getPosition();

private:
    void set_properties();
    void do_layout();

protected:
    wxChoice* ElementChoice;
    wxChoice* PositionChoice;
    wxButton* OkayButton;
    wxButton* CancelButton;

    wxDECLARE_EVENT_TABLE();
};

#endif  // QUON_GUI_ADDELEMENT_H
