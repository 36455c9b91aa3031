// Spool to sink, confirmed messages out of the spool.
#include "forwarder.h"

namespace rfidlink::gateway {

// Carries spooled messages to the sink on one worker thread and takes them out of the spool once
// they are confirmed. The sink's callbacks and Notify just change state under m_lock and wake the
// worker; Run does the sending, the removing and the latency counting. Run releases the lock
// around its spool and sink calls, so callbacks can arrive in the middle of a batch, and it
// compares counters afterwards to notice them. Flush waits on the same condition variable.
Forwarder::Forwarder(Spool &spool, Sink &sink) : m_spool(spool), m_sink(sink) {}

Forwarder::~Forwarder()
{
    Stop();
}

void Forwarder::Start()
{
    m_thread = std::thread([this] { Run(); });
}

// The flag is set under the lock so that the worker cannot miss it between testing its wait
// condition and falling asleep. A second call, such as the destructor's after an explicit Stop,
// finds nothing to join.
void Forwarder::Stop()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Forwarder::Notify()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_more = true;
        ++m_notices;
    }
    m_changed.notify_all();
}

bool Forwarder::Flush(std::chrono::milliseconds limit)
{
    // The deadline is fixed once, so repeated wakeups do not extend the wait. On timeout the spool
    // is counted once more, and that count decides the result.
    const auto until = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        hold.unlock();
        const bool empty = m_spool.Counts().messages == 0;
        hold.lock();
        if (empty)
            return true;
        if (m_changed.wait_until(hold, until) == std::cv_status::timeout)
            return m_spool.Counts().messages == 0;
    }
}

ForwarderCounts Forwarder::Counts() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_counts;
}

void Forwarder::OnAcked(uint64_t token)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Just queued here; the worker does the spool removal, which keeps that work off the
        // calling thread.
        m_acked.push_back(static_cast<int64_t>(token));
    }
    m_changed.notify_all();
}

void Forwarder::OnUp()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_up = true;
        ++m_connection;
        m_counts.up = true;
        // Makes Pending start from the oldest spooled message again. Send times are cleared below
        // because the repeats get new ones.
        m_lastSent = 0;
        m_inFlight = 0;
        m_more = true;
        m_sentAt.clear();
    }
    m_changed.notify_all();
}

void Forwarder::OnDown(const std::string &)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_up = false;
        // Counting the drop as well lets Run recognise a batch that was under way when the
        // connection went, even before the next one is up.
        ++m_connection;
        m_counts.up = false;
        m_inFlight = 0;
    }
    m_changed.notify_all();
}

// Must be called with m_lock held, since it changes m_sentAt and m_counts.
void Forwarder::RecordLatencies(const std::vector<int64_t> &acked)
{
    const auto now = std::chrono::steady_clock::now();
    for (const int64_t id : acked) {
        const auto sent = m_sentAt.find(id);
        // A confirmation may have no send time, for instance when OnUp cleared the map after the
        // message was sent.
        if (sent == m_sentAt.end())
            continue;
        const double seconds = std::chrono::duration<double>(now - sent->second).count();
        m_sentAt.erase(sent);
        std::size_t bucket = 0;
        // Finds the first bound not below the time: 0.003 s passes 0.001 and stops at 0.005,
        // bucket 1. A time of 12 s passes all twelve bounds and lands in the extra last bucket.
        while (bucket < std::size(kLatencyBuckets) && seconds > kLatencyBuckets[bucket])
            ++bucket;
        ++m_counts.latency[bucket];
        m_counts.latencySum += seconds;
    }
}

void Forwarder::Run()
{
    const std::size_t window = m_sink.Window();
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_stopping) {
        if (!m_acked.empty()) {
            std::vector<int64_t> acked;
            acked.swap(m_acked);
            // Confirmations from before a reconnect may still be queued when the count is already
            // back at 0; without the minimum the unsigned subtraction would wrap and block
            // sending.
            m_inFlight -= std::min(m_inFlight, acked.size());
            m_counts.acked += acked.size();
            RecordLatencies(acked);
            hold.unlock();
            m_spool.Remove(acked);
            hold.lock();
            m_changed.notify_all(); // a Flush may be waiting for the spool to empty
            continue;
        }
        if (m_up && m_more && m_inFlight < window) {
            const int64_t after = m_lastSent;
            const std::size_t room = window - m_inFlight;
            const uint64_t connection = m_connection;
            const uint64_t notices = m_notices;
            hold.unlock();
            const std::vector<SpooledMessage> batch = m_spool.Pending(after, room);
            std::size_t sent = 0;
            for (const SpooledMessage &message : batch) {
                // A refused message ends the batch, so the sent ones are an unbroken run from its
                // start. The rest stay beyond m_lastSent and are fetched again.
                if (!m_sink.Send(static_cast<uint64_t>(message.id), message.topic, message.payload))
                    break;
                ++sent;
            }
            const auto sentAt = std::chrono::steady_clock::now();
            hold.lock();
            // A reconnect meanwhile started the connection's count over; what
            // was sent here went to the old one and is sent again.
            if (m_connection == connection) {
                if (sent > 0)
                    m_lastSent = batch[sent - 1].id;
                // A confirmation that arrived during the send is still in m_acked, because this
                // same thread handles it on a later pass, after the message was counted and timed
                // here.
                m_inFlight += sent;
                for (std::size_t i = 0; i < sent; ++i)
                    m_sentAt[batch[i].id] = sentAt;
                m_counts.sent += sent;
                // The spool counts as drained only if everything fetched was sent, the batch left
                // room and no Notify came meanwhile. With room for 8, a batch of 5 shows the end;
                // a full 8 may have more behind it.
                if (sent == batch.size() && batch.size() < room && m_notices == notices)
                    m_more = false;
            }
            continue;
        }
        // Must match the two branches above: a condition missing here would leave work waiting,
        // and an extra one would make the loop spin.
        m_changed.wait(hold, [this, window] {
            return m_stopping || !m_acked.empty() || (m_up && m_more && m_inFlight < window);
        });
    }
}

} // namespace rfidlink::gateway
