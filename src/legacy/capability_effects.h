// What a written capability does beyond the handle's table: the attenuation
// capabilities set the reader's antennas through the current API at once,
// and some capabilities are mirrored into the system-wide capability block.
#pragma once

#include "legacy/reader_context.h"

#include <vector>

namespace rfidlink::legacy {

// The effect of capability `id` as the table now holds it.
void ApplyCap(ReaderContext &context, uint32_t id);
// Sets current and default of `id` to `elements`, then applies it.
void SetAndApply(ReaderContext &context, uint32_t id, const std::vector<uint32_t> &elements);
// The values the checks of capability writes take from the shared block.
CapabilityStore::Context CheckContext(ReaderContext &context);

} // namespace rfidlink::legacy
