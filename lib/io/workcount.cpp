/*
 * One process-wide atomic flag gates an array of atomic counters indexed by kind. Relaxed order is
 * enough because the counters publish no other data; an add() racing begin() may go uncounted.
 */
#include "lib/io/workcount.h"

#include <atomic>

namespace {

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> counts[WorkCount::kinds];

}  // namespace

void WorkCount::begin() noexcept
{
    for (std::atomic<std::uint64_t>& count : counts)
        count.store(0, std::memory_order_relaxed);
    counting.store(true, std::memory_order_relaxed);
}

void WorkCount::add(Kind kind) noexcept
{
    if (counting.load(std::memory_order_relaxed))
        counts[kind].fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t WorkCount::of(Kind kind) noexcept
{
    return counts[kind].load(std::memory_order_relaxed);
}
