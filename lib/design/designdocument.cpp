#include "lib/design/designdocument.h"

#include <utility>

DesignDocument::DesignDocument(Setup design, bool saved)
{
    history.start(History::Entry{std::move(design), {}, -1, std::string()}, saved);
}

bool DesignDocument::apply(const DesignCommand& command, std::string* message)
{
    Setup after = setup();
    const std::string label = command.label(after);
    if (!command.applyTo(after, message))
        return false;
    if (after == setup())
        return true;
    history.record(History::Entry{std::move(after), {}, -1, label});
    changed();
    return true;
}

bool DesignDocument::undo()
{
    if (!history.undo())
        return false;
    changed();
    return true;
}

bool DesignDocument::redo()
{
    if (!history.redo())
        return false;
    changed();
    return true;
}

void DesignDocument::reset(Setup design, bool saved)
{
    history.start(History::Entry{std::move(design), {}, -1, std::string()}, saved);
    changed();
}

void DesignDocument::changed()
{
    ++rev;
    observers.tell(*this);
}
