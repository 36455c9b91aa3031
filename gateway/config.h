// What the gateway runs with, as its configuration file gives it: the
// broker, the spool, the metrics listener and the readers. Loaded whole
// and checked before anything starts (config_loader.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rfidlink::gateway {

struct BrokerAddress {
    bool tls = false; // mqtts://
    std::string host;
    uint16_t port = 0;
};

struct MqttSettings {
    std::vector<BrokerAddress> brokers; // tried in turn
    std::string clientId;
    int qos = 1;
    int protocol = 5; // 3 (3.1.1) or 5
    std::string topicPrefix = "rfid";
    std::string username;
    std::string password; // read from password_file, never written in the file itself
    std::string caFile;
    std::chrono::seconds keepalive{30};
};

struct SpoolSettings {
    std::string path;
    uint64_t maxBytes = 64ull << 20;
};

struct MetricsSettings {
    std::string host; // empty: no metrics listener
    uint16_t port = 0;
};

// Reconnection of readers and brokers: the wait doubles from `initial` up
// to `max` on each failure, with jitter, and starts again from `initial`
// once a connection held for `stable`.
struct BackoffSettings {
    std::chrono::milliseconds initial{1000};
    std::chrono::milliseconds max{60000};
    std::chrono::milliseconds stable{30000};
};

struct ReaderSettings {
    std::string name;
    std::string host;
    uint16_t port = 0; // the reader's LLRP port, or the listening port with `accept`
    bool accept = false;
    std::vector<uint16_t> antennas; // empty: every antenna
    std::optional<double> txPowerDbm;
    std::optional<uint32_t> session;
    std::map<uint16_t, std::string> aliases; // antenna -> location name

    bool operator==(const ReaderSettings &) const = default;
};

struct GatewayConfig {
    std::string file;
    std::string name;
    uint32_t batchMaxTags = 500;
    uint32_t connectThreads = 4;
    BackoffSettings backoff;
    MqttSettings mqtt;
    SpoolSettings spool;
    MetricsSettings metrics;
    std::vector<ReaderSettings> readers;
};

} // namespace rfidlink::gateway
