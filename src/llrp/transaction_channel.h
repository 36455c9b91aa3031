// The request/response channel of one LLRP session: message IDs, the send
// lock, the single response slot and the transaction every query and
// setting goes through.
//
// Transactions are one at a time (the transaction lock is held for the
// whole of one), so the single response slot serves all of them. A
// transaction ends at the first of: its answer, the number of response
// time-outs it may wait, the link going down, the session shutting down.
//
// Threads: Transact from the application thread and the processing thread;
// Send (no answer awaited) from any thread; the slot is filled by the
// receive thread. Locks: transaction lock -> send lock -> slot lock.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/link_watch.h"
#include "llrp/response_slot.h"
#include "llrp/session_state.h"
#include "llrp/wire/connection.h"

#include <rfidlink/status.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace rfidlink::log {
class CErrorManager;
}
namespace rfidlink::events {
class CRfidGlobalData;
}

namespace rfidlink::llrp {

inline constexpr uint32_t kMaxMessageId = 9999;

class TransactionChannel {
public:
    // `shutdown` is set when the session closes; `waits` is the number of
    // response time-outs a transaction waits for its answer.
    TransactionChannel(log::CErrorManager &logger, events::CRfidGlobalData &globalData,
                       const SessionState &state, LinkWatch &link, platform::EventObject &shutdown,
                       uint32_t waits);

    // The next request MessageID: 1 to 9999, then 1 again.
    uint32_t NextMessageId();

    // The connection requests are written to; NULL: none (sends fail).
    void Attach(Connection *connection);
    // The response time-out; a send is given the same.
    void SetResponseTimeout(uint32_t ms) { m_responseTimeoutMs = ms; }
    uint32_t ResponseTimeout() const { return m_responseTimeoutMs.load(); }

    RFID_STATUS Send(const Message &message);
    RFID_STATUS Transact(const Message &request, std::unique_ptr<Message> &response);

    // Waits for `event` while the link is up and the session is not closing:
    // RFID_WAIT_OBJECT_0, RFID_WAIT_TIMEOUT, or kWaitLinkDown.
    uint32_t WaitForReader(platform::EventObject &event, uint32_t timeoutMs);
    static constexpr uint32_t kWaitLinkDown = RFID_WAIT_FAILED;
    // Why a wait ended with kWaitLinkDown, for the trace.
    std::string LinkDownReason() const;

    ResponseSlot &Slot() { return m_slot; }
    const ResponseSlot &Slot() const { return m_slot; }

private:
    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    const SessionState &m_state;
    LinkWatch &m_link;
    platform::EventObject &m_shutdown;
    const uint32_t m_waits;

    std::mutex m_messageIdLock; // guards m_lastMessageId
    uint32_t m_lastMessageId = 0;
    std::mutex m_transactionLock; // held for the whole of one transaction
    std::mutex m_sendLock;        // serialises writes; guards m_connection
    Connection *m_connection = nullptr;
    std::atomic<uint32_t> m_responseTimeoutMs{5000};
    ResponseSlot m_slot;
};

} // namespace rfidlink::llrp
