/*
 * Keeps one non-negative finite width in step with a text field and a pair of arrows. Typing,
 * arrow presses and the up and down keys all go through changeTo, which stores the width and then
 * sends the event, while SetValue stores it silently. The text is rewritten from the stored width
 * by show, which the typing path leaves out so that a half-typed number stays as the user wrote
 * it.
 */
#include "gui/views/SweepWidthCtrl.h"

#include "lib/io/numbertext.h"

#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <string>

namespace {

constexpr double lowestStep = 1e-9;
constexpr double mantissas[] = {1.0, 2.0, 5.0};

// The ladder value of decade `exponent` and mantissa index `m`, formed from
// the decimal text so that 0.3's neighbours are exactly 0.2 and 0.5.
double ladder(int exponent, int m)
{
    // The cast to int keeps to_string from writing decimals: index 1 with exponent -1 gives
    // "2e-1".
    return numbertext::parseLeadingNumber(std::to_string(static_cast<int>(mantissas[m])) + "e"
                                          + std::to_string(exponent));
}

}  // namespace

SweepWidthCtrl::SweepWidthCtrl(wxWindow* parent, double initial)
    : wxPanel(parent, wxID_ANY), width(isWidth(initial) ? initial : 0.0)
{
    field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxTE_PROCESS_ENTER);
    arrows = new wxSpinButton(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    // The arrows only say which way: their own value never reaches an end.
    arrows->SetRange(-1000000, 1000000);
    arrows->SetValue(0);
    // A width is a few digits; the entry's own default width pushed the
    // arrows past the window's edge once the labels named their unit.
    field->SetMinSize(wxSize(FromDIP(60), -1));
    wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(field, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(arrows, 0, wxEXPAND);
    SetSizerAndFit(row);
    show();

    field->Bind(wxEVT_TEXT, &SweepWidthCtrl::onText, this);
    field->Bind(wxEVT_TEXT_ENTER, &SweepWidthCtrl::onEnter, this);
    field->Bind(wxEVT_KILL_FOCUS, &SweepWidthCtrl::onLeave, this);
    field->Bind(wxEVT_KEY_DOWN, &SweepWidthCtrl::onKey, this);
    arrows->Bind(wxEVT_SPIN_UP, &SweepWidthCtrl::onArrow, this);
    arrows->Bind(wxEVT_SPIN_DOWN, &SweepWidthCtrl::onArrow, this);
}

bool SweepWidthCtrl::isWidth(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

bool SweepWidthCtrl::SetValue(double value)
{
    if (!isWidth(value))
        return false;
    width = value;
    show();
    return true;
}

double SweepWidthCtrl::stepUp(double value)
{
    if (!(value >= 0.0))
        return 0.0;
    // Infinity has no decade to start from: its logarithm does not fit the int below.
    if (std::isinf(value))
        return value;
    if (value < lowestStep)
        return value == 0.0 ? 1.0 : lowestStep;
    // Starts a decade low, so a rounded logarithm cannot skip a step. For 0.3 the search runs from
    // 0.01 and stops at 0.5; the strict comparison moves 0.5 itself on to 1.
    for (int exponent = static_cast<int>(std::floor(std::log10(value))) - 1;; ++exponent)
        for (int m = 0; m < 3; ++m)
            if (ladder(exponent, m) > value)
                return ladder(exponent, m);
}

double SweepWidthCtrl::stepDown(double value)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(value > lowestStep))
        return 0.0;
    if (std::isinf(value))
        return value;
    // The mirror search: 0.3 starts at 5 and falls to 0.2. It ends at 1e-9 at the latest, as the
    // value is above that here.
    for (int exponent = static_cast<int>(std::floor(std::log10(value))) + 1;; --exponent)
        for (int m = 2; m >= 0; --m)
            if (ladder(exponent, m) < value)
                return ladder(exponent, m);
}

void SweepWidthCtrl::show()
{
    // Without a text event: only the user's typing is an edit.
    field->ChangeValue(wxString::FromAscii(numbertext::formatShortest(width).c_str()));
}

void SweepWidthCtrl::changeTo(double value)
{
    if (!isWidth(value))
        return;
    // Stored before the event goes out, so a handler calling GetValue reads the new width.
    width = value;
    wxSpinDoubleEvent event(wxEVT_SPINCTRLDOUBLE, GetId(), width);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void SweepWidthCtrl::onText(wxCommandEvent& event)
{
    wxString text = field->GetValue();
    text.Trim(true).Trim(false);
    double typed = 0.0;
    // Each valid intermediate text counts: typing 25 into an empty field sets 2, then 25.
    // Rewriting the same number differently sends nothing.
    if (numbertext::parseWholeNumber(std::string(text.utf8_str()), typed) && isWidth(typed)
        && typed != width)
        changeTo(typed);
    event.Skip();
}

void SweepWidthCtrl::onEnter(wxCommandEvent& /*event*/)
{
    show();
}

void SweepWidthCtrl::onLeave(wxFocusEvent& event)
{
    show();
    // wxWidgets needs focus events passed on for the native control's own handling.
    event.Skip();
}

void SweepWidthCtrl::onKey(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_UP && key != WXK_DOWN) {
        event.Skip();
        return;
    }
    // These keys are not skipped, so the field does not also move its caret.
    changeTo(key == WXK_UP ? stepUp(width) : stepDown(width));
    show();
}

void SweepWidthCtrl::onArrow(wxSpinEvent& event)
{
    changeTo(event.GetEventType() == wxEVT_SPIN_UP ? stepUp(width) : stepDown(width));
    show();
    arrows->SetValue(0);
}
