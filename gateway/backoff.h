// When to try a connection again: the wait doubles from the initial one on
// each failure up to the cap, drawn with jitter from its upper half so that
// many readers lost together do not come back in step, and it starts over
// once a connection held for the stable period.
#pragma once

#include "clock.h"
#include "config.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace rfidlink::gateway {

class Backoff {
public:
    Backoff(BackoffSettings settings, uint64_t seed);

    // The wait before the next attempt, after a failed attempt or a loss.
    std::chrono::milliseconds NextDelay();
    // The connection came up at `now`.
    void Connected(TimePoint now);
    // The connection ended at `now`: a connection that held for the stable
    // period starts the waits over.
    void Lost(TimePoint now);

    uint32_t Failures() const { return m_failures; }

private:
    BackoffSettings m_settings;
    std::mt19937_64 m_random;
    uint32_t m_failures = 0;
    TimePoint m_connectedAt{};
    bool m_connected = false;
};

} // namespace rfidlink::gateway
