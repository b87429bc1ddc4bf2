// A small set of worker threads kept for the life of the process, for the
// threaded maps (StabilityGrid) and sweeps (Sweep): starting threads for
// every call costs some 50 us each, as much as a small map itself.
//
// run() hands out the tasks of one call to the workers and to the calling
// thread, and returns only when every task has ended, also when one throws
// (the first exception is then rethrown to the caller). A call that finds
// the workers busy with another thread's call runs its tasks on its own
// thread, so calls from several threads at once neither wait for each other
// nor deadlock. The destructor stops and joins every worker; the shared
// pool is destroyed at process exit.
#ifndef QUON_LIB_ANALYSIS_WORKERPOOL_H
#define QUON_LIB_ANALYSIS_WORKERPOOL_H

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // Starts up to 'workers' threads; fewer (down to none, every task then
    // runs on the calling thread) when the system refuses more.
    explicit WorkerPool(unsigned workers);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    // The process's pool: one worker less than the hardware has threads
    // (the caller is the last), made on first use.
    static WorkerPool& shared();

    unsigned workers() const { return static_cast<unsigned>(threads.size()); }

    // Runs task(0) .. task(count - 1), each once, in any order and on any
    // of the threads; see above.
    void run(unsigned count, const std::function<void(unsigned)>& task);

private:
    void work();
    void drain();

    std::mutex calls;  // held by the call the workers serve
    std::mutex state;
    std::condition_variable wake, finished;
    bool stopping = false;
    unsigned generation = 0;  // counts the calls served
    const std::function<void(unsigned)>* task = nullptr;
    unsigned total = 0;
    std::atomic<unsigned> next{0};
    unsigned active = 0;  // workers inside the current call
    std::exception_ptr failure;
    std::vector<std::thread> threads;
};

#endif // QUON_LIB_ANALYSIS_WORKERPOOL_H
