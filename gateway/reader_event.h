// Something a reader reported besides tags (an antenna plugged or pulled,
// a GPI change, the tag queue filling, an exception, the connection's
// end), as the gateway forwards it on the reader's events topic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace rfidlink::gateway {

struct ReaderEvent {
    using Value = std::variant<int64_t, bool, std::string>;
    std::string type; // "antenna", "gpi", "buffer_warning", "buffer_full", "reader_exception", "disconnected"
    std::string time; // when the gateway took it, UTC, ISO 8601
    std::vector<std::pair<std::string, Value>> fields;
};

// The current UTC time as ISO 8601 text with milliseconds.
std::string UtcNowIso();

} // namespace rfidlink::gateway
