// Record text helpers (see record_text.h).
#include "rm/record_text.h"

#include "platform/text.h"

#include <algorithm>
#include <cwchar>

namespace rfidlink::rm {

std::wstring FieldWide(const WCHAR *field)
{
    // The bound keeps the read inside the field when no terminator is found; the last of the
    // MAX_PATH characters is then left out, which matches the longest text CopyToField stores.
    return std::wstring(field, platform::BoundedLength(field, MAX_PATH - 1));
}

std::string FieldUtf8(const WCHAR *field)
{
    std::string out;
    platform::WideToUtf8(FieldWide(field), out);
    return out;
}

void CopyToField(std::wstring_view text, WCHAR *field)
{
    const std::size_t length = std::min<std::size_t>(text.size(), MAX_PATH - 1);
    std::wmemcpy(field, text.data(), length);
    field[length] = L'\0';
}

bool EndsWithNoCase(std::wstring_view text, std::wstring_view ending)
{
    // Without this test the unsigned subtraction below would wrap and substr would throw. For
    // "Setup.XML" and ".xml" the tail starts at 9 - 4 = 5.
    if (text.size() < ending.size())
        return false;
    const std::wstring_view tail = text.substr(text.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](wchar_t a, wchar_t b) {
        auto lower = [](wchar_t c) {
            return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
        };
        return lower(a) == lower(b);
    });
}

} // namespace rfidlink::rm
