// Tick count and calendar times broken into SYSTEMTIME.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace rfidlink::platform;

namespace {

void ExpectTime(const SYSTEMTIME &t, uint16_t year, uint16_t month, uint16_t day, uint16_t dayOfWeek,
                uint16_t hour, uint16_t minute, uint16_t second, uint16_t ms)
{
    EXPECT_EQ(t.wYear, year);
    EXPECT_EQ(t.wMonth, month);
    EXPECT_EQ(t.wDay, day);
    EXPECT_EQ(t.wDayOfWeek, dayOfWeek);
    EXPECT_EQ(t.wHour, hour);
    EXPECT_EQ(t.wMinute, minute);
    EXPECT_EQ(t.wSecond, second);
    EXPECT_EQ(t.wMilliseconds, ms);
}

// Sets TZ for one test and puts the old value back.
class TimeZone {
public:
    explicit TimeZone(const char *zone)
    {
        if (const char *old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

TEST(Clock, TickCountDoesNotGoBackwards)
{
    const uint32_t first = TickCount();
    const uint32_t second = TickCount();
    // Differences in uint32_t are right even across a wrap of the count.
    EXPECT_LT(static_cast<uint32_t>(second - first), 1000u);
    EXPECT_LT(TicksSince(first), 60000u);
}

TEST(Clock, SystemTimeBreaksDownUtc)
{
    ExpectTime(ToSystemTime(0, 0), 1970, 1, 1, 4, 0, 0, 0, 0);
    // 2000-02-29 23:59:58 UTC, a Tuesday.
    ExpectTime(ToSystemTime(951868798, 123), 2000, 2, 29, 2, 23, 59, 58, 123);
    // Milliseconds past a second are held at 999.
    EXPECT_EQ(ToSystemTime(0, 1500).wMilliseconds, 999);
}

TEST(Clock, LocalTimeFollowsTheTimeZone)
{
    const TimeZone zone("XYZ-2"); // two hours east of UTC
    ExpectTime(ToLocalTime(951868798, 5), 2000, 3, 1, 3, 1, 59, 58, 5);
}

TEST(Clock, CurrentTimesAreWellFormed)
{
    for (const SYSTEMTIME &now : {LocalTime(), SystemTime()}) {
        EXPECT_GE(now.wYear, 2024);
        EXPECT_GE(now.wMonth, 1);
        EXPECT_LE(now.wMonth, 12);
        EXPECT_LE(now.wDayOfWeek, 6);
        EXPECT_LE(now.wMilliseconds, 999);
    }
}

TEST(Clock, TimesBeyondTheRecordComeBackEmpty)
{
    const std::time_t farFuture = static_cast<std::time_t>(70000) * 366 * 24 * 3600;
    ExpectTime(ToSystemTime(farFuture, 0), 0, 0, 0, 0, 0, 0, 0, 0);
}

} // namespace
