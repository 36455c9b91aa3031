// The processing thread: works through the queued reports and reader event
// notifications, oldest first, so the receive thread never waits for it.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <array>

namespace rfidlink::llrp {

void CLlrpFW::processQueued(const QueuedMessage &queued)
{
    const Message &message = *queued.message;
    if (message.Is(Msg::RO_ACCESS_REPORT)) {
        if (m_currentROSpecId.load() == kNoROSpec)
            LLRP_WARNING("processReportsAndEvents", "Discarding CRO_ACCESS_REPORT");
        else
            processTagReportData(message);
        return;
    }
    if (const Element *data = message.Child(Param::ReaderEventNotificationData))
        handleReaderEventNotification(*data);
    else
        LLRP_WARNING("processReportsAndEvents", "READER_EVENT_NOTIFICATION without data");
}

void CLlrpFW::processReportsAndEvents()
{
    std::array<platform::EventObject *, 2> events{m_processingStopEvent.get(), &m_queue.Ready()};
    for (;;) {
        uint32_t wait = platform::EventObject::WaitMultiple(events, false, INFINITE);
        if (wait != RFID_WAIT_OBJECT_0 + 1)
            return;
        for (;;) {
            if (m_processingStopEvent->IsSignalled())
                return;
            QueuedMessage queued = m_queue.Pop();
            if (!queued.message)
                break;
            processQueued(queued);
        }
        // Reset only after the queue was seen empty: a message appended since
        // then has set the event again or is seen by the look below.
        m_queue.Ready().Reset();
        if (!m_queue.Empty())
            m_queue.Ready().Set();
    }
}

} // namespace rfidlink::llrp
