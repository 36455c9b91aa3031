// Connection state changes: losses (keep-alive, receive failure, the
// reader's close), the disconnection event, and the closing sequence that
// stops and joins every thread of the session.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <chrono>
#include <thread>

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::updateConnectionState(uint32_t newState)
{
    LLRP_ENTER_LEAVE("updateConnectionState");
    std::unique_lock stateLock(m_stateLock);
    uint32_t state = m_connectionState.load();
    // A second disconnect, or one while the first is still closing, changes nothing.
    if (!m_pConnection || state == Closed || (newState == Closing && state == Closing))
        return LLRP_ERROR_NO_TEXT(RFID_API_NO_CONNECTION, "updateConnectionState");
    m_previousConnectionState = state;
    m_connectionState = newState;

    if (newState == KeepAliveLost || newState == ReceiveLost || newState == ClosedByReader) {
        m_pConnection->Close(); // the object stays for a reconnect
        // Whoever waits for the reader hears of the loss now, not after its time-outs.
        m_link.FailCurrent(newState == KeepAliveLost    ? "no keep-alive or traffic from the reader"
                           : newState == ClosedByReader ? "the reader closed the connection"
                                                        : "the connection failed while receiving");
        return RFID_API_SUCCESS;
    }
    if (newState != Closing)
        return RFID_API_SUCCESS;

    deregisterNotificationsAndCleanup();
    m_pConnection->Close();
    // The threads may be about to change the state themselves (a loss they
    // saw before Closing); they must get the state lock to see that they
    // are too late, so it is not held while they are joined.
    stateLock.unlock();
    stopThreadsAndEvents();
    closeKeepAliveMonitorThread();
    stateLock.lock();
    {
        std::lock_guard sendLock(m_sendLock);
        m_pConnection.reset();
    }
    m_pTypeRegistry.reset();
    m_queue.Clear();
    m_responseSlot.Clear();
    m_previousConnectionState = Closing;
    m_connectionState = Closed;
    LLRP_INFO("updateConnectionState", "Connection closed with the Host - Reason : %u",
              static_cast<unsigned>(Closing));
    return RFID_API_SUCCESS;
}

bool CLlrpFW::markConnectionLost(uint32_t newState)
{
    // The state lock is held for a whole connect, which waits for the
    // receive thread: a thread reporting a loss never blocks on it, it gives
    // up as soon as the session is no longer connected.
    for (;;) {
        if (m_connectionState.load() != Connected)
            return false;
        std::unique_lock stateLock(m_stateLock, std::try_to_lock);
        if (stateLock.owns_lock()) {
            if (m_connectionState.load() != Connected)
                return false;
            return updateConnectionState(newState) == RFID_API_SUCCESS;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
    if (!markConnectionLost(ClosedByReader))
        return;
    LLRP_WARNING("handleConnectionCloseEvent", "Connection Close Event Received from Reader");
    raiseDisconnection(DISCONNECTION_REASON_READER_CLOSED);
}

void CLlrpFW::stopThreadsAndEvents()
{
    LLRP_ENTER_LEAVE("stopThreadsAndEvents");
    m_processingStopEvent->Set();
    m_receiveStopEvent->Set();
    if (m_processingThread.joinable())
        m_processingThread.join();
    if (m_receiveThread.joinable())
        m_receiveThread.join();
    // The events stay with the session object (released with it), so that a
    // thread that still waits on one never waits on a closed event.
}

} // namespace rfidlink::llrp
