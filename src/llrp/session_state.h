// The connection state of one LLRP session, and its one lock.
//
// The state is changed by the application thread (connect, disconnect),
// the receive thread (a receive failure, the reader's close) and the
// keep-alive thread (a keep-alive time-out); each change is one short step
// under the state lock, which is a leaf: nothing else is taken while it is
// held. What a change sets off (closing the socket, waking waiters, the
// disconnection event) happens after the step, outside the lock.
//
// Any thread may read the state at any time.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace rfidlink::llrp {

// Connection states; stored and compared as numbers.
enum ConnectionState : uint32_t {
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    KeepAliveLost = 3,
    ReceiveLost = 4,
    ClosedByReader = 5,
    Reconnecting = 6,
    Closing = 7,
    Closed = 8,
};

// The states from which a connect reconnects (keeping threads and settings).
constexpr bool IsLostState(uint32_t state)
{
    return state == KeepAliveLost || state == ReceiveLost || state == ClosedByReader || state == Reconnecting;
}

// Whether the socket is open and the session may write to it.
constexpr bool CanSend(uint32_t state)
{
    return state == Connecting || state == Connected || state == Reconnecting;
}

class SessionState {
public:
    uint32_t Current() const;
    uint32_t Previous() const;

    // The current state becomes the previous one and `to` the current one.
    void Move(uint32_t to);
    // As Move, but only from `from`; false when the state was another.
    bool MoveFrom(uint32_t from, uint32_t to);
    // As Move, unless the session is Closed or already Closing towards
    // Closing; returns the state left, nullopt when refused.
    std::optional<uint32_t> MoveUnlessClosed(uint32_t to);
    // Current and previous swap places (an open that failed goes back).
    void SwapWithPrevious();
    // Both Idle (the session is destroyed).
    void Reset();

private:
    mutable std::mutex m_lock; // guards both states
    uint32_t m_current = Idle;
    uint32_t m_previous = Idle;
};

} // namespace rfidlink::llrp
