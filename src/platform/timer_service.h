// One thread that runs short tasks at given times: every session's
// keep-alive watch and every pause before a socket is watched again share
// it, instead of a thread each that sleeps.
//
// Tasks run one at a time on the service's thread, in the order of their
// times, and must not block: what waits (a send, a transaction) is handed
// to a worker pool. A task may schedule and cancel tasks.
//
// Cancel returns once the task cannot run any more: when it is running on
// another thread at that moment, Cancel waits for it to end; from within the
// task itself it returns at once. Stop (or destruction) drops what has not
// run yet and joins the thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

namespace rfidlink::platform {

class TimerService {
public:
    using Clock = std::chrono::steady_clock;
    using TimerId = uint64_t;
    static constexpr TimerId kNoTimer = 0;

    explicit TimerService(const char *threadName = "rfidlink-timer");
    ~TimerService();
    TimerService(const TimerService &) = delete;
    TimerService &operator=(const TimerService &) = delete;

    // kNoTimer once stopped.
    TimerId Schedule(Clock::time_point when, std::function<void()> task);
    TimerId ScheduleAfter(std::chrono::milliseconds delay, std::function<void()> task)
    {
        return Schedule(Clock::now() + delay, std::move(task));
    }
    // True when the task was taken off before it ran.
    bool Cancel(TimerId id);
    void Stop();

private:
    using Key = std::pair<Clock::time_point, TimerId>;
    void Run();

    std::mutex m_lock; // guards the fields below
    std::condition_variable m_changed;
    std::map<Key, std::function<void()>> m_due;
    std::unordered_map<TimerId, Clock::time_point> m_whenOf;
    TimerId m_lastId = kNoTimer;
    TimerId m_running = kNoTimer;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace rfidlink::platform
