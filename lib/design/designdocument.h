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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/design/designcommand.h"
#include "lib/design/history.h"
#include "lib/io/observers.h"
#include "lib/design/setup.h"

class DesignDocument {
public:
    using Observer = Observers<DesignDocument>::Observer;
    using Subscription = Observers<DesignDocument>::Subscription;

    // What a front end shows beside the design and the design cannot tell
    // (the texts in its fields as typed, the element selected): kept with
    // every step and given back with it by current() after an undo or redo.
    // Opaque here.
    struct View {
        std::vector<std::string> fields;
        int selection = -1;
    };

    // A design as it was read or made: revision 0, no steps, and saved
    // when 'saved' says so.
    explicit DesignDocument(Setup design = Setup(), bool saved = true);
    DesignDocument(Setup design, bool saved, View view);


    // The design shown now: the open typing step's when there is one.
    const Setup& setup() const { return state().setup; }
    // The design shown now with its view and the label of the step that
    // led to it.
    const History::Entry& current() const { return state(); }
    // Raised by every change, undo and redo included; never repeats.
    std::uint64_t revision() const { return rev; }

    // Applies the command as one undo step labelled by the command. False,
    // with one line saying why in 'message' (when given), when the command
    // is refused: then nothing changes and nobody is told. A command that
    // leaves the design as it was (the same value typed again) changes
    // nothing either, but is not refused.
    bool apply(const DesignCommand& command, std::string* message = nullptr);
    // The same, the step showing 'view'. A command that leaves design and
    // fields as they were is no step; the selection becomes the view's.
    bool apply(const DesignCommand& command, const View& view, std::string* message = nullptr);

    // Typing into one field of a front end, keystroke by keystroke: the
    // first keystroke opens a step, the next ones in the same field
    // ('field', any number the front end tells its fields apart by) go
    // into it, and it is recorded as one step, labelled by its command, by
    // endTyping, by typing into another field, or by the next apply, undo,
    // redo or save. Observers hear of every keystroke. A step whose typing
    // ends where it began is none.
    bool type(const DesignCommand& command, const View& view, int field,
              std::string* message = nullptr);
    void endTyping();
    bool typingOpen() const { return typing.has_value(); }

    // Open typing that changed something is the step an undo takes back
    // first, and it leaves nothing to redo.
    bool canUndo() const { return typedChange() || history.canUndo(); }
    bool canRedo() const { return !typedChange() && history.canRedo(); }
    std::string undoLabel() const { return typedChange() ? typing->label : history.undoLabel(); }
    std::string redoLabel() const { return typedChange() ? std::string() : history.redoLabel(); }
    bool undo();
    bool redo();
    // The element selected while the current design is shown; undoing the
    // next step selects it again.
    void select(int selection);

    // Replaces the design (New, Open): no steps, revision raised.
    void reset(Setup design, bool saved);
    void reset(Setup design, bool saved, View view);

    // The design on show is the one in its file.
    void markSaved();
    bool modified() const { return typedChange() || !history.atSaved(); }

    // Calls 'observer' after every change until the subscription ends.
    Subscription subscribe(Observer observer) { return observers.subscribe(std::move(observer)); }

private:
    History history;
    // The open typing step: the state after its latest keystroke.
    std::optional<History::Entry> typing;
    int typingField = 0;
    std::uint64_t rev = 0;
    Observers<DesignDocument> observers;

    const History::Entry& state() const { return typing ? *typing : history.current(); }
    bool typedChange() const;
    void changed();
};

#endif // QUON_LIB_DESIGN_DESIGNDOCUMENT_H
