// TagQueue: appending, taking and counting over the chain of segments.
#include "events/tag_queue.h"

#include <algorithm>
#include <limits>
#include <new>

namespace rfidlink::events {

TagQueue::TagQueue() : m_back(new Segment), m_front(m_back) {}

TagQueue::~TagQueue()
{
    for (Segment *segment = m_front; segment != nullptr;) {
        Segment *next = segment->next;
        delete segment;
        segment = next;
    }
    delete m_keptSegment.load(std::memory_order_acquire);
}

TagQueue::Segment *TagQueue::TakeSegment()
{
    Segment *segment = m_keptSegment.exchange(nullptr, std::memory_order_acq_rel);
    if (segment == nullptr)
        segment = new (std::nothrow) Segment;
    if (segment != nullptr)
        segment->next = nullptr;
    return segment;
}

void TagQueue::KeepSegment(Segment *segment)
{
    delete m_keptSegment.exchange(segment, std::memory_order_acq_rel);
}

bool TagQueue::Append(std::span<TagRecord *const> records)
{
    if (records.empty() || records.size() > kSegmentSlots)
        return records.empty();
    // What fits into the last segment goes there, the rest into a new one,
    // made before any is written.
    const std::size_t here = std::min(kSegmentSlots - m_backUsed, records.size());
    Segment *added = nullptr;
    if (here < records.size() && (added = TakeSegment()) == nullptr)
        return false;
    std::copy_n(records.begin(), here, m_back->slots + m_backUsed);
    m_backUsed += here;
    if (added != nullptr) {
        std::copy(records.begin() + static_cast<std::ptrdiff_t>(here), records.end(), added->slots);
        m_back->next = added;
        m_back = added;
        m_backUsed = records.size() - here;
    }
    m_appended.store(m_appended.load(std::memory_order_relaxed) + records.size(), std::memory_order_release);
    return true;
}

TagRecord *TagQueue::TakeOldest(bool prefetchNext)
{
    const uint64_t taken = m_taken.load(std::memory_order_relaxed);
    if (taken == m_appendedSeen) {
        m_appendedSeen = m_appended.load(std::memory_order_acquire);
        if (taken == m_appendedSeen)
            return nullptr;
    }
    if (m_frontUsed == kSegmentSlots) {
        // Used up, and the producer has moved on: the next is linked.
        Segment *used = m_front;
        m_front = used->next;
        m_frontUsed = 0;
        KeepSegment(used);
    }
    TagRecord *record = m_front->slots[m_frontUsed++];
    m_taken.store(taken + 1, std::memory_order_release);
    if (prefetchNext && taken + 1 != m_appendedSeen)
        (m_frontUsed < kSegmentSlots ? m_front->slots[m_frontUsed] : m_front->next->slots[0])
            ->Prefetch(false);
    return record;
}

namespace {

uint32_t Clamped(uint64_t count)
{
    return static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
}

} // namespace

uint32_t TagQueue::Size() const
{
    // Taken first: whatever was taken had been counted as appended before.
    const uint64_t taken = m_taken.load(std::memory_order_acquire);
    return Clamped(m_appended.load(std::memory_order_acquire) - taken);
}

uint32_t TagQueue::SizeFrom(uint32_t mark) const
{
    // An older reading of the consumer's end is at most what it is now.
    const uint64_t seen = m_takenSeen.load(std::memory_order_relaxed);
    const uint64_t upperBound = m_appended.load(std::memory_order_acquire) - seen;
    if (upperBound < mark)
        return Clamped(upperBound);
    const uint64_t taken = m_taken.load(std::memory_order_acquire);
    m_takenSeen.store(taken, std::memory_order_relaxed);
    return Clamped(m_appended.load(std::memory_order_acquire) - taken);
}

} // namespace rfidlink::events
