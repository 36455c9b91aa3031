// The keep-alive thread: acknowledgements and the silence that means loss.
#include "llrp/keepalive_monitor.h"

#include "llrp/session_trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

namespace rfidlink::llrp {

namespace {
// Runs a thread that answers keep-alives and times the reader's silence. The receive thread counts
// a keep-alive and sets an event, or just stamps the time of other traffic; Run wakes on the
// events or when the silence runs out, and calls the hooks to send acknowledgements or declare the
// loss. The count is shared under a lock, the time stamp is atomic.
std::shared_ptr<platform::EventObject> MakeEvent(bool manualReset)
{
    return platform::EventObject::CreateRequired(manualReset);
}

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

KeepAliveMonitor::KeepAliveMonitor(log::CErrorManager &logger, const SessionState &state, Hooks hooks)
    : m_pLogger(&logger), m_state(state), m_hooks(std::move(hooks)), m_keepAliveEvent(MakeEvent(true)),
      m_trafficEvent(MakeEvent(true)), m_deregisterKeepAliveEventHandle(MakeEvent(false))
{
}

KeepAliveMonitor::~KeepAliveMonitor()
{
    Stop();
}

// While a thread is held this does nothing, so a new period takes effect only after Stop.
void KeepAliveMonitor::Start(uint32_t periodMs)
{
    if (m_thread.joinable())
        return;
    // If the last thread ended by itself, Stop's signal was never consumed and would end the new
    // thread at once.
    m_deregisterKeepAliveEventHandle->Reset();
    m_thread = std::thread([this, periodMs] { Run(periodMs); });
}

// May be called repeatedly, but not from a hook: hooks run on this thread, which cannot join
// itself.
void KeepAliveMonitor::Stop()
{
    LLRP_ENTER_LEAVE("closeKeepAliveMonitorThread");
    if (!m_thread.joinable())
        return;
    m_deregisterKeepAliveEventHandle->Set();
    m_thread.join();
}

void KeepAliveMonitor::KeepAliveArrived()
{
    {
        std::lock_guard lock(m_countLock);
        // With 70 arrivals before the thread gets to them, 64 are acknowledged and 6 counted as
        // dropped.
        if (m_pending < kMaxPendingKeepAlives)
            ++m_pending;
        else
            ++m_dropped;
    }
    // Set after counting, so the woken thread finds the keep-alive in the count.
    m_keepAliveEvent->Set();
}

void KeepAliveMonitor::TrafficArrived()
{
    m_lastTrafficMs.store(SteadyMs(), std::memory_order_relaxed);
    if (!CanSend(m_state.Current()))
        m_trafficEvent->Set();
}

void KeepAliveMonitor::ForgetPending()
{
    std::lock_guard lock(m_countLock);
    m_pending = 0;
}

uint64_t KeepAliveMonitor::Dropped() const
{
    std::lock_guard lock(m_countLock);
    return m_dropped;
}

void KeepAliveMonitor::Acknowledge(Message &ack)
{
    int32_t pending = 0;
    {
        std::lock_guard lock(m_countLock);
        // Takes the whole count at once, so sending runs without the lock and new arrivals count
        // from zero. What was taken is discarded if the session cannot send.
        pending = std::exchange(m_pending, 0);
    }
    if (!CanSend(m_state.Current()))
        return;
    for (; pending > 0; --pending) {
        if (m_hooks.sendAck(ack) != RFID_API_SUCCESS) {
            LLRP_WARNING("monitorKeepaliveEvents", "Failed to sendMessage: CKEEPALIVE_ACK");
            m_hooks.declareLost("a keep-alive acknowledgement could not be sent");
            return;
        }
        LLRP_INFO("monitorKeepaliveEvents", "CKEEPALIVE_ACK sent to Reader");
    }
}

void KeepAliveMonitor::Run(uint32_t periodMs)
{
    Message ack(Msg::KEEPALIVE_ACK);
    std::array<platform::EventObject *, 3> events{m_keepAliveEvent.get(), m_trafficEvent.get(),
                                                  m_deregisterKeepAliveEventHandle.get()};
    // In 64 bits: three long periods would wrap in 32; INFINITE is never meant.
    const auto silence =
        static_cast<int64_t>(std::min<uint64_t>(uint64_t{3} * periodMs, uint64_t{INFINITE} - 1));
    // The start of the silence being timed: the latest sign of life.
    int64_t alive = SteadyMs();
    for (;;) {
        alive = std::max(alive, m_lastTrafficMs.load(std::memory_order_relaxed));
        // With a silence of 30000, the last sign of life at 25000 and the clock at 40000, 15000
        // remain. An overdue result is negative and becomes a wait of 0.
        const int64_t left = silence - (SteadyMs() - alive);
        const uint32_t wait = platform::EventObject::WaitMultiple(
            events, false, static_cast<uint32_t>(std::max<int64_t>(left, 0)));
        if (wait == RFID_WAIT_TIMEOUT && m_lastTrafficMs.load(std::memory_order_relaxed) > alive)
            continue; // traffic came meanwhile: the silence starts from it
        const uint32_t state = m_state.Current();
        switch (wait) {
        case RFID_WAIT_OBJECT_0:
            // Reset before the count is taken: a keep-alive arriving in between sets the event
            // again and is not left unanswered.
            m_keepAliveEvent->Reset();
            m_trafficEvent->Reset();
            alive = SteadyMs();
            Acknowledge(ack);
            break;
        case RFID_WAIT_OBJECT_0 + 1:
            if (!CanSend(state))
                LLRP_WARNING("monitorKeepaliveEvents", "ConnectionState not alive when traffic ON");
            m_trafficEvent->Reset();
            alive = SteadyMs();
            break;
        case RFID_WAIT_OBJECT_0 + 2:
            LLRP_INFO("monitorKeepaliveEvents", "m_deregisterKeepAliveEventHandle signaled");
            return;
        case RFID_WAIT_TIMEOUT:
            if (state == Connected) {
                LLRP_WARNING("monitorKeepaliveEvents", "Keep Alive Timeout");
                m_hooks.declareLost("no keep-alive or traffic from the reader");
            } else if (!CanSend(state)) {
                LLRP_WARNING("monitorKeepaliveEvents", "CKEEPALIVE - timeout when connection not Alive");
            }
            // Without a fresh start the time left would stay at zero and the loop would spin.
            alive = SteadyMs();
            break;
        default:
            LLRP_WARNING("monitorKeepaliveEvents", "unknown-event: %u, lastError: %d", wait, EBADF);
            // A failed wait would fail again at once: end rather than spin.
            return;
        }
    }
}

} // namespace rfidlink::llrp
