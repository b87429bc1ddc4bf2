#include "gui/dialogs/About.h"

wxBEGIN_EVENT_TABLE(About, wxDialog)
    EVT_BUTTON(1, About::okayPressed)
wxEND_EVENT_TABLE()

About::About(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
             const wxSize& size, long /*style*/)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE)
{
    label_1 = new wxStaticText(this, wxID_ANY,
                               "\nQuon Version 0.9.0\n\nWritten by the Quon developers",
                               wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE);
    buttonOK = new wxButton(this, 1, "OK");
    set_properties();
    do_layout();
}

void About::set_properties()
{
    SetTitle("About Quon");
    SetSize(wxSize(298, 148));
    label_1->SetMinSize(wxSize(400, 96));
}

void About::do_layout()
{
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(label_1, 1, wxEXPAND, 0);
    sizer->Add(buttonOK, 0, wxEXPAND, 0);
    SetSizer(sizer);
    Layout();
}

// Shown modally by the Help menu; shown any other way it is simply hidden,
// so that the button always closes the box.
void About::okayPressed(wxCommandEvent& /*event*/)
{
    if (IsModal()) {
        EndModal(1);
    } else {
        SetReturnCode(1);
        Hide();
    }
}
