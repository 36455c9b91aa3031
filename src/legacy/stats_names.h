// The statistics counters by the names they carry in the registry store and
// the backup file.
#pragma once

#include "legacy/statistics.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::legacy {

struct NamedCounter {
    std::string_view name;
    uint32_t *word; // inside the statistics block it was made for
};

// Every counter of `stats` with its name, the per-type read totals
// ("TagType0ReadTotal" to "TagType5ReadTotal") last.
std::vector<NamedCounter> NamedCounters(RFID_STATS_BLOCK &stats);

// The order in which the backup file lists the counters.
std::span<const std::string_view> BackupCounterOrder();

// A shared word read or written whole while other threads and processes count into it.
inline uint32_t LoadWord(uint32_t &word)
{
    return std::atomic_ref<uint32_t>(word).load(std::memory_order_relaxed);
}
inline void StoreWord(uint32_t &word, uint32_t value)
{
    std::atomic_ref<uint32_t>(word).store(value, std::memory_order_relaxed);
}

// Every counter 0 and the version 2, word by word.
void ResetStatistics(RFID_STATS_BLOCK &stats);

} // namespace rfidlink::legacy
