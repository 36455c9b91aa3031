// UTF-8 <-> wide (UTF-32) conversion written out by hand, so that narrow texts
// mean the same thing whatever locale the application runs in.
#include "platform/text.h"

#include <cstdint>

namespace rfidlink::platform {
namespace {

// Conversion takes two passes: the whole input is validated first, then converted one character at
// a time, so a bad character beyond the point of truncation still gives an empty output. DecodeOne
// and EncodeOne do the bit work for a single character and serve both the fixed-buffer and the
// string forms. One wchar_t stands for one whole code point, so surrogate pairs are neither joined
// nor produced. No state is kept between calls.
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

constexpr bool IsSurrogate(uint32_t cp)
{
    return cp >= 0xD800 && cp <= 0xDFFF;
}
constexpr bool IsScalar(uint32_t cp)
{
    return cp <= kMaxCodePoint && !IsSurrogate(cp);
}

// Decodes the character at `in[pos]`, advancing `pos`; false for anything
// that is not a well-formed, shortest-form UTF-8 encoding of a scalar value.
bool DecodeOne(std::string_view in, std::size_t &pos, uint32_t &cp)
{
    // The caller must keep pos below in.size(). On failure pos does not move, though cp may
    // already hold a partial value.
    const auto lead = static_cast<unsigned char>(in[pos]);
    std::size_t extra;
    uint32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        minimum = 0x80;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        minimum = 0x800;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        minimum = 0x10000;
        cp = lead & 0x07;
    } else {
        return false; // a continuation byte or 0xF8..0xFF where a character must start
    }
    // pos is still at the lead byte, so extra + 1 bytes must remain: a lead with extra 3 fails
    // when only 3 bytes are left.
    if (in.size() - pos <= extra)
        return false;
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(in[pos + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each continuation byte appends six bits: E2 82 AC starts as 2, becomes 0x82 and ends as
        // 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (cp < minimum || !IsScalar(cp))
        return false;
    pos += extra + 1;
    return true;
}

// Returns the number of bytes used and adds no terminator. cp must already be a scalar value; both
// callers run ValidWide first.
std::size_t EncodeOne(uint32_t cp, char (&bytes)[4])
{
    if (cp < 0x80) {
        bytes[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        // For example, 0xE9 becomes C3 A9: the top bits give 3, the low six give 0x29.
        bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
        bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
        bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// wchar_t is signed on some targets: look at its bits as a code point.
constexpr uint32_t CodePointOf(wchar_t unit)
{
    return static_cast<uint32_t>(unit);
}

bool ValidUtf8(std::string_view in)
{
    uint32_t cp;
    for (std::size_t pos = 0; pos < in.size();)
        if (!DecodeOne(in, pos, cp))
            return false;
    return true;
}

bool ValidWide(std::wstring_view in)
{
    for (wchar_t unit : in)
        if (!IsScalar(CodePointOf(unit)))
            return false;
    return true;
}

} // namespace

TextResult Utf8ToWide(std::string_view in, wchar_t *out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return TextResult::NoBuffer;
    out[0] = L'\0';
    if (!ValidUtf8(in))
        return TextResult::Invalid;
    std::size_t written = 0;
    uint32_t cp = 0;
    for (std::size_t pos = 0; pos < in.size();) {
        // Tested only while input remains, so an exact fit is Ok: capacity 4 takes three
        // characters, and a fourth gives Truncated.
        if (written + 1 == capacity) {
            out[written] = L'\0';
            return TextResult::Truncated;
        }
        // The result can be ignored because ValidUtf8 accepted the same bytes; without that pass,
        // a failure would leave pos in place and loop forever.
        DecodeOne(in, pos, cp);
        out[written++] = static_cast<wchar_t>(cp);
    }
    out[written] = L'\0';
    return TextResult::Ok;
}

TextResult WideToUtf8(std::wstring_view in, char *out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return TextResult::NoBuffer;
    out[0] = '\0';
    if (!ValidWide(in))
        return TextResult::Invalid;
    std::size_t written = 0;
    char bytes[4];
    for (wchar_t unit : in) {
        const std::size_t length = EncodeOne(CodePointOf(unit), bytes);
        // A character goes in whole or not at all: with capacity 4 and 2 bytes written, a two-byte
        // character would make 4, above the 3 usable.
        if (written + length > capacity - 1) {
            out[written] = '\0';
            return TextResult::Truncated;
        }
        for (std::size_t i = 0; i < length; ++i)
            out[written++] = bytes[i];
    }
    out[written] = '\0';
    return TextResult::Ok;
}

bool Utf8ToWide(std::string_view in, std::wstring &out)
{
    out.clear();
    if (!ValidUtf8(in))
        return false;
    // A character takes at least one byte, so this is enough for the whole result.
    out.reserve(in.size());
    uint32_t cp = 0;
    for (std::size_t pos = 0; pos < in.size();) {
        DecodeOne(in, pos, cp);
        out.push_back(static_cast<wchar_t>(cp));
    }
    return true;
}

bool WideToUtf8(std::wstring_view in, std::string &out)
{
    out.clear();
    if (!ValidWide(in))
        return false;
    out.reserve(in.size());
    char bytes[4];
    for (wchar_t unit : in)
        out.append(bytes, EncodeOne(CodePointOf(unit), bytes));
    return true;
}

std::size_t BoundedLength(const wchar_t *text, std::size_t limit)
{
    if (text == nullptr)
        return 0;
    std::size_t length = 0;
    // The limit is tested first, so text[limit] is not read when no terminator comes earlier.
    while (length < limit && text[length] != L'\0')
        ++length;
    return length;
}

} // namespace rfidlink::platform
