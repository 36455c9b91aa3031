// Sending requests and the transaction that waits for the matching answer.
#include "llrp/transaction_channel.h"

#include "events/rfid_global_data.h"
#include "llrp/codec/encoder.h"
#include "llrp/session_trace.h"

#include <array>
#include <optional>
#include <vector>

namespace rfidlink::llrp {

// Carries requests to the reader and pairs each with its answer. Transact announces the awaited
// message ID to the slot, sends through Send, then sleeps in WaitForReader until the slot is
// filled, the time runs out, or the link or session ends. The logger, global data, session state,
// link watch and shutdown event are borrowed and must outlive the channel. No connection is
// attached at construction, so sends fail until Attach supplies one.
TransactionChannel::TransactionChannel(log::CErrorManager &logger, events::CRfidGlobalData &globalData,
                                       const SessionState &state, LinkWatch &link,
                                       platform::EventObject &shutdown, uint32_t waits)
    : m_pLogger(&logger), m_globalData(globalData), m_state(state), m_link(link), m_shutdown(shutdown),
      m_waits(waits)
{
}

uint32_t TransactionChannel::NextMessageId()
{
    std::lock_guard lock(m_messageIdLock);
    // After 9999 the counter restarts at 0 and the increment below returns 1, so 0 is never handed
    // out.
    if (m_lastMessageId == kMaxMessageId)
        m_lastMessageId = 0;
    return ++m_lastMessageId;
}

void TransactionChannel::Attach(Connection *connection)
{
    // Taking the send lock makes Attach wait for a write in progress; once it returns, no send
    // still uses the previous connection.
    std::lock_guard lock(m_sendLock);
    m_connection = connection;
}

uint32_t TransactionChannel::WaitForReader(platform::EventObject &event, uint32_t timeoutMs)
{
    // The caller's event sits at index 0, so only its signal gives RFID_WAIT_OBJECT_0. Link loss,
    // shutdown and a failed wait all come back as kWaitLinkDown.
    std::array<platform::EventObject *, 3> events{&event, &m_link.Down(), &m_shutdown};
    uint32_t result = platform::EventObject::WaitMultiple(events, false, timeoutMs);
    if (result == RFID_WAIT_OBJECT_0 || result == RFID_WAIT_TIMEOUT)
        return result;
    return kWaitLinkDown;
}

std::string TransactionChannel::LinkDownReason() const
{
    // Shutdown ends a wait with the same value as a lost link, so an empty reason from the link
    // watch is reported as the session closing.
    std::string reason = m_link.Reason();
    return reason.empty() ? std::string("the session is closing") : reason;
}

RFID_STATUS TransactionChannel::Send(const Message &message)
{
    LLRP_VERBOSE("sendMessage", "ENTER [%s]", message.TypeName());
    std::vector<uint8_t> frame;
    // Encoding comes before the lock, so other senders are held up only by the write itself, and a
    // message that cannot be encoded never reaches the connection.
    ErrorDetails error = Encode(message, frame);
    if (error.ok()) {
        std::lock_guard lock(m_sendLock);
        if (!m_connection)
            error = MakeError(ResultCode::NotConnected, "no connection");
        else
            // A reader that stops reading must not hold the sender (and the
            // send lock) for ever: a send gets the response time-out.
            error = m_connection->Send(frame, static_cast<int>(m_responseTimeoutMs.load()));
    }
    if (error.ok())
        return RFID_API_SUCCESS;
    LLRP_ERROR(RFID_API_SEND_FAILED, "sendMessage", "failed %s, %s", message.TypeName(),
               error.text.empty() ? "no reason given" : error.text.c_str());
    if (!error.typeName.empty())
        LLRP_ERROR(RFID_API_SEND_FAILED, "sendMessage", "reference type %s", error.typeName.c_str());
    if (!error.fieldName.empty())
        LLRP_ERROR(RFID_API_SEND_FAILED, "sendMessage", "reference field %s", error.fieldName.c_str());
    return RFID_API_SEND_FAILED;
}

RFID_STATUS TransactionChannel::Transact(const Message &request, std::unique_ptr<Message> &response)
{
    std::lock_guard transactionLock(m_transactionLock);
    const char *name = request.TypeName();
    LLRP_VERBOSE("transact", "ENTER: Sending %s", name);
    uint32_t waits = 0;
    // Captures waits by reference, so the trace line shows the count at the moment of leaving.
    // Every return below goes through it and passes the status on unchanged.
    auto leave = [&](RFID_STATUS status) {
        LLRP_VERBOSE("transact", "LEAVE: %s - %u retries", name, waits);
        return status;
    };

    const uint32_t state = m_state.Current();
    if (state == KeepAliveLost || state == ReceiveLost || state == ClosedByReader || state == Closed)
        return leave(LLRP_ERROR(RFID_API_NO_CONNECTION, "transact", "No connection exists to the reader"));
    // A message type without a defined response would wait for nothing, so it is refused before
    // anything is sent.
    if (request.Def().response == nullptr) {
        LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact", "invoked when there is no response expected");
        return leave(LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact", "for %s packet mismatch - %u retries",
                                name, waits));
    }

    m_globalData.CountPrivateStat(&RFID_PRIVATE_STATS::requestsOutstanding);
    // The ID is announced before the send, because the receive thread may deliver the answer
    // before Send returns.
    m_slot.Await(request.Id());
    // Clears the awaited ID on every way out. Being declared after transactionLock, it is
    // destroyed first, so it cannot wipe the ID of the next transaction.
    struct AwaitEnds {
        ResponseSlot &slot;
        ~AwaitEnds() { slot.Await(std::nullopt); }
    } awaitEnds{m_slot};
    if (RFID_STATUS sent = Send(request); sent != RFID_API_SUCCESS)
        return leave(sent);

    RFID_STATUS result = RFID_API_COMMAND_TIMEOUT;
    // Each pass waits the full response time-out afresh and uses up one of m_waits, whether it
    // ends in silence or in a wrong answer. With 3 waits and the default 5000 ms, a silent reader
    // holds the transaction for about 15 seconds. The request is sent only once.
    while (waits < m_waits) {
        ++waits;
        const uint32_t wait = WaitForReader(m_slot.Filled(), m_responseTimeoutMs.load());
        if (wait == kWaitLinkDown) {
            LLRP_WARNING("transact", "for %s the connection failed: %s", name, LinkDownReason().c_str());
            return leave(
                LLRP_ERROR(RFID_API_NO_CONNECTION, "transact", "No connection exists to the reader"));
        }
        if (wait == RFID_WAIT_TIMEOUT) {
            result = RFID_API_COMMAND_TIMEOUT;
            m_globalData.CountPrivateStat(&RFID_PRIVATE_STATS::responseTimeouts);
            continue;
        }
        // Checked before Take, so that an unreadable answer ends the transaction with its reason
        // instead of being handled as an empty slot.
        if (std::optional<std::string> unreadable = m_slot.TakeUnreadable()) {
            // The reader answered; waiting longer brings no other answer.
            m_globalData.UncountPrivateStat(&RFID_PRIVATE_STATS::requestsOutstanding);
            return leave(LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact",
                                    "for %s the answer cannot be read: %s", name, unreadable->c_str()));
        }
        std::unique_ptr<Message> taken = m_slot.Take();
        if (!taken) {
            result = RFID_API_UNKNOWN_ERROR;
            LLRP_WARNING("transact", "m_responseMessage is NULL, erroneous signal received");
            continue;
        }
        // The caller's response is assigned only here; on any other outcome it keeps what it held.
        if (taken->Id() == request.Id()) {
            response = std::move(taken);
            m_globalData.UncountPrivateStat(&RFID_PRIVATE_STATS::requestsOutstanding);
            m_globalData.CountPrivateStat(&RFID_PRIVATE_STATS::responsesMatched);
            return leave(RFID_API_SUCCESS);
        }
        // A late answer to an earlier request: dropped, and the wait goes on.
        LLRP_WARNING("transact", "for %s packet mismatch - MessageID %u, expected %u", name, taken->Id(),
                     request.Id());
        result = RFID_API_UNKNOWN_ERROR;
    }
    // The last pass decides the status: a late answer followed by silence is a time-out, silence
    // followed by a late answer is a mismatch.
    if (result == RFID_API_COMMAND_TIMEOUT)
        LLRP_ERROR(RFID_API_COMMAND_TIMEOUT, "transact", "for %s timeout - %u retries", name, waits);
    else
        LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact", "for %s packet mismatch - %u retries", name, waits);
    return leave(result);
}

} // namespace rfidlink::llrp
