// The pieces of a TagReportData that become TAG_DATA fields, as plain
// functions over the decoded values: calendar times, tag IDs, extended PC
// words, memory words and the tag ID as trace text. Every copy is bounded by
// the capacity it is given, whatever lengths the reader announced, so a
// record's buffers are never overrun by what arrives on the wire.
//
// Pure functions, callable from any thread.
#pragma once

#include <rfidlink/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

namespace rfidlink::llrp {

// Portal directionality entries kept per tag. A reader reports a tag's
// crossings of one portal, a handful; the bound keeps one hostile report
// (tens of thousands of entries fit in a frame) from pinning megabytes per
// queued record. Entries beyond it are dropped, the first ones kept.
inline constexpr std::size_t kMaxPortalEventsPerTag = 64;

// Tag ID bytes written into a trace line. Gen2 IDs are at most 62 bytes; a
// longer one is cut there and the line ends in "..." so that one report
// cannot write lines of kilobytes.
inline constexpr std::size_t kMaxTracedEpcBytes = 64;

// Microseconds since 1970-01-01 UTC as a UTC calendar time; all zero for a
// time beyond what SYSTEMTIME holds.
SYSTEMTIME CalendarTimeFromUtcMicroseconds(uint64_t microseconds);

// The same, for one thread that converts many times of the same second (the
// tags of a report): the calendar date is worked out once per second.
class CalendarCache {
public:
    SYSTEMTIME FromUtcMicroseconds(uint64_t microseconds);

private:
    std::time_t m_seconds = -1;
    SYSTEMTIME m_date{};
};

// The bytes of an EPC of `bitCount` bits held in `bytes` (padded to whole
// bytes): (bitCount + 7) / 8 of them, never more than `bytes` holds.
std::span<const uint8_t> EpcBytes(std::span<const uint8_t> bytes, uint32_t bitCount);

// Copies as many leading bytes of `from` as `capacity` holds into `to`; the number copied.
uint32_t CopyBounded(std::span<const uint8_t> from, uint8_t *to, uint32_t capacity);

// The extended PC: 0 without words, the one word, or the first two words
// with the first in the low half.
uint32_t ExtendedPc(std::span<const uint16_t> words);

// Stores words high byte first into `to`, whole words only, at most
// `capacity` bytes; the number of bytes stored.
uint32_t StoreWordsHighByteFirst(std::span<const uint16_t> words, uint8_t *to, uint32_t capacity);

// A tag ID as trace text: "%02X" per byte, a "-" before every byte of even
// index but the first (groups of four hex digits), at most kMaxTracedEpcBytes.
std::string EpcTraceText(std::span<const uint8_t> epc);

} // namespace rfidlink::llrp
