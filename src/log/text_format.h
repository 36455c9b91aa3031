// printf formatting for trace lines and error details, independent of the
// application's locale.
//
// All formats in the library are narrow printf formats (checked by the
// compiler through RFIDLINK_PRINTF): "%s" takes a UTF-8 string, "%ls" a
// wide string, and both come out as UTF-8 whatever locale the application
// has set. Numbers are always formatted as in the "C" locale.
#pragma once

#include "log/call_site.h"

#include <rfidlink/types.h>

#include <cstdarg>
#include <string>
#include <string_view>

#include <locale.h>

namespace rfidlink::log {

// While it lives, the calling thread formats with UTF-8 as character set and
// "C" conventions otherwise; the thread's previous locale comes back after.
class Utf8FormatScope {
public:
    Utf8FormatScope();
    ~Utf8FormatScope();
    Utf8FormatScope(const Utf8FormatScope &) = delete;
    Utf8FormatScope &operator=(const Utf8FormatScope &) = delete;

private:
    locale_t m_previous = nullptr;
};

// Formats into a wide text of at most MAX_PATH - 1 characters, terminated.
// Bytes of a "%s" argument that are not UTF-8 come out as U+FFFD; a format
// that cannot be applied (a "%ls" argument that is no text) leaves the
// format itself as the text.
void FormatWide(wchar_t (&out)[MAX_PATH], const char *format, va_list args) RFIDLINK_PRINTF(2, 0);

// UTF-8 decoding that never fails: each byte that does not start a valid
// sequence becomes U+FFFD. Writes at most capacity - 1 characters and the
// terminator (nothing at all without room for it).
void DecodeUtf8Lossy(std::string_view in, wchar_t *out, std::size_t capacity);

// The text with every character that is no Unicode scalar value as U+FFFD.
std::wstring ScalarValuesOnly(std::wstring_view in);

// A wide text as UTF-8, through ScalarValuesOnly.
std::string EncodeUtf8Lossy(std::wstring_view in);

} // namespace rfidlink::log
