// Short help for every control of the main window. "What is this ..." puts
// the window into the toolkit's context-help mode, and the control clicked
// next shows its text; the same text is the control's tooltip. The result
// fields are the exception: their tooltip shows their whole number, which a
// narrow field may cut off.
#ifndef QUON_GUI_APP_CONTEXTHELP_H
#define QUON_GUI_APP_CONTEXTHELP_H

#include <wx/string.h>

struct WindowParts;
class wxWindow;
class wxTipWindow;

class ContextHelp {
public:
    // Gives every control of the window its help text and tooltip, and makes
    // sure the process has a help provider that can show them.
    static void attach(WindowParts& w);
    // Context-help mode: the pointer becomes a question mark until the next
    // click, whose control then shows its help. Returns after that click
    // (or Escape).
    static void enter(WindowParts& w);
    // The text the last help shown, whichever way it was asked for; empty
    // before the first.
    static wxString lastShown();
    // The help tip on show now; null when none is.
    static wxTipWindow* tipOnShow();
};

#endif  // QUON_GUI_APP_CONTEXTHELP_H
