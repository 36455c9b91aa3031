// Counting in the system-wide statistics block. Any thread of any process
// that has the block mapped counts into it, so every update is one atomic
// addition on the shared word.
#pragma once

#include "legacy/shared_state.h"

#include <atomic>
#include <cstdint>

namespace rfidlink::legacy {

using StatCounter = uint32_t RFID_STATS_BLOCK::*;

inline void CountStat(SharedState &shared, StatCounter counter, uint32_t amount = 1)
{
    std::atomic_ref<uint32_t>(shared.Stats().*counter).fetch_add(amount, std::memory_order_relaxed);
}

// One more read of a tag of `type` (types 0 to 5 are counted apart).
inline void CountTagTypeRead(SharedState &shared, uint32_t type)
{
    if (type < std::size(shared.Stats().tagTypeReadTotal))
        std::atomic_ref<uint32_t>(shared.Stats().tagTypeReadTotal[type])
            .fetch_add(1, std::memory_order_relaxed);
}

} // namespace rfidlink::legacy
