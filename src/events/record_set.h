// RecordSet: the tag records that callers hold, found by the address a
// caller passes.
//
// A caller's pointer is only ever compared with the addresses of records
// the set holds, never followed, so any value may be looked up. Open
// addressing with linear probing and deletion by backward shift: a look-up,
// an insertion and an erasure cost a few probes, and the table allocates
// only when it grows. Not synchronised: its owner locks.
#pragma once

#include "events/tag_record.h"

#include <cstddef>
#include <vector>

namespace rfidlink::events {

class RecordSet {
public:
    // The record whose TAG_DATA is at `tag`, or nullptr.
    TagRecord *Find(const TAG_DATA *tag) const;
    // Room for `count` records in all without another allocation; throws std::bad_alloc.
    void Reserve(std::size_t count);
    // Adds a record not in the set; throws std::bad_alloc when the table must grow and cannot.
    void Insert(TagRecord *record);
    // Removes and returns the record whose TAG_DATA is at `tag`, or nullptr.
    TagRecord *Erase(const TAG_DATA *tag);
    std::size_t Size() const { return m_size; }

    template <class Visit> void ForEach(Visit &&visit) const
    {
        for (TagRecord *record : m_slots)
            if (record != nullptr)
                visit(*record);
    }

private:
    std::size_t SlotOf(const TAG_DATA *tag) const;
    std::size_t FindSlot(const TAG_DATA *tag) const; // m_slots.size() when absent
    void Rehash(std::size_t slots);

    std::vector<TagRecord *> m_slots; // a power of two in size, at most half full
    std::size_t m_size = 0;
};

} // namespace rfidlink::events
