// The TagReportData values as TAG_DATA field values: calendar times, tag IDs
// within their buffers, extended PC words, memory words and trace text.
#include "llrp/tag_report_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace rfidlink::llrp {
namespace {

// All eight fields are compared, the weekday included, so a conversion that gets the date right
// but the day of the week wrong still fails.
bool SameTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond &&
           a.wMilliseconds == b.wMilliseconds;
}

TEST(TagReportFields, UtcMicrosecondsBecomeTheCalendarTime)
{
    struct Case {
        uint64_t microseconds;
        SYSTEMTIME expected;
    };
    // The weekday is the third value and counts from Sunday as 0, so 1 January 1970 has 4 for
    // Thursday. Parts of a millisecond are cut, not rounded: 123456 microseconds give 123, and
    // 999999 give 999 without moving 29 February 2000 on to the next second.
    const Case cases[] = {
        {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {1700000000123456u, {2023, 11, 2, 14, 22, 13, 20, 123}},
        {951782400999999u, {2000, 2, 2, 29, 0, 0, 0, 999}},
        // Beyond year 65535: nothing a calendar time can hold.
        {UINT64_MAX, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.microseconds);
        EXPECT_TRUE(SameTime(CalendarTimeFromUtcMicroseconds(c.microseconds), c.expected));
    }
}

TEST(TagReportFields, EpcBytesFollowTheBitCountWithinWhatIsHeld)
{
    const std::array<uint8_t, 4> held{1, 2, 3, 4};
    struct Case {
        uint32_t bits;
        std::size_t bytes;
    };
    // Bits round up to whole bytes, so 9 bits take 2. 33 bits would need 5 bytes, but the view
    // ends with the 4 that are held, whatever count the reader claims.
    const Case cases[] = {{0, 0}, {1, 1}, {8, 1}, {9, 2}, {32, 4}, {33, 4}, {65535, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(EpcBytes(held, c.bits).size(), c.bytes);
    }
}

TEST(TagReportFields, CopiesStopAtTheCapacity)
{
    const std::vector<uint8_t> from(100, 0xAB);
    std::array<uint8_t, 10> to{};
    // The capacity passed is 8 although the array has 10 bytes, so the zero left in to[8] shows
    // that nothing is written past the stated capacity.
    EXPECT_EQ(CopyBounded(from, to.data(), 8), 8u);
    EXPECT_EQ(to[7], 0xAB);
    EXPECT_EQ(to[8], 0);
    EXPECT_EQ(CopyBounded(from, nullptr, 8), 0u);
}

TEST(TagReportFields, ExtendedPcPutsTheFirstWordLow)
{
    struct Case {
        std::vector<uint16_t> words;
        uint32_t xpc;
    };
    // The second word is shifted up by 16 bits: 0x0002 and 0x0001 give 0x00020001. A third word
    // has no room in 32 bits and is dropped.
    const Case cases[] = {
        {{}, 0},
        {{0x1234}, 0x1234},
        {{0x0001, 0x0002}, 0x00020001},
        {{0x0001, 0x0002, 0x0003}, 0x00020001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words.size());
        EXPECT_EQ(ExtendedPc(c.words), c.xpc);
    }
}

TEST(TagReportFields, MemoryWordsGoHighByteFirstInWholeWordsWithinTheCapacity)
{
    const std::vector<uint16_t> words{0x1234, 0xABCD};
    struct Case {
        uint32_t capacity;
        std::vector<uint8_t> stored;
    };
    // The capacity is in bytes. With 3, the first word fits and the second is left out whole
    // instead of being split.
    const Case cases[] = {
        {8, {0x12, 0x34, 0xAB, 0xCD}},
        {4, {0x12, 0x34, 0xAB, 0xCD}},
        {3, {0x12, 0x34}},
        {1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.capacity);
        std::array<uint8_t, 8> to{};
        const uint32_t n = StoreWordsHighByteFirst(words, to.data(), c.capacity);
        EXPECT_EQ(std::vector<uint8_t>(to.begin(), to.begin() + n), c.stored);
    }
}

TEST(TagReportFields, EpcTraceTextGroupsFourHexDigitsAndIsBounded)
{
    EXPECT_EQ(EpcTraceText({}), "");
    const std::array<uint8_t, 5> five{0x30, 0x08, 0x33, 0xB2, 0x0A};
    EXPECT_EQ(EpcTraceText(five), "3008-33B2-0A");
    const std::vector<uint8_t> long_(kMaxTracedEpcBytes + 10, 0xFF);
    const std::string text = EpcTraceText(long_);
    // Two digits for each byte, a dash between groups of two bytes but none after the last group,
    // then three dots for the cut.
    EXPECT_EQ(text.size(), kMaxTracedEpcBytes * 2 + kMaxTracedEpcBytes / 2 - 1 + 3);
    EXPECT_EQ(text.substr(text.size() - 3), "...");
}

} // namespace
} // namespace rfidlink::llrp
