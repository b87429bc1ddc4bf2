/*
 * Shows the evaluated beam in a read-only grid and keeps the same table as text for export. open
 * creates the window or reuses the living one, and a new window subscribes to the evaluation,
 * whose notifications run follow. That method stores the summary and the table text and refills
 * the grid only if one of them differs. Copying and saving run beforeExport first, which may bring
 * such an update, and then use the stored text, not the grid.
 */
#include "gui/dialogs/BeamTableWindow.h"

#include "lib/render/beamtable.h"
#include "lib/analysis/beamanalysis.h"
#include "lib/io/replacefile.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/filename.h>

#include <vector>

void BeamTableWindow::open(wxWindow* owner, wxWeakRef<BeamTableWindow>& window,
                           Evaluation& evaluation, std::function<void()> beforeExport)
{
    // The weak reference becomes null when the window is destroyed, as closing a frame does by
    // default, so the next call creates a new one.
    if (!window) {
        window = new BeamTableWindow(owner, evaluation.analysis(), std::move(beforeExport));
        // The callback captures a plain pointer to the window, so the subscription is stored in
        // that same window and shares its lifetime.
        BeamTableWindow* table = window;
        table->evaluated =
            evaluation.subscribe([table](const Evaluation& e) { table->follow(e.analysis()); });
    } else {
        window->follow(evaluation.analysis());
    }
    window->Show();
    window->Raise();
}

BeamTableWindow::BeamTableWindow(wxWindow* owner, const BeamAnalysis& analysis,
                                 std::function<void()> beforeExport)
    : wxFrame(owner, wxID_ANY, "Beam at Elements", wxDefaultPosition, wxSize(900, 360),
              wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT),
      beforeExport(std::move(beforeExport))
{
    panel = new wxPanel(this);
    matrices = new wxStaticText(panel, wxID_ANY, wxEmptyString);
    grid = new wxGrid(panel, wxID_ANY);
    const beamtable::Row names = beamtable::header();
    // The columns are fixed here; follow changes only the number of rows, so no row may have more
    // cells than the header.
    grid->CreateGrid(0, static_cast<int>(names.size()));
    grid->EnableEditing(false);
    grid->HideRowLabels();
    for (std::size_t k = 0; k < names.size(); ++k)
        grid->SetColLabelValue(static_cast<int>(k), wxString::FromUTF8(names[k].c_str()));
    wxButton* copyButton = new wxButton(panel, copyId, "Copy");
    wxButton* saveButton = new wxButton(panel, saveId, "Save ...");

    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(copyButton, 0, wxRIGHT, 5);
    buttons->Add(saveButton, 0, 0, 0);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(matrices, 0, wxALL, 5);
    column->Add(grid, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    column->Add(buttons, 0, wxALL, 5);
    panel->SetSizer(column);

    // Button events travel up from the panel to the frame, where the identifiers tell the two
    // apart.
    Bind(wxEVT_BUTTON, &BeamTableWindow::copy, this, copyId);
    Bind(wxEVT_BUTTON, &BeamTableWindow::save, this, saveId);
    follow(analysis);
}

void BeamTableWindow::follow(const BeamAnalysis& analysis)
{
    std::string lines;
    for (const std::string& line : beamtable::summary(analysis))
        lines += (lines.empty() ? "" : "\n") + line;
    std::string table = beamtable::tsv(analysis);
    // The window follows every re-entry of the evaluation chain; most of
    // them bring the numbers it already shows.
    if (lines == summaryText && table == tsv)
        return;
    summaryText = lines;
    tsv = std::move(table);
    matrices->SetLabel(wxString::FromUTF8(summaryText.c_str()));

    const std::vector<beamtable::Row> rows = beamtable::rows(analysis);
    // Holds back repainting until the method returns, through the row changes, the cells and the
    // column widths.
    wxGridUpdateLocker noFlicker(grid);
    const int have = grid->GetNumberRows();
    const int want = static_cast<int>(rows.size());
    // Only the difference in rows is removed or added at the end: from 5 to 3 deletes two starting
    // at index 3, from 3 to 5 appends two.
    if (have > want)
        grid->DeleteRows(want, have - want);
    else if (want > have)
        grid->AppendRows(want - have);
    for (int r = 0; r < want; ++r) {
        const beamtable::Row& row = rows[static_cast<std::size_t>(r)];
        for (std::size_t c = 0; c < row.size(); ++c)
            grid->SetCellValue(r, static_cast<int>(c), wxString::FromUTF8(row[c].c_str()));
    }
    // With false the fitted widths do not become minimum widths, so a column can still be made
    // narrower.
    grid->AutoSizeColumns(false);
    panel->Layout();
}

bool BeamTableWindow::saveTo(const wxString& file, wxString& reason) const
{
    // The name goes to the file system in its own encoding, byte for byte.
    const wxCharBuffer native = file.fn_str();
    // An empty result means the conversion failed, or that the name was empty to begin with.
    if (native.length() == 0) {
        reason = "the name cannot be represented in the file system's encoding";
        return false;
    }
    ReplaceFile out;
    // The chain stops at the first failure, so commit is reached only after the whole text was
    // written.
    if (out.open(std::string(native.data(), native.length())) && out.write(tsv.data(), tsv.size())
        && out.commit())
        return true;
    reason = wxString(out.failure().c_str(), *wxConvCurrent);
    return false;
}

void BeamTableWindow::copy(wxCommandEvent& /*event*/)
{
    if (beforeExport)
        beforeExport();
    // The locker closes the clipboard again when the method returns.
    wxClipboardLocker clipboard;
    if (!clipboard) {
        wxMessageBox("The clipboard could not be opened.", "Copy", wxOK | wxICON_ERROR, this);
        return;
    }
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(tsv.c_str())));
}

void BeamTableWindow::save(wxCommandEvent& /*event*/)
{
    if (beforeExport)
        beforeExport();
    wxFileDialog dialog(this, "Save Beam at Elements", wxEmptyString, "beam-at-elements.tsv",
                        "Tab-separated values (*.tsv)|*.tsv|All files (*)|*",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK || dialog.GetFilename().empty())
        return;
    const wxString file =
        dialog.GetDirectory() + wxFileName::GetPathSeparator() + dialog.GetFilename();
    wxString reason;
    if (!saveTo(file, reason))
        wxMessageBox(wxString::Format("The table could not be saved to \"%s\":\n%s", file, reason),
                     "Save Beam at Elements", wxOK | wxICON_ERROR, this);
}
