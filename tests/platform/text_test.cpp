// Conversions between UTF-8 and wide text: fitting, truncation at whole
// characters, strict validity, and refusal without a buffer.
#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using rfidlink::platform::BoundedLength;
using rfidlink::platform::TextResult;
using rfidlink::platform::Utf8ToWide;
using rfidlink::platform::WideToUtf8;

namespace {

// The terminator counts too, so 259 characters are the most that fit. The lengths below therefore
// lie around 259 and 260.
constexpr std::size_t kCapacity = 260;

std::string Repeat(std::string_view unit, std::size_t count)
{
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// The unit and the wide value are the same character in both encodings, repeated count times; kept
// is how many must survive in either direction. One wchar_t has to hold the character, so U+1D11E
// needs a 32-bit wchar_t.
struct FitCase {
    const char *label;
    std::string_view unit; // one character in UTF-8
    wchar_t wide;
    std::size_t count;
    TextResult expected;
    std::size_t kept;
};

class FitsInMaxPath : public testing::TestWithParam<FitCase> {};

TEST_P(FitsInMaxPath, ConvertsBothWaysKeepingWholeCharacters)
{
    const FitCase &c = GetParam();
    const std::string narrow = Repeat(c.unit, c.count);
    const std::wstring wide(c.count, c.wide);

    std::vector<wchar_t> wideOut(kCapacity, L'?');
    EXPECT_EQ(Utf8ToWide(narrow, wideOut.data(), kCapacity), c.expected);
    EXPECT_EQ(std::wstring(wideOut.data()), std::wstring(c.kept, c.wide));

    // The same text as UTF-8 in a buffer of as many bytes as the full text needs
    // when it fits in 260 characters, so the byte limit falls inside a character.
    const std::size_t bytes = c.unit.size() * std::min<std::size_t>(c.count, kCapacity - 1) + 1;
    // For euro260 this is 3 * 259 + 1 = 778 bytes: 259 characters and the terminator fill it and
    // the 260th is dropped. For the empty case it is 1 byte, enough for the terminator alone.
    std::vector<char> narrowOut(bytes, '?');
    EXPECT_EQ(WideToUtf8(wide, narrowOut.data(), bytes), c.expected);
    EXPECT_EQ(std::string(narrowOut.data()), Repeat(c.unit, c.kept));
}

// The label becomes part of the test name, so a new case needs a unique label made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FitsInMaxPath,
    testing::Values(FitCase{"ascii259", "a", L'a', 259, TextResult::Ok, 259},
                    FitCase{"ascii260", "a", L'a', 260, TextResult::Truncated, 259},
                    FitCase{"ascii261", "a", L'a', 261, TextResult::Truncated, 259},
                    FitCase{"euro259", "\xE2\x82\xAC", L'\u20AC', 259, TextResult::Ok, 259},
                    FitCase{"euro260", "\xE2\x82\xAC", L'\u20AC', 260, TextResult::Truncated, 259},
                    FitCase{"clef261", "\xF0\x9D\x84\x9E", L'\U0001D11E', 261, TextResult::Truncated, 259},
                    FitCase{"empty", "a", L'a', 0, TextResult::Ok, 0}),
    [](const testing::TestParamInfo<FitCase> &param) { return std::string(param.param.label); });

TEST(Text, TruncatesNarrowOutputBeforeACharacterThatDoesNotFit)
{
    struct Case {
        std::wstring in;
        std::size_t capacity;
        TextResult expected;
        std::string out;
    };
    // The euro sign takes three bytes, so the first text needs 2 + 3 + 1 = 6. At 5 the character
    // is dropped whole instead of being cut, and at capacity 1 only the terminator fits.
    const Case cases[] = {
        {L"ab\u20AC", 5, TextResult::Truncated, "ab"},
        {L"ab\u20AC", 6, TextResult::Ok, "ab\xE2\x82\xAC"},
        {L"a\U0010FFFF", 5, TextResult::Truncated, "a"},
        {L"a\U0010FFFF", 6, TextResult::Ok, "a\xF4\x8F\xBF\xBF"},
        {L"\u00E9", 2, TextResult::Truncated, ""},
        {L"x", 1, TextResult::Truncated, ""},
    };
    for (const Case &c : cases) {
        // The spare bytes keep the check at index c.capacity inside the vector.
        std::vector<char> out(c.capacity + 4, '?');
        EXPECT_EQ(WideToUtf8(c.in, out.data(), c.capacity), c.expected) << c.capacity;
        EXPECT_EQ(std::string(out.data()), c.out);
        EXPECT_EQ(out[c.capacity], '?') << "wrote past the capacity";
    }
}

TEST(Text, RoundTripsEveryEncodingLengthBoundary)
{
    // These characters lie on both sides of each step in encoded length, from one byte at U+007F
    // to four at U+10000, and on both sides of the surrogate gap, U+D7FF and U+E000. The last is
    // the highest code point.
    const std::wstring boundaries = L"\u007F\u0080\u07FF\u0800\uD7FF\uE000\uFFFF\U00010000\U0010FFFF";
    std::string narrow;
    // The conversion back uses this result, so a failure has to end the test here.
    ASSERT_TRUE(WideToUtf8(boundaries, narrow));
    EXPECT_EQ(narrow, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF\xF0\x90\x80\x80"
                      "\xF4\x8F\xBF\xBF");
    std::wstring back;
    ASSERT_TRUE(Utf8ToWide(narrow, back));
    EXPECT_EQ(back, boundaries);
}

TEST(Text, RejectsInvalidUtf8AnywhereInTheInput)
{
    const std::string_view invalid[] = {
        "\x80",                 // continuation byte without a lead
        "\xC0\x80",             // overlong NUL
        "\xC1\xBF",             // overlong 0x7F
        "\xE0\x80\xAF",         // overlong '/'
        "\xF0\x8F\xBF\xBF",     // overlong U+FFFF
        "\xED\xA0\x80",         // surrogate U+D800
        "\xED\xBF\xBF",         // surrogate U+DFFF
        "\xF4\x90\x80\x80",     // above U+10FFFF
        "\xF8\x88\x80\x80\x80", // five-byte form
        "\xFF",
        "\xE2\x82",       // cut short
        "ab\xF0\x9D\x84", // cut short at the end
        "\xE2\x28\xA1",   // bad continuation
        "\xC3",           // lead byte alone
    };
    for (std::string_view in : invalid) {
        // The buffer and the string below start with old content, so the checks prove that a
        // refusal clears them and does not merely leave them unwritten.
        wchar_t out[8] = {L'?', L'?'};
        EXPECT_EQ(Utf8ToWide(in, out, 8), TextResult::Invalid) << testing::PrintToString(std::string(in));
        EXPECT_EQ(out[0], L'\0');
        std::wstring whole = L"stale";
        EXPECT_FALSE(Utf8ToWide(in, whole));
        EXPECT_TRUE(whole.empty());
    }
    // Past the truncation point the input is still checked.
    std::string longInvalid = Repeat("a", 300) + "\xC0\x80";
    std::vector<wchar_t> out(kCapacity, L'?');
    // The 300 valid letters alone would give Truncated with 259 kept. The bad bytes after them
    // must turn that into Invalid with an empty output.
    EXPECT_EQ(Utf8ToWide(longInvalid, out.data(), kCapacity), TextResult::Invalid);
    EXPECT_EQ(out[0], L'\0');
}

TEST(Text, RejectsWideValuesThatAreNotCodePoints)
{
    // The first two are the ends of the surrogate range, and 0x110000 is the first value above the
    // last code point.
    const wchar_t invalid[] = {static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0xDFFF),
                               static_cast<wchar_t>(0x110000), static_cast<wchar_t>(-1)};
    for (wchar_t unit : invalid) {
        // Valid characters come first, so the empty results below show that text converted before
        // the bad value is discarded as well.
        const std::wstring in = std::wstring(L"ok") + unit;
        char out[16] = "??";
        EXPECT_EQ(WideToUtf8(in, out, sizeof out), TextResult::Invalid) << static_cast<long>(unit);
        EXPECT_EQ(out[0], '\0');
        std::string whole = "stale";
        EXPECT_FALSE(WideToUtf8(in, whole));
        EXPECT_TRUE(whole.empty());
    }
}

TEST(Text, WritesNothingWithoutABuffer)
{
    wchar_t wide[2] = {L'?', L'?'};
    char narrow[2] = {'?', '?'};
    // A null pointer and a zero capacity are both refused with a result of their own, distinct
    // from Truncated. There is no place for a terminator, so the markers must survive.
    EXPECT_EQ(Utf8ToWide("abc", nullptr, 10), TextResult::NoBuffer);
    EXPECT_EQ(Utf8ToWide("abc", wide, 0), TextResult::NoBuffer);
    EXPECT_EQ(WideToUtf8(L"abc", nullptr, 10), TextResult::NoBuffer);
    EXPECT_EQ(WideToUtf8(L"abc", narrow, 0), TextResult::NoBuffer);
    EXPECT_EQ(wide[0], L'?');
    EXPECT_EQ(narrow[0], '?');
}

TEST(Text, BoundedLengthStopsAtTerminatorOrLimit)
{
    const wchar_t text[] = L"abcdef";
    // The limit of 100 is beyond the array, so the count has to end at the terminator. With limit
    // 3 it ends before reaching one, and a null pointer counts as empty text.
    EXPECT_EQ(BoundedLength(text, 100), 6u);
    EXPECT_EQ(BoundedLength(text, 3), 3u);
    EXPECT_EQ(BoundedLength(nullptr, 100), 0u);
}

} // namespace
