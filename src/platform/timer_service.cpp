// The timer thread: the earliest task when its time comes.
#include "platform/timer_service.h"

#include "platform/thread_name.h"

namespace rfidlink::platform {

// Run sleeps until the earliest entry of m_due is due, takes it out and calls it with m_lock
// released, so a task can itself use Schedule and Cancel. m_due orders tasks by time and then
// identifier, while m_whenOf gives the time of a pending identifier; both change together under
// m_lock. m_running names the task being called, and m_changed serves both the sleeping thread and
// a waiting Cancel.
TimerService::TimerService(const char *threadName)
    : m_thread([this, threadName] {
          NameThisThread(threadName);
          Run();
      })
{
}

TimerService::~TimerService()
{
    Stop();
}

void TimerService::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_due.clear();
        m_whenOf.clear();
    }
    m_changed.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

TimerService::TimerId TimerService::Schedule(Clock::time_point when, std::function<void()> task)
{
    std::lock_guard lock(m_lock);
    if (m_stopping)
        return kNoTimer;
    const TimerId id = ++m_lastId;
    // Only a new first task shortens the sleep: with one due in 500 ms, another for 100 ms must
    // wake Run, one for 900 ms need not.
    const bool earliest = m_due.empty() || Key{when, id} < m_due.begin()->first;
    m_due.emplace(Key{when, id}, std::move(task));
    m_whenOf.emplace(id, when);
    if (earliest)
        m_changed.notify_all();
    return id;
}

bool TimerService::Cancel(TimerId id)
{
    if (id == kNoTimer)
        return false;
    std::unique_lock lock(m_lock);
    if (const auto found = m_whenOf.find(id); found != m_whenOf.end()) {
        m_due.erase(Key{found->second, id});
        m_whenOf.erase(found);
        return true;
    }
    // On the service's own thread this wait would never end, as Run resets m_running only after
    // the task returns.
    if (m_thread.get_id() != std::this_thread::get_id())
        m_changed.wait(lock, [&] { return m_running != id; });
    return false;
}

void TimerService::Run()
{
    std::unique_lock lock(m_lock);
    while (!m_stopping) {
        if (m_due.empty()) {
            m_changed.wait(lock);
            continue;
        }
        const auto first = m_due.begin();
        if (const Clock::time_point due = first->first.first; due > Clock::now()) {
            m_changed.wait_until(lock, due); // a copy: the entry may go while this waits
            continue;
        }
        const TimerId id = first->first.second;
        std::function<void()> task = std::move(first->second);
        m_due.erase(first);
        m_whenOf.erase(id);
        m_running = id;
        lock.unlock();
        task();
        task = nullptr; // what it holds goes before a Cancel that waited is told
        lock.lock();
        m_running = kNoTimer;
        m_changed.notify_all();
    }
}

} // namespace rfidlink::platform
