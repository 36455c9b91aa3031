// The keep-alive watch: acknowledgements on a worker, and the silence that
// means loss checked by one timer task per session.
#include "llrp/keepalive_monitor.h"

#include "llrp/session_trace.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace rfidlink::llrp {

namespace {
// A steady clock, so that setting the system time neither triggers nor delays a loss.
// ScheduleCheck turns the same count back into a time point.
int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// m_ackJob takes its worker pool from m_threads, so m_threads must stay declared before it. No
// silence is timed until Start.
KeepAliveMonitor::KeepAliveMonitor(log::CErrorManager &logger, const SessionState &state, Hooks hooks)
    : m_pLogger(&logger), m_state(state), m_hooks(std::move(hooks)), m_threads(SessionThreads::Acquire()),
      m_ackJob(m_threads->Workers(), [this] { Acknowledge(); })
{
}

// The timer task and the acknowledgement job both hold `this`, so they must have ended before the
// members go.
KeepAliveMonitor::~KeepAliveMonitor()
{
    Stop();
}

// A call while the watch runs is ignored, its period included; a new period needs a Stop first.
void KeepAliveMonitor::Start(uint32_t periodMs)
{
    std::lock_guard lock(m_lock);
    if (m_running)
        return;
    m_running = true;
    // In 64 bits: three long periods would wrap in 32; INFINITE is never meant.
    m_silenceMs = static_cast<int64_t>(std::min<uint64_t>(uint64_t{3} * periodMs, uint64_t{INFINITE} - 1));
    // The first silence counts from now, so a long quiet time before the watch cannot end it at
    // once.
    m_aliveMs = SteadyMs();
    m_ackJob.Open();
    ScheduleCheck(m_aliveMs + m_silenceMs);
    // KEEPALIVEs that came before the watch began are answered now.
    if (m_pending > 0)
        m_ackJob.Wake();
}

bool KeepAliveMonitor::Running() const
{
    std::lock_guard lock(m_lock);
    return m_running;
}

// Cancel and Close are called after m_lock is released, because CheckSilence and Acknowledge take
// that lock and waiting for them while holding it would deadlock.
void KeepAliveMonitor::Stop()
{
    LLRP_ENTER_LEAVE("closeKeepAliveMonitorThread");
    platform::TimerService::TimerId check = platform::TimerService::kNoTimer;
    {
        std::lock_guard lock(m_lock);
        if (!m_running)
            return;
        m_running = false;
        check = std::exchange(m_check, platform::TimerService::kNoTimer);
    }
    LLRP_INFO("monitorKeepaliveEvents", "m_deregisterKeepAliveEventHandle signaled");
    // A check that runs now sets no other once it sees the watch stopped.
    m_threads->Timers().Cancel(check);
    m_ackJob.Close();
}

void KeepAliveMonitor::ScheduleCheck(int64_t at)
{
    const auto when = std::chrono::steady_clock::time_point(std::chrono::milliseconds(at));
    m_check = m_threads->Timers().Schedule(when, [this] { CheckSilence(); });
}

void KeepAliveMonitor::KeepAliveArrived()
{
    {
        std::lock_guard lock(m_lock);
        // With 64 waiting, the next KEEPALIVE raises m_dropped instead. It still counts as a sign
        // of life below.
        if (m_pending < kMaxPendingKeepAlives)
            ++m_pending;
        else
            ++m_dropped;
    }
    // Relaxed order is enough: the time stands alone and no other data is published through it.
    m_lastTrafficMs.store(SteadyMs(), std::memory_order_relaxed);
    m_ackJob.Wake();
}

void KeepAliveMonitor::TrafficArrived()
{
    m_lastTrafficMs.store(SteadyMs(), std::memory_order_relaxed);
    if (!CanSend(m_state.Current()))
        LLRP_WARNING("monitorKeepaliveEvents", "ConnectionState not alive when traffic ON");
}

void KeepAliveMonitor::ForgetPending()
{
    std::lock_guard lock(m_lock);
    m_pending = 0;
}

uint64_t KeepAliveMonitor::Dropped() const
{
    std::lock_guard lock(m_lock);
    return m_dropped;
}

// Takes the whole count at once and sends without the lock, so a slow socket does not hold up
// KeepAliveArrived.
void KeepAliveMonitor::Acknowledge()
{
    int32_t pending = 0;
    {
        std::lock_guard lock(m_lock);
        pending = std::exchange(m_pending, 0);
    }
    if (!CanSend(m_state.Current()))
        return;
    for (; pending > 0; --pending) {
        // The first failed send ends the job; the acknowledgements left belong to a connection now
        // declared lost.
        if (m_hooks.sendAck(m_ack) != RFID_API_SUCCESS) {
            LLRP_WARNING("monitorKeepaliveEvents", "Failed to sendMessage: CKEEPALIVE_ACK");
            m_hooks.declareLost("a keep-alive acknowledgement could not be sent");
            return;
        }
        LLRP_INFO("monitorKeepaliveEvents", "CKEEPALIVE_ACK sent to Reader");
    }
}

// With a 10000 ms period the limit is 30000. If traffic last came at 25000, the check at 30000
// finds 5000 ms of silence and sets itself for 55000.
void KeepAliveMonitor::CheckSilence()
{
    const int64_t now = SteadyMs();
    {
        std::lock_guard lock(m_lock);
        if (!m_running)
            return;
        // The last traffic may be older than the start of the watch, hence the later of the two.
        m_aliveMs = std::max(m_aliveMs, m_lastTrafficMs.load(std::memory_order_relaxed));
        if (now - m_aliveMs < m_silenceMs) {
            // Life came meanwhile: the silence starts from it.
            ScheduleCheck(m_aliveMs + m_silenceMs);
            return;
        }
    }
    // The lock is released by now, so the hook may take its time or call back into methods that
    // lock.
    const uint32_t state = m_state.Current();
    if (state == Connected) {
        LLRP_WARNING("monitorKeepaliveEvents", "Keep Alive Timeout");
        m_hooks.declareLost("no keep-alive or traffic from the reader");
    } else if (!CanSend(state)) {
        LLRP_WARNING("monitorKeepaliveEvents", "CKEEPALIVE - timeout when connection not Alive");
    }
    // Stop may have come while the lock was free; setting a check then would leave one that Stop
    // did not cancel.
    std::lock_guard lock(m_lock);
    if (!m_running)
        return;
    // A fresh silence starts here, so the watch goes on after a loss and reports again after
    // another full limit at the earliest.
    m_aliveMs = SteadyMs();
    ScheduleCheck(m_aliveMs + m_silenceMs);
}

} // namespace rfidlink::llrp
