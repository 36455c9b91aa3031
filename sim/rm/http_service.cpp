// The emulators' shared HTTP(S) server (see the header).
#include "sim/rm/http_service.h"

#include <httplib.h>

#include <cstdio>

namespace rfidlink::sim::rm {

// Runs a cpp-httplib server on its own thread between Start and Stop. Start builds and binds a
// local server, which becomes m_server only once the port is held, so a failed Start leaves the
// object idle. Stop ends the loop, joins the thread and only then destroys the server that thread
// uses.
HttpService::~HttpService()
{
    Stop();
}

bool HttpService::Start(const HttpServiceOptions &options, uint16_t port, const Routes &routes,
                        std::string &error)
{
    if (m_server) {
        error = "already serving";
        return false;
    }
    std::unique_ptr<httplib::Server> server;
    if (options.secure)
        server = std::make_unique<httplib::SSLServer>(options.certFile.c_str(), options.keyFile.c_str());
    else
        server = std::make_unique<httplib::Server>();
    if (!server->is_valid()) {
        error = "cannot load the TLS certificate or key";
        return false;
    }
    routes(*server);
    int bound = -1;
    if (port == 0)
        bound = server->bind_to_any_port(options.address);
    else if (server->bind_to_port(options.address, port))
        bound = port;
    if (bound <= 0) {
        error = "cannot listen on " + EscapedForLog(options.address, 256) + " port " + std::to_string(port);
        return false;
    }
    m_port = static_cast<uint16_t>(bound);
    m_server = std::move(server);
    // Cleared before the thread starts: a true left from an earlier run would end the wait below
    // before this loop is running. The flag also ends that wait when listening returns at once.
    m_listenEnded = false;
    m_thread = std::thread([this] {
        m_server->listen_after_bind();
        m_listenEnded = true;
    });
    // stop() only ends an accept loop that has begun.
    while (!m_server->is_running() && !m_listenEnded)
        std::this_thread::yield();
    return true;
}

void HttpService::Stop()
{
    if (!m_server)
        return;
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

std::string EscapedForLog(const std::string &text, std::size_t maxBytes)
{
    std::string out;
    for (std::size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so a literal \x0A in the text cannot pass for an escaped
        // newline: it comes out as \x5Cx0A.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
    }
    if (text.size() > maxBytes)
        out += "...";
    return out;
}

} // namespace rfidlink::sim::rm
