// The receive thread: reads every message the reader sends and sorts it, so
// that transactions complete while reports are still being worked on.
//   responses                 -> the response slot (the waiting transaction)
//   KEEPALIVE                 -> the keep-alive thread
//   RO_ACCESS_REPORT          -> the message queue, at most 4096 of them
//   READER_EVENT_NOTIFICATION -> the message queue without limit, or the
//                                slot while connect waits for it
// The receive waits without limit; closing the socket at disconnect wakes it.
#include "llrp/llrp_fw.h"

#include "llrp/codec/decoder.h"
#include "llrp/session_trace.h"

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
        ReceiveResult received = m_pConnection->Receive(kWaitForever, m_frameBufferBytes.load());
        if (!received.ok()) {
            if (m_connectionState.load() == Closing)
                return;
            if (received.error.code == ResultCode::FrameTooLarge)
                LLRP_WARNING("awaitAndSignalLLRPFw", "recvMessage Error - %d, %s",
                             static_cast<int>(received.error.code), received.error.text.c_str());
            else if (m_connectionState.load() == Connected &&
                     received.error.code != ResultCode::ReceiveTimeout)
                handleReceiveFailure(received.error);
            if (receivePauseEnds(m_timings.idleReceiveMs))
                return;
            continue;
        }
        // One message that does not decode is dropped; the stream itself is still in step.
        auto owned = std::make_unique<Message>();
        if (ErrorDetails decoded = Decode(received.frame, *owned, *m_pTypeRegistry); !decoded.ok()) {
            LLRP_WARNING("awaitAndSignalLLRPFw", "recvMessage Error - %d, %s", static_cast<int>(decoded.code),
                         decoded.text.c_str());
            continue;
        }
        if (m_receiveStopEvent->IsSignalled())
            return;
        countStat(&RFID_PRIVATE_STATS::messagesReceived);

        if (owned->Is(Msg::KEEPALIVE)) {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
            {
                std::lock_guard lock(m_keepAliveCountLock);
                ++m_pendingKeepAlives;
            }
            m_keepAliveEvent->Set();
        } else if (owned->Is(Msg::RO_ACCESS_REPORT)) {
            if (!discardTag()) {
                LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
                appendToQueue(std::move(owned), true);
            }
            m_trafficEvent->Set();
        } else if (owned->Is(Msg::READER_EVENT_NOTIFICATION)) {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
            sortReaderEventNotification(std::move(owned));
        } else {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s for a transact", owned->TypeName());
            putIntoResponseSlot(std::move(owned));
        }
    }
}

void CLlrpFW::sortReaderEventNotification(std::unique_ptr<Message> message)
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
        appendToQueue(std::move(message), false);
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
    {
        std::lock_guard lock(m_responseLock);
        m_responseMessage = std::move(message);
    }
    m_responseEvent->Set();
}

void CLlrpFW::appendToQueue(std::unique_ptr<Message> message, bool isReport)
{
    bool queued = true;
    {
        std::lock_guard lock(m_queueLock);
        if (isReport && m_queuedReportCount >= RO_ACCESS_REPORT_QUEUE_MAX_SIZE) {
            queued = false;
        } else {
            if (isReport)
                ++m_queuedReportCount;
            m_messageQueue.push_back(std::move(message));
        }
    }
    if (queued)
        m_queueEvent->Set();
    else
        LLRP_WARNING(
            "awaitAndSignalLLRPFw",
            "Discard CRO_ACCESS_REPORT as Queue exceeded RO_ACCESS_REPORT_QUEUE_MAX_SIZE, Dll-Q = %u",
            m_events.TagQueueSize());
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

void CLlrpFW::handleReceiveFailure(const ErrorDetails &error)
{
    if (!markConnectionLost(ReceiveLost))
        return;
    LLRP_WARNING("awaitAndSignalLLRPFw", "recvMessage Error - %d, %s", static_cast<int>(error.code),
                 error.text.c_str());
    raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
}

} // namespace rfidlink::llrp
