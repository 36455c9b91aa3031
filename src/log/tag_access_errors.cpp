// The tag access failure texts.
#include "log/tag_access_errors.h"

namespace rfidlink::log {
namespace {

// Turns a failure index into fixed text by array position, so the strings must stay in
// TagAccessError order; a dropped one still compiles and leaves a null last entry.
constexpr const char *kTexts[kTagAccessErrorCount] = {
    "No Error",
    "The Tag has insufficient power to perform the operation",
    "No response from tag",
    "The Tag does not support error-specific codes",
    "Non-specific reader error",
    "Zero Kill Password error",
    "Tag Memory Locked",
    "Specified Memory location does not exist or is not supported by the Tag",
    "Null",
};

} // namespace

const char *TagAccessErrorText(uint32_t index)
{
    // Index 9 reads entry 8, "Null".
    return kTexts[index < kTagAccessErrorCount ? index : static_cast<uint32_t>(TagAccessError::Null)];
}

} // namespace rfidlink::log
