// One tag of a report batch as the gateway publishes it: taken out of the
// library's record at once, so the record goes back to the library.
#pragma once

#include <rfidlink/rfidlink.h>

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace rfidlink::gateway {

// A UTC time as ISO 8601 text, or a reader's uptime in microseconds for a
// reader without a UTC clock.
using TagTime = std::variant<std::string, uint64_t>;

struct TagRead {
    std::string epcHex; // lower-case hex of the tag ID
    uint16_t antenna = 0;
    std::string location; // the antenna's alias, or READER_ANTENNA without one
    int rssi = 0;         // peak RSSI, dBm
    TagTime firstSeen;
    TagTime lastSeen;
    uint32_t count = 0;
};

// `aliases` maps antenna numbers to location names (others are named
// after the reader and antenna); `utcClock` says how the reader's times
// are to be read.
TagRead ToTagRead(const TAG_DATA &tag, const std::string &reader,
                  const std::map<uint16_t, std::string> &aliases, bool utcClock);

std::string HexOf(const uint8_t *bytes, std::size_t length);
std::string IsoUtc(const SYSTEMTIME &time);

} // namespace rfidlink::gateway
