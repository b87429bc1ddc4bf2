/*
 * Shows three radio boxes and turns their selected rows into the values the getters return. The
 * row order ties the parts together: the constructor fixes it, the getters compare with row
 * numbers and both choose() overloads set them, so a row that is inserted or moved must be
 * followed in all of them.
 */
#include "gui/dialogs/PlotImageDialog.h"

PlotImageDialog::PlotImageDialog(wxWindow* parent, bool parameterPlot)
    : wxDialog(parent, wxID_ANY, "Save Plot Image")
{
    const wxString pictures[] = {"Beam propagation plot", "Stability diagram", "Parameter plot"};
    picture = new wxRadioBox(this, wxID_ANY, "Picture", wxDefaultPosition, wxDefaultSize, 3,
                             pictures, 1, wxRA_SPECIFY_COLS);
    // Greyed out rather than left out, so the row numbers are the same with or without a parameter
    // plot.
    picture->Enable(2, parameterPlot);
    const wxString sizes[] = {"As on screen", "Twice as large"};
    size = new wxRadioBox(this, wxID_ANY, "PNG size", wxDefaultPosition, wxDefaultSize, 2, sizes,
                          1, wxRA_SPECIFY_COLS);
    const wxString styles[] = {"As on screen", "For print: axes with ticks"};
    style = new wxRadioBox(this, wxID_ANY, "Style", wxDefaultPosition, wxDefaultSize, 2, styles, 1,
                           wxRA_SPECIFY_COLS);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(picture, 0, wxEXPAND | wxALL, 8);
    column->Add(size, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(style, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(new wxStaticText(this, wxID_ANY,
                                 "The file name chooses the format: .png, .svg or .pdf\n"
                                 "(a PDF is always drawn for print)."),
                0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
}

bool PlotImageDialog::stabilityDiagram() const
{
    return picture->GetSelection() == 1;
}

bool PlotImageDialog::parameterPlot() const
{
    return picture->GetSelection() == 2;
}

bool PlotImageDialog::forPrint() const
{
    return style->GetSelection() == 1;
}

int PlotImageDialog::scale() const
{
    return size->GetSelection() == 1 ? 2 : 1;
}

void PlotImageDialog::choose(bool diagram, int scale)
{
    // Reaches rows 0 and 1 only, and leaves the style as it was.
    picture->SetSelection(diagram ? 1 : 0);
    size->SetSelection(scale == 2 ? 1 : 0);
}

void PlotImageDialog::choose(int which, int scale, bool print)
{
    // The range is tested first because -1 cast to unsigned would be a huge row number. A row out
    // of range or greyed out leaves the picture as it was; size and style are still set.
    if (which >= 0 && which < 3 && picture->IsItemEnabled(static_cast<unsigned>(which)))
        picture->SetSelection(which);
    size->SetSelection(scale == 2 ? 1 : 0);
    style->SetSelection(print ? 1 : 0);
}
