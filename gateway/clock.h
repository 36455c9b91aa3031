// The gateway's time source. Back-off, stable periods and flush limits are
// measured on it, so tests drive them with a clock of their own instead of
// waiting on the wall clock.
#pragma once

#include <chrono>
#include <functional>

namespace rfidlink::gateway {

using TimePoint = std::chrono::steady_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    // `wake` is called whenever the time moves other than by itself (a test
    // clock advanced), so a loop that waits for a moment looks again. The
    // system clock never calls it. The number returned forgets it again.
    virtual int OnAdvance(std::function<void()> wake)
    {
        (void)wake;
        return 0;
    }
    virtual void Forget(int waker) { (void)waker; }
};

class SystemClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace rfidlink::gateway
