// A handle's tag mask and the select records (current-API prefilters) it
// has sent to the reader.
#pragma once

#include "legacy/tag_records.h"

#include <rfidlink/legacy.h>

#include <array>
#include <cstdint>
#include <optional>

namespace rfidlink::legacy {

struct TagMaskState {
    TagMaskState()
    {
        mask.header = MakeHeader(sizeof(TAG_MASK_EX));
        mask.maskType = 1;
        mask.startPosition = 16;
    }

    TAG_MASK_EX mask{};
    // Slot n: the prefilter index of the mask that made n prefilters on antenna 1.
    std::array<std::optional<uint32_t>, 8> slots{};
};

} // namespace rfidlink::legacy
