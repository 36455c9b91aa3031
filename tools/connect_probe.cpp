// The system's reason of a failed TCP connect (see connect_probe.h).
#include "connect_probe.h"

#include <rfidlink/connection.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace rfidlink::tool {
namespace {

struct AddressListFree {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// 0 when connected, else the errno of the attempt.
int TryConnect(const addrinfo &address, int timeoutMs)
{
    const Socket socket(
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
    if (socket.Get() < 0)
        return errno;
    if (connect(socket.Get(), address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    pollfd wait{socket.Get(), POLLOUT, 0};
    const int ready = poll(&wait, 1, timeoutMs);
    if (ready == 0)
        return ETIMEDOUT;
    if (ready < 0)
        return errno;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

} // namespace

std::string ConnectFailureReason(const ReaderAddress &address, uint32_t timeoutMs)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const std::string port = std::to_string(address.port != 0 ? address.port : RFID_DEFAULT_LLRP_PORT);
    if (const int error = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); error != 0)
        return gai_strerror(error);
    const std::unique_ptr<addrinfo, AddressListFree> list(found);
    const int wait = static_cast<int>(timeoutMs != 0 ? timeoutMs : RFID_DEFAULT_TIMEOUT_MS);
    int last = 0;
    for (const addrinfo *a = list.get(); a != nullptr; a = a->ai_next) {
        last = TryConnect(*a, wait);
        if (last == 0)
            return {};
    }
    return std::strerror(last);
}

} // namespace rfidlink::tool
