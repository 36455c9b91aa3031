// Records of the reader settings that have no caller's record of their own:
// the portal engineering parameters and the radio update progress.
#pragma once

#include <rfidlink/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace rfidlink::llrp {

// The reader's portal directionality tuning, in the units the reader gives.
struct PortalEngineerParams {
    uint32_t timeSinceFirst = 0;
    uint32_t timeSinceLast = 0;
    uint32_t generic = 0;
};

// The progress of a radio firmware or configuration update.
struct RadioUpdateStatus {
    // The longest status text kept, in characters.
    static constexpr std::size_t kMaxStatusText = MAX_PATH;
    uint32_t percentComplete = 0;
    std::wstring statusText; // at most kMaxStatusText characters
};

} // namespace rfidlink::llrp
