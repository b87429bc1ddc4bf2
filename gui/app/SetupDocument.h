// The design in the window as a document: turning what the window shows into
// a Setup and back, the file it was opened from or saved to, and whether it
// has changed since.
//
// Shows designs through WindowDesign, starts the undo history of each one
// it shows, keeps the window's title and starts the recovery timer when
// there are unsaved changes.
#ifndef QUON_GUI_APP_SETUPDOCUMENT_H
#define QUON_GUI_APP_SETUPDOCUMENT_H

#include <wx/wx.h>
#include <wx/timer.h>

#include "lib/design/setup.h"

class EditHistory;
class WindowDesign;

class SetupDocument {
public:
    // The title while no file is open.
    static const char* const programTitle;

    SetupDocument(wxFrame& window, WindowDesign& design, EditHistory& history, wxTimer& recoveryTimer);

    // What the window shows, as a design.
    Setup snapshot() const;
    // Shows `setup` in the window as typing it would; false, with the
    // window left as it was, when the design cannot be built.
    bool apply(const Setup& setup, wxString* message);

    // The empty design the window starts with; no file.
    void newDesign();
    // Reads `file` and shows it; false, with the window left as it was and
    // the reader's message, when it cannot be read.
    bool open(const wxString& file, wxString* message);
    // Shows the design of `file` as a new one without a file of its own.
    bool openAsNew(const wxString& file, wxString* message);
    // Shows `setup` as a new design without a file, its unsaved changes
    // those of the empty design (a design made by a tool, to be kept only
    // when saved); false, with the window left as it was, when it cannot
    // be built.
    bool showAsNew(const Setup& setup, wxString* message);
    // Shows the design of the recovery copy `copy` as unsaved changes of
    // the file it belongs to (`belongsTo`, which becomes the document's
    // file), or of a new design when that is empty.
    bool restore(const wxString& copy, const wxString& belongsTo);
    // Writes the design to `file`, which becomes the document's file; false,
    // with the old file left whole and the system's reason, on failure.
    bool save(const wxString& file, wxString* reason);

    // Takes the current design as the unsaved state to compare with, as
    // the start of a new undo history.
    void markSaved();
    bool modified() const;
    // Called after every change: the title follows the state, and unsaved
    // changes start the timer of the recovery copy. The second form compares
    // a snapshot the caller has just taken rather than take another.
    void noteChange();
    void noteChange(const Setup& current);
    // Whether `design` differs from the state last saved or opened.
    bool differsFromSaved(const Setup& design) const { return design != saved; }
    // Asks for the design's description, several lines of free text;
    // true when it changed.
    bool editDescription();
    const std::string& designDescription() const;

    const wxString& fileName() const { return file; }
    wxString title() const;
    // "NAME.quon", or "Untitled" while there is no file.
    wxString displayName() const;

private:
    wxFrame& frame;
    WindowDesign& design;
    EditHistory& history;
    wxTimer& recoveryTimer;
    wxString file;
    Setup saved;
    bool changed = false;
};

#endif  // QUON_GUI_APP_SETUPDOCUMENT_H
