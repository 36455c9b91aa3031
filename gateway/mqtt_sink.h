// The MQTT sink (libmosquitto, MQTT 3.1.1 or 5): one thread that connects
// to the brokers in turn, backing off on the gateway's clock after each
// failure, publishes at QoS 1 (or 0) and confirms each message on its
// PUBACK. The gateway's status topic carries a retained last will of
// "offline", and the retained state messages are published again after
// every reconnect. Every libmosquitto call is made on the sink's thread.
#pragma once

#include "backoff.h"
#include "clock.h"
#include "config.h"
#include "sink.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

struct mosquitto;

namespace rfidlink::gateway {

struct MqttSinkStatus {
    bool up = false;
    bool connecting = false; // waiting for the broker's CONNACK
    std::size_t broker = 0;  // index of the broker in use or tried next
    uint64_t connects = 0;
    std::string reason; // why down
};

class MqttSink final : public Sink {
public:
    // `willTopic` gets `onlinePayload` (retained) on connect and
    // `offlinePayload` as the last will and on a clean stop.
    MqttSink(MqttSettings settings, BackoffSettings backoff, Clock &clock, std::string willTopic,
             std::string onlinePayload, std::string offlinePayload);
    ~MqttSink() override;
    MqttSink(const MqttSink &) = delete;
    MqttSink &operator=(const MqttSink &) = delete;

    bool Start(SinkEvents &events, std::string &why) override;
    void Stop() override;
    bool Send(uint64_t token, const std::string &topic, const std::string &payload) override;
    void Retain(const std::string &topic, const std::string &payload) override;
    std::size_t Window() const override { return kWindow; }
    MqttSinkStatus Status() const;

private:
    static constexpr std::size_t kWindow = 256;
    struct Outgoing {
        uint64_t token;
        std::string topic;
        std::string payload;
    };

    void Loop();
    void Connect();
    void Drop(std::string reason);
    void PublishQueued();
    void PublishRetained(const std::string &topic, const std::string &payload);
    void Goodbye();
    int WaitMs() const;
    // "cannot connect to HOST:PORT", of the broker being tried.
    std::string BrokerName() const;
    void Wake();

    friend struct MqttCallbacks;
    void HandleConnect(int rc);
    void HandleDisconnect(int rc);
    void HandlePublish(int mid, int reason);

    MqttSettings m_settings;
    Backoff m_backoff;
    Clock &m_clock;
    std::string m_willTopic, m_onlinePayload, m_offlinePayload;
    SinkEvents *m_events = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    int m_wake = -1;
    int m_waker = 0;

    // The sink thread's own.
    mosquitto *m_mosq = nullptr;
    bool m_connacked = false;
    bool m_announce = false;                    // connected: "online" and OnUp() are due
    std::string m_dropReason;                   // set by callbacks, acted on after them
    std::unordered_map<int, uint64_t> m_tokens; // mid -> token
    TimePoint m_retryAt{};
    TimePoint m_connectStarted{};
    int m_goodbyeMid = -1;
    bool m_goodbyeAcked = false;

    mutable std::mutex m_lock; // guards the members below
    bool m_up = false;
    std::deque<Outgoing> m_outbox;
    std::map<std::string, std::string> m_retained;
    std::map<std::string, std::string> m_retainedDirty;
    MqttSinkStatus m_status;
};

} // namespace rfidlink::gateway
