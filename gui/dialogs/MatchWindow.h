// Tools > "Mode Matching ...": a window beside the main window that finds the
// thin lenses, and their places, that couple a source beam into a target
// mode (lib/match/ModeMatch). The source is a waist typed as quon-cli takes
// it, or the beam leaving the current open path; the target is the current
// cavity's eigen mode at a chosen element, or a typed waist. The solutions
// are listed best first; "Open as Design" opens the path of the one
// selected (source beam, propagations and lenses) as a new design.
//
// The window knows the main window only through the calls it is given.
// Positions along the axis in mm: a typed source's z as typed; a design's
// beam starts at z = 0 where it leaves its last element, and a cavity's
// element plane sits where the target's "z=" puts it.
#ifndef QUON_GUI_DIALOGS_MATCHWINDOW_H
#define QUON_GUI_DIALOGS_MATCHWINDOW_H

#include <wx/wx.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <functional>
#include <optional>
#include <string>

#include "lib/match/modematch.h"
#include "lib/design/setup.h"

class wxGauge;

class MatchWindow : public wxFrame {
public:
    struct Calls {
        std::function<Setup()> design;             // the design on screen
        std::function<void(const Setup&)> openAs;  // show it as a new design
    };

    static void open(wxWindow* owner, wxWeakRef<MatchWindow>& window, Calls calls);

    MatchWindow(wxWindow* owner, Calls calls);

    // Offers the elements of the design on screen as targets again.
    void fillElements();

    // The controls, for the window's tests.
    wxRadioButton* sourceTyped;
    wxRadioButton* sourceFromPath;
    wxTextCtrl* sourceText;
    wxRadioButton* targetFromCavity;
    wxRadioButton* targetTyped;
    wxChoice* targetElement;
    wxTextCtrl* targetPlace;
    wxTextCtrl* targetText;
    wxTextCtrl* lenses;
    wxChoice* count;
    wxTextCtrl* region[2];
    wxTextCtrl* spacing;
    wxGauge* progress;
    wxStaticText* status;
    wxListCtrl* solutions;

    // What the last search found (none before one, or after a refusal).
    const std::optional<ModeMatch::Result>& result() const { return found; }
    const ModeMatch::Problem& problem() const { return asked; }

    static constexpr int searchId = 1101;
    static constexpr int openAsDesignId = 1102;

private:
    Calls calls;
    ModeMatch::Problem asked;
    std::optional<ModeMatch::Result> found;

    // The problem the controls state; none, with the reason, when they
    // state none.
    std::optional<ModeMatch::Problem> problemOfControls(std::string& why) const;
    void search(wxCommandEvent& event);
    void openAsDesign(wxCommandEvent& event);
    void showSolutions();
};

#endif  // QUON_GUI_DIALOGS_MATCHWINDOW_H
