#include "gui/app/RecoveryKeeper.h"

#include "gui/app/MenuCommands.h"
#include "gui/app/SetupDocument.h"

#include <wx/frame.h>

RecoveryKeeper::RecoveryKeeper(wxFrame& window, SetupDocument& document, MenuCommands& commands,
                               wxTimer& timer)
    : frame(window), document(document), commands(commands), timer(timer)
{
    timer.SetOwner(&frame);
    frame.Bind(wxEVT_TIMER, &RecoveryKeeper::due, this, timer.GetId());
}

RecoveryKeeper::~RecoveryKeeper()
{
    timer.Stop();
    // The frame outlives this keeper; its timer events must not find it.
    frame.Unbind(wxEVT_TIMER, &RecoveryKeeper::due, this, timer.GetId());
}

void RecoveryKeeper::due(wxTimerEvent& /*event*/) { keep(); }

void RecoveryKeeper::keep()
{
    // Inside an action the change is noted only as its step ends, so the
    // design is compared here too; a restored copy is unsaved whatever it
    // holds, and stays so.
    const Setup now = document.snapshot();
    if (document.modified() || document.differsFromSaved(now))
        recovery.write(now, document.fileName());
}

bool RecoveryKeeper::restore(const wxString& copy, const wxString& belongsTo)
{
    if (!document.restore(copy, belongsTo))
        return false;
    keep();
    return true;
}

void RecoveryKeeper::start(const wxString& file)
{
    const bool restored = RecoveryCopy::offer(
        frame, [this](const wxString& copy, const wxString& of) { return restore(copy, of); });
    if (file.empty())
        return;
    if (restored)
        commands.openDropped(file);
    else
        commands.openFile(file);
}

bool RecoveryKeeper::close(bool canVeto)
{
    timer.Stop();
    if (!canVeto) {
        // The end of the session closes without asking: the unsaved changes
        // stay in the copy for the next start to offer.
        if (document.modified())
            keep();
        else
            recovery.remove();
        return true;
    }
    if (!commands.confirmDiscard()) {
        if (document.modified())
            timer.StartOnce(2000);
        return false;
    }
    // A normal end: nothing to recover next time.
    recovery.remove();
    return true;
}
