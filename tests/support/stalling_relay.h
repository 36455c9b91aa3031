// A TCP relay on 127.0.0.1 and an ephemeral port in front of a server (an
// emulated reader), for tests of a peer that stops reading its socket: it
// passes one client's bytes to the server and the server's back until
// StopReadingClient(). From then on the client's bytes stay unread: they
// soon fill the relay's small receive buffer and back up into the client's
// send buffer, while the server's bytes still reach the client.
//
// One thread polls the listening socket, both connections and a wake-up
// pipe; it ends when either side closes, on Close(), or on destruction.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace rfidlink::testing {

class StallingRelay {
public:
    explicit StallingRelay(uint16_t serverPort);
    ~StallingRelay();
    StallingRelay(const StallingRelay &) = delete;
    StallingRelay &operator=(const StallingRelay &) = delete;

    // 0 when the socket could not be set up.
    uint16_t Port() const { return m_port; }

    void StopReadingClient();
    // Closes both connections at once; no client is taken after.
    void Close();

private:
    void Serve();
    void Wake();

    uint16_t m_serverPort;
    uint16_t m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopReading{false};
    std::atomic<bool> m_close{false};
    std::thread m_thread;
};

} // namespace rfidlink::testing
