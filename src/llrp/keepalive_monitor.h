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
// The watch has no thread of its own. Arrivals only leave the time they
// came; one task of the shared timer service looks at it when the silence
// would be over, and sets itself anew from the latest sign of life, so a
// stream of reports costs no wake-up at all. Acknowledgements, which wait
// for the socket, are a job of the shared worker pool.
//
// From Start until Stop (or destruction), its owner. KeepAliveArrived and
// TrafficArrived are called by the receive side; the rest by the session's
// owner. The lock is a leaf.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/session_state.h"
#include "llrp/session_threads.h"
#include "platform/timer_service.h"
#include "platform/worker_pool.h"

#include <rfidlink/event.h>
#include <rfidlink/status.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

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
    bool Running() const;
    // Returns once neither the silence check nor an acknowledgement runs.
    void Stop();

    void KeepAliveArrived();
    void TrafficArrived();
    // KEEPALIVEs of a socket that is gone are not answered on the next one.
    void ForgetPending();
    uint64_t Dropped() const;

private:
    // Under m_lock: the silence check set for `at` (steady ms).
    void ScheduleCheck(int64_t at);
    void CheckSilence();
    void Acknowledge();

    log::CErrorManager *m_pLogger;
    const SessionState &m_state;
    Hooks m_hooks;
    std::shared_ptr<SessionThreads> m_threads;
    std::atomic<int64_t> m_lastTrafficMs{0}; // steady clock, of the latest sign of life
    mutable std::mutex m_lock;               // guards the fields below
    bool m_running = false;
    int64_t m_silenceMs = 0;
    int64_t m_aliveMs = 0; // the start of the silence being timed
    platform::TimerService::TimerId m_check = platform::TimerService::kNoTimer;
    int32_t m_pending = 0;
    uint64_t m_dropped = 0;
    Message m_ack{Msg::KEEPALIVE_ACK}; // the acknowledgement job's only
    platform::SerialJob m_ackJob;
};

} // namespace rfidlink::llrp
