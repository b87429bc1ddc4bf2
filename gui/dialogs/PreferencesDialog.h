// Edit > Preferences ...: a dialog over the window's Preferences and its
// "Show Element Positions" view option. OK checks every value; a value out
// of its range is refused with a message in the dialog, and then nothing is
// stored or changed. Accepted values are stored at once and take effect on
// the design on screen.
//
// The dialog is modeless (the window stays usable behind it); a second
// "Preferences ..." brings the open one to the front.
#ifndef QUON_GUI_DIALOGS_PREFERENCESDIALOG_H
#define QUON_GUI_DIALOGS_PREFERENCESDIALOG_H

#include <wx/dialog.h>

#include <functional>

#include "lib/design/preferences.h"

class EditHistory;
struct WindowParts;
class wxButton;
class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

class PreferencesDialog : public wxDialog {
public:
    // `showElementPositions` switches that view option as its menu item
    // would.
    static PreferencesDialog* open(WindowParts& window, EditHistory& history,
                                   std::function<void(bool)> showElementPositions);

    // Makes the window follow `preferences`: the sampler's step, the grid
    // of the next map, the result fields' digits; the range controls take a
    // default width that differs from the one in force. Does not evaluate.
    // A change of the default widths is a step of `history`.
    static void apply(WindowParts& window, EditHistory& history, const Preferences& preferences);

    wxTextCtrl* samplingStepText;
    wxTextCtrl* mapPointsText;
    wxTextCtrl* sweepWidthXText;
    wxTextCtrl* sweepWidthYText;
    wxTextCtrl* resultDigitsText;
    wxCheckBox* elementPositionsBox;
    wxStaticText* message;  // why the last OK was refused; empty otherwise
    wxButton* okButton;
    wxButton* cancelButton;

private:
    PreferencesDialog(WindowParts& window, EditHistory& history,
                      std::function<void(bool)> showElementPositions);

    WindowParts& w;
    EditHistory& history;
    std::function<void(bool)> showElementPositions;

    void accept(wxCommandEvent& event);
    void cancel(wxCommandEvent& event);
    void refuse(const wxString& why);
};

#endif  // QUON_GUI_DIALOGS_PREFERENCESDIALOG_H
