// A few threads for the calls that block (connecting, disconnecting a
// reader), so that one slow reader holds up neither the tag loop nor more
// than one worker.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rfidlink::gateway {

class WorkQueue {
public:
    explicit WorkQueue(std::size_t threads);
    ~WorkQueue(); // runs what was queued, then joins
    WorkQueue(const WorkQueue &) = delete;
    WorkQueue &operator=(const WorkQueue &) = delete;

    void Post(std::function<void()> job);

private:
    void Run();

    std::mutex m_lock; // guards m_jobs and m_stopping
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace rfidlink::gateway
