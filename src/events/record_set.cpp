// RecordSet: probing, growth and backward-shift deletion.
#include "events/record_set.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace rfidlink::events {

// Needs a table that is not empty: with no slots the mask would wrap to all ones. FindSlot returns
// early on an empty set, and Insert reserves first.
std::size_t RecordSet::SlotOf(const TAG_DATA *tag) const
{
    // Records are heap blocks: the low bits say little, the mix spreads the rest.
    auto x = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(tag));
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x) & (m_slots.size() - 1);
}

std::size_t RecordSet::FindSlot(const TAG_DATA *tag) const
{
    if (m_size == 0 || tag == nullptr)
        return m_slots.size();
    const std::size_t mask = m_slots.size() - 1;
    // Ends because the table is at most half full, so every probe run reaches an empty slot.
    for (std::size_t slot = SlotOf(tag);; slot = (slot + 1) & mask) {
        const TagRecord *record = m_slots[slot];
        if (record == nullptr)
            return m_slots.size();
        if (&record->data == tag)
            return slot;
    }
}

TagRecord *RecordSet::Find(const TAG_DATA *tag) const
{
    const std::size_t slot = FindSlot(tag);
    return slot < m_slots.size() ? m_slots[slot] : nullptr;
}

void RecordSet::Reserve(std::size_t count)
{
    // With 16 slots, a count of 8 fits (16 <= 16), while 9 needs 18 and rounds up to 32 slots.
    if (count * 2 <= m_slots.size())
        return;
    Rehash(std::bit_ceil(std::max<std::size_t>(count * 2, 16)));
}

void RecordSet::Rehash(std::size_t slots)
{
    // Allocated before the swap, so a std::bad_alloc leaves the set as it was.
    std::vector<TagRecord *> old(slots, nullptr);
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (TagRecord *record : old) {
        if (record == nullptr)
            continue;
        std::size_t slot = SlotOf(&record->data);
        while (m_slots[slot] != nullptr)
            slot = (slot + 1) & mask;
        m_slots[slot] = record;
    }
}

void RecordSet::Insert(TagRecord *record)
{
    // Grows before the slot is computed, since a new size changes the mask and so every home slot.
    Reserve(m_size + 1);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = SlotOf(&record->data);
    while (m_slots[slot] != nullptr)
        slot = (slot + 1) & mask;
    m_slots[slot] = record;
    ++m_size;
}

TagRecord *RecordSet::Erase(const TAG_DATA *tag)
{
    std::size_t hole = FindSlot(tag);
    if (hole == m_slots.size())
        return nullptr;
    TagRecord *erased = m_slots[hole];
    m_slots[hole] = nullptr;
    --m_size;
    // Moves back every later record of the run whose home slot is not
    // between the hole and itself, so that no probe stops early.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = (hole + 1) & mask; m_slots[slot] != nullptr; slot = (slot + 1) & mask) {
        const std::size_t home = SlotOf(&m_slots[slot]->data);
        // Both distances wrap through the mask. With 16 slots, hole 15 and slot 1, a record with
        // home 0 stays (1 < 2), while one with home 15 moves into the hole (2 < 2 fails).
        const bool staysPut = ((slot - home) & mask) < ((slot - hole) & mask);
        if (staysPut)
            continue;
        m_slots[hole] = m_slots[slot];
        m_slots[slot] = nullptr;
        // The vacated slot is the next hole to fill; the scan goes on to the end of the run.
        hole = slot;
    }
    return erased;
}

} // namespace rfidlink::events
