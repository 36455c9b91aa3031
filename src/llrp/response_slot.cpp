// The single response slot: matched answers are never replaced by late ones.
#include "llrp/response_slot.h"

namespace rfidlink::llrp {

ResponseSlot::ResponseSlot() : m_filled(platform::EventObject::CreateRequired(false)) {}

void ResponseSlot::Await(std::optional<uint32_t> messageId)
{
    std::lock_guard lock(m_lock);
    m_awaited = messageId;
}

bool ResponseSlot::Put(std::unique_ptr<Message> message)
{
    {
        std::lock_guard lock(m_lock);
        // Example: while 7 is awaited and lies in the slot, an answer with 5 is dropped, but a
        // second 7 replaces the first. Once Take has emptied the slot, anything is stored.
        const bool holdsAwaited = m_message && m_awaited && m_message->Id() == *m_awaited;
        if (holdsAwaited && !(m_awaited && message->Id() == *m_awaited)) {
            ++m_dropped;
            return false;
        }
        m_message = std::move(message);
    }
    // Signalled after the lock is released, so the woken waiter can take the message without
    // blocking on it.
    m_filled->Set();
    return true;
}

std::unique_ptr<Message> ResponseSlot::Take()
{
    std::lock_guard lock(m_lock);
    return std::move(m_message);
}

void ResponseSlot::Clear()
{
    std::lock_guard lock(m_lock);
    m_message.reset();
    m_awaited.reset();
    // A leftover signal would wake the next waiter to an empty slot.
    m_filled->Reset();
}

uint64_t ResponseSlot::Dropped() const
{
    std::lock_guard lock(m_lock);
    return m_dropped;
}

} // namespace rfidlink::llrp
