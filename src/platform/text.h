// Wide/narrow text conversion: UTF-8 for every narrow text, whatever the locale.
//
// The library's texts live in fixed buffers of a number of characters (most
// of MAX_PATH, 260, terminator included). A conversion writes at most
// `capacity` units including the terminator and says whether the whole input
// fitted and was valid; on any failure the output is still terminated (empty
// or truncated at a whole character), so a caller can use it either way.
// Without a buffer (NULL, or capacity 0) nothing is written at all.
//
// Validity is strict: overlong UTF-8 forms, encoded surrogates, code points
// above U+10FFFF and sequences cut short are all Invalid, and so are wide
// values that are surrogates or above U+10FFFF. The whole input is checked,
// also past the point where the output was truncated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rfidlink::platform {

enum class TextResult {
    Ok,        // converted completely
    Truncated, // the output holds the longest whole-character prefix that fits
    Invalid,   // the input is not valid UTF-8 (or holds a code point that is not one); output empty
    NoBuffer,  // the output is NULL or its capacity 0; nothing written
};

// Narrow (UTF-8) into a wide buffer of `capacity` wchar_t, terminator included.
TextResult Utf8ToWide(std::string_view in, wchar_t *out, std::size_t capacity);
// Wide into a narrow buffer of `capacity` bytes, terminator included.
TextResult WideToUtf8(std::wstring_view in, char *out, std::size_t capacity);

// Whole-string forms for internal use; invalid input leaves `out` empty and returns false.
bool Utf8ToWide(std::string_view in, std::wstring &out);
bool WideToUtf8(std::wstring_view in, std::string &out);

// Length of a terminated wide text, reading at most `limit` characters; 0 for NULL.
std::size_t BoundedLength(const wchar_t *text, std::size_t limit);

} // namespace rfidlink::platform
