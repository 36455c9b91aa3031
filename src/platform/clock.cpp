// The monotonic millisecond tick and calendar times broken into SYSTEMTIME.
#include "platform/clock.h"

#include <time.h>

#include <chrono>

namespace rfidlink::platform {
namespace {

timespec Now(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

// A broken-down time outside what SYSTEMTIME can hold comes back all zero.
SYSTEMTIME FromTm(const tm *fields, uint16_t milliseconds)
{
    SYSTEMTIME result{};
    if (fields == nullptr)
        return result;
    const long year = static_cast<long>(fields->tm_year) + 1900;
    if (year < 0 || year > 0xFFFF)
        return result;
    result.wYear = static_cast<uint16_t>(year);
    result.wMonth = static_cast<uint16_t>(fields->tm_mon + 1);
    result.wDayOfWeek = static_cast<uint16_t>(fields->tm_wday);
    result.wDay = static_cast<uint16_t>(fields->tm_mday);
    result.wHour = static_cast<uint16_t>(fields->tm_hour);
    result.wMinute = static_cast<uint16_t>(fields->tm_min);
    // A leap second (60) is folded into the last second of its minute.
    result.wSecond = static_cast<uint16_t>(fields->tm_sec > 59 ? 59 : fields->tm_sec);
    result.wMilliseconds = milliseconds > 999 ? 999 : milliseconds;
    return result;
}

uint16_t Milliseconds(const timespec &now)
{
    return static_cast<uint16_t>(now.tv_nsec / 1000000);
}

} // namespace

uint32_t TickCount()
{
    const timespec now = Now(CLOCK_MONOTONIC);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

SYSTEMTIME ToLocalTime(std::time_t seconds, uint16_t milliseconds)
{
    tm fields{};
    return FromTm(localtime_r(&seconds, &fields), milliseconds);
}

SYSTEMTIME ToSystemTime(std::time_t seconds, uint16_t milliseconds)
{
    // Years 1970 to 9999 by calendar arithmetic: every tag of a report
    // carries UTC times, and gmtime_r takes the C library's time-zone lock.
    constexpr std::time_t kYear10000 = 253402300800;
    if (seconds < 0 || seconds >= kYear10000) {
        tm fields{};
        return FromTm(gmtime_r(&seconds, &fields), milliseconds);
    }
    using namespace std::chrono;
    const sys_seconds time{std::chrono::seconds{seconds}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::seconds> clock{time - day};
    SYSTEMTIME result{};
    result.wYear = static_cast<uint16_t>(static_cast<int>(date.year()));
    result.wMonth = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
    result.wDayOfWeek = static_cast<uint16_t>(weekday{day}.c_encoding());
    result.wDay = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
    result.wHour = static_cast<uint16_t>(clock.hours().count());
    result.wMinute = static_cast<uint16_t>(clock.minutes().count());
    result.wSecond = static_cast<uint16_t>(clock.seconds().count());
    result.wMilliseconds = milliseconds > 999 ? 999 : milliseconds;
    return result;
}

SYSTEMTIME LocalTime()
{
    const timespec now = Now(CLOCK_REALTIME);
    return ToLocalTime(now.tv_sec, Milliseconds(now));
}

SYSTEMTIME SystemTime()
{
    const timespec now = Now(CLOCK_REALTIME);
    return ToSystemTime(now.tv_sec, Milliseconds(now));
}

} // namespace rfidlink::platform
