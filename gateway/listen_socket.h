// The listening socket of a reader that connects itself to the gateway
// (accept = true): one per such reader, on its configured port.
#pragma once

#include <cstdint>
#include <string>

namespace rfidlink::gateway {

class ListenSocket {
public:
    ListenSocket() = default;
    ~ListenSocket();
    ListenSocket(const ListenSocket &) = delete;
    ListenSocket &operator=(const ListenSocket &) = delete;

    bool Listen(const std::string &host, uint16_t port, std::string &why);
    int Fd() const { return m_fd; }
    // A connection waiting, blocking and close-on-exec; -1 when none.
    int Accept() const;

private:
    int m_fd = -1;
};

} // namespace rfidlink::gateway
