// The lock of a legacy handle: taken by every legacy call of the handle,
// waited for with a time-out. A flag under a mutex and a condition variable
// rather than a timed mutex, so that every wait is one the thread tools see.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace rfidlink::legacy {

class HandleLock {
public:
    void lock()
    {
        std::unique_lock guard(m_mutex);
        m_free.wait(guard, [this] { return !m_held; });
        m_held = true;
    }
    bool try_lock()
    {
        std::lock_guard guard(m_mutex);
        if (m_held)
            return false;
        m_held = true;
        return true;
    }
    template <typename Rep, typename Period> bool try_lock_for(const std::chrono::duration<Rep, Period> &wait)
    {
        std::unique_lock guard(m_mutex);
        if (!m_free.wait_for(guard, wait, [this] { return !m_held; }))
            return false;
        m_held = true;
        return true;
    }
    void unlock()
    {
        {
            std::lock_guard guard(m_mutex);
            m_held = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_held = false;
};

} // namespace rfidlink::legacy
