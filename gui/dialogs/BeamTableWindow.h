// "Beam at Elements": a window beside the main window that lists the beam at
// every element of the design (lib/render/beamtable) under the two system matrices,
// and follows every change of the design while it is open. "Copy" puts the
// table on the clipboard as tab-separated text, "Save ..." writes it to a
// file, replaced only when complete.
#ifndef QUON_GUI_DIALOGS_BEAMTABLEWINDOW_H
#define QUON_GUI_DIALOGS_BEAMTABLEWINDOW_H

#include <wx/wx.h>
#include <wx/grid.h>
#include <wx/weakref.h>

#include <functional>
#include <string>

#include "lib/analysis/evaluation.h"

class BeamAnalysis;

class BeamTableWindow : public wxFrame {
public:
    // Brings up the window of `owner` (the one in `window`, or a new one
    // kept there) showing the last of `evaluation`, and following it while
    // open. `beforeExport` runs before "Copy" and
    // "Save ..." read the table: the owner stores a value still being typed,
    // which is part of the design whose table is exported, and so updates
    // the table first.
    static void open(wxWindow* owner, wxWeakRef<BeamTableWindow>& window, Evaluation& evaluation,
                     std::function<void()> beforeExport = {});

    BeamTableWindow(wxWindow* owner, const BeamAnalysis& analysis,
                    std::function<void()> beforeExport = {});

    // Shows `analysis`; the grid is rebuilt only when a number changed.
    void follow(const BeamAnalysis& analysis);

    // The table as "Copy" and "Save ..." give it.
    const std::string& text() const { return tsv; }
    // Writes the table to `file`; false, with the reason, when it could not.
    bool saveTo(const wxString& file, wxString& reason) const;

    static constexpr int copyId = wxID_COPY;
    static constexpr int saveId = wxID_SAVE;

private:
    wxPanel* panel;
    wxStaticText* matrices;
    wxGrid* grid;
    std::string tsv;
    std::string summaryText;
    std::function<void()> beforeExport;
    Evaluation::Subscription evaluated;

    void copy(wxCommandEvent& event);
    void save(wxCommandEvent& event);
};

#endif  // QUON_GUI_DIALOGS_BEAMTABLEWINDOW_H
