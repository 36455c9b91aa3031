// Connection state changes: losses (keep-alive, receive failure, the
// reader's close), the disconnection event, and the closing sequence that
// stops and joins every thread of the session.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

namespace {
const char *LossReason(uint32_t state)
{
    switch (state) {
    case KeepAliveLost:
        return "no keep-alive or traffic from the reader";
    case ClosedByReader:
        return "the reader closed the connection";
    default:
        return "the connection failed while receiving";
    }
}
} // namespace

RFID_STATUS CLlrpFW::updateConnectionState(uint32_t newState)
{
    LLRP_ENTER_LEAVE("updateConnectionState");
    // Closing waits for every thread of the session; none of them takes this lock.
    std::unique_lock connectLock(m_connectLock, std::defer_lock);
    if (newState == Closing)
        connectLock.lock();
    // A second disconnect, or one while the first is still closing, changes nothing.
    if (!m_core.connection() || !m_core.state().MoveUnlessClosed(newState))
        return LLRP_ERROR_NO_TEXT(RFID_API_NO_CONNECTION, "updateConnectionState");

    if (newState == KeepAliveLost || newState == ReceiveLost || newState == ClosedByReader) {
        m_core.connection()->Close(); // the object stays for a reconnect
        // Whoever waits for the reader hears of the loss now, not after its time-outs.
        m_core.link().FailCurrent(LossReason(newState));
        return RFID_API_SUCCESS;
    }
    if (newState != Closing)
        return RFID_API_SUCCESS;

    deregisterNotificationsAndCleanup();
    m_core.connection()->Close();
    stopThreadsAndEvents();
    m_keepAlive.Stop();
    m_core.releaseConnection();
    m_queue.Clear();
    m_core.channel().Slot().Clear();
    m_core.state().Move(Closed);
    LLRP_INFO("updateConnectionState", "Connection closed with the Host - Reason : %u",
              static_cast<unsigned>(Closing));
    return RFID_API_SUCCESS;
}

bool CLlrpFW::markConnectionLost(uint32_t newState, const char *why)
{
    if (!m_core.state().MoveFrom(Connected, newState))
        return false;
    if (Connection *connection = m_core.connection())
        connection->Close(); // the object stays for a reconnect
    m_core.link().FailCurrent(why);
    return true;
}

void CLlrpFW::keepAliveLost(const char *why)
{
    if (markConnectionLost(KeepAliveLost, why))
        raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
    else
        m_core.link().FailCurrent(why);
}

void CLlrpFW::raiseDisconnection(uint32_t reason)
{
    if (!m_events.IsEventRegistered(DISCONNECTION_EVENT))
        return;
    m_events.QueueEventData(DISCONNECTION_EVENT, &reason);
    m_events.SignalEvent(DISCONNECTION_EVENT);
}

void CLlrpFW::handleConnectionCloseEvent(const Element &)
{
    LLRP_ENTER_LEAVE("handleConnectionCloseEvent");
    if (!markConnectionLost(ClosedByReader, LossReason(ClosedByReader)))
        return;
    LLRP_WARNING("handleConnectionCloseEvent", "Connection Close Event Received from Reader");
    raiseDisconnection(DISCONNECTION_REASON_READER_CLOSED);
}

void CLlrpFW::stopThreadsAndEvents()
{
    LLRP_ENTER_LEAVE("stopThreadsAndEvents");
    m_processing.Stop();
    m_receive.Stop();
    // The events stay with the parts (released with the session), so that a
    // thread that still waits on one never waits on a closed event.
}

} // namespace rfidlink::llrp
