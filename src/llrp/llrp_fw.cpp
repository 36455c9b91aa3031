// The session object itself: construction and destruction, message IDs, and
// the waits that end early when the session shuts down.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <array>

namespace rfidlink::llrp {

namespace {
std::shared_ptr<platform::EventObject> MakeEvent(bool manualReset)
{
    auto event = platform::EventObject::Create(manualReset, false);
    // Without descriptors the session cannot run at all; there is no partial mode to fall back to.
    if (!event)
        std::abort();
    return event;
}
} // namespace

CLlrpFW::CLlrpFW(LlrpSessionContext context)
    : m_pLogger(context.globalData.ErrorManagerOf()), m_globalData(context.globalData),
      m_events(*context.globalData.EventManager()), m_timings(context.timings),
      m_enrolVendorTypes(context.enrolVendorTypes ? std::move(context.enrolVendorTypes)
                                                  : VendorTypeEnroller(EnrolDefaultVendorTypes)),
      m_pGlobalData(&context.data)
{
    m_trafficEvent = MakeEvent(true);
    m_keepAliveEvent = MakeEvent(true);
    m_receiveStopEvent = MakeEvent(false);
    m_processingStopEvent = MakeEvent(true);
    m_deregisterKeepAliveEventHandle = MakeEvent(false);
}

CLlrpFW::~CLlrpFW()
{
    updateConnectionState(Closing);
    // A session that never had a connection object has no threads but may
    // still hold a keep-alive thread started by hand; join whatever runs.
    stopThreadsAndEvents();
    closeKeepAliveMonitorThread();
    m_connectionState = Idle;
    m_previousConnectionState = Idle;
    m_queue.Clear();
}

uint32_t CLlrpFW::nextMessageId()
{
    std::lock_guard lock(m_messageIdLock);
    if (m_lastMessageId == kMaxMessageId)
        m_lastMessageId = 0;
    return ++m_lastMessageId;
}

Message CLlrpFW::newRequest(Msg type)
{
    return Message(type, nextMessageId());
}

uint32_t CLlrpFW::waitForReader(platform::EventObject &event, uint32_t timeoutMs)
{
    std::array<platform::EventObject *, 3> events{&event, &m_link.Down(), m_processingStopEvent.get()};
    uint32_t result = platform::EventObject::WaitMultiple(events, false, timeoutMs);
    if (result == RFID_WAIT_OBJECT_0 || result == RFID_WAIT_TIMEOUT)
        return result;
    return kWaitLinkDown;
}

std::string CLlrpFW::linkDownReason() const
{
    std::string reason = m_link.Reason();
    return reason.empty() ? std::string("the session is closing") : reason;
}

void CLlrpFW::beginLink()
{
    m_responseSlot.Clear();
    {
        std::lock_guard lock(m_keepAliveCountLock);
        m_pendingKeepAlives = 0;
    }
    m_reportRequested = false;
    m_link.Begin();
}

CLlrpFW::DropCounters CLlrpFW::dropCounters() const
{
    DropCounters counters;
    counters.queue = m_queue.Counters();
    counters.lateResponses = m_responseSlot.Dropped();
    counters.reportRequestsSkipped = m_reportRequestsSkipped.load();
    {
        std::lock_guard lock(m_keepAliveCountLock);
        counters.keepAlivesDropped = m_keepAlivesDropped;
    }
    return counters;
}

} // namespace rfidlink::llrp
