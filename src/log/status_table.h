// The status codes with their names and texts, and the module's string table.
//
// One table lists every status code the library returns, with the name of its
// #define and its fixed English text (a few codes have none). The module's
// string table (platform::ModuleStrings) is built from it, so looking a text
// up by code, as RFID_GetErrorDescriptionW and the trace lines do, and
// listing the codes for a check both read the same data.
#pragma once

#include <rfidlink/types.h>

#include <span>
#include <string_view>

namespace rfidlink::log {

struct StatusInfo {
    RFID_STATUS code;
    std::string_view name;   // the #define, e.g. "RFID_API_PARAM_ERROR"
    const char *text;        // nullptr for a code without text
    const wchar_t *wideText; // the same text, wide; nullptr with `text`
};

// Every status code, sorted by code.
std::span<const StatusInfo> StatusTable();

// The texts below are the table's string literals: terminated, never
// changed, and valid for the life of the process, so they may be handed to
// callers as they are.

// The status text (ASCII, so also UTF-8), or "" when the code has none; for
// "%s" arguments such as the "EXIT Status: %s" trace lines. Never NULL.
const char *StatusTextA(RFID_STATUS code);

// The wide status text, or an empty view when the code has none; data() is
// terminated.
std::wstring_view StatusTextW(RFID_STATUS code);

} // namespace rfidlink::log
