// A clock that moves only when the test says, waking whoever waits on it.
#pragma once

#include "clock.h"

#include <functional>
#include <map>
#include <mutex>

namespace rfidlink::gateway::testing {

// Holds a time that stands still until Advance moves it and then runs the registered wake
// functions, with one mutex so that other threads may read the time or register meanwhile.
class ManualClock final : public Clock {
public:
    TimePoint Now() const override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_now;
    }
    int OnAdvance(std::function<void()> wake) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Ids count up from 1 and are not reused, so Forget with an old id cannot remove a later
        // registration.
        m_wakers.emplace(++m_lastWaker, std::move(wake));
        return m_lastWaker;
    }
    void Forget(int waker) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_wakers.erase(waker);
    }
    void Advance(std::chrono::milliseconds by)
    {
        std::map<int, std::function<void()>> wakers;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_now += by;
            wakers = m_wakers;
        }
        // Runs on a copy with the lock released: a wake function that calls Now, OnAdvance or
        // Forget would otherwise block on the mutex this thread holds.
        for (const auto &[id, wake] : wakers)
            wake();
    }

private:
    mutable std::mutex m_lock; // guards m_now and m_wakers
    TimePoint m_now{std::chrono::hours(1)};
    std::map<int, std::function<void()>> m_wakers;
    int m_lastWaker = 0;
};

} // namespace rfidlink::gateway::testing
