// Keep-alives: the reader is asked for a KEEPALIVE every keep-alive period;
// the keep-alive thread acknowledges each one and declares the connection
// lost when neither keep-alives nor reports nor notifications arrived for
// three periods.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <array>
#include <cerrno>

namespace rfidlink::llrp {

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

void CLlrpFW::monitorKeepaliveEvents(uint32_t period)
{
    Message ack(Msg::KEEPALIVE_ACK);
    bool alive = true;
    std::array<platform::EventObject *, 3> events{m_keepAliveEvent.get(), m_trafficEvent.get(),
                                                  m_deregisterKeepAliveEventHandle.get()};
    for (;;) {
        uint32_t wait = platform::EventObject::WaitMultiple(events, false, 3 * period);
        if (m_connectionState.load() != Connected)
            alive = false;
        switch (wait) {
        case RFID_WAIT_OBJECT_0:
            for (;;) {
                {
                    std::lock_guard lock(m_keepAliveCountLock);
                    if (m_pendingKeepAlives <= 0)
                        break;
                }
                if (!alive)
                    break;
                ack.SetId(nextMessageId());
                if (sendMessage(ack) != RFID_API_SUCCESS) {
                    bool lost = markConnectionLost(KeepAliveLost);
                    LLRP_WARNING("monitorKeepaliveEvents", "Failed to sendMessage: CKEEPALIVE_ACK");
                    if (lost)
                        raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
                    alive = false;
                    break;
                }
                LLRP_INFO("monitorKeepaliveEvents", "CKEEPALIVE_ACK sent to Reader");
                std::lock_guard lock(m_keepAliveCountLock);
                --m_pendingKeepAlives;
            }
            m_keepAliveEvent->Reset();
            m_trafficEvent->Reset();
            break;
        case RFID_WAIT_OBJECT_0 + 1:
            if (!alive)
                LLRP_WARNING("monitorKeepaliveEvents", "ConnectionState not alive when traffic ON");
            alive = true;
            m_trafficEvent->Reset();
            break;
        case RFID_WAIT_OBJECT_0 + 2:
            LLRP_INFO("monitorKeepaliveEvents", "m_deregisterKeepAliveEventHandle signaled");
            return;
        case RFID_WAIT_TIMEOUT:
            if (alive) {
                bool lost = markConnectionLost(KeepAliveLost);
                LLRP_WARNING("monitorKeepaliveEvents", "Keep Alive Timeout");
                if (lost)
                    raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
                alive = false;
            } else {
                LLRP_WARNING("monitorKeepaliveEvents", "CKEEPALIVE - timeout when connection not Alive");
            }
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
