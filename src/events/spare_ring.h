// SpareRing: released tag records on their way back to the LLRP session,
// which renews them for the next tags instead of asking the heap.
//
// A ring of record pointers with one end for the threads that release
// records and one for the threads that allocate them; each end is used by
// one thread at a time (its owner's lock sees to that), so neither takes a
// lock of the other or writes into a record on the way. Each end reads the
// other's position only when its last reading says the ring is full (or
// empty), so records cross in batches of cache lines. Its size is the bound
// on the records one reader keeps idle.
#pragma once

#include "events/tag_record.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rfidlink::events {

class SpareRing {
public:
    static constexpr std::size_t kSlots = 256;

    // Releasing end. False, with the record still the caller's, when the ring is full.
    bool Put(TagRecord *record)
    {
        if (m_put - m_takenSeen == kSlots) {
            m_takenSeen = m_taken.load(std::memory_order_acquire);
            if (m_put - m_takenSeen == kSlots)
                return false;
        }
        m_slots[m_put % kSlots] = record;
        m_published.store(++m_put, std::memory_order_release);
        return true;
    }

    // Allocating end. A spare record, or nullptr when none is there.
    TagRecord *Take()
    {
        if (m_take == m_publishedSeen) {
            m_publishedSeen = m_published.load(std::memory_order_acquire);
            if (m_take == m_publishedSeen)
                return nullptr;
        }
        TagRecord *record = m_slots[m_take % kSlots];
        m_taken.store(++m_take, std::memory_order_release);
        // The next one is renewed with the next tag: its lines come back meanwhile.
        if (m_take != m_publishedSeen)
            m_slots[m_take % kSlots]->Prefetch(true);
        return record;
    }

private:
    // The releasing end's own line.
    alignas(64) std::atomic<uint64_t> m_published{0};
    uint64_t m_put = 0;
    uint64_t m_takenSeen = 0;
    // The allocating end's own line.
    alignas(64) std::atomic<uint64_t> m_taken{0};
    uint64_t m_take = 0;
    uint64_t m_publishedSeen = 0;
    alignas(64) std::array<TagRecord *, kSlots> m_slots{};
};

} // namespace rfidlink::events
