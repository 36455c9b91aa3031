// The processing thread: works through the queued reports and reader event
// notifications, oldest first, so the receive thread never waits for it.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <array>

namespace rfidlink::llrp {

std::unique_ptr<Message> CLlrpFW::takeOldestQueued()
{
    std::lock_guard lock(m_queueLock);
    if (m_messageQueue.empty())
        return nullptr;
    std::unique_ptr<Message> message = std::move(m_messageQueue.front());
    m_messageQueue.pop_front();
    if (message && message->Is(Msg::RO_ACCESS_REPORT))
        --m_queuedReportCount;
    return message;
}

void CLlrpFW::processReportsAndEvents()
{
    std::array<platform::EventObject *, 2> events{m_processingStopEvent.get(), m_queueEvent.get()};
    for (;;) {
        uint32_t wait = platform::EventObject::WaitMultiple(events, false, INFINITE);
        if (wait != RFID_WAIT_OBJECT_0 + 1)
            return;
        for (;;) {
            if (m_processingStopEvent->IsSignalled())
                return;
            bool empty;
            {
                std::lock_guard lock(m_queueLock);
                empty = m_messageQueue.empty();
            }
            if (empty)
                break;
            std::unique_ptr<Message> message = takeOldestQueued();
            if (!message) {
                LLRP_WARNING("processReportsAndEvents", "Event signaled but NO message to process");
                continue;
            }
            if (message->Is(Msg::RO_ACCESS_REPORT)) {
                if (m_currentROSpecId.load() == kNoROSpec)
                    LLRP_WARNING("processReportsAndEvents", "Discarding CRO_ACCESS_REPORT");
                else
                    processTagReportData(*message);
            } else if (const Element *data = message->Child(Param::ReaderEventNotificationData)) {
                handleReaderEventNotification(*data);
            } else {
                LLRP_WARNING("processReportsAndEvents", "READER_EVENT_NOTIFICATION without data");
            }
        }
        // Reset only after the queue was seen empty: a message appended since
        // then has set the event again or is handled at the next signal.
        m_queueEvent->Reset();
        std::lock_guard lock(m_queueLock);
        if (!m_messageQueue.empty())
            m_queueEvent->Set();
    }
}

} // namespace rfidlink::llrp
