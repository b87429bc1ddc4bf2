/*
 * Keeps the shown design in one of two places: the open typing step if there is one, otherwise the
 * current entry of the history. Applying, undoing, redoing and saving first close the typing step,
 * so that it is recorded ahead of whatever follows. Observers are told through one function, after
 * the new state is in place.
 */
#include "lib/design/designdocument.h"

#include <utility>

DesignDocument::DesignDocument(Setup design, bool saved) : DesignDocument(std::move(design), saved, View()) {}

DesignDocument::DesignDocument(Setup design, bool saved, View view)
{
    history.start(History::Entry{std::move(design), std::move(view.fields), view.selection, std::string()},
                  saved);
}

bool DesignDocument::apply(const DesignCommand& command, std::string* message)
{
    const History::Entry& now = state();
    // The fields are copied into the new View before the other overload closes the typing step,
    // which moves away the entry 'now' may refer to.
    return apply(command, View{now.fields, now.selection}, message);
}

bool DesignDocument::apply(const DesignCommand& command, const View& view, std::string* message)
{
    endTyping();
    Setup after = setup();
    // The label is taken from the design before the change, as the command's position refers to
    // that one.
    const std::string label = command.label(after);
    if (!command.applyTo(after, message))
        return false;
    if (history.record(History::Entry{std::move(after), view.fields, view.selection, label}))
        changed();
    return true;
}

bool DesignDocument::type(const DesignCommand& command, const View& view, int field,
                          std::string* message)
{
    // Starts from the design on show, so earlier keystrokes are included. A refused keystroke
    // returns before the open step is touched.
    Setup after = setup();
    if (!command.applyTo(after, message))
        return false;
    // Ending the other field's step leaves the design on show as it is.
    if (typing && typingField != field)
        endTyping();
    // Labelled against the recorded design, the one from before this typing began.
    const std::string label = command.label(history.current().setup);
    // Has to be worked out before 'typing' is replaced, as setup() and state() read from it.
    const bool same = after == setup() && view.fields == state().fields;
    typing = History::Entry{std::move(after), view.fields, view.selection, label};
    typingField = field;
    if (!same)
        changed();
    return true;
}

void DesignDocument::endTyping()
{
    if (!typing)
        return;
    History::Entry typed = std::move(*typing);
    typing.reset();
    // Nothing changes on show: the step only becomes one to undo.
    history.record(std::move(typed));
}

bool DesignDocument::typedChange() const
{
    if (!typing)
        return false;
    const History::Entry& now = history.current();
    return !(typing->setup == now.setup && typing->fields == now.fields);
}

bool DesignDocument::undo()
{
    endTyping();
    if (!history.undo())
        return false;
    changed();
    return true;
}

bool DesignDocument::redo()
{
    endTyping();
    if (!history.redo())
        return false;
    changed();
    return true;
}

void DesignDocument::select(int selection)
{
    // While typing, the design on show is the typing step's; the one before
    // it keeps the selection an undo gives back.
    if (typing)
        typing->selection = selection;
    else
        history.select(selection);
}

void DesignDocument::reset(Setup design, bool saved)
{
    reset(std::move(design), saved, View());
}

void DesignDocument::reset(Setup design, bool saved, View view)
{
    // Unfinished typing belongs to the old design and is dropped, not recorded.
    typing.reset();
    history.start(History::Entry{std::move(design), std::move(view.fields), view.selection, std::string()},
                  saved);
    changed();
}

void DesignDocument::markSaved()
{
    endTyping();
    history.markSaved();
}

void DesignDocument::changed()
{
    // Raised first, so an observer that asks for the revision gets the new one.
    ++rev;
    observers.tell(*this);
}
