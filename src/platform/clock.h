// Clocks: the millisecond tick count and calendar times as SYSTEMTIME.
#pragma once

#include <rfidlink/types.h>

#include <cstdint>
#include <ctime>

namespace rfidlink::platform {

// Milliseconds of the monotonic clock as a 32-bit count that wraps (about
// every 49.7 days). Differences computed in uint32_t stay right across a wrap.
uint32_t TickCount();

// Milliseconds elapsed since `start`, a value TickCount returned.
inline uint32_t TicksSince(uint32_t start)
{
    return TickCount() - start;
}

// Now, in the local time zone and in UTC.
SYSTEMTIME LocalTime();
SYSTEMTIME SystemTime();

// A point of time (seconds and milliseconds since the epoch) as local or UTC SYSTEMTIME.
SYSTEMTIME ToLocalTime(std::time_t seconds, uint16_t milliseconds);
SYSTEMTIME ToSystemTime(std::time_t seconds, uint16_t milliseconds);

} // namespace rfidlink::platform
