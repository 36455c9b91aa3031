// Listening for readers that open the connection themselves.
#include "listen_socket.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rfidlink::gateway {

// Opens one listening TCP socket for a host and port and hands out the connections that arrive on
// it. Listen must succeed before Accept is of use; the object owns the listening descriptor and
// closes it here, while an accepted descriptor belongs to the caller.
ListenSocket::~ListenSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ListenSocket::Listen(const std::string &host, uint16_t port, std::string &why)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0) {
        why = "cannot resolve " + host + ": " + ::gai_strerror(rc);
        return false;
    }
    // Tries the resolved addresses in order and keeps the first that can be bound and listened on.
    // An earlier failure may leave text in why even when a later address works, so why counts only
    // when the result is false.
    for (addrinfo *a = found; a && m_fd < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        // Lets a restarted gateway bind the port again while old connections linger in TIME_WAIT.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 8) == 0) {
            m_fd = fd;
        } else {
            // The text is built before the close, which could change errno.
            why = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    return m_fd >= 0;
}

int ListenSocket::Accept() const
{
    // On Linux the new socket does not inherit the listener's non-blocking mode, so leaving out
    // SOCK_NONBLOCK makes it blocking.
    return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

} // namespace rfidlink::gateway
