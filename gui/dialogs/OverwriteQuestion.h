// The question before a save replaces a file of the name it finally writes.
//
// The save dialogs ask about the name as typed; a name that gets its
// extension only afterwards ("cavity" becomes "cavity.quon") was never asked
// about, and an existing file of the final name would be replaced without a
// word.
#ifndef QUON_GUI_DIALOGS_OVERWRITEQUESTION_H
#define QUON_GUI_DIALOGS_OVERWRITEQUESTION_H

#include <wx/wx.h>

class OverwriteQuestion {
public:
    // True when `file` may be written: `file` is the name the dialog already
    // asked about (`chosen`), nothing is there yet, or the user agreed to
    // replace it. `title` heads the question.
    static bool allows(wxWindow* parent, const wxString& chosen, const wxString& file,
                       const wxString& title);
};

#endif  // QUON_GUI_DIALOGS_OVERWRITEQUESTION_H
