/*
 * Edits the window's settings as text and writes them back in one go. open() shows the one dialog
 * of the frame, the constructor fills its fields from the settings in force, and accept() reads
 * the fields into a separate Preferences, which reaches the store and the window only after each
 * check has passed. The static apply() needs no dialog and changes the window without evaluating,
 * so accept() calls pathChanged() itself afterwards. The dialog is modeless, so both buttons end
 * it with Destroy().
 */
#include "gui/dialogs/PreferencesDialog.h"

#include "gui/app/EditHistory.h"
#include "gui/app/WindowParts.h"
#include "gui/app/PreferenceStore.h"
#include "lib/io/numbertext.h"
#include "lib/analysis/propagation.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

// Serves the whole-number settings too: an int converts to double without loss.
wxString numberText(double value)
{
    return wxString::FromAscii(numbertext::formatShortest(value).c_str());
}

// Spaces around the number do not count.
bool readNumber(const wxTextCtrl* field, double& value)
{
    wxString text = field->GetValue();
    text.Trim(true).Trim(false);
    return numbertext::parseWholeNumber(std::string(text.utf8_str()), value);
}

// A whole number beyond the range of int reads as the nearest end of it,
// which every range refuses with its own message.
bool readWhole(const wxTextCtrl* field, int& value)
{
    double number = 0.0;
    // 2.5 fails because its floor is 2. An infinity equals its own floor, so it passes here and is
    // clamped below. On failure `value` is left untouched.
    if (!readNumber(field, number) || std::isnan(number) || number != std::floor(number))
        return false;
    // Clamped before the cast, since converting a double outside the range of int is undefined:
    // 1e12 gives INT_MAX.
    value = number > INT_MAX ? INT_MAX : number < INT_MIN ? INT_MIN : static_cast<int>(number);
    return true;
}

}  // namespace

PreferencesDialog::PreferencesDialog(WindowParts& window, EditHistory& history,
                                     std::function<void(bool)> showElementPositions)
    : wxDialog(&window.frame, wxID_ANY, "Preferences", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      w(window), history(history), showElementPositions(std::move(showElementPositions))
{
    const Preferences& now = w.settings;
    samplingStepText = new wxTextCtrl(this, wxID_ANY, numberText(now.samplingStep));
    mapPointsText = new wxTextCtrl(this, wxID_ANY, numberText(now.mapPoints));
    sweepWidthXText = new wxTextCtrl(this, wxID_ANY, numberText(now.sweepWidthX));
    sweepWidthYText = new wxTextCtrl(this, wxID_ANY, numberText(now.sweepWidthY));
    resultDigitsText = new wxTextCtrl(this, wxID_ANY, numberText(now.resultDigits));
    elementPositionsBox = new wxCheckBox(this, wxID_ANY, "Show Element Positions");
    elementPositionsBox->SetValue(w.viewOptions.showElementPositions);
    message = new wxStaticText(this, wxID_ANY, wxEmptyString);
    message->SetForegroundColour(wxColour(192, 0, 0));
    okButton = new wxButton(this, wxID_OK, "OK");
    cancelButton = new wxButton(this, wxID_CANCEL, "Cancel");

    // Three cells to a row, matching the three columns of the grid below; a new setting needs its
    // entry here and another in accept().
    const struct {
        const char* label;
        wxTextCtrl* field;
        const char* unit;
    } rows[] = {
        {"Sampling step of the beam plot:", samplingStepText, "mm"},
        {"Stability map grid:", mapPointsText, "points per axis"},
        {"Default sweep width, x axis:", sweepWidthXText, "in the parameter's unit"},
        {"Default sweep width, y axis:", sweepWidthYText, "in the parameter's unit"},
        {"Digits in the result fields:", resultDigitsText, "after the point"},
    };
    wxFlexGridSizer* grid = new wxFlexGridSizer(3, 4, 8);
    grid->AddGrowableCol(1, 1);
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(row.field, 1, wxEXPAND);
        grid->Add(new wxStaticText(this, wxID_ANY, row.unit), 0, wxALIGN_CENTER_VERTICAL);
    }
    wxBoxSizer* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(cancelButton, 0, wxRIGHT, 8);
    buttons->Add(okButton, 0);
    wxBoxSizer* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, 12);
    column->Add(elementPositionsBox, 0, wxLEFT | wxRIGHT, 12);
    column->Add(message, 0, wxEXPAND | wxALL, 12);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    SetSizerAndFit(column);
    SetMinSize(wxSize(GetSize().x + 120, GetSize().y));  // room for a refusal's sentence
    SetSize(GetMinSize());

    // Neither handler calls Skip(), so the button events do not go on to wxDialog's own handling,
    // which would only hide a modeless dialog instead of destroying it.
    okButton->Bind(wxEVT_BUTTON, &PreferencesDialog::accept, this);
    cancelButton->Bind(wxEVT_BUTTON, &PreferencesDialog::cancel, this);
    SetAffirmativeId(wxID_OK);
    // Escape then acts as the Cancel button and so ends in cancel().
    SetEscapeId(wxID_CANCEL);
}

PreferencesDialog* PreferencesDialog::open(WindowParts& window, EditHistory& history,
                                           std::function<void(bool)> showElementPositions)
{
    // The open dialog is found by its type among the frame's children, so no pointer to it has to
    // be kept. It keeps its typed values and its own callback; the one passed in is dropped.
    for (wxWindow* child : window.frame.GetChildren()) {
        if (PreferencesDialog* shown = dynamic_cast<PreferencesDialog*>(child)) {
            shown->Show();
            shown->Raise();
            return shown;
        }
    }
    PreferencesDialog* dialog =
        new PreferencesDialog(window, history, std::move(showElementPositions));
    dialog->Show();
    return dialog;
}

void PreferencesDialog::apply(WindowParts& window, EditHistory& history,
                              const Preferences& preferences)
{
    // Copied before the settings are overwritten, because the widths are compared with the old
    // ones below.
    const Preferences before = window.settings;
    window.settings = preferences;
    // The sampler may be absent; the new step is then kept in the settings alone.
    if (window.BeamPropagation)
        window.BeamPropagation->setStepSize(preferences.samplingStep);
    if (preferences.sweepWidthX == before.sweepWidthX
        && preferences.sweepWidthY == before.sweepWidthY)
        return;
    // New default widths also become the open design's, so that change is an
    // undo step like any other change of the diagram's ranges.
    const EditHistory::Step step(history, "Change Diagram Range");
    // Each axis is written only when its own default changed. With x going from 10 to 20 and y
    // left alone, the y range on screen keeps whatever the user has set there.
    if (preferences.sweepWidthX != before.sweepWidthX)
        window.StabilityXRange->SetValue(preferences.sweepWidthX);
    if (preferences.sweepWidthY != before.sweepWidthY)
        window.StabilityYRange->SetValue(preferences.sweepWidthY);
}

void PreferencesDialog::refuse(const wxString& why)
{
    message->SetLabel(why);
    // The new text has a different size, so the line is laid out again within the dialog's present
    // size.
    Layout();
}

void PreferencesDialog::accept(wxCommandEvent& /*event*/)
{
    // Starts from the defaults, not from w.settings: a setting that is not read from a field below
    // would be saved with its default value.
    Preferences wanted;
    const struct {
        wxTextCtrl* field;
        int* whole;
        const char* name;
    } wholes[] = {
        {mapPointsText, &wanted.mapPoints, "The stability map grid"},
        {resultDigitsText, &wanted.resultDigits, "The number of digits"},
    };
    const struct {
        wxTextCtrl* field;
        double* number;
        const char* name;
    } numbers[] = {
        {samplingStepText, &wanted.samplingStep, "The sampling step"},
        {sweepWidthXText, &wanted.sweepWidthX, "The default x sweep width"},
        {sweepWidthYText, &wanted.sweepWidthY, "The default y sweep width"},
    };
    // The decimal fields are read before the whole ones and the first failure ends the attempt, so
    // with both a bad step and a bad grid the message is about the step.
    for (const auto& number : numbers) {
        if (!readNumber(number.field, *number.number)) {
            refuse(wxString(number.name) + " is not a number.");
            return;
        }
    }
    for (const auto& whole : wholes) {
        if (!readWhole(whole.field, *whole.whole)) {
            refuse(wxString(whole.name) + " must be a whole number.");
            return;
        }
    }
    // Ranges are judged once the fields have all been read; an empty text means that the values
    // are accepted.
    const std::string why = wanted.refusal();
    if (!why.empty()) {
        refuse(wxString::FromUTF8(why.c_str()));
        return;
    }
    PreferenceStore::save(wanted);
    apply(w, history, wanted);
    // Compared with the option as it is now, since the menu may have switched it while this
    // modeless dialog was open. The callback runs only for a real difference.
    if (elementPositionsBox->GetValue() != w.viewOptions.showElementPositions)
        showElementPositions(elementPositionsBox->GetValue());
    // The step and the digits show in the plot and the fields at once.
    w.pathChanged();
    Destroy();
}

void PreferencesDialog::cancel(wxCommandEvent& /*event*/)
{
    // Nothing to take back: the typed values live in the fields until OK.
    Destroy();
}
