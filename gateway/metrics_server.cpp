// The metrics listener on cpp-httplib.
#include "metrics_server.h"

#include <httplib.h>

namespace rfidlink::gateway {

MetricsServer::MetricsServer(std::function<GatewaySnapshot()> snapshot) : m_snapshot(std::move(snapshot)) {}

MetricsServer::~MetricsServer()
{
    Stop();
}

bool MetricsServer::Start(const std::string &host, uint16_t port, std::string &why)
{
    m_server = std::make_unique<httplib::Server>();
    // One worker is plenty for a scraper now and then; the library takes the
    // queue as a pointer it owns.
    m_server->new_task_queue = [] { return std::make_unique<httplib::ThreadPool>(1).release(); };
    m_server->Get("/metrics", [this](const httplib::Request &, httplib::Response &response) {
        response.set_content(MetricsText(m_snapshot()), "text/plain; version=0.0.4");
    });
    m_server->Get("/healthz", [this](const httplib::Request &, httplib::Response &response) {
        const MqttSinkStatus broker = m_snapshot().broker;
        response.status = broker.up ? 200 : 503;
        response.set_content(broker.up ? "ok\n" : "broker: " + broker.reason + "\n", "text/plain");
    });
    if (!m_server->bind_to_port(host, port)) {
        why = "metrics: cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void MetricsServer::Stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

} // namespace rfidlink::gateway
