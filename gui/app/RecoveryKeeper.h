// The window's side of its recovery copy: written about 2 s behind the
// unsaved changes (and at once after an action that may be worth keeping),
// so that a crash soon after an edit still finds the edit in it; removed at
// a normal end; kept when the session ends without asking; offered at the
// next start after an end that was not normal.
#ifndef QUON_GUI_APP_RECOVERYKEEPER_H
#define QUON_GUI_APP_RECOVERYKEEPER_H

#include <wx/string.h>
#include <wx/timer.h>

#include "gui/app/RecoveryCopy.h"

class MenuCommands;
class SetupDocument;
class wxFrame;

class RecoveryKeeper {
public:
    // `timer` is the one the document starts when it notes unsaved changes;
    // its ticks keep the copy from now on.
    RecoveryKeeper(wxFrame& window, SetupDocument& document, MenuCommands& commands, wxTimer& timer);
    ~RecoveryKeeper();
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // Writes the copy now when there are unsaved changes.
    void keep();
    // Shows the design of `copy` as unsaved changes of `belongsTo` (empty
    // for a new design) and makes it this window's own copy; false when the
    // copy cannot be read.
    bool restore(const wxString& copy, const wxString& belongsTo);
    // At the program's start: offers a copy left behind, then opens `file`
    // when given, asking first whether to save a restored design.
    void start(const wxString& file);
    // The window is asked to close; `canVeto` is false when the session
    // ends. False when the user kept the window open.
    bool close(bool canVeto);

    RecoveryCopy& copy() { return recovery; }

private:
    wxFrame& frame;
    SetupDocument& document;
    MenuCommands& commands;
    wxTimer& timer;
    RecoveryCopy recovery;

    void due(wxTimerEvent& event);
};

#endif  // QUON_GUI_APP_RECOVERYKEEPER_H
