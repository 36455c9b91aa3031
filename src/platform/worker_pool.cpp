// The worker threads and the serial jobs they run.
#include "platform/worker_pool.h"

#include "platform/thread_name.h"

#include <algorithm>

namespace rfidlink::platform {

// Worker threads take tasks from one locked queue, and a serial job keeps at most one entry of its
// own there. Run calls each task with the queue unlocked, so a task can itself call Post. Wake
// posts RunOnce, which calls the job's function and posts itself again if a Wake came meanwhile. A
// job starts closed: a Wake before Open is dropped, not remembered.
WorkerPool::WorkerPool(std::size_t threads, const char *threadName)
{
    const std::size_t count = std::max<std::size_t>(threads, 1);
    m_threads.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        m_threads.emplace_back([this, threadName] {
            NameThisThread(threadName);
            Run();
        });
}

WorkerPool::~WorkerPool()
{
    Stop();
}

void WorkerPool::Post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_posted.notify_one();
}

void WorkerPool::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_posted.notify_all();
    for (std::thread &thread : m_threads) {
        if (!thread.joinable())
            continue;
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach(); // the last owner let go on a worker: it ends on its own
        else
            thread.join();
    }
}

void WorkerPool::Run()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_posted.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty())
            return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        lock.unlock();
        task();
        // Destroys what the task captured while m_lock is free; a captured object whose destructor
        // calls Post or Stop would otherwise deadlock.
        task = nullptr;
        lock.lock();
    }
}

SerialJob::SerialJob(WorkerPool &pool, std::function<void()> run) : m_pool(pool), m_run(std::move(run)) {}

SerialJob::~SerialJob()
{
    Close();
}

void SerialJob::Wake()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_open)
            return;
        if (m_posted) {
            // A run still waiting in the queue will see the new work anyway, so only a Wake during
            // the run asks for another.
            m_again = m_runner != std::thread::id();
            return;
        }
        m_posted = true;
    }
    m_pool.Post([this] { RunOnce(); });
}

void SerialJob::Open()
{
    std::lock_guard lock(m_lock);
    m_open = true;
}

void SerialJob::Close()
{
    std::unique_lock lock(m_lock);
    m_open = false;
    m_again = false;
    if (m_runner == std::this_thread::get_id())
        return;
    m_idle.wait(lock, [this] { return !m_posted; });
}

bool SerialJob::RunningHere() const
{
    std::lock_guard lock(m_lock);
    return m_runner == std::this_thread::get_id();
}

void SerialJob::RunOnce()
{
    {
        std::lock_guard lock(m_lock);
        m_again = false;
        if (!m_open) {
            m_posted = false;
            m_idle.notify_all();
            return;
        }
        m_runner = std::this_thread::get_id();
    }
    m_run();
    std::lock_guard lock(m_lock);
    m_runner = std::thread::id();
    // m_posted stays true across the repost, so a Close that starts now waits for the queued run
    // too.
    if (m_again && m_open) {
        // Woken while it ran: once more, but behind whatever else waits.
        m_pool.Post([this] { RunOnce(); });
        return;
    }
    m_posted = false;
    // Notified with the lock held: Close cannot return, and its caller cannot destroy m_idle,
    // before this call is done.
    m_idle.notify_all();
}

} // namespace rfidlink::platform
