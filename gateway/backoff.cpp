// Capped exponential back-off with jitter.
#include "backoff.h"

#include <algorithm>

namespace rfidlink::gateway {

Backoff::Backoff(BackoffSettings settings, uint64_t seed) : m_settings(settings), m_random(seed) {}

std::chrono::milliseconds Backoff::NextDelay()
{
    using std::chrono::milliseconds;
    const int64_t initial = std::max<int64_t>(m_settings.initial.count(), 1);
    const int64_t cap = std::max<int64_t>(m_settings.max.count(), initial);
    int64_t base = initial;
    // Doubling stops at the cap; the shift count is bounded so it never overflows.
    for (uint32_t i = 0; i < m_failures && base < cap; ++i)
        base = std::min(cap, base * 2);
    if (m_failures < 64)
        ++m_failures;
    std::uniform_int_distribution<int64_t> jitter(base - base / 2, base);
    return milliseconds(jitter(m_random));
}

void Backoff::Connected(TimePoint now)
{
    m_connected = true;
    m_connectedAt = now;
}

void Backoff::Lost(TimePoint now)
{
    if (m_connected && now - m_connectedAt >= m_settings.stable)
        m_failures = 0;
    m_connected = false;
}

} // namespace rfidlink::gateway
