// The one JSON writer of every command: a result is one indented object, a
// stream one compact object per line. Text that is not valid UTF-8 (a reader
// may send anything) is replaced rather than thrown on, and control
// characters come out escaped, so a reader's text can neither break the
// document nor reach the terminal raw.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace rfidlink::tool {

enum class JsonLayout {
    Indented, // one result: an object over several lines
    Line,     // one record of a stream (JSON lines): the object on one line
};

// The document's text, without a trailing newline.
std::string JsonText(const nlohmann::ordered_json &value, JsonLayout layout);

// Writes the document and a newline to stdout, and flushes it (streams are read as they come).
void PrintJson(const nlohmann::ordered_json &value, JsonLayout layout = JsonLayout::Indented);

// Whether PrintJson wrote anything in this process.
bool JsonPrinted();

} // namespace rfidlink::tool
