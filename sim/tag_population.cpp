// The tag population: a locked list of Gen2 tags.
#include "sim/tag_population.h"

namespace rfidlink::sim {

// Keeps the tags behind one mutex and lets callers read or change them only during a call. Visible
// copies out what one antenna sees along with each tag's position, and Access takes such a
// position to run a function on the tag itself. The changing calls raise generation_, so cached
// results can be checked without taking the lock. Generate stands apart: it builds a repeatable
// list that a caller can hand to Set.
void TagPopulation::Set(std::vector<Gen2Tag> tags)
{
    std::lock_guard lock(tagsLock_);
    generation_.fetch_add(1, std::memory_order_release);
    tags_ = std::move(tags);
}

void TagPopulation::Add(Gen2Tag tag)
{
    std::lock_guard lock(tagsLock_);
    generation_.fetch_add(1, std::memory_order_release);
    tags_.push_back(std::move(tag));
}

void TagPopulation::Clear()
{
    std::lock_guard lock(tagsLock_);
    generation_.fetch_add(1, std::memory_order_release);
    tags_.clear();
}

std::size_t TagPopulation::Size() const
{
    std::lock_guard lock(tagsLock_);
    return tags_.size();
}

std::vector<TagSighting> TagPopulation::Visible(uint16_t antennaId) const
{
    std::lock_guard lock(tagsLock_);
    std::vector<TagSighting> seen;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        const Gen2Tag &tag = tags_[i];
        // No RSSI means this antenna does not see the tag. The index stored is the place in tags_,
        // not in seen: if only the third tag is visible, its sighting carries 2.
        if (auto rssi = tag.RssiAt(antennaId))
            seen.push_back(TagSighting{i, tag.Epc(), tag.Pc(), tag.Crc(), *rssi, tag.RelativeDistance(),
                                       tag.Distance(), tag.Eas()});
    }
    return seen;
}

bool TagPopulation::Access(std::size_t index, const std::function<void(Gen2Tag &)> &fn)
{
    std::lock_guard lock(tagsLock_);
    if (index >= tags_.size())
        return false;
    // fn runs with tagsLock_ held, and the mutex is not recursive, so fn must not call back into a
    // method that locks. The generation rises even when fn changed nothing.
    fn(tags_[index]);
    generation_.fetch_add(1, std::memory_order_release);
    return true;
}

void TagPopulation::ForEach(const std::function<void(Gen2Tag &)> &fn)
{
    std::lock_guard lock(tagsLock_);
    for (auto &tag : tags_)
        fn(tag);
    generation_.fetch_add(1, std::memory_order_release);
}

std::vector<Gen2Tag> TagPopulation::Generate(std::size_t n, uint16_t antennaCount, uint32_t seed,
                                             uint32_t killPassword)
{
    std::vector<Gen2Tag> tags;
    tags.reserve(n);
    // Xorshift never leaves a zero state, so seed 0 draws as 1 does; the EPC words below still
    // carry the seed as given.
    uint32_t state = seed ? seed : 1;
    auto next = [&state] {
        // xorshift32: cheap, deterministic, good enough to spread RSSI values.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const auto serial = static_cast<uint32_t>(i + 1);
        Gen2Tag::Options options;
        options.killPassword = killPassword;
        // Seed 0x00010002 gives the first tag 3000 0001 0002 0000 0000 0001; the serial in the
        // last two words tells the tags apart.
        options.epc = {0x3000, static_cast<uint16_t>(seed >> 16),   static_cast<uint16_t>(seed),
                       0x0000, static_cast<uint16_t>(serial >> 16), static_cast<uint16_t>(serial)};
        options.tid = {
            0xE280, 0x1160, 0x2000, static_cast<uint16_t>(serial >> 16), static_cast<uint16_t>(serial),
            0x0000};
        Gen2Tag tag(std::move(options));
        // A draw of 45 gives 45 % 31 = 14, so -56. The sequence runs on from tag to tag, so
        // another antennaCount changes the later tags' RSSI but not their EPCs.
        for (uint16_t antenna = 1; antenna <= antennaCount; ++antenna)
            tag.SetVisible(antenna, static_cast<int8_t>(-70 + static_cast<int>(next() % 31)));
        tags.push_back(std::move(tag));
    }
    return tags;
}

} // namespace rfidlink::sim
