#include "gui/dialogs/MisalignmentWindow.h"

#include "lib/render/beamtable.h"
#include "lib/io/numbertext.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cmath>
#include <cstddef>

namespace {

// Enough to stand out from the grid's white, in light and dark themes alike.
const wxColour worstColour(255, 200, 120);

}  // namespace

void MisalignmentWindow::open(wxWindow* owner, wxWeakRef<MisalignmentWindow>& window, const Setup& design)
{
    if (!window)
        window = new MisalignmentWindow(owner, design);
    else
        window->follow(design);
    window->Show();
    window->Raise();
}

MisalignmentWindow::MisalignmentWindow(wxWindow* owner, const Setup& initial)
    : wxFrame(owner, wxID_ANY, "Misalignment", wxDefaultPosition, wxSize(800, 320),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT)
{
    panel = new wxPanel(this);
    const wxString planes[] = {"x", "y"};
    plane = new wxChoice(panel, planeId, wxDefaultPosition, wxDefaultSize, 2, planes);
    plane->SetSelection(0);
    tilt = new wxTextCtrl(panel, tiltId, "1");
    message = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    grid = new wxGrid(panel, wxID_ANY);
    grid->CreateGrid(0, 0);
    grid->EnableEditing(false);
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);
    wxButton* copyButton = new wxButton(panel, copyId, "Copy");

    wxBoxSizer* options = new wxBoxSizer(wxHORIZONTAL);
    options->Add(new wxStaticText(panel, wxID_ANY, "Plane:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    options->Add(plane, 0, wxRIGHT, 15);
    options->Add(new wxStaticText(panel, wxID_ANY, wxString::FromUTF8("Tilt of each mirror (\u00b5rad):")), 0,
                 wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    options->Add(tilt, 0, 0, 0);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(options, 0, wxALL, 5);
    column->Add(new wxStaticText(panel, wxID_ANY,
                                 wxString::FromUTF8("Offset of the optical axis (\u00b5m) where the beam leaves "
                                                    "each element, for each mirror tilted alone:")),
                0, wxLEFT | wxRIGHT, 5);
    column->Add(message, 0, wxALL, 5);
    column->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(copyButton, 0, wxALL, 5);
    panel->SetSizer(column);

    Bind(wxEVT_BUTTON, &MisalignmentWindow::copy, this, copyId);
    Bind(wxEVT_CHOICE, &MisalignmentWindow::optionChanged, this, planeId);
    Bind(wxEVT_TEXT, &MisalignmentWindow::optionChanged, this, tiltId);
    follow(initial);
}

void MisalignmentWindow::follow(const Setup& next)
{
    design = next;
    refresh();
}

void MisalignmentWindow::refresh()
{
    // A tilt that is not wholly a number shows the table of no tilt.
    double urad = 0.0;
    // The buffer points into the string's own cache: keep the string.
    const wxString text = tilt->GetValue();
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (!numbertext::parseWholeNumber(std::string(utf8.data(), utf8.length()), urad) || !std::isfinite(urad))
        urad = 0.0;
    misalignmenttable::Table table =
        misalignmenttable::make(design, plane->GetSelection() == 1 ? Q::y : Q::x, urad);
    std::string lines = misalignmenttable::tsv(table);
    // The window follows every re-entry of the evaluation chain; most of
    // them bring the numbers it already shows.
    if (lines == tsv && table.message == shown.message && table.worstRow == shown.worstRow
        && table.worstColumn == shown.worstColumn)
        return;
    shown = std::move(table);
    tsv = std::move(lines);
    message->SetLabel(wxString::FromUTF8(shown.message.c_str()));

    wxGridUpdateLocker noFlicker(grid);
    if (grid->GetNumberRows() > 0)
        grid->DeleteRows(0, grid->GetNumberRows());
    if (grid->GetNumberCols() > 0)
        grid->DeleteCols(0, grid->GetNumberCols());
    grid->AppendCols(static_cast<int>(shown.elements.size()));
    grid->AppendRows(static_cast<int>(shown.mirrors.size()));
    for (std::size_t c = 0; c < shown.elements.size(); ++c)
        grid->SetColLabelValue(static_cast<int>(c), wxString::FromUTF8(shown.elements[c].c_str()));
    for (std::size_t r = 0; r < shown.mirrors.size(); ++r) {
        const int row = static_cast<int>(r);
        grid->SetRowLabelValue(row, wxString::FromUTF8(shown.mirrors[r].c_str()));
        for (std::size_t c = 0; c < shown.offsets[r].size(); ++c) {
            const double v = shown.offsets[r][c];
            const int col = static_cast<int>(c);
            grid->SetCellValue(row, col, std::isnan(v) ? wxString() : wxString::FromUTF8(beamtable::number(v).c_str()));
            grid->SetCellBackgroundColour(row, col, row == shown.worstRow && col == shown.worstColumn
                                                        ? worstColour
                                                        : grid->GetDefaultCellBackgroundColour());
        }
    }
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);
    grid->AutoSizeColumns(false);
    panel->Layout();
}

void MisalignmentWindow::optionChanged(wxCommandEvent& /*event*/)
{
    refresh();
}

void MisalignmentWindow::copy(wxCommandEvent& /*event*/)
{
    wxClipboardLocker clipboard;
    if (!clipboard) {
        wxMessageBox("The clipboard could not be opened.", "Copy", wxOK | wxICON_ERROR, this);
        return;
    }
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(tsv.c_str())));
}
