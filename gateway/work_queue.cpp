// The blocking-call workers.
#include "work_queue.h"

namespace rfidlink::gateway {

// Runs posted jobs on a fixed set of threads that share one queue under m_lock. Post adds at the
// back and wakes one worker; Run takes from the front.
WorkQueue::WorkQueue(std::size_t threads)
{
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Run(); });
}

WorkQueue::~WorkQueue()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void WorkQueue::Post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_one();
}

void WorkQueue::Run()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_changed.wait(hold, [this] { return m_stopping || !m_jobs.empty(); });
            // Empty after the wait means stopping, so workers leave only once the queue is
            // drained.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, so a slow job blocks neither Post nor other workers.
        job();
    }
}

} // namespace rfidlink::gateway
