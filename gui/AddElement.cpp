#include "gui/AddElement.h"

#include "lib/matrixgenerator.h"

wxBEGIN_EVENT_TABLE(AddElement, wxDialog)
    EVT_BUTTON(1, AddElement::okayPressed)
    EVT_BUTTON(2, AddElement::cancelPressed)
wxEND_EVENT_TABLE()

AddElement::AddElement(wxWindow* parent, int id, const wxString& title,
                       const wxPoint& pos, const wxSize& size, long /*style*/)
    : wxDialog(parent, id, title, pos, size, wxDEFAULT_DIALOG_STYLE)
{
    ElementChoice = new wxChoice(this, wxID_ANY);
    const wxString positions[] = {"Add at the end", "Add at the beginning", "Add after selected"};
    PositionChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 3, positions);
    OkayButton = new wxButton(this, 1, "Ok");
    CancelButton = new wxButton(this, 2, "Cancel");

    set_properties();
    do_layout();

    // The catalogue lists its kinds in value order and answers "Unknown
    // Element" past the last one, so the entry index is the kind's value.
    for (int i = 0; i <= 999; ++i) {
        const std::string kind =
            MatrixGenerator::getTypeString(static_cast<MatrixGenerator::type>(i));
        if (kind == "Unknown Element") {
            break;
        }
        ElementChoice->Append(wxString::FromUTF8(kind.c_str()));
    }
    if (ElementChoice->GetCount() > 0) {
        ElementChoice->SetSelection(0);
    }
}

void AddElement::set_properties()
{
    SetTitle("Add Element");
    SetSize(wxSize(200, 100));
    PositionChoice->SetSelection(0);
    // Without a button of the standard cancel identifier the toolkit would
    // end the dialog with its own cancel code on Escape and on the close
    // box; routing both through "Cancel" keeps the result 0.
    SetEscapeId(2);
}

void AddElement::do_layout()
{
    wxBoxSizer* sizer_1 = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* sizer_6 = new wxBoxSizer(wxHORIZONTAL);
    sizer_1->Add(ElementChoice, 0, wxEXPAND, 0);
    sizer_1->Add(PositionChoice, 0, wxEXPAND, 0);
    sizer_6->Add(OkayButton, 0, 0, 0);
    sizer_6->Add(20, 20, 2, 0, 0);
    // The spacer already pushes "Cancel" to the right end; the toolkit
    // rejects right alignment inside a row with an assertion.
    sizer_6->Add(CancelButton, 0, 0, 0);
    sizer_1->Add(sizer_6, 1, wxEXPAND, 0);
    SetSizer(sizer_1);
    Layout();
}

void AddElement::okayPressed(wxCommandEvent& /*event*/)
{
    EndModal(1);
}

void AddElement::cancelPressed(wxCommandEvent& /*event*/)
{
    EndModal(0);
}

int AddElement::getSelection()
{
    return ElementChoice->GetSelection();
}

int AddElement::getPosition()
{
    return PositionChoice->GetSelection();
}
