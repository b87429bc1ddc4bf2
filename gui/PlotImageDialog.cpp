/*
 * Builds a dialog of two radio boxes and translates their selections into the values a caller
 * needs. The two accessors and choose() rely on the order of the entries: index 1 is the stability
 * diagram in the first box and the double size in the second, so reordering the texts means
 * changing all three.
 */
#include "gui/PlotImageDialog.h"

PlotImageDialog::PlotImageDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Save Plot Image")
{
    const wxString pictures[] = {"Beam propagation plot", "Stability diagram"};
    picture = new wxRadioBox(this, wxID_ANY, "Picture", wxDefaultPosition, wxDefaultSize, 2,
                             pictures, 1, wxRA_SPECIFY_COLS);
    const wxString sizes[] = {"As on screen", "Twice as large"};
    size = new wxRadioBox(this, wxID_ANY, "PNG size", wxDefaultPosition, wxDefaultSize, 2, sizes,
                          1, wxRA_SPECIFY_COLS);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(picture, 0, wxEXPAND | wxALL, 8);
    column->Add(size, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(new wxStaticText(this, wxID_ANY,
                                 "The file name chooses the format: .png or .svg."),
                0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    // The standard buttons end ShowModal() with wxID_OK or wxID_CANCEL by themselves, so no
    // handlers are needed.
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
}

bool PlotImageDialog::stabilityDiagram() const
{
    return picture->GetSelection() == 1;
}

int PlotImageDialog::scale() const
{
    return size->GetSelection() == 1 ? 2 : 1;
}

void PlotImageDialog::choose(bool diagram, int scale)
{
    picture->SetSelection(diagram ? 1 : 0);
    size->SetSelection(scale == 2 ? 1 : 0);
}
