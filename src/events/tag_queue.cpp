// TagQueue: an intrusive queue with many producers and one consumer, after
// Dmitry Vyukov's node-based design: producers exchange the back pointer and
// then link the record they replaced to their chain; the consumer follows
// the links from the front and, to take the very last record, appends a stub
// behind it first.
#include "events/tag_queue.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace rfidlink::events {

TagQueue::TagQueue() : m_back(&m_stub), m_front(&m_stub) {}

void TagQueue::Append(TagRecord *first, TagRecord *last, uint32_t count)
{
    last->next.store(nullptr, std::memory_order_relaxed);
    m_appended.fetch_add(count, std::memory_order_release);
    TagRecord *previous = m_back.exchange(last, std::memory_order_acq_rel);
    // From here until the store the consumer sees `previous` without a
    // successor although it is no longer the back: it waits for this link.
    previous->next.store(first, std::memory_order_release);
}

void TagQueue::AppendStub()
{
    m_stub.next.store(nullptr, std::memory_order_relaxed);
    TagRecord *previous = m_back.exchange(&m_stub, std::memory_order_acq_rel);
    previous->next.store(&m_stub, std::memory_order_release);
}

TagRecord *TagQueue::TakeOldest()
{
    for (;; std::this_thread::yield()) {
        TagRecord *front = m_front;
        TagRecord *next = front->next.load(std::memory_order_acquire);
        if (front == &m_stub) {
            if (next == nullptr) {
                if (m_back.load(std::memory_order_acquire) == &m_stub)
                    return nullptr;
                continue; // a producer is linking its chain behind the stub
            }
            m_front = front = next;
            next = front->next.load(std::memory_order_acquire);
        }
        if (next == nullptr) {
            if (m_back.load(std::memory_order_acquire) != front)
                continue; // a producer is linking behind `front`
            AppendStub();
            next = front->next.load(std::memory_order_acquire);
            if (next == nullptr)
                continue; // a producer came in before the stub and is linking
        }
        m_front = next;
        m_taken.store(m_taken.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        // The consumer reads the next one with its next call.
        if (next != &m_stub)
            next->Prefetch(false);
        return front;
    }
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
