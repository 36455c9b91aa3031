// The optional metrics listener ([metrics] listen): GET /metrics in the
// Prometheus text format and GET /healthz (200 while the broker is
// connected, 503 with the reason otherwise), on one thread of its own.
#pragma once

#include "metrics.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace rfidlink::gateway {

class MetricsServer {
public:
    explicit MetricsServer(std::function<GatewaySnapshot()> snapshot);
    ~MetricsServer();
    MetricsServer(const MetricsServer &) = delete;
    MetricsServer &operator=(const MetricsServer &) = delete;

    bool Start(const std::string &host, uint16_t port, std::string &why);
    void Stop();

private:
    std::function<GatewaySnapshot()> m_snapshot;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
};

} // namespace rfidlink::gateway
