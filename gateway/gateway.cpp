// Assembling and running the gateway's parts.
#include "gateway.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace rfidlink::gateway {

// Builds the gateway's parts, connects them and takes them down in a fixed order. The reader pool
// reports to this object: tags and events are appended to the spool and the forwarder is notified,
// while reader states go straight to the sink as retained messages. Start creates the receiving
// end before the pool, because the pool's callbacks use the spool, forwarder and sink without
// checking for null. The topics are built from m_config, not from the moved-from parameter, which
// relies on m_config being declared first.
Gateway::Gateway(GatewayConfig config, Clock &clock)
    : m_config(std::move(config)), m_clock(clock), m_topics{m_config.mqtt.topicPrefix, m_config.name}
{
}

Gateway::~Gateway()
{
    Stop(std::chrono::milliseconds(0));
}

// On failure the reason is in why and the parts already made stay in place; Stop, at the latest
// from the destructor, takes them down.
bool Gateway::Start(std::string &why)
{
    m_spool = Spool::Open(m_config.spool, why);
    if (!m_spool)
        return false;
    m_sink = std::make_unique<MqttSink>(m_config.mqtt, m_config.backoff, m_clock, m_topics.GatewayStatus(),
                                        GatewayStatusPayload(m_config.name, true),
                                        GatewayStatusPayload(m_config.name, false));
    m_forwarder = std::make_unique<Forwarder>(*m_spool, *m_sink);
    // Gives each configured reader an offline status before the sink starts, so a reader that
    // never connects has one as well.
    for (const ReaderSettings &reader : m_config.readers)
        m_sink->Retain(m_topics.ReaderStatus(reader.name),
                       ReaderStatusPayload(m_config.name, reader.name, false, "not connected yet"));
    m_forwarder->Start();
    // The forwarder receives the sink's events, so it must exist before the sink starts.
    if (!m_sink->Start(*m_forwarder, why))
        return false;
    PoolSettings pool;
    pool.batchMaxTags = m_config.batchMaxTags;
    pool.connectThreads = m_config.connectThreads;
    pool.backoff = m_config.backoff;
    pool.seed = std::random_device{}();
    ReaderObserver &observer = *this;
    m_pool = std::make_unique<ReaderPool>(m_config.readers, pool, m_clock, observer);
    if (!m_pool->Start(why))
        return false;
    if (!m_config.metrics.host.empty()) {
        // The server calls back into this object for each snapshot, which is why Stop ends it
        // before the other parts.
        m_metrics = std::make_unique<MetricsServer>([this] { return Snapshot(); });
        if (!m_metrics->Start(m_config.metrics.host, m_config.metrics.port, why))
            return false;
    }
    m_started = true;
    return true;
}

// The parts are asked one after another, so the figures may come from slightly different moments.
// Parts not created yet give empty values.
GatewaySnapshot Gateway::Snapshot() const
{
    return {m_config.name, Readers(), Spooled(), m_forwarder ? m_forwarder->Counts() : ForwarderCounts{},
            Broker()};
}

// The pool stops first among the data parts so that no reader adds messages during the flush, and
// the sink stays connected until the flush is over because it has to deliver them.
void Gateway::Stop(std::chrono::milliseconds flushLimit)
{
    if (m_metrics)
        m_metrics->Stop();
    if (m_pool)
        m_pool->Stop();
    // m_started is false after a failed Start and after an earlier Stop, so neither case waits for
    // a flush or prints the message.
    if (m_forwarder && m_started && !m_forwarder->Flush(flushLimit))
        std::fprintf(stderr, "rfidlink-gateway: %llu messages stay spooled for the next start\n",
                     static_cast<unsigned long long>(m_spool->Counts().messages));
    if (m_sink)
        m_sink->Stop();
    if (m_forwarder)
        m_forwarder->Stop();
    m_started = false;
}

void Gateway::Reload(const GatewayConfig &fresh)
{
    if (!m_pool)
        return;
    for (const ReaderSettings &reader : fresh.readers) {
        // Compares names alone, and against the old list, so it must run before m_config.readers
        // is replaced. A reader whose address changed under the same name keeps its current
        // status.
        const bool known = std::any_of(m_config.readers.begin(), m_config.readers.end(),
                                       [&](const ReaderSettings &r) { return r.name == reader.name; });
        // Done before the pool learns of the new reader; afterwards this offline status could
        // overwrite an online one from OnStatus.
        if (!known)
            m_sink->Retain(m_topics.ReaderStatus(reader.name),
                           ReaderStatusPayload(m_config.name, reader.name, false, "not connected yet"));
    }
    m_config.readers = fresh.readers;
    m_pool->Reload(fresh.readers);
}

void Gateway::OnTags(const std::string &reader, std::vector<TagRead> &&tags)
{
    // The spool hands the sequence number to the callback, so the payload can carry it. The
    // "/reads" key must match the one in LastReadsSeq. A result of 0 means nothing was spooled,
    // and these tags are then just logged as lost.
    const uint64_t seq = m_spool->Append(reader + "/reads", m_topics.Reads(reader), [&](uint64_t next) {
        return ReadsPayload(m_config.name, reader, next, tags);
    });
    if (seq == 0)
        std::fprintf(stderr, "rfidlink-gateway: cannot spool %zu tags of %s\n", tags.size(), reader.c_str());
    m_forwarder->Notify();
}

void Gateway::OnEvents(const std::string &reader, std::vector<ReaderEvent> &&events)
{
    // Events have their own key and so their own sequence, which LastEventsSeq looks up under the
    // same "/events" suffix.
    const uint64_t seq = m_spool->Append(reader + "/events", m_topics.Events(reader), [&](uint64_t next) {
        return EventsPayload(m_config.name, reader, next, events);
    });
    if (seq == 0)
        std::fprintf(stderr, "rfidlink-gateway: cannot spool %zu events of %s\n", events.size(),
                     reader.c_str());
    m_forwarder->Notify();
}

void Gateway::OnStatus(const std::string &reader, bool online, const std::string &reason)
{
    std::fprintf(stderr, "rfidlink-gateway: reader %s %s%s%s\n", reader.c_str(),
                 online ? "online" : "offline", reason.empty() ? "" : ": ", reason.c_str());
    // Bypasses the spool: a status has no sequence number and is not part of what Flush waits for.
    m_sink->Retain(m_topics.ReaderStatus(reader), ReaderStatusPayload(m_config.name, reader, online, reason));
}

} // namespace rfidlink::gateway
