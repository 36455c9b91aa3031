// TagQueue: the tag records on their way from the reader's threads to the
// application, oldest first.
//
// The records are linked through their own `next` field, so queueing
// allocates nothing and a queue has no size of its own to outgrow. A
// producer appends a whole chain (the records of one report) with one atomic
// exchange; the consumer takes from the other end with plain loads while
// more than one record waits, and with one exchange when it takes the last.
// Neither end waits for a lock the other holds. Producers may append from
// several threads at once; the consumer end is used by one thread at a time
// (its owner serialises consumers). A consumer that finds a producer between
// its exchange and its link waits those few instructions out rather than
// answering "empty" while a counted record is on its way.
#pragma once

#include "events/tag_record.h"

#include <atomic>
#include <cstdint>

namespace rfidlink::events {

class TagQueue {
public:
    TagQueue();
    TagQueue(const TagQueue &) = delete;
    TagQueue &operator=(const TagQueue &) = delete;

    // Appends `count` records chained first to last through `next` (the
    // last one's link is cleared here), in that order. Any thread.
    void Append(TagRecord *first, TagRecord *last, uint32_t count);

    // Consumer end, one thread at a time. The oldest record, which the
    // queue no longer references, or nullptr when none is queued.
    TagRecord *TakeOldest();
    // Calls `visit` for each queued record, oldest first, until it returns true.
    template <class Visit> bool AnyOf(Visit &&visit) const
    {
        for (TagRecord *record = m_front; record != nullptr;
             record = record->next.load(std::memory_order_acquire))
            if (record != &m_stub && visit(*record))
                return true;
        return false;
    }

    // Records queued now. A record is counted from just before it is linked,
    // so the count never falls below what the consumer can take.
    uint32_t Size() const;
    // The same when that is `mark` or more; below the mark it may count
    // records already taken, but stays below the mark. Cheap for producers,
    // which ask for every tag: the consumer's end, which moves with every
    // tag taken, is read only near the mark.
    uint32_t SizeFrom(uint32_t mark) const;

private:
    // Puts the stub behind the last record, so that the last one can leave.
    void AppendStub();

    // Producers' end.
    alignas(64) std::atomic<TagRecord *> m_back;
    std::atomic<uint64_t> m_appended{0};
    mutable std::atomic<uint64_t> m_takenSeen{0}; // m_taken as a producer read it last
    // Consumer's end.
    alignas(64) TagRecord *m_front;
    std::atomic<uint64_t> m_taken{0};
    // Stands in the queue whenever it would otherwise be empty.
    alignas(64) TagRecord m_stub;
};

} // namespace rfidlink::events
