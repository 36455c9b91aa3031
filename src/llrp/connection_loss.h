// ConnectionLoss: what a lost connection means for the session. The state
// moves to the loss (KeepAliveLost, ReceiveLost, ClosedByReader) only from
// Connected; the socket is closed (the connection object stays for a
// reconnect); whoever waits for the reader is woken at once by the link
// going down, not after its time-outs; and the application's disconnection
// event is raised with its reason.
//
// Called by the receive thread (a failed receive, the reader's
// ConnectionCloseEvent), the keep-alive thread (silence) and the application
// thread (a loss state asked for by the reader core).
#pragma once

#include "llrp/session_ops.h"

#include <cstdint>
#include <string>

namespace rfidlink::llrp {

class ConnectionLoss final : private SessionOps {
public:
    explicit ConnectionLoss(SessionCore &core) : SessionOps(core) {}

    // A receive of link `link` failed for `reason`: declared while
    // connected, else that link alone is marked down.
    void receiveLost(uint64_t link, const std::string &reason);
    // The keep-alive monitor's loss: declared while connected, and any wait
    // for the reader woken in every state.
    void keepAliveLost(const char *why);
    // The reader's ConnectionCloseEvent, while connected.
    void handleConnectionCloseEvent(const Element &closeEvent);
    // The socket of a session already moved to the loss `state` is closed
    // and its waiters woken.
    void closeLink(uint32_t state);

private:
    // The move from Connected to the loss `newState`, the socket closed and
    // the waiters woken; false when the session was not connected any more.
    bool markConnectionLost(uint32_t newState, const char *why);
    // Closes the socket and marks the current link down for `why`.
    void closeSocket(const char *why);
    void raiseDisconnection(uint32_t reason);
};

} // namespace rfidlink::llrp
