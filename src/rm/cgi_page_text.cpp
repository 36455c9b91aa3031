// Reading the CGI family's reply pages (see cgi_page_text.h).
#include "rm/cgi_page_text.h"

#include <algorithm>

namespace rfidlink::rm {

namespace {

// Markup and separators skipped between a label and its value.
constexpr std::size_t kMaxSkipped = 512;
// Digits of a reply code.
constexpr std::size_t kMaxCodeDigits = 9;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// UrlEncode shares this set, so a character added here for token reading would also go unescaped
// into queries. The explicit ASCII ranges do not depend on the locale.
bool IsTokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

} // namespace

// Only the first "err=" counts, and reading stops at the first non-digit: "err=-17<br>" gives -17,
// while "err=" with no digit after it gives nullopt.
std::optional<long> CgiReplyCode(std::string_view page)
{
    const std::size_t at = page.find("err=");
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + 4;
    bool negative = false;
    if (i < page.size() && page[i] == '-') {
        negative = true;
        ++i;
    }
    long code = 0;
    std::size_t digits = 0;
    // Nine digits reach at most 999999999, which fits a 32-bit long, so the sum cannot overflow.
    for (; i < page.size() && digits < kMaxCodeDigits && page[i] >= '0' && page[i] <= '9'; ++i, ++digits)
        code = code * 10 + (page[i] - '0');
    if (digits == 0)
        return std::nullopt;
    return negative ? -code : code;
}

// With the label "Name", the page "Name:</b> Dock 3 <br>" gives "Dock 3": the colon, the tag and
// the blank are skipped, the value ends at the next '<', and its trailing blank is trimmed. The
// result is a view into the page, so the page's string must outlive it.
std::optional<std::string_view> CgiValueAfter(std::string_view page, std::string_view label)
{
    const std::size_t at = page.find(label);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::size_t i = at + label.size();
    // The window limits only the skipping; the value itself may run on past it.
    const std::size_t skipEnd = std::min(page.size(), i + kMaxSkipped);
    while (i < skipEnd) {
        if (page[i] == ':' || IsBlank(page[i])) {
            ++i;
        } else if (page[i] == '<') {
            const std::size_t close = page.find('>', i);
            // A tag that is unclosed, or closes outside the window, means no value; going on would
            // take markup for the text.
            if (close == std::string_view::npos || close >= skipEnd)
                return std::nullopt;
            i = close + 1;
        } else {
            break;
        }
    }
    if (i >= skipEnd)
        return std::nullopt;
    std::size_t end = page.find_first_of("<\r\n", i);
    if (end == std::string_view::npos)
        end = page.size();
    while (end > i && IsBlank(page[end - 1]))
        --end;
    if (end == i)
        return std::nullopt;
    return page.substr(i, end - i);
}

std::optional<std::string> CgiTextAfter(std::string_view page, std::string_view label, std::size_t maxLength)
{
    const std::optional<std::string_view> value = CgiValueAfter(page, label);
    if (!value)
        return std::nullopt;
    return CgiPrintable(*value, maxLength);
}

// Only the first key at or after `from` is tried. If a character outside the token set follows it,
// such as the quote in class="A", the result is nullopt even when a later key has a token.
std::optional<std::string_view> CgiTokenAfter(std::string_view page, std::string_view key, std::size_t from)
{
    const std::size_t at = page.find(key, from);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t begin = at + key.size();
    std::size_t end = begin;
    while (end < page.size() && IsTokenChar(page[end]))
        ++end;
    if (end == begin)
        return std::nullopt;
    return page.substr(begin, end - begin);
}

// Blank lines stay as empty entries, but a final line end adds none: "a\r\nb\n" gives "a" and "b".
// The entries are views into the page.
std::vector<std::string_view> CgiLines(std::string_view page, std::size_t maxLines, std::size_t maxLength)
{
    std::vector<std::string_view> lines;
    while (!page.empty() && lines.size() < maxLines) {
        const std::size_t end = page.find('\n');
        std::string_view line = page.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line.substr(0, maxLength));
        if (end == std::string_view::npos)
            break;
        page.remove_prefix(end + 1);
    }
    return lines;
}

std::string CgiPrintable(std::string_view text, std::size_t maxLength)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxLength; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        out += (byte >= 0x20 && byte < 0x7F) ? static_cast<char>(byte) : '?';
    }
    return out;
}

// A space becomes "%20" and the byte 0xE9 "%E9". '%' itself is encoded to "%25", so a value must
// pass through here only once.
std::string UrlEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, so that the shift below yields 0 to 15; a negative char would index outside
        // kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (IsTokenChar(c) || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

} // namespace rfidlink::rm
