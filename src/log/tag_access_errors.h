// Texts of the failures a tag access operation can report, by index.
//
// Report processing maps each operation result the reader sends onto one of
// these indexes and records "<operation> failed: <text>" as the detail of the
// error.
#pragma once

#include <cstdint>

namespace rfidlink::log {

enum class TagAccessError : uint32_t {
    NoError = 0,
    InsufficientPower = 1,
    NoResponse = 2,
    NonSpecificTagError = 3,
    NonSpecificReaderError = 4,
    ZeroKillPassword = 5,
    MemoryLocked = 6,
    MemoryOverrun = 7,
    Null = 8,
};

inline constexpr uint32_t kTagAccessErrorCount = 9;

// The text of an index 0 to 8 (UTF-8); any other index gives the text of
// TagAccessError::Null, so the result is never NULL.
const char *TagAccessErrorText(uint32_t index);
inline const char *TagAccessErrorText(TagAccessError error)
{
    return TagAccessErrorText(static_cast<uint32_t>(error));
}

} // namespace rfidlink::log
