/*
 * Moves designs between the window, setup files and the undo history while keeping the file name,
 * the saved design and the changed flag in step. Files come in through open(), whose markSaved()
 * resets that state; openAsNew() and restore() call it first and then adjust what it left. Edits
 * arrive through noteChange(), which compares a snapshot with the saved design and updates the
 * title and the recovery timer.
 */
#include "gui/app/SetupDocument.h"

#include "gui/app/EditHistory.h"
#include "gui/app/WindowDesign.h"
#include "lib/design/setupfile.h"

#include <wx/filename.h>

#include <string>

const char* const SetupDocument::programTitle = "Quon - Gaussian Beam Propagation Calculator";

namespace {

std::string native(const wxString& file)
{
    const wxCharBuffer name = file.fn_str();
    return std::string(name.data(), name.length());
}

}  // namespace

SetupDocument::SetupDocument(wxFrame& window, WindowDesign& design, EditHistory& history,
                             wxTimer& recoveryTimer)
    : frame(window), design(design), history(history), recoveryTimer(recoveryTimer)
{
}

Setup SetupDocument::snapshot() const { return design.snapshot(); }

bool SetupDocument::apply(const Setup& setup, wxString* message) { return design.apply(setup, message); }

const std::string& SetupDocument::designDescription() const { return design.description(); }

void SetupDocument::newDesign()
{
    Setup empty;
    apply(empty, nullptr);
    // Cleared before markSaved(), which builds the title from the file name.
    file.clear();
    markSaved();
}

bool SetupDocument::open(const wxString& name, wxString* message)
{
    const SetupFile::ReadResult read = SetupFile::read(native(name));
    if (!read) {
        if (message)
            *message = wxString::FromUTF8(read.message.c_str());
        return false;
    }
    // A file that reads well may still hold a design that cannot be built; the file name, saved
    // design and history are touched only after both steps succeed.
    wxString why;
    if (!apply(*read.setup, &why)) {
        if (message)
            *message = name + ": " + why;
        return false;
    }
    file = name;
    markSaved();
    return true;
}

bool SetupDocument::openAsNew(const wxString& name, wxString* message)
{
    if (!open(name, message))
        return false;
    // open() has already put the name in the title, so markSaved() runs again to show the untitled
    // one.
    file.clear();
    markSaved();
    return true;
}

bool SetupDocument::showAsNew(const Setup& setup, wxString* message)
{
    if (!apply(setup, message))
        return false;
    file.clear();
    markSaved();
    // markSaved() is needed for its new history, but it also took this design as saved. Replacing
    // that with the empty design makes later comparisons count the whole design as unsaved, and
    // the title is set again to show the mark.
    saved = Setup();
    changed = true;
    frame.SetTitle(title());
    return true;
}

bool SetupDocument::restore(const wxString& copy, const wxString& belongsTo)
{
    if (!open(copy, nullptr))
        return false;
    // open() left the copy's own path here; the next save must go to the design's file instead.
    file = belongsTo;
    // Compared with what its file holds (the empty design the window starts
    // with when there is none), and marked changed whatever that holds: the
    // copy was kept because there were unsaved changes, and the user decides
    // whether to save them.
    const SetupFile::ReadResult onDisk =
        belongsTo.empty() ? SetupFile::ReadResult() : SetupFile::read(native(belongsTo));
    // A file that has since gone or cannot be read counts as the empty design too.
    saved = onDisk ? *onDisk.setup : Setup();
    changed = true;
    frame.SetTitle(title());
    // open() started a history by way of markSaved(), as for a saved design; this starts it again
    // for one that is unsaved.
    history.start(false);
    return true;
}

bool SetupDocument::save(const wxString& name, wxString* reason)
{
    std::string why;
    // Taken once, so that the design remembered as saved is exactly the one written.
    const Setup current = snapshot();
    if (!SetupFile::save(current, native(name), &why)) {
        // The reason is decoded by the current locale, unlike the reader's messages, which are
        // UTF-8.
        if (reason)
            *reason = wxString(why.c_str(), *wxConvCurrent);
        return false;
    }
    file = name;
    saved = current;
    changed = false;
    frame.SetTitle(title());
    history.markSaved();
    return true;
}

void SetupDocument::markSaved()
{
    saved = snapshot();
    changed = false;
    frame.SetTitle(title());
    // A design newly shown (new, opened) starts its own history.
    history.start(true);
}

bool SetupDocument::modified() const
{
    return changed;
}

void SetupDocument::noteChange()
{
    noteChange(snapshot());
}

void SetupDocument::noteChange(const Setup& current)
{
    const bool now = current != saved;
    // A running timer is not restarted, so steady editing cannot put the copy off: edits at 0 s
    // and 1.5 s share the tick at 2 s. This stands before the early return below because a design
    // already marked changed needs a new tick for each later edit.
    if (now && !recoveryTimer.IsRunning())
        recoveryTimer.StartOnce(2000);
    // The title is rewritten only when the state flips, which includes an undo back to the saved
    // design.
    if (now == changed)
        return;
    changed = now;
    frame.SetTitle(title());
}

bool SetupDocument::editDescription()
{
    wxTextEntryDialog ask(&frame, "What the design is:", "Description",
                          wxString::FromUTF8(design.description().c_str()),
                          wxOK | wxCANCEL | wxCENTRE | wxTE_MULTILINE);
    if (ask.ShowModal() != wxID_OK)
        return false;
    const std::string now(ask.GetValue().utf8_str());
    if (now == design.description())
        return false;
    design.setDescription(now);
    noteChange();
    return true;
}

wxString SetupDocument::displayName() const
{
    return file.empty() ? wxString("Untitled") : wxFileName(file).GetFullName();
}

wxString SetupDocument::title() const
{
    // The title at start stays the program's own; once an untitled design
    // holds changes, the title says so, as closing will ask about them.
    if (file.empty())
        return changed ? "*" + displayName() + " - " + programTitle : wxString(programTitle);
    // With lens.quon open and changed, the title begins "*lens.quon - Quon".
    return (changed ? "*" : "") + displayName() + " - " + programTitle;
}
