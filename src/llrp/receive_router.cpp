// Where each message the receive thread read goes: KEEPALIVEs to the
// keep-alive monitor, reports to the processing thread's queue or, when
// nothing waits there, straight into tags here; notifications to the queue (a connect
// waits for its ConnectionAttemptEvent in the response slot), answers to the
// response slot; what a failed or unreadable link means for the session; and
// what the processing thread does with each queued message.
#include "llrp/receive_router.h"

#include "llrp/session_trace.h"

#include <cinttypes>
#include <cstdio>

namespace rfidlink::llrp {

void ReceiveRouter::reportArrived(std::unique_ptr<Message> report, std::size_t frameBytes)
{
    // Any report answers an outstanding GET_REPORT.
    m_eventHandlers.forgetReportRequest();
    if (!m_reports.discardTag()) {
        LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", report->TypeName());
        // Next in line anyway when nothing waits before it: worked on here,
        // without waking the processing thread.
        QueuedMessage here{std::move(report), frameBytes};
        if (m_processing.ProcessHereWhenIdle(here))
            m_receive.Recycle(std::move(here.message));
        else
            appendToQueue(std::move(here.message), frameBytes);
    } else {
        m_receive.Recycle(std::move(report));
    }
    m_keepAlive.TrafficArrived();
}

void ReceiveRouter::notificationArrived(std::unique_ptr<Message> message, std::size_t frameBytes)
{
    const Element *data = message->Child(Param::ReaderEventNotificationData);
    if (!data) {
        LLRP_WARNING("awaitAndSignalLLRPFw", "Received Event with no Data");
        return;
    }
    if (m_core.connectionState() == Connected) {
        if (const Element *close = data->Child(Param::ConnectionCloseEvent)) {
            m_loss.handleConnectionCloseEvent(*close);
            return;
        }
        appendToQueue(std::move(message), frameBytes);
        m_keepAlive.TrafficArrived();
        return;
    }
    if (data->Child(Param::ConnectionAttemptEvent)) {
        responseArrived(std::move(message));
        return;
    }
    LLRP_WARNING("awaitAndSignalLLRPFw", "Received unexpected Event from Reader");
}

void ReceiveRouter::responseArrived(std::unique_ptr<Message> message)
{
    const uint32_t id = message->Id();
    const char *name = message->TypeName();
    if (!m_core.channel().Slot().Put(std::move(message)))
        LLRP_WARNING("awaitAndSignalLLRPFw",
                     "late %s with MessageID %u dropped: the awaited answer is waiting", name, id);
}

void ReceiveRouter::appendToQueue(std::unique_ptr<Message> message, std::size_t frameBytes)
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

void ReceiveRouter::undecodable(uint64_t link, const FrameHeader &header, const ErrorDetails &error)
{
    // A message this version cannot read (a later protocol's parameter, a
    // reader's own mistake) is one message lost, not the connection: the
    // stream is still in step, so it is dropped and the next one read.
    const uint64_t dropped = ++m_undecodableFrames;
    const TypeDef *type = TypeRegistry::Standard().FindMessage(header.messageType);
    LLRP_WARNING("awaitAndSignalLLRPFw",
                 "recvMessage Error - %d, %s: %s (type %u) with MessageID %u dropped (%" PRIu64 " so far)",
                 static_cast<int>(error.code), error.text.c_str(), type ? type->name : "message",
                 static_cast<unsigned>(header.messageType), header.messageId, dropped);
    // The request it answers fails now instead of waiting out its time-out.
    if (link == m_core.link().Current())
        m_core.channel().Slot().PutUnreadable(header.messageId, error.text);
}

void ReceiveRouter::receiveFailed(uint64_t link, const ReceiveResult &received)
{
    const ErrorDetails &error = received.error;
    std::string reason = error.text;
    if (error.code == ResultCode::FrameTooLarge) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "a frame of %" PRIu32 " bytes exceeds the largest frame accepted (%zu bytes)",
                      received.header.length, m_receive.FrameLimit());
        reason = text;
    }
    // A failure of an older link, noticed after a reconnect, is not this
    // link's; one already reported is not reported again.
    if (link != m_core.link().Current() || m_core.link().IsDown())
        return;
    LLRP_WARNING("awaitAndSignalLLRPFw", "recvMessage Error - %d, %s", static_cast<int>(error.code),
                 reason.c_str());
    m_loss.receiveLost(link, reason);
}

void ReceiveRouter::processQueued(const QueuedMessage &queued)
{
    const Message &message = *queued.message;
    if (message.Is(Msg::RO_ACCESS_REPORT)) {
        if (m_core.currentROSpecId() == kNoROSpec)
            LLRP_WARNING("processReportsAndEvents", "Discarding CRO_ACCESS_REPORT");
        else
            m_reports.processTagReportData(message);
        return;
    }
    if (const Element *data = message.Child(Param::ReaderEventNotificationData))
        m_eventHandlers.handleReaderEventNotification(*data);
    else
        LLRP_WARNING("processReportsAndEvents", "READER_EVENT_NOTIFICATION without data");
}

} // namespace rfidlink::llrp
