// The receive thread: reads every message the reader sends and sorts it, so
// that transactions complete while reports are still being worked on.
//   responses                 -> the response slot (the waiting transaction)
//   KEEPALIVE                 -> the keep-alive thread
//   RO_ACCESS_REPORT          -> the message queue
//   READER_EVENT_NOTIFICATION -> the message queue, or the slot while
//                                connect waits for it
// The receive waits without limit; closing the socket at disconnect wakes it.
// A receive failure (the reader closed, a socket error, a stream that can no
// longer be framed) marks the link down at once, which wakes every wait for
// the reader and, while connected, ends the connection as lost.
#include "llrp/llrp_fw.h"

#include "llrp/codec/decoder.h"
#include "llrp/session_trace.h"

#include <cinttypes>
#include <cstdio>

namespace rfidlink::llrp {

bool CLlrpFW::receivePauseEnds(uint32_t ms)
{
    return m_receiveStopEvent->Wait(ms) == RFID_WAIT_OBJECT_0;
}

void CLlrpFW::awaitAndSignalLLRPFw()
{
    while (!m_receiveStopEvent->IsSignalled()) {
        if (isLostState(m_connectionState.load()) && receivePauseEnds(m_timings.lostRetryMs))
            return;
        const uint64_t link = m_link.Current();
        ReceiveResult received = m_pConnection->Receive(kWaitForever, m_frameBufferBytes.load());
        if (!received.ok()) {
            if (m_connectionState.load() == Closing)
                return;
            handleReceiveFailure(link, received);
            // A failed link fails again at once until it is opened anew.
            if (receivePauseEnds(m_link.IsDown() ? m_timings.lostRetryMs : m_timings.idleReceiveMs))
                return;
            continue;
        }
        const std::size_t frameBytes = received.frame.size();
        auto owned = std::make_unique<Message>();
        if (ErrorDetails decoded = Decode(received.frame, *owned, *m_pTypeRegistry); !decoded.ok()) {
            LLRP_WARNING("awaitAndSignalLLRPFw", "recvMessage Error - %d, %s", static_cast<int>(decoded.code),
                         decoded.text.c_str());
            // Once connected, one message that does not decode is dropped and
            // the stream, still in step, goes on. A reader that answers a new
            // connection with such a message will not send what connect waits for.
            const uint32_t state = m_connectionState.load();
            if (state == Connecting || state == Reconnecting)
                m_link.Fail(link, "the reader sent a message that cannot be read: " + decoded.text);
            continue;
        }
        if (m_receiveStopEvent->IsSignalled())
            return;
        countStat(&RFID_PRIVATE_STATS::messagesReceived);

        if (owned->Is(Msg::KEEPALIVE)) {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
            countKeepAlive();
            m_keepAliveEvent->Set();
        } else if (owned->Is(Msg::RO_ACCESS_REPORT)) {
            // Any report answers an outstanding GET_REPORT.
            m_reportRequested = false;
            if (!discardTag()) {
                LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
                appendToQueue(std::move(owned), frameBytes);
            }
            m_trafficEvent->Set();
        } else if (owned->Is(Msg::READER_EVENT_NOTIFICATION)) {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
            sortReaderEventNotification(std::move(owned), frameBytes);
        } else {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s for a transact", owned->TypeName());
            putIntoResponseSlot(std::move(owned));
        }
    }
}

void CLlrpFW::countKeepAlive()
{
    std::lock_guard lock(m_keepAliveCountLock);
    if (m_pendingKeepAlives < kMaxPendingKeepAlives)
        ++m_pendingKeepAlives;
    else
        ++m_keepAlivesDropped;
}

void CLlrpFW::sortReaderEventNotification(std::unique_ptr<Message> message, std::size_t frameBytes)
{
    const Element *data = message->Child(Param::ReaderEventNotificationData);
    if (!data) {
        LLRP_WARNING("awaitAndSignalLLRPFw", "Received Event with no Data");
        return;
    }
    if (m_connectionState.load() == Connected) {
        if (const Element *close = data->Child(Param::ConnectionCloseEvent)) {
            handleConnectionCloseEvent(*close);
            return;
        }
        appendToQueue(std::move(message), frameBytes);
        m_trafficEvent->Set();
        return;
    }
    if (data->Child(Param::ConnectionAttemptEvent)) {
        putIntoResponseSlot(std::move(message));
        return;
    }
    LLRP_WARNING("awaitAndSignalLLRPFw", "Received unexpected Event from Reader");
}

void CLlrpFW::putIntoResponseSlot(std::unique_ptr<Message> message)
{
    const uint32_t id = message->Id();
    const char *name = message->TypeName();
    if (!m_responseSlot.Put(std::move(message)))
        LLRP_WARNING("awaitAndSignalLLRPFw",
                     "late %s with MessageID %u dropped: the awaited answer is waiting", name, id);
}

void CLlrpFW::appendToQueue(std::unique_ptr<Message> message, std::size_t frameBytes)
{
    const bool isReport = message->Is(Msg::RO_ACCESS_REPORT);
    if (m_queue.Push(std::move(message), frameBytes) != QueueOutcome::Dropped)
        return;
    if (isReport)
        LLRP_WARNING(
            "awaitAndSignalLLRPFw",
            "Discard CRO_ACCESS_REPORT as Queue exceeded RO_ACCESS_REPORT_QUEUE_MAX_SIZE, Dll-Q = %u",
            m_events.TagQueueSize());
    else
        LLRP_WARNING("awaitAndSignalLLRPFw",
                     "Discard READER_EVENT_NOTIFICATION as the queue is full (%" PRIu64 " dropped)",
                     m_queue.Counters().droppedNotifications);
}

bool CLlrpFW::discardTag()
{
    LlrpReaderData &data = *m_pGlobalData;
    if (data.stopRequested.load() && m_tagsPerReport.load() == 1 &&
        m_events.TagStorageSettings().discardOnStop) {
        LLRP_VERBOSE("discardTag", "Discard CRO_ACCESS_REPORT as StoppingCurrentOperation");
        return true;
    }
    // Access results are never dropped.
    if (data.currentOperation.load() == 2)
        return false;
    return !m_events.HasRoomForTag();
}

void CLlrpFW::handleReceiveFailure(uint64_t link, const ReceiveResult &received)
{
    const ErrorDetails &error = received.error;
    // Our own close (a loss being handled, a reconnect, a disconnect): the
    // next open begins a new link.
    if (error.code == ResultCode::NotConnected || error.code == ResultCode::ReceiveTimeout)
        return;
    std::string reason = error.text;
    if (error.code == ResultCode::FrameTooLarge) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "a frame of %" PRIu32 " bytes exceeds the largest frame accepted (%zu bytes)",
                      received.header.length, m_frameBufferBytes.load());
        reason = text;
    }
    // A failure of an older link, noticed after a reconnect, is not this link's.
    if (!m_link.Fail(link, reason))
        return;
    LLRP_WARNING("awaitAndSignalLLRPFw", "recvMessage Error - %d, %s", static_cast<int>(error.code),
                 reason.c_str());
    if (markConnectionLost(ReceiveLost))
        raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
}

} // namespace rfidlink::llrp
