// Undo and redo of a design: the states a design went through, one per user
// action, with the one shown now in between the steps to undo and those to
// redo.
//
// Each entry is a whole snapshot rather than a difference, so that undoing
// gives back the design bit for bit whatever the action did. A design of 50
// elements takes a few kilobytes; the bounds keep a long session from
// growing without end: at most 1000 steps back and about 64 MB of entries,
// the oldest dropped first. The entry shown now is never dropped.
#ifndef QUON_LIB_DESIGN_HISTORY_H
#define QUON_LIB_DESIGN_HISTORY_H

#include <cstddef>
#include <string>
#include <deque>
#include <vector>

#include "lib/design/setup.h"

class History {
public:
    struct Entry {
        Setup setup;
        // The input fields as the front end showed them (texts typed, choices
        // made): what the setup alone cannot tell, such as a half-typed
        // initial beam or a diagram with one axis chosen. Opaque here.
        std::vector<std::string> fields;
        int selection = -1;  // selected element, -1 for none
        // The action that led to this state ("Add Element").
        std::string label;
    };

    static constexpr std::size_t defaultMaxSteps = 1000;
    static constexpr std::size_t defaultMaxBytes = std::size_t(64) << 20;

    explicit History(std::size_t maxSteps = defaultMaxSteps,
                     std::size_t maxBytes = defaultMaxBytes);

    // Forgets every step: `current` is the only state, and the saved one
    // when `saved` says so.
    void start(Entry current, bool saved);

    // Adds the state an action led to, after the current one; the steps
    // that could be redone are dropped. A state equal to the current one
    // (same setup bit for bit, same fields) is no step: nothing is added,
    // the current selection becomes `after.selection`, and the answer is
    // false.
    bool record(Entry after);
    // The element selected while the current state is shown; undoing the
    // next action selects it again.
    void select(int selection);

    // The state to show after undoing or redoing one step; null, and no
    // move, when there is none.
    const Entry* undo();
    const Entry* redo();

    bool canUndo() const { return index > 0; }
    bool canRedo() const { return index + 1 < entries.size(); }
    // The action an undo or redo would take back or do again; empty when
    // there is none.
    std::string undoLabel() const;
    std::string redoLabel() const;

    const Entry& current() const { return entries[index]; }
    std::size_t undoSteps() const { return index; }
    std::size_t redoSteps() const { return entries.size() - 1 - index; }

    // The current state is the one in the file; false once that state has
    // been dropped from the history or never was in it.
    void markSaved();
    bool atSaved() const { return hasSaved && saved == index; }

    // Bytes the entries take, estimated from their contents.
    std::size_t bytes() const { return totalBytes; }
    static std::size_t bytes(const Entry& entry);

private:
    std::size_t maxSteps;
    std::size_t maxBytes;
    std::deque<Entry> entries;  // oldest first; never empty
    std::size_t index = 0;       // the state shown now
    std::size_t saved = 0;
    bool hasSaved = false;
    std::size_t totalBytes = 0;

    void dropOldest();
};

#endif  // QUON_LIB_DESIGN_HISTORY_H
