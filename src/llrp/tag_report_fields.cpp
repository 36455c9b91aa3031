// TagReportData values into TAG_DATA field values, each bounded.
#include "llrp/tag_report_fields.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace rfidlink::llrp {

// Turns decoded tag report values into the plain forms a tag record stores: calendar times, ID
// bytes, packed words and trace text. The functions are independent of one another, and only
// CalendarCache keeps state between calls. The copying functions take the smaller of what the
// source has and what the destination holds, and return the number of bytes written, so a short
// result is the sign of a cut.
SYSTEMTIME CalendarTimeFromUtcMicroseconds(uint64_t microseconds)
{
    // Whole seconds and milliseconds directly: going through a Windows file
    // time (100 ns since 1601) would overflow 64 bits for the largest values
    // a reader can send.
    const auto seconds = static_cast<std::time_t>(microseconds / 1000000u);
    const auto milliseconds = static_cast<uint16_t>((microseconds % 1000000u) / 1000u);
    return platform::ToSystemTime(seconds, milliseconds);
}

SYSTEMTIME CalendarCache::FromUtcMicroseconds(uint64_t microseconds)
{
    const auto seconds = static_cast<std::time_t>(microseconds / 1000000u);
    const auto milliseconds = static_cast<uint16_t>((microseconds % 1000000u) / 1000u);
    // m_seconds starts at -1, which no unsigned microsecond count divides down to, so the first
    // call fills m_date. The date is cached with zero milliseconds, and each call puts its own
    // into a copy.
    if (seconds != m_seconds) {
        m_date = platform::ToSystemTime(seconds, 0);
        m_seconds = seconds;
    }
    SYSTEMTIME result = m_date;
    if (result.wYear == 0)
        return result; // beyond what SYSTEMTIME holds: all zero
    result.wMilliseconds = milliseconds > 999 ? 999 : milliseconds;
    return result;
}

std::span<const uint8_t> EpcBytes(std::span<const uint8_t> bytes, uint32_t bitCount)
{
    // Rounds up to whole bytes: 96 bits give 12, 97 give 13.
    const std::size_t wanted = (static_cast<std::size_t>(bitCount) + 7u) / 8u;
    return bytes.first(std::min(wanted, bytes.size()));
}

uint32_t CopyBounded(std::span<const uint8_t> from, uint8_t *to, uint32_t capacity)
{
    if (to == nullptr)
        return 0;
    const std::size_t n = std::min<std::size_t>(from.size(), capacity);
    if (n != 0)
        std::memcpy(to, from.data(), n);
    return static_cast<uint32_t>(n);
}

uint32_t ExtendedPc(std::span<const uint16_t> words)
{
    if (words.empty())
        return 0;
    if (words.size() == 1)
        return words[0];
    // Words 0x3000 and 0x0001 give 0x00013000; a third word is ignored.
    return static_cast<uint32_t>(words[0]) | (static_cast<uint32_t>(words[1]) << 16);
}

uint32_t StoreWordsHighByteFirst(std::span<const uint16_t> words, uint8_t *to, uint32_t capacity)
{
    if (to == nullptr)
        return 0;
    // Halving the capacity drops an odd last byte: a capacity of 5 takes two words, and the fifth
    // byte stays untouched.
    const std::size_t count = std::min<std::size_t>(words.size(), capacity / 2u);
    for (std::size_t i = 0; i < count; ++i) {
        to[2 * i] = static_cast<uint8_t>(words[i] >> 8);
        to[2 * i + 1] = static_cast<uint8_t>(words[i] & 0xFFu);
    }
    return static_cast<uint32_t>(count * 2u);
}

std::string EpcTraceText(std::span<const uint8_t> epc)
{
    const std::size_t shown = std::min(epc.size(), kMaxTracedEpcBytes);
    std::string text;
    // Two digits and at most one dash per byte, plus room for the closing dots.
    text.reserve(shown * 3 + 3);
    for (std::size_t i = 0; i < shown; ++i) {
        // Bytes 30 08 33 become "3008-33".
        if (i != 0 && i % 2 == 0)
            text += '-';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", epc[i]);
        text += hex;
    }
    if (shown < epc.size())
        text += "...";
    return text;
}

} // namespace rfidlink::llrp
