// A fixed set of threads that run posted tasks, oldest first, and the jobs
// that run on them one at a time.
//
// The pool serves every session of the process: what a session works on at
// length (its queued reports and notifications, whose handlers may run
// transactions and wait for their answers, and its keep-alive
// acknowledgements) is a SerialJob of the pool, so that many readers share
// a few threads and no reader's work runs on two threads at once.
//
// Stop (or destruction) runs what was posted already, then joins the
// threads; nothing may be posted after it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rfidlink::platform {

class WorkerPool {
public:
    WorkerPool(std::size_t threads, const char *threadName = "rfidlink-work");
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void Post(std::function<void()> task);
    void Stop();
    std::size_t Size() const { return m_threads.size(); }

private:
    void Run();

    std::mutex m_lock; // guards m_tasks and m_stopping
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// One job of its owner, run on a pool, never on two threads at once. Wake
// posts it, or, while it runs, has it run once more afterwards; any number
// of Wakes before it runs make one run. Close stops Wakes from posting and
// waits until the job neither runs nor waits to (at once from within the
// job itself, which then ends on its own); Open allows them again.
class SerialJob {
public:
    SerialJob(WorkerPool &pool, std::function<void()> run);
    ~SerialJob();
    SerialJob(const SerialJob &) = delete;
    SerialJob &operator=(const SerialJob &) = delete;

    void Wake();
    void Open();
    void Close();
    // Whether the calling thread runs this job now.
    bool RunningHere() const;

private:
    void RunOnce();

    WorkerPool &m_pool;
    const std::function<void()> m_run;
    mutable std::mutex m_lock; // guards the fields below
    std::condition_variable m_idle;
    bool m_open = false;
    bool m_posted = false; // posted and not yet ended: waiting or running
    bool m_again = false;  // woken while running
    std::thread::id m_runner;
};

} // namespace rfidlink::platform
