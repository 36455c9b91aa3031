// The receive thread: one message at a time from the socket to its place,
// decoded into the last message the sink gave back when there is one.
#include "llrp/receive_loop.h"

#include "events/rfid_global_data.h"
#include "llrp/codec/decoder.h"
#include "llrp/session_trace.h"

namespace rfidlink::llrp {

ReceiveLoop::ReceiveLoop(log::CErrorManager &logger, events::CRfidGlobalData &globalData,
                         const SessionState &state, LinkWatch &link, ReceiveSink &sink, ReceivePauses pauses)
    : m_pLogger(&logger), m_globalData(globalData), m_state(state), m_link(link), m_sink(sink),
      m_pauses(pauses), m_receiveStopEvent(platform::EventObject::CreateRequired(false))
{
}

ReceiveLoop::~ReceiveLoop()
{
    Stop();
}

void ReceiveLoop::Start(Connection &connection, const TypeRegistry &registry)
{
    if (m_thread.joinable())
        return;
    m_receiveStopEvent->Reset();
    m_thread = std::thread([this, &connection, &registry] { Run(connection, registry); });
}

void ReceiveLoop::Stop()
{
    if (!m_thread.joinable())
        return;
    m_receiveStopEvent->Set();
    m_thread.join();
}

bool ReceiveLoop::PauseEnds(uint32_t ms)
{
    return m_receiveStopEvent->Wait(ms) == RFID_WAIT_OBJECT_0;
}

void ReceiveLoop::Run(Connection &connection, const TypeRegistry &registry)
{
    while (!m_receiveStopEvent->IsSignalled()) {
        if (IsLostState(m_state.Current()) && PauseEnds(m_pauses.lostRetryMs))
            return;
        const uint64_t link = m_link.Current();
        ReceiveResult received = connection.Receive(kWaitForever, m_frameLimit.load());
        if (!received.ok()) {
            if (m_state.Current() == Closing)
                return;
            // Our own close (a loss being handled, a reconnect): the next open begins a new link.
            if (received.error.code != ResultCode::NotConnected &&
                received.error.code != ResultCode::ReceiveTimeout)
                m_sink.receiveFailed(link, received);
            if (PauseEnds(m_link.IsDown() ? m_pauses.lostRetryMs : m_pauses.idleReceiveMs))
                return;
            continue;
        }
        const std::size_t frameBytes = received.frame.size();
        std::unique_ptr<Message> owned =
            m_spareMessage ? std::move(m_spareMessage) : std::make_unique<Message>();
        if (ErrorDetails decoded = Decode(received.frame, *owned, registry); !decoded.ok()) {
            m_spareMessage = std::move(owned);
            m_sink.undecodable(link, received.header, decoded);
            continue;
        }
        if (m_receiveStopEvent->IsSignalled())
            return;
        m_globalData.CountPrivateStat(&RFID_PRIVATE_STATS::messagesReceived);

        if (owned->Is(Msg::KEEPALIVE)) {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
            m_sink.keepAliveArrived();
        } else if (owned->Is(Msg::RO_ACCESS_REPORT)) {
            m_sink.reportArrived(std::move(owned), frameBytes);
        } else if (owned->Is(Msg::READER_EVENT_NOTIFICATION)) {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
            m_sink.notificationArrived(std::move(owned), frameBytes);
        } else {
            LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s for a transact", owned->TypeName());
            m_sink.responseArrived(std::move(owned));
        }
    }
}

} // namespace rfidlink::llrp
