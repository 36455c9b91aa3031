// Turning the library's tag records into the gateway's own.
#include "tag_read.h"

#include <algorithm>
#include <cstdio>

namespace rfidlink::gateway {

// Converts a library tag record into a TagRead that holds its own copies. ToTagRead turns the ID
// bytes into hex, picks a location name for the antenna and takes the times as UTC text or as
// uptime, depending on the reader's clock.
std::string HexOf(const uint8_t *bytes, std::size_t length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // High nibble first: 0x3a gives '3', then 'a'.
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0xf]);
    }
    return hex;
}

std::string IsoUtc(const SYSTEMTIME &t)
{
    // With every field capped, the text is at most 24 characters plus the terminator.
    char text[40];
    // Fields come from the reader: bounded by the format's widths, not trusted to be in range.
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ", std::min<unsigned>(t.wYear, 9999),
                  std::min<unsigned>(t.wMonth, 99), std::min<unsigned>(t.wDay, 99),
                  std::min<unsigned>(t.wHour, 99), std::min<unsigned>(t.wMinute, 99),
                  std::min<unsigned>(t.wSecond, 99), std::min<unsigned>(t.wMilliseconds, 999));
    return text;
}

TagRead ToTagRead(const TAG_DATA &tag, const std::string &reader,
                  const std::map<uint16_t, std::string> &aliases, bool utcClock)
{
    TagRead read;
    // The length is capped at the buffer's capacity: length 12 with capacity 8 yields 8 bytes, 16
    // digits. A null pointer counts as length 0, so HexOf reads nothing.
    const std::size_t length = tag.epc ? std::min(tag.epcLength, tag.epcCapacity) : 0;
    read.epcHex = HexOf(tag.epc, length);
    read.antenna = tag.antennaId;
    // Without an alias, antenna 3 of a reader called "dock" becomes "dock_3".
    if (const auto alias = aliases.find(tag.antennaId); alias != aliases.end())
        read.location = alias->second;
    else
        read.location = reader + "_" + std::to_string(tag.antennaId);
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): a signed dBm value, meant as such.
    read.rssi = tag.peakRssi;
    // The branch also decides which type the variant holds: a string here, a uint64_t below.
    if (utcClock) {
        read.firstSeen = IsoUtc(tag.firstSeen.utcTime);
        read.lastSeen = IsoUtc(tag.lastSeen.utcTime);
    } else {
        read.firstSeen = tag.firstSeen.uptimeMicroseconds;
        read.lastSeen = tag.lastSeen.uptimeMicroseconds;
    }
    read.count = tag.tagSeenCount;
    return read;
}

} // namespace rfidlink::gateway
