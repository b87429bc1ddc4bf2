// The recovery copy: while a design has unsaved changes the window keeps a
// copy of it in the user's data folder, so that a crash loses nothing; a
// normal exit removes it, and the next start of the program offers to
// restore one that is left.
//
// The folder is the one QUON_DATA_DIR names, else the user's data folder.
#ifndef QUON_GUI_RECOVERYCOPY_H
#define QUON_GUI_RECOVERYCOPY_H

#include <wx/string.h>

#include "lib/setup.h"

class MainWindow;

class RecoveryCopy {
public:
    static wxString folder();
    static wxString file();
    static bool exists();
    // Writes the copy; false when it could not be written (nothing else
    // is done about it: the copy is a safety net, not the user's file).
    static bool write(const Setup& setup);
    static void remove();

    // At the program's start, never from a window's constructor: when a
    // copy is left from a run that did not end normally, asks whether to
    // restore it into `window` and removes it when declined.
    static void offer(MainWindow& window);
};

#endif  // QUON_GUI_RECOVERYCOPY_H
