// The tool's messages on stderr ("rfidlink: ..."), each written whole, the
// last one kept: with --json a failed command also reports it as one JSON
// object on stdout, for scripts that read only stdout.
#pragma once

#include <rfidlink/rfidlink.h>

#include <optional>
#include <string>

namespace rfidlink::tool {

// Writes "rfidlink: " and the formatted text and a newline to stderr as one write.
void Diagnostic(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The library status a message described last (DescribeStatus notes it).
void NoteStatus(RFID_STATUS status);

struct LastDiagnostic {
    std::string message; // without the "rfidlink: " prefix and the --help hint
    std::optional<RFID_STATUS> status;
};
LastDiagnostic LastDiagnosticSaid();

} // namespace rfidlink::tool
