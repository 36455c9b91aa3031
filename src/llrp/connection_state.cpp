// Connection state changes the reader core asks for: a loss, and the
// closing sequence that stops and joins every thread of the session.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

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
        m_loss.closeLink(newState);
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

void CLlrpFW::stopThreadsAndEvents()
{
    LLRP_ENTER_LEAVE("stopThreadsAndEvents");
    m_processing.Stop();
    m_receive.Stop();
    // The events stay with the parts (released with the session), so that a
    // thread that still waits on one never waits on a closed event.
}

} // namespace rfidlink::llrp
