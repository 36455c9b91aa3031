// Text from outside the library made safe to show as one line.
//
// Readers send text of their own (exception messages, status descriptions,
// firmware and module versions, identifiers) that ends up in trace lines and
// on the tool's terminal. A line feed in it would start a line that looks
// like one of ours, and an escape sequence would drive the user's terminal.
// Printable() keeps every other character as it is and writes these as
// visible escapes:
//
//   line feed, carriage return, tab        \n  \r  \t
//   other C0 controls (U+0000-U+001F), DEL \x00 ... \x1f, \x7f
//   C1 controls (U+0080-U+009F)            \u0080 ... \u009f
//   a byte that is not part of valid UTF-8 \x80 ... \xff (each byte)
//
// so the result is valid UTF-8 without control characters. A backslash is
// kept as it is: the escapes are there to keep lines whole and terminals
// inert, not to be decoded again, and paths and messages with backslashes
// read as they were sent. "\x1b" in the result may therefore stand for the
// control character or for those four characters; the byte values of what
// a reader sent are in the LLRP trace when they matter.
//
// Depends on the standard library only, so the command-line tool prints
// reader text through the same rules as the trace writer.
#pragma once

#include <string>
#include <string_view>

namespace rfidlink::log {

// `text` (UTF-8, possibly invalid) with the escapes above appended to `out`.
void AppendPrintable(std::string &out, std::string_view text);

std::string Printable(std::string_view text);

} // namespace rfidlink::log
