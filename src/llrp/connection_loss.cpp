// Losses of the connection: a failed receive, the keep-alive monitor's
// silence, the reader's close, and the disconnection event they raise.
#include "llrp/connection_loss.h"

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

void ConnectionLoss::closeSocket(const char *why)
{
    if (Connection *connection = m_core.connection())
        connection->Close(); // the object stays for a reconnect
    m_core.link().FailCurrent(why);
}

void ConnectionLoss::closeLink(uint32_t state)
{
    closeSocket(LossReason(state));
}

bool ConnectionLoss::markConnectionLost(uint32_t newState, const char *why)
{
    if (!m_core.state().MoveFrom(Connected, newState))
        return false;
    closeSocket(why);
    return true;
}

void ConnectionLoss::receiveLost(uint64_t link, const std::string &reason)
{
    // The state changes before the waiters wake, so they find the loss.
    if (markConnectionLost(ReceiveLost, reason.c_str()))
        raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
    else
        m_core.link().Fail(link, reason);
}

void ConnectionLoss::keepAliveLost(const char *why)
{
    if (markConnectionLost(KeepAliveLost, why))
        raiseDisconnection(DISCONNECTION_REASON_CONNECTION_LOST);
    else
        m_core.link().FailCurrent(why);
}

void ConnectionLoss::raiseDisconnection(uint32_t reason)
{
    if (!m_events.IsEventRegistered(DISCONNECTION_EVENT))
        return;
    m_events.QueueEventData(DISCONNECTION_EVENT, &reason);
    m_events.SignalEvent(DISCONNECTION_EVENT);
}

void ConnectionLoss::handleConnectionCloseEvent(const Element &)
{
    LLRP_ENTER_LEAVE("handleConnectionCloseEvent");
    if (!markConnectionLost(ClosedByReader, LossReason(ClosedByReader)))
        return;
    LLRP_WARNING("handleConnectionCloseEvent", "Connection Close Event Received from Reader");
    raiseDisconnection(DISCONNECTION_REASON_READER_CLOSED);
}

} // namespace rfidlink::llrp
