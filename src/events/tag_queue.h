// TagQueue: the tag records on their way from the reader's threads to the
// application, oldest first.
//
// A chain of segments, each an array of record pointers: the producer writes
// pointers into the last segment and publishes how many it wrote with one
// store per batch (a report's records); the consumer reads them from the
// first segment in order. Neither end takes a lock of the other, neither
// writes into a record on its way, and the consumer never follows a pointer
// to find the next record, so taking a batch in bulk touches none of them.
// A queue has no size of its own to outgrow: a segment is added when the
// last one is full, and an emptied one is kept for the producer's next.
// One producer at a time and one consumer at a time: the owner serialises
// each end.
#pragma once

#include "events/tag_record.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rfidlink::events {

class TagQueue {
public:
    // Records one append may carry: at most one new segment is needed for it.
    static constexpr std::size_t kSegmentSlots = 254;

    // Throws std::bad_alloc when the first segment cannot be made.
    TagQueue();
    // Releases the segments; the records still queued are the owner's.
    ~TagQueue();
    TagQueue(const TagQueue &) = delete;
    TagQueue &operator=(const TagQueue &) = delete;

    // Producer end. Appends up to kSegmentSlots records, in order; false,
    // with nothing appended, when a segment they need cannot be made.
    bool Append(std::span<TagRecord *const> records);

    // Consumer end. The oldest record, which the queue no longer
    // references, or nullptr when none is queued. With `prefetchNext` the
    // record after it is asked for from memory, for the consumer's next call.
    TagRecord *TakeOldest(bool prefetchNext = false);
    // Calls `visit` for each queued record, oldest first, until it returns true.
    template <class Visit> bool AnyOf(Visit &&visit) const
    {
        uint64_t left = m_appended.load(std::memory_order_acquire) - m_taken.load(std::memory_order_relaxed);
        const Segment *segment = m_front;
        for (std::size_t at = m_frontUsed; left != 0; --left, ++at) {
            if (at == kSegmentSlots) {
                segment = segment->next;
                at = 0;
            }
            if (visit(*segment->slots[at]))
                return true;
        }
        return false;
    }

    // Records queued now.
    uint32_t Size() const;
    // The same when that is `mark` or more; below the mark it may count
    // records already taken, but stays below the mark. Cheap for producers,
    // which ask for every tag: the consumer's end, which moves with every
    // tag taken, is read only near the mark.
    uint32_t SizeFrom(uint32_t mark) const;

private:
    struct Segment {
        Segment *next = nullptr; // written before the records in it are published
        TagRecord *slots[kSegmentSlots];
    };
    // The kept segment or a new one; nullptr when there is no memory.
    Segment *TakeSegment();
    // Keeps an emptied segment for the producer, or releases it.
    void KeepSegment(Segment *segment);

    // Producer's end.
    alignas(64) Segment *m_back;
    std::size_t m_backUsed = 0;
    std::atomic<uint64_t> m_appended{0};
    mutable std::atomic<uint64_t> m_takenSeen{0}; // m_taken as a producer read it last
    // Consumer's end.
    alignas(64) Segment *m_front;
    std::size_t m_frontUsed = 0;
    uint64_t m_appendedSeen = 0;
    std::atomic<uint64_t> m_taken{0};
    // An emptied segment, passed back from the consumer to the producer.
    alignas(64) std::atomic<Segment *> m_keptSegment{nullptr};
};

} // namespace rfidlink::events
