// What the processing thread does with each queued message: reports into
// tags, reader event notifications into the caller's events.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

void CLlrpFW::processQueued(const QueuedMessage &queued)
{
    const Message &message = *queued.message;
    if (message.Is(Msg::RO_ACCESS_REPORT)) {
        if (m_core.currentROSpecId() == kNoROSpec)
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

} // namespace rfidlink::llrp
