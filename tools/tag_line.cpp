// Seen times and tag sights of the inventory output (see tag_line.h).
#include "tag_line.h"

#include "tag_access_args.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace rfidlink::tool {

SeenAt SeenAtFrom(const TAG_TIME &time, bool utc)
{
    if (!utc)
        return {false, static_cast<int64_t>(time.uptimeMicroseconds)};
    using namespace std::chrono;
    const SYSTEMTIME &t = time.utcTime;
    if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31)
        return {true, 0}; // a time the reader left out
    const sys_days day{year{t.wYear} / month{t.wMonth} / t.wDay};
    const auto at =
        day + hours{t.wHour} + minutes{t.wMinute} + seconds{t.wSecond} + milliseconds{t.wMilliseconds};
    return {true, duration_cast<milliseconds>(at.time_since_epoch()).count()};
}

std::string SeenText(const SeenAt &at)
{
    if (!at.utc)
        return "uptime+" + std::to_string(at.value) + "us";
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds{at.value}};
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int{date.year()},
                  unsigned{date.month()}, unsigned{date.day()}, static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()),
                  static_cast<int>(clock.subseconds().count()));
    return text;
}

const char *LineKindName(LineKind kind)
{
    switch (kind) {
    case LineKind::Seen:
        return "seen";
    case LineKind::Interval:
        return "interval";
    case LineKind::Total:
        return "total";
    }
    return "seen";
}

TagSight SightOf(const TAG_DATA &tag, bool utc)
{
    TagSight sight;
    sight.epc = HexString(tag.epc, tag.epc != nullptr ? std::min(tag.epcLength, tag.epcCapacity) : 0);
    sight.antenna = tag.antennaId;
    sight.rssi = tag.peakRssi;
    sight.first = SeenAtFrom(tag.firstSeen, utc);
    sight.last = SeenAtFrom(tag.lastSeen, utc);
    if (sight.last < sight.first)
        sight.last = sight.first;
    // A reader that leaves the count out has still seen the tag once.
    sight.count = std::max<uint32_t>(tag.tagSeenCount, 1);
    return sight;
}

} // namespace rfidlink::tool
