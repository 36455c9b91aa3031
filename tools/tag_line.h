// One output record of an inventory: a tag on one antenna of one reader,
// with its reads counted over some span (a first sight, an interval of
// --every, or the whole run), and the reader's seen times in a comparable form.
#pragma once

#include <rfidlink/tag_data.h>

#include <cstdint>
#include <string>

namespace rfidlink::tool {

// A seen time: milliseconds since 1970 (UTC) from a reader with a UTC clock,
// else the reader's uptime in microseconds. Times of one reader compare.
struct SeenAt {
    bool utc = true;
    int64_t value = 0;

    friend bool operator<(const SeenAt &a, const SeenAt &b) { return a.value < b.value; }
};

SeenAt SeenAtFrom(const TAG_TIME &time, bool utc);
// ISO 8601 with milliseconds and Z, or "uptime+Nus".
std::string SeenText(const SeenAt &at);

enum class LineKind {
    Seen,     // the first read of the tag on that antenna
    Interval, // the reads of one --every interval
    Total,    // the reads of the whole run
};
const char *LineKindName(LineKind kind);

// What a report says of a tag: the fields the output keeps.
struct TagSight {
    std::string epc; // upper-case hex
    uint16_t antenna = 0;
    int rssi = 0; // peak, dBm
    SeenAt first;
    SeenAt last;
    uint32_t count = 0;
};

TagSight SightOf(const TAG_DATA &tag, bool utc);

struct TagLine {
    LineKind kind = LineKind::Seen;
    std::string reader;
    TagSight tag;
    uint64_t count = 0; // reads over the line's span
};

} // namespace rfidlink::tool
