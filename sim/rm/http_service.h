// The HTTP(S) server the emulated management readers share: cpp-httplib on
// a loopback address, its accept loop on a thread of its own that Stop (or
// the destructor) ends and joins. Also the small helpers both emulators use
// for their logs.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

namespace rfidlink::sim::rm {

struct HttpServiceOptions {
    bool secure = false; // HTTPS with certFile/keyFile (PEM)
    std::string certFile, keyFile;
    std::string address = "127.0.0.1";
};

class HttpService {
public:
    using Routes = std::function<void(httplib::Server &)>;

    HttpService() = default;
    ~HttpService(); // stops and joins
    HttpService(const HttpService &) = delete;
    HttpService &operator=(const HttpService &) = delete;

    // Installs the routes, binds (port 0: ephemeral) and serves. On failure
    // returns false with the reason in `error` (the address escaped).
    bool Start(const HttpServiceOptions &options, uint16_t port, const Routes &routes, std::string &error);
    bool Running() const { return m_server != nullptr; }
    uint16_t Port() const { return m_port; }
    void Stop();

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread; // runs the server's accept loop; joined by Stop
    std::atomic<bool> m_listenEnded{false};
    uint16_t m_port = 0;
};

// Printable ASCII as it is, every other byte as \xNN; at most `maxBytes` of the text.
std::string EscapedForLog(const std::string &text, std::size_t maxBytes);

// Appends to a history that keeps the most recent `limit` items.
template <class T> void KeepRecent(std::deque<T> &history, T item, std::size_t limit)
{
    if (history.size() >= limit)
        history.pop_front();
    history.push_back(std::move(item));
}

} // namespace rfidlink::sim::rm
