// Escaping control characters and invalid UTF-8 in text shown as one line.
#include "log/printable_text.h"

#include <cstddef>
#include <cstdint>

namespace rfidlink::log {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHexByte(std::string &out, const char *prefix, uint8_t value)
{
    out += prefix;
    out += kHexDigits[value >> 4];
    out += kHexDigits[value & 0x0F];
}

bool InRange(uint8_t byte, uint8_t low, uint8_t high)
{
    return byte >= low && byte <= high;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when it
// does not start with one. The second byte's range excludes overlong forms,
// surrogates and code points above U+10FFFF.
std::size_t WellFormedLength(std::string_view text)
{
    const auto at = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = at(0);
    std::size_t length = 0;
    uint8_t secondLow = 0x80, secondHigh = 0xBF;
    if (lead < 0x80)
        return 1;
    if (InRange(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0)
            secondLow = 0xA0;
        else if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (InRange(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0)
            secondLow = 0x90;
        else if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length || !InRange(at(1), secondLow, secondHigh))
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!InRange(at(i), 0x80, 0xBF))
            return 0;
    return length;
}

} // namespace

void AppendPrintable(std::string &out, std::string_view text)
{
    out.reserve(out.size() + text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t length = WellFormedLength(text.substr(pos));
        const auto byte = static_cast<uint8_t>(text[pos]);
        if (length == 0) {
            AppendHexByte(out, "\\x", byte);
            ++pos;
            continue;
        }
        if (length == 1) {
            if (byte == '\n')
                out += "\\n";
            else if (byte == '\r')
                out += "\\r";
            else if (byte == '\t')
                out += "\\t";
            else if (byte < 0x20 || byte == 0x7F)
                AppendHexByte(out, "\\x", byte);
            else
                out += static_cast<char>(byte);
        } else if (byte == 0xC2 && static_cast<uint8_t>(text[pos + 1]) <= 0x9F) {
            // U+0080 to U+009F: the second byte is the code point.
            AppendHexByte(out, "\\u00", static_cast<uint8_t>(text[pos + 1]));
        } else {
            out.append(text.substr(pos, length));
        }
        pos += length;
    }
}

std::string Printable(std::string_view text)
{
    std::string out;
    AppendPrintable(out, text);
    return out;
}

} // namespace rfidlink::log
