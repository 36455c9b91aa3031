// The keep-alive watch of one LLRP session: acknowledges every KEEPALIVE
// and declares the connection lost when neither keep-alives nor reports nor
// notifications arrived for three keep-alive periods.
//
// A KEEPALIVE is itself proof of life: it is acknowledged whenever the
// session can send (while connecting and reconnecting too), and every one
// restarts the three periods, so a connection is never left unwatched.
// While connecting, the connect's own waits watch the reader; a silence is
// declared a loss only while connected.
//
// Reports and notifications only leave the time they came: the thread looks
// at it when its wait for the silence runs out, so a stream of reports never
// wakes it. Traffic while the session cannot send wakes it at once, to be
// traced.
//
// The monitor runs one thread, from Start until Stop (or destruction), its
// owner. KeepAliveArrived and TrafficArrived are called by the receive
// thread; the rest by the session's owner. The count lock is a leaf.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/session_state.h"
#include "platform/event_object.h"

#include <rfidlink/status.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace rfidlink::log {
class CErrorManager;
}

namespace rfidlink::llrp {

// KEEPALIVEs waiting for their acknowledgement; beyond it a flood is
// acknowledged once per KEEPALIVE counted and the rest are dropped (counted).
inline constexpr int32_t kMaxPendingKeepAlives = 64;

class KeepAliveMonitor {
public:
    struct Hooks {
        // Gives `ack` the next MessageID and sends it.
        std::function<RFID_STATUS(Message &ack)> sendAck;
        // The connection is lost (KeepAliveLost): `why` for the waiters.
        std::function<void(const char *why)> declareLost;
    };

    KeepAliveMonitor(log::CErrorManager &logger, const SessionState &state, Hooks hooks);
    ~KeepAliveMonitor();
    KeepAliveMonitor(const KeepAliveMonitor &) = delete;
    KeepAliveMonitor &operator=(const KeepAliveMonitor &) = delete;

    // `periodMs`: the keep-alive period asked of the reader.
    void Start(uint32_t periodMs);
    bool Running() const { return m_thread.joinable(); }
    void Stop();

    void KeepAliveArrived();
    void TrafficArrived();
    // KEEPALIVEs of a socket that is gone are not answered on the next one.
    void ForgetPending();
    uint64_t Dropped() const;

    // The "alive" events, for the session's waits.
    platform::EventObject &KeepAliveEvent() { return *m_keepAliveEvent; }

private:
    void Run(uint32_t periodMs);
    void Acknowledge(Message &ack);

    log::CErrorManager *m_pLogger;
    const SessionState &m_state;
    Hooks m_hooks;
    std::shared_ptr<platform::EventObject> m_keepAliveEvent; // manual reset
    std::shared_ptr<platform::EventObject> m_trafficEvent;   // manual reset: traffic while not alive
    std::atomic<int64_t> m_lastTrafficMs{0};                 // steady clock, of the latest traffic
    std::shared_ptr<platform::EventObject> m_deregisterKeepAliveEventHandle; // auto reset: stop
    mutable std::mutex m_countLock;                                          // guards m_pending and m_dropped
    int32_t m_pending = 0;
    uint64_t m_dropped = 0;
    std::thread m_thread;
};

} // namespace rfidlink::llrp
