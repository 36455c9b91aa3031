// Keep-alives: the reader is asked for a KEEPALIVE every keep-alive period;
// the keep-alive thread acknowledges each one and declares the connection
// lost when neither keep-alives nor reports nor notifications arrived for
// three periods.
//
// A KEEPALIVE is itself proof of life: it is acknowledged whenever the
// session can send (while connecting and reconnecting too), and every one
// restarts the three periods, so a connection is never left unwatched.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace rfidlink::llrp {

namespace {
bool CanSend(uint32_t state)
{
    return state == Connecting || state == Connected || state == Reconnecting;
}
} // namespace

RFID_STATUS CLlrpFW::registerKeepAliveNotification(bool on)
{
    LLRP_ENTER_LEAVE("registerKeepAliveNotification");
    Message request = newRequest(Msg::SET_READER_CONFIG);
    request.Set(Field::ResetToFactoryDefault, false);
    Element &spec = request.Add(Param::KeepaliveSpec);
    spec.Set(Field::KeepaliveTriggerType, on ? KeepaliveTriggerType::Periodic : KeepaliveTriggerType::Null);
    spec.Set(Field::PeriodicTriggerValue, on ? m_globalData.keepAlivePeriodMs : 0u);
    RFID_STATUS status =
        setReaderConfig(request, RFID_API_SET_CONFIG_FAILED, "CLlrpFW::registerKeepAliveNotification",
                        "Failed to register for registerKeepAliveNotification");
    if (status != RFID_API_SUCCESS)
        return status;
    if (!on) {
        closeKeepAliveMonitorThread();
    } else if (!m_keepAliveThread.joinable()) {
        m_deregisterKeepAliveEventHandle->Reset();
        m_keepAliveThread =
            std::thread([this, period = m_globalData.keepAlivePeriodMs] { monitorKeepaliveEvents(period); });
    }
    return RFID_API_SUCCESS;
}

void CLlrpFW::acknowledgeKeepAlives(Message &ack)
{
    int32_t pending = 0;
    {
        std::lock_guard lock(m_keepAliveCountLock);
        pending = std::exchange(m_pendingKeepAlives, 0);
    }
    // KEEPALIVEs of a socket that is gone are not answered on the next one.
    if (!CanSend(m_connectionState.load()))
        return;
    for (; pending > 0; --pending) {
        ack.SetId(nextMessageId());
        if (sendMessage(ack) != RFID_API_SUCCESS) {
            bool lost = markConnectionLost(KeepAliveLost);
            LLRP_WARNING("monitorKeepaliveEvents", "Failed to sendMessage: CKEEPALIVE_ACK");
            m_link.FailCurrent("a keep-alive acknowledgement could not be sent");
            if (lost)
                raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
            return;
        }
        LLRP_INFO("monitorKeepaliveEvents", "CKEEPALIVE_ACK sent to Reader");
    }
}

void CLlrpFW::monitorKeepaliveEvents(uint32_t period)
{
    Message ack(Msg::KEEPALIVE_ACK);
    std::array<platform::EventObject *, 3> events{m_keepAliveEvent.get(), m_trafficEvent.get(),
                                                  m_deregisterKeepAliveEventHandle.get()};
    // In 64 bits: three long periods would wrap in 32; INFINITE is never meant.
    const auto silence =
        static_cast<uint32_t>(std::min<uint64_t>(uint64_t{3} * period, uint64_t{INFINITE} - 1));
    for (;;) {
        uint32_t wait = platform::EventObject::WaitMultiple(events, false, silence);
        const uint32_t state = m_connectionState.load();
        switch (wait) {
        case RFID_WAIT_OBJECT_0:
            m_keepAliveEvent->Reset();
            m_trafficEvent->Reset();
            acknowledgeKeepAlives(ack);
            break;
        case RFID_WAIT_OBJECT_0 + 1:
            if (!CanSend(state))
                LLRP_WARNING("monitorKeepaliveEvents", "ConnectionState not alive when traffic ON");
            m_trafficEvent->Reset();
            break;
        case RFID_WAIT_OBJECT_0 + 2:
            LLRP_INFO("monitorKeepaliveEvents", "m_deregisterKeepAliveEventHandle signaled");
            return;
        case RFID_WAIT_TIMEOUT:
            if (state == Connected) {
                bool lost = markConnectionLost(KeepAliveLost);
                LLRP_WARNING("monitorKeepaliveEvents", "Keep Alive Timeout");
                if (lost)
                    raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
            } else if (!CanSend(state)) {
                LLRP_WARNING("monitorKeepaliveEvents", "CKEEPALIVE - timeout when connection not Alive");
            }
            // While connecting, the connect's own waits watch the reader.
            break;
        default:
            LLRP_WARNING("monitorKeepaliveEvents", "unknown-event: %u, lastError: %d", wait, EBADF);
            // A failed wait would fail again at once: end rather than spin.
            return;
        }
    }
}

void CLlrpFW::closeKeepAliveMonitorThread()
{
    LLRP_ENTER_LEAVE("closeKeepAliveMonitorThread");
    if (!m_keepAliveThread.joinable())
        return;
    m_deregisterKeepAliveEventHandle->Set();
    m_keepAliveThread.join();
}

} // namespace rfidlink::llrp
