// The full width of one sweep of the stability diagram, in the swept
// parameter's own unit: any real number from 0 up, typed and shown with a
// point whatever the locale, and held exactly as set, so that a width from a
// file (0.3 rad) is the width saved again.
//
// The arrows, and the up and down keys in the field, step along 1, 2, 5 of
// each decade (0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, ...), which suits a width in
// millimetres and one in radians alike. A text that is no width (not wholly
// a number, negative, not finite) leaves the width as it was and is put back
// when the field is left or Enter is pressed.
//
// Every change the user makes, by typing or by the arrows, sends a
// wxEVT_SPINCTRLDOUBLE with the new width; SetValue sends none. The field's
// own wxEVT_TEXT goes up to the parent as any text field's does.
#ifndef QUON_GUI_VIEWS_SWEEPWIDTHCTRL_H
#define QUON_GUI_VIEWS_SWEEPWIDTHCTRL_H

#include <wx/panel.h>

class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;

class SweepWidthCtrl : public wxPanel {
public:
    SweepWidthCtrl(wxWindow* parent, double width);

    double GetValue() const { return width; }
    // Shows `value` as the width without an event; false, and nothing
    // changed, for a value no width can be.
    bool SetValue(double value);

    // The text part, where the user types.
    wxTextCtrl* textField() const { return field; }

    // The next width up and down the 1, 2, 5 ladder from `value`: the
    // nearest ladder value above or below it. Down from the ladder's lowest
    // step (1e-9) is 0, up from 0 is 1.
    static double stepUp(double value);
    static double stepDown(double value);

    // Whether `value` can be a width: finite and not negative.
    static bool isWidth(double value);

private:
    wxTextCtrl* field;
    wxSpinButton* arrows;
    double width;

    void show();
    void changeTo(double value);
    void onText(wxCommandEvent& event);
    void onEnter(wxCommandEvent& event);
    void onLeave(wxFocusEvent& event);
    void onKey(wxKeyEvent& event);
    void onArrow(wxSpinEvent& event);
};

#endif  // QUON_GUI_VIEWS_SWEEPWIDTHCTRL_H
