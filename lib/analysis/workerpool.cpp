/*
 * Spreads numbered tasks over a fixed set of threads and the calling thread. For a shared call,
 * run() publishes the job under the state mutex and raises generation; the caller and the woken
 * workers then claim indices from one atomic counter in drain(). The job stays published until
 * active is back to 0.
 */
#include "lib/analysis/workerpool.h"

#include <algorithm>
#include <system_error>

WorkerPool::WorkerPool(unsigned workers)
{
    threads.reserve(workers);
    for (unsigned t = 0; t < workers; ++t) {
        try {
            threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(state);
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& t : threads)
        t.join();
}

WorkerPool& WorkerPool::shared()
{
    // hardware_concurrency() may return 0; raising it to 1 first gives 0 workers, not an unsigned
    // wrap-around.
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

void WorkerPool::drain()
{
    // total and task are set before the workers are woken and kept until
    // every one of them has left (active == 0).
    for (;;) {
        // With total 3 and two threads, 0, 1 and 2 go out once each; drawing 3 or 4 ends a
        // thread's loop.
        const unsigned i = next.fetch_add(1);
        if (i >= total)
            return;
        try {
            (*task)(i);
        } catch (...) {
            std::lock_guard<std::mutex> lock(state);
            if (!failure)
                failure = std::current_exception();
        }
    }
}

void WorkerPool::work()
{
    unsigned served = 0;
    std::unique_lock<std::mutex> lock(state);
    for (;;) {
        wake.wait(lock, [&] { return stopping || (task != nullptr && generation != served); });
        if (stopping)
            return;
        served = generation;
        // Counted under the same lock as the wake test, so run() cannot clear the job in between.
        ++active;
        lock.unlock();
        drain();
        lock.lock();
        if (--active == 0)
            finished.notify_all();
    }
}

void WorkerPool::run(unsigned count, const std::function<void(unsigned)>& job)
{
    if (count == 0)
        return;
    std::unique_lock<std::mutex> mine(calls, std::try_to_lock);
    if (!mine.owns_lock() || threads.empty() || count == 1) {
        for (unsigned i = 0; i < count; ++i)
            job(i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(state);
        task = &job;
        total = count;
        next.store(0);
        failure = nullptr;
        ++generation;
    }
    wake.notify_all();
    drain();
    std::exception_ptr error;
    {
        // Every task has been taken; wait for the workers still running one.
        std::unique_lock<std::mutex> lock(state);
        finished.wait(lock, [&] { return active == 0; });
        // A worker waking late now finds null and sleeps on, never touching the caller's expired
        // job.
        task = nullptr;
        error = failure;
        failure = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
}
