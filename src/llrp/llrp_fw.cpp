// The session object itself: construction and destruction, and the wiring
// of its parts.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

CLlrpFW::CLlrpFW(LlrpSessionContext context)
    : m_pLogger(context.globalData.ErrorManagerOf()), m_globalData(context.globalData),
      m_events(*context.globalData.EventManager()), m_pGlobalData(&context.data), m_timings(context.timings),
      m_enrolVendorTypes(context.enrolVendorTypes ? std::move(context.enrolVendorTypes)
                                                  : VendorTypeEnroller(EnrolDefaultVendorTypes)),
      m_processing(m_queue, *this),
      m_channel(*m_pLogger, m_globalData, m_state, m_link, m_processing.StopEvent(), m_timings.transactWaits),
      m_keepAlive(*m_pLogger, m_state,
                  KeepAliveMonitor::Hooks{[this](Message &ack) {
                                              ack.SetId(nextMessageId());
                                              return sendMessage(ack);
                                          },
                                          [this](const char *why) { keepAliveLost(why); }}),
      m_receive(*m_pLogger, m_globalData, m_state, m_link, *this,
                ReceivePauses{m_timings.lostRetryMs, m_timings.idleReceiveMs})
{
}

CLlrpFW::~CLlrpFW()
{
    updateConnectionState(Closing);
    // A session that never had a connection object has no threads but may
    // still hold a keep-alive thread started by hand; join whatever runs.
    stopThreadsAndEvents();
    m_keepAlive.Stop();
    m_state.Reset();
    m_queue.Clear();
}

void CLlrpFW::beginLink()
{
    m_channel.Slot().Clear();
    m_keepAlive.ForgetPending();
    m_reportRequested = false;
    m_link.Begin();
}

CLlrpFW::DropCounters CLlrpFW::dropCounters() const
{
    DropCounters counters;
    counters.queue = m_queue.Counters();
    counters.lateResponses = m_channel.Slot().Dropped();
    counters.reportRequestsSkipped = m_reportRequestsSkipped.load();
    counters.undecodableFrames = m_undecodableFrames.load();
    counters.keepAlivesDropped = m_keepAlive.Dropped();
    return counters;
}

} // namespace rfidlink::llrp
