// The persistent workers of the threaded maps and sweeps: every task once,
// every task ended before run() returns (also when one throws), calls from
// several threads at once, and a pool that joins its workers when it goes.
#include "lib/analysis/workerpool.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(WorkerPool, EveryTaskRunsOnceForAnyCountAndPoolSize)
{
    for (unsigned workers : {0u, 1u, 3u}) {
        WorkerPool pool(workers);
        for (unsigned count : {0u, 1u, 2u, 7u, 100u}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(count) + " tasks");
            std::vector<std::atomic<int>> runs(count);
            for (int round = 0; round < 3; ++round)
                pool.run(count, [&](unsigned i) { runs[i].fetch_add(1); });
            for (const std::atomic<int>& r : runs)
                EXPECT_EQ(r.load(), 3);
        }
    }
}

// The first exception reaches the caller, and only once every other task
// has ended: their results are complete, and nothing runs on afterwards.
TEST(WorkerPool, AThrowingTaskEndsTheCallAfterAllOthers)
{
    WorkerPool pool(2);
    std::vector<std::atomic<int>> runs(50);
    EXPECT_THROW(pool.run(50,
                          [&](unsigned i) {
                              std::this_thread::sleep_for(std::chrono::microseconds(200));
                              runs[i].fetch_add(1);
                              if (i == 3)
                                  throw std::runtime_error("task 3");
                          }),
                 std::runtime_error);
    for (const std::atomic<int>& r : runs)
        EXPECT_EQ(r.load(), 1);
    // The pool serves the next call as before.
    std::atomic<int> after(0);
    pool.run(10, [&](unsigned) { after.fetch_add(1); });
    EXPECT_EQ(after.load(), 10);
}

TEST(WorkerPool, CallsFromSeveralThreadsAtOnce)
{
    WorkerPool pool(2);
    std::vector<std::thread> callers;
    std::vector<long> sums(4, 0);
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&pool, &sums, c] {
            for (int round = 0; round < 50; ++round) {
                std::vector<long> part(16, 0);
                pool.run(16, [&](unsigned i) { part[i] = i + 1; });
                for (long p : part)
                    sums[c] += p;
            }
        });
    for (std::thread& t : callers)
        t.join();
    for (long s : sums)
        EXPECT_EQ(s, 50 * 136);  // 1 + ... + 16 per round
}

} // namespace
