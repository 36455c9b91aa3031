// The session object itself: construction and destruction, the wiring of
// its parts, and what spans them (a new link, the drop counters).
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

CLlrpFW::CLlrpFW(LlrpSessionContext context)
    : m_processing(m_queue, m_router), m_core(std::move(context), m_processing.StopEvent()),
      m_pLogger(&m_core.logger()), m_globalData(m_core.globalData()), m_pGlobalData(&m_core.data()),
      m_config(m_core), m_capabilities(m_core, m_config), m_inventory(m_core),
      m_antennas(m_core, m_inventory), m_radio(m_core), m_gpio(m_core), m_portal(m_core),
      m_radioUpdates(m_core), m_triggerPorts(m_core, m_gpio),
      m_roSpecs(m_core, m_inventory, m_triggerPorts, m_antennas), m_accessSpecs(m_core), m_loss(m_core),
      m_reports(m_core), m_eventHandlers(m_core, m_config, m_triggerPorts),
      m_router(m_core, {m_queue, m_processing, m_receive, m_keepAlive, m_reports, m_eventHandlers, m_loss}),
      m_keepAlive(*m_pLogger, m_core.state(),
                  KeepAliveMonitor::Hooks{[this](Message &ack) {
                                              ack.SetId(m_core.nextMessageId());
                                              return m_core.sendMessage(ack);
                                          },
                                          [this](const char *why) { m_loss.keepAliveLost(why); }}),
      m_receive(*m_pLogger, m_globalData, m_core.state(), m_core.link(), m_router,
                ReceivePauses{m_core.timings().lostRetryMs, m_core.timings().idleReceiveMs})
{
}

CLlrpFW::~CLlrpFW()
{
    updateConnectionState(Closing);
    // A session that never had a connection object has no threads but may
    // still hold a keep-alive thread started by hand; join whatever runs.
    stopThreadsAndEvents();
    m_keepAlive.Stop();
    m_core.state().Reset();
    m_queue.Clear();
}

void CLlrpFW::beginLink()
{
    m_core.channel().Slot().Clear();
    m_keepAlive.ForgetPending();
    m_eventHandlers.forgetReportRequest();
    m_core.link().Begin();
}

CLlrpFW::DropCounters CLlrpFW::dropCounters() const
{
    DropCounters counters;
    counters.queue = m_queue.Counters();
    counters.lateResponses = m_core.channel().Slot().Dropped();
    counters.reportRequestsSkipped = m_eventHandlers.reportRequestsSkipped();
    counters.undecodableFrames = m_router.undecodableFrames();
    counters.keepAlivesDropped = m_keepAlive.Dropped();
    return counters;
}

} // namespace rfidlink::llrp
