// Moves spooled messages to the sink, oldest first, with at most the sink's
// window unconfirmed, and removes each from the spool only when the sink
// confirmed it. After the sink reconnects, everything still spooled is
// sent again from the oldest: a message may repeat, none is skipped.
#pragma once

#include "sink.h"
#include "spool.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace rfidlink::gateway {

// Upper bounds of the publish latency buckets, seconds (the last is +Inf).
inline constexpr double kLatencyBuckets[] = {0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};

struct ForwarderCounts {
    uint64_t sent = 0;
    uint64_t acked = 0;
    bool up = false;
    // From a message's send to its confirmation: counts per bucket (not cumulative), sum in seconds.
    uint64_t latency[std::size(kLatencyBuckets) + 1] = {};
    double latencySum = 0;
};

class Forwarder final : public SinkEvents {
public:
    Forwarder(Spool &spool, Sink &sink);
    ~Forwarder() override;
    Forwarder(const Forwarder &) = delete;
    Forwarder &operator=(const Forwarder &) = delete;

    void Start();
    void Stop();
    // New messages are in the spool.
    void Notify();
    // Waits until the spool is empty, at most `limit`; true when it is.
    bool Flush(std::chrono::milliseconds limit);
    ForwarderCounts Counts() const;

    void OnAcked(uint64_t token) override;
    void OnUp() override;
    void OnDown(const std::string &reason) override;

private:
    void Run();
    void RecordLatencies(const std::vector<int64_t> &acked);

    Spool &m_spool;
    Sink &m_sink;
    std::thread m_thread;

    mutable std::mutex m_lock; // guards everything below
    std::condition_variable m_changed;
    bool m_stopping = false;
    bool m_up = false;
    bool m_more = true;        // the spool may hold messages not sent on this connection
    uint64_t m_notices = 0;    // Notify() calls, to tell one that came during a send
    uint64_t m_connection = 0; // changes at every up and down
    int64_t m_lastSent = 0;    // id of the last message sent on this connection
    std::size_t m_inFlight = 0;
    std::vector<int64_t> m_acked;
    std::unordered_map<int64_t, std::chrono::steady_clock::time_point> m_sentAt; // unconfirmed, by id
    ForwarderCounts m_counts;
};

} // namespace rfidlink::gateway
