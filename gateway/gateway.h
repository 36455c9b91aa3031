// The gateway assembled: readers into the spool, the spool through the
// forwarder into the MQTT sink, and the readers' states as retained
// status messages. Started and stopped as one.
#pragma once

#include "clock.h"
#include "config.h"
#include "forwarder.h"
#include "metrics.h"
#include "metrics_server.h"
#include "mqtt_sink.h"
#include "payload.h"
#include "reader_observer.h"
#include "reader_pool.h"
#include "spool.h"

#include <chrono>
#include <memory>
#include <string>

namespace rfidlink::gateway {

class Gateway final : private ReaderObserver {
public:
    Gateway(GatewayConfig config, Clock &clock);
    ~Gateway() override;
    Gateway(const Gateway &) = delete;
    Gateway &operator=(const Gateway &) = delete;

    bool Start(std::string &why);
    // Stops the inventories, gives the broker up to `flushLimit` to take
    // what is spooled, says "offline" and disconnects.
    void Stop(std::chrono::milliseconds flushLimit);
    // Takes the reader list of `fresh` (the rest of it waits for a restart).
    void Reload(const GatewayConfig &fresh);

    GatewaySnapshot Snapshot() const;
    SpoolCounts Spooled() const { return m_spool ? m_spool->Counts() : SpoolCounts{}; }
    uint64_t LastEventsSeq(const std::string &reader) const
    {
        return m_spool ? m_spool->LastSeq(reader + "/events") : 0;
    }
    uint64_t LastReadsSeq(const std::string &reader) const
    {
        return m_spool ? m_spool->LastSeq(reader + "/reads") : 0;
    }
    // Messages the broker confirmed since the start.
    uint64_t Acked() const { return m_forwarder ? m_forwarder->Counts().acked : 0; }
    MqttSinkStatus Broker() const { return m_sink ? m_sink->Status() : MqttSinkStatus{}; }
    std::vector<ReaderView> Readers() const { return m_pool ? m_pool->View() : std::vector<ReaderView>{}; }

private:
    void OnTags(const std::string &reader, std::vector<TagRead> &&tags) override;
    void OnEvents(const std::string &reader, std::vector<ReaderEvent> &&events) override;
    void OnStatus(const std::string &reader, bool online, const std::string &reason) override;

    GatewayConfig m_config;
    Clock &m_clock;
    Topics m_topics;
    std::unique_ptr<Spool> m_spool;
    std::unique_ptr<MqttSink> m_sink;
    std::unique_ptr<Forwarder> m_forwarder;
    std::unique_ptr<ReaderPool> m_pool;
    std::unique_ptr<MetricsServer> m_metrics;
    bool m_started = false;
};

} // namespace rfidlink::gateway
