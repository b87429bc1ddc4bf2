// One design being edited: the Setup, a revision number that every change
// raises, and the undo history. The design changes only through commands
// (DesignCommand) given to apply(), and through undo and redo; each change
// is one undo step and tells every observer once, after it is complete.
// The window, quon-cli and the Python module edit designs this way, so a
// script, a solver and a user's click are the same kind of step.
//
// No toolkit here: observers are plain callbacks, called on the thread that
// changed the document.
#ifndef QUON_LIB_DESIGN_DESIGNDOCUMENT_H
#define QUON_LIB_DESIGN_DESIGNDOCUMENT_H

#include <cstdint>
#include <string>
#include <utility>

#include "lib/design/designcommand.h"
#include "lib/design/history.h"
#include "lib/io/observers.h"
#include "lib/design/setup.h"

class DesignDocument {
public:
    using Observer = Observers<DesignDocument>::Observer;
    using Subscription = Observers<DesignDocument>::Subscription;

    // A design as it was read or made: revision 0, no steps, and saved
    // when 'saved' says so.
    explicit DesignDocument(Setup design = Setup(), bool saved = true);

    const Setup& setup() const { return history.current().setup; }
    // Raised by every change, undo and redo included; never repeats.
    std::uint64_t revision() const { return rev; }

    // Applies the command as one undo step labelled by the command. False,
    // with one line saying why in 'message' (when given), when the command
    // is refused: then nothing changes and nobody is told. A command that
    // leaves the design as it was (the same value typed again) changes
    // nothing either, but is not refused.
    bool apply(const DesignCommand& command, std::string* message = nullptr);

    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }
    std::string undoLabel() const { return history.undoLabel(); }
    std::string redoLabel() const { return history.redoLabel(); }
    bool undo();
    bool redo();

    // Replaces the design (New, Open): no steps, revision raised.
    void reset(Setup design, bool saved);

    // The design on show is the one in its file.
    void markSaved() { history.markSaved(); }
    bool modified() const { return !history.atSaved(); }

    // Calls 'observer' after every change until the subscription ends.
    Subscription subscribe(Observer observer) { return observers.subscribe(std::move(observer)); }

private:
    History history;
    std::uint64_t rev = 0;
    Observers<DesignDocument> observers;

    void changed();
};

#endif // QUON_LIB_DESIGN_DESIGNDOCUMENT_H
