// Texts of the management records: fixed fields of MAX_PATH characters that
// a caller may not have terminated, read as UTF-8 for the wire and filled
// from what a reader answered.
#pragma once

#include <rfidlink/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace rfidlink::rm {

// The field's text (up to its terminator or MAX_PATH - 1 characters) as UTF-8;
// characters that have no UTF-8 form make it empty.
std::string FieldUtf8(const WCHAR *field);
std::wstring FieldWide(const WCHAR *field);
// `text` into the field, cut at MAX_PATH - 1 characters, terminated.
void CopyToField(std::wstring_view text, WCHAR *field);
// ASCII-only case-insensitive test of an ending (".xml").
bool EndsWithNoCase(std::wstring_view text, std::wstring_view ending);

} // namespace rfidlink::rm
