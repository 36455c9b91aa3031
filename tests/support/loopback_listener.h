// Test peers listen on an ephemeral loopback port the same way: bound,
// listening and its port read back, in one call.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace rfidlink::testing {

// Binds `fd` (a TCP socket) to 127.0.0.1 on a port the system picks and
// listens; the port, or 0 when any step failed.
inline uint16_t ListenOnLoopback(int fd, int backlog)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

} // namespace rfidlink::testing
