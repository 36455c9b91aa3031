// Stamping reader events.
#include "reader_event.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace rfidlink::gateway {

// Formats the system clock's time as fixed-width UTC text, using gmtime_r, which fills the
// caller's own tm and so can run on several threads at once.
std::string UtcNowIso()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // 1700000000123 ms since the epoch leaves 123.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
    return text;
}

} // namespace rfidlink::gateway
