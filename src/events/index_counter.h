// The index counter that numbers prefilters and access-sequence operations
// of one reader: 1 to 9999, then 1 again. Both stores draw from the same
// counter, so their indexes do not meet until it wraps.
#pragma once

#include <cstdint>

namespace rfidlink::events {

class IndexCounter {
public:
    static constexpr uint32_t kLast = 9999;

    uint32_t Next()
    {
        if (m_last >= kLast)
            m_last = 0;
        return ++m_last;
    }
    // The index handed out last (0 before the first).
    uint32_t Last() const { return m_last; }

private:
    uint32_t m_last = 0;
};

} // namespace rfidlink::events
