/*
 * Keeps whole snapshots in a deque, with an index on the one shown, and moves that index for undo
 * and redo. Recording cuts off what lies after the index, appends the new state and then drops
 * from the front until both limits hold. The index, the saved position and the byte total describe
 * the deque, so code that adds or removes entries must adjust them in the same step.
 */
#include "lib/design/history.h"

#include <utility>

History::History(std::size_t maxSteps, std::size_t maxBytes)
    : maxSteps(maxSteps), maxBytes(maxBytes), entries(1), totalBytes(bytes(entries[0]))
{
}

void History::start(Entry current, bool isSaved)
{
    entries.clear();
    entries.push_back(std::move(current));
    index = 0;
    saved = 0;
    hasSaved = isSaved;
    totalBytes = bytes(entries[0]);
}

bool History::record(Entry after)
{
    Entry& now = entries[index];
    if (after.setup == now.setup && after.fields == now.fields) {
        now.selection = after.selection;
        return false;
    }
    while (entries.size() > index + 1) {
        totalBytes -= bytes(entries.back());
        entries.pop_back();
    }
    // The saved state was among the redo steps just removed. Left set, the flag would make a later
    // entry at that same position pass for the saved one.
    if (hasSaved && saved > index)
        hasSaved = false;
    totalBytes += bytes(after);
    entries.push_back(std::move(after));
    ++index;
    // With maxSteps 2, a fourth entry makes 3 steps, so one goes. The new entry is last and the
    // loop stops at one entry, so it stays even when it alone exceeds maxBytes.
    while (entries.size() > 1 && (entries.size() - 1 > maxSteps || totalBytes > maxBytes))
        dropOldest();
    return true;
}

void History::select(int selection)
{
    entries[index].selection = selection;
}

const History::Entry* History::undo()
{
    if (!canUndo())
        return nullptr;
    return &entries[--index];
}

const History::Entry* History::redo()
{
    if (!canRedo())
        return nullptr;
    return &entries[++index];
}

std::string History::undoLabel() const
{
    return canUndo() ? entries[index].label : std::string();
}

std::string History::redoLabel() const
{
    return canRedo() ? entries[index + 1].label : std::string();
}

void History::markSaved()
{
    saved = index;
    hasSaved = true;
}

void History::dropOldest()
{
    totalBytes -= bytes(entries.front());
    entries.pop_front();
    // Positions count from the front, so both index and saved move down by one with the removal.
    --index;
    if (hasSaved && saved == 0)
        hasSaved = false;
    else if (saved > 0)
        --saved;
}

std::size_t History::bytes(const Entry& entry)
{
    // The heap behind each string and vector counted by its length: an
    // estimate that grows with the design as the real use does.
    const Setup& s = entry.setup;
    std::size_t n = sizeof(Entry) + s.description.size() + entry.label.size()
                    + s.elements.size() * sizeof(Setup::Element);
    for (const Setup::Element& e : s.elements) {
        n += e.name.size() + e.parameters.size() * sizeof(Setup::Parameter);
        for (const Setup::Parameter& p : e.parameters)
            n += p.name.size();
    }
    if (s.diagram)
        n += s.diagram->x.element.size() + s.diagram->x.parameter.size()
             + s.diagram->y.element.size() + s.diagram->y.parameter.size();
    n += entry.fields.size() * sizeof(std::string);
    for (const std::string& f : entry.fields)
        n += f.size();
    return n;
}
