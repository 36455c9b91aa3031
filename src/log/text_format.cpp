// Locale-independent printf formatting and lossy UTF-8 conversion for the
// trace writer and the last-error record.
#include "log/text_format.h"

#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace rfidlink::log {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Made once and kept for the life of the process: the format scopes of all
// threads share it.
locale_t Utf8Locale()
{
    static const locale_t utf8 = [] {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (locale_t made = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr)))
                return made;
        return static_cast<locale_t>(nullptr);
    }();
    return utf8;
}

// Length of the sequence a lead byte announces; 0 for a byte that cannot lead.
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

Utf8FormatScope::Utf8FormatScope()
{
    if (const locale_t utf8 = Utf8Locale())
        m_previous = uselocale(utf8);
}

Utf8FormatScope::~Utf8FormatScope()
{
    if (m_previous != nullptr)
        uselocale(m_previous);
}

void DecodeUtf8Lossy(std::string_view in, wchar_t *out, std::size_t capacity)
{
    if (out == nullptr || capacity == 0)
        return;
    if (const auto result = platform::Utf8ToWide(in, out, capacity);
        result == platform::TextResult::Ok || result == platform::TextResult::Truncated)
        return;
    std::size_t written = 0;
    std::size_t pos = 0;
    while (pos < in.size() && written + 1 < capacity) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(in[pos]));
        wchar_t decoded[2];
        if (length != 0 && pos + length <= in.size() &&
            platform::Utf8ToWide(in.substr(pos, length), decoded, 2) == platform::TextResult::Ok) {
            out[written++] = decoded[0];
            pos += length;
        } else {
            out[written++] = kReplacement;
            ++pos;
        }
    }
    out[written] = L'\0';
}

std::wstring ScalarValuesOnly(std::wstring_view in)
{
    std::wstring out(in);
    for (wchar_t &c : out) {
        const auto value = static_cast<uint32_t>(static_cast<std::make_unsigned_t<wchar_t>>(c));
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            c = kReplacement;
    }
    return out;
}

std::string EncodeUtf8Lossy(std::wstring_view in)
{
    std::string out;
    if (!platform::WideToUtf8(in, out))
        platform::WideToUtf8(ScalarValuesOnly(in), out);
    return out;
}

void FormatWide(wchar_t (&out)[MAX_PATH], const char *format, va_list args)
{
    out[0] = L'\0';
    if (format == nullptr)
        return;
    // Room for MAX_PATH - 1 characters of four bytes each.
    char narrow[MAX_PATH * 4];
    int length;
    {
        Utf8FormatScope scope;
        length = std::vsnprintf(narrow, sizeof narrow, format, args);
    }
    // A character cut off at the end of the buffer lies past the
    // MAX_PATH - 1 characters that are kept.
    std::string_view text;
    if (length < 0)
        text = format;
    else
        text = std::string_view(narrow, std::min(static_cast<std::size_t>(length), sizeof narrow - 1));
    DecodeUtf8Lossy(text, out, MAX_PATH);
}

} // namespace rfidlink::log
