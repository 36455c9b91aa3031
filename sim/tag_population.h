// The tags in the emulated reader's field: what an inventory round on an
// antenna sees and what an access command acts on.
//
// Tests and the program change the population while connections inventory it,
// so every call takes the population lock; callers get copies (TagSighting) and
// run access commands through Access(), never holding references into it.
// Physical tags outlive connections: one population serves every client.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/gen2_tag.h"

namespace rfidlink::sim {

// One tag as an antenna sees it during a round.
struct TagSighting {
    std::size_t index = 0; // position in the population, for Access()
    std::vector<uint16_t> epc;
    uint16_t pc = 0;
    uint16_t crc = 0;
    int8_t rssi = 0;
    std::optional<int16_t> relativeDistance;
    double distanceM = Gen2Tag::kDefaultDistanceM;
    bool eas = false;
};

class TagPopulation {
public:
    TagPopulation() = default;
    TagPopulation(const TagPopulation &) = delete;
    TagPopulation &operator=(const TagPopulation &) = delete;

    // Replaces every tag.
    void Set(std::vector<Gen2Tag> tags);
    void Add(Gen2Tag tag);
    void Clear();
    std::size_t Size() const;
    // Changes with every call that may change a tag, so a reader can keep
    // what it derived from the tags until they change.
    uint64_t Generation() const { return generation_.load(std::memory_order_acquire); }

    // Live (not killed) tags that the antenna sees, in population order.
    std::vector<TagSighting> Visible(uint16_t antennaId) const;

    // Runs fn on the tag under the population lock; false when the index is gone.
    bool Access(std::size_t index, const std::function<void(Gen2Tag &)> &fn);
    // Runs fn on every tag under the lock (for tests that change many tags).
    void ForEach(const std::function<void(Gen2Tag &)> &fn);

    // n tags with distinct 96-bit EPCs derived from the seed, each visible on
    // antennas 1..antennaCount with RSSI between -70 and -40 dBm, a 6-word TID,
    // 32 words of user memory and `killPassword` in the reserved bank.
    static std::vector<Gen2Tag> Generate(std::size_t n, uint16_t antennaCount, uint32_t seed = 1,
                                         uint32_t killPassword = 0);

private:
    mutable std::mutex tagsLock_; // guards tags_
    std::vector<Gen2Tag> tags_;
    std::atomic<uint64_t> generation_{0};
};

} // namespace rfidlink::sim
