// How often the program has done its costly steps since counting began:
// analyses of a path, samplings of a beam along it, and snapshots of a path
// into a Setup. The benchmarks read these to show that one edit in the
// window does each once and a keystroke none; no decision of the program
// depends on them.
//
// Counting is off until begin() is called, so that the threaded analyses of
// the solver and the tolerance runs do not share a counter they never read:
// while off, a count costs one read of a flag that nobody writes.
#ifndef QUON_LIB_IO_WORKCOUNT_H
#define QUON_LIB_IO_WORKCOUNT_H

#include <cstdint>

class WorkCount {
public:
    enum Kind { analysis, sampling, snapshot };
    static constexpr int kinds = 3;

    // Counts from now on; the counts start from 0.
    static void begin() noexcept;
    static void add(Kind kind) noexcept;
    static std::uint64_t of(Kind kind) noexcept;
};

#endif  // QUON_LIB_IO_WORKCOUNT_H
