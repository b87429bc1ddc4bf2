// The recovery copy: while a design has unsaved changes each window keeps a
// copy of it in the user's data folder, so that a crash loses nothing; a
// normal end removes it, and a later start offers to restore one that is
// left.
//
// Every window has a copy of its own ("recovery-PROCESS-N.quon"), guarded by
// an exclusive lock (flock) on "recovery-PROCESS-N.lock" beside it, held
// while the window lives. A copy whose lock can be taken belongs to a window
// that no longer runs; a copy whose lock is held belongs to a running
// instance and is neither offered nor removed by another. The system drops
// the lock of a program that crashed.
//
// The copy is a setup file with one key more, "recovery_of", naming the file
// the design belongs to (empty while it has none); readers of setup files
// ignore it.
//
// The folder is the one QUON_DATA_DIR names, else the user's data folder.
#ifndef QUON_GUI_APP_RECOVERYCOPY_H
#define QUON_GUI_APP_RECOVERYCOPY_H

#include <wx/string.h>

#include <functional>
#include <vector>

#include "lib/design/setup.h"

class wxWindow;

class RecoveryCopy {
public:
    static wxString folder();

    // Claims a copy name of its own and its lock (the folder is made when
    // missing). Without a lock (a folder that cannot be written) nothing is
    // ever written.
    RecoveryCopy();
    // Gives up the lock; a copy written and not removed stays for a later
    // start to offer, as after a crash.
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // This window's copy.
    wxString file() const;
    bool exists() const;
    // Writes the copy, with the file the design belongs to; false when it
    // could not be written (nothing else is done about it: the copy is a
    // safety net, not the user's file).
    bool write(const Setup& setup, const wxString& belongsTo);
    // Removes this window's copy.
    void remove();

    // The copies that no running window holds.
    static std::vector<wxString> left();
    // The file a copy belongs to; empty when none.
    static wxString belongsTo(const wxString& copy);

    // At the program's start, never from a window's constructor: for a copy
    // left by a window that did not end normally, asks whether to restore it
    // by `restore` (the copy and the file it belongs to; false when it
    // cannot be read) into the window `parent`; a restored copy becomes the
    // window's own, a declined one is removed. True when a design was
    // restored.
    static bool offer(wxWindow& parent,
                      const std::function<bool(const wxString& copy, const wxString& belongsTo)>& restore);

private:
    wxString stem;  // the folder and "recovery-PROCESS-N"; empty without a lock
    int lock = -1;
};

#endif  // QUON_GUI_APP_RECOVERYCOPY_H
