// The single response slot every transaction waits on.
//
// The receive thread puts each answer that is neither a report, a
// notification nor a keep-alive here; the one transaction in progress (the
// transaction lock makes them one at a time) takes it out. A transaction
// names the MessageID it waits for, so that a late answer to an earlier
// request never replaces the matching answer already lying in the slot: it
// is dropped and counted instead. While no transaction waits (connect's wait
// for the ConnectionAttemptEvent), the newest message wins, as before. An
// answer that arrived but could not be decoded is marked by its MessageID, so
// that the transaction waiting for it ends at once instead of timing out.
//
// Threads: Put from the receive thread; Await, Take, Clear from the thread
// running the transaction. The slot's lock is the innermost lock of the
// session: nothing else is taken while it is held.
#pragma once

#include "llrp/codec/element.h"
#include "platform/event_object.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace rfidlink::llrp {

class ResponseSlot {
public:
    ResponseSlot();

    // The MessageID the next answers are matched against; nullopt: none.
    void Await(std::optional<uint32_t> messageId);
    // Stores `message` unless the slot holds the awaited answer and this one
    // is not it; false when it was dropped for that reason.
    bool Put(std::unique_ptr<Message> message);
    // The awaited answer, `messageId`, arrived but could not be read: the
    // waiter is woken to find out with TakeUnreadable. Ignored for any other
    // MessageID.
    void PutUnreadable(uint32_t messageId, std::string reason);
    // The stored message (the slot becomes empty); NULL when empty.
    std::unique_ptr<Message> Take();
    // Why the awaited answer could not be read, once; nullopt when it was not marked so.
    std::optional<std::string> TakeUnreadable();
    // Empties the slot and forgets its signal (a new connection begins).
    void Clear();

    // Set whenever a message is stored; auto-reset, so each wakes one waiter.
    platform::EventObject &Filled() { return *m_filled; }
    // Late answers dropped because the awaited one was already there.
    uint64_t Dropped() const;

private:
    std::shared_ptr<platform::EventObject> m_filled;
    mutable std::mutex m_lock; // guards the fields below
    std::unique_ptr<Message> m_message;
    std::optional<uint32_t> m_awaited;
    std::optional<std::string> m_unreadable; // the awaited answer's decode failure
    uint64_t m_dropped = 0;
};

} // namespace rfidlink::llrp
