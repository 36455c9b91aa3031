// What `rfidlink mgmt` reads from the command line besides plain numbers:
// the reader family, a local time, where a software update comes from and
// the file of a profile. Parsed apart from the reader so a mistake is
// refused (exit 2) before any login, and so it can be tested on its own.
#pragma once

#include "tag_access_args.h"

#include <rfidlink/management.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rfidlink::tool {

// "cgi", "xml", "handheld": the library's reader type 0, 1, 2.
std::optional<uint32_t> ParseReaderFamily(std::string_view name);

// YYYY-MM-DDTHH:MM:SS, a date that exists; day of week and milliseconds 0.
Parsed<SYSTEMTIME> ParseLocalTime(std::string_view text);

// The reader's time as ParseLocalTime takes it.
std::string FormatLocalTime(const SYSTEMTIME &time);

// An update the reader fetches itself from an FTP server, rather than one
// uploaded from a local folder.
bool IsFtpSource(std::string_view source);

// A text the library takes in one of its MAX_PATH fields: not empty, and
// short enough to leave room for the terminator. `what` names it in the message.
Parsed<std::string> ParseField(std::string_view text, std::string_view what);

// A profile file split as the library takes it: the folder and the file's name.
struct ProfileFile {
    std::string folder;
    std::string name;
};
Parsed<ProfileFile> ParseProfileFile(std::string_view path);

} // namespace rfidlink::tool
