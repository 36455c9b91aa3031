// The stalling relay: one thread, one client, bytes passed both ways through
// bounded buffers until the client's stop being read.
#include "support/stalling_relay.h"

#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace rfidlink::testing {

namespace {

// Bytes held for one direction; beyond it that side is not read until the
// other takes some.
constexpr std::size_t kMaxBuffered = std::size_t{256} << 10;
// The relay's receive buffer for the client: small, so that unread bytes
// back up into the client's send buffer soon.
constexpr int kClientReceiveBuffer = 4096;

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

int ConnectTo(uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// Reads what `fd` has into `buffer` while there is room; false at its end or on an error.
bool ReadInto(int fd, std::string &buffer)
{
    char chunk[16384];
    while (buffer.size() < kMaxBuffered) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

// Writes what `fd` takes of `buffer`; false on an error.
bool WriteFrom(int fd, std::string &buffer)
{
    while (!buffer.empty()) {
        const ssize_t n = ::send(fd, buffer.data(), buffer.size(), MSG_NOSIGNAL);
        if (n > 0) {
            buffer.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace

StallingRelay::StallingRelay(uint16_t serverPort) : m_serverPort(serverPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Set before listening, so that the accepted socket has it from the handshake on.
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &kClientReceiveBuffer, sizeof kClientReceiveBuffer);
    m_port = ListenOnLoopback(m_listen, 4);
    if (m_port == 0)
        return;
    m_thread = std::thread([this] { Serve(); });
}

StallingRelay::~StallingRelay()
{
    Close();
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void StallingRelay::StopReadingClient()
{
    m_stopReading = true;
    Wake();
}

void StallingRelay::Close()
{
    m_close = true;
    Wake();
    if (m_thread.joinable())
        m_thread.join();
}

void StallingRelay::Wake()
{
    const char byte = 0;
    static_cast<void>(::write(m_wake[1], &byte, 1));
}

void StallingRelay::Serve()
{
    auto woken = [this] {
        char drained[64];
        while (::read(m_wake[0], drained, sizeof drained) > 0) {
        }
        return m_close.load();
    };
    int client = -1;
    while (client < 0) {
        pollfd watched[] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        if ((::poll(watched, 2, -1) < 0 && errno != EINTR) || woken())
            return;
        client = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    }
    const int server = ConnectTo(m_serverPort);
    std::string toServer, toClient;
    while (server >= 0) {
        const short clientWants =
            static_cast<short>((!m_stopReading && toServer.size() < kMaxBuffered ? POLLIN : 0) |
                               (toClient.empty() ? 0 : POLLOUT));
        const short serverWants = static_cast<short>((toClient.size() < kMaxBuffered ? POLLIN : 0) |
                                                     (toServer.empty() ? 0 : POLLOUT));
        pollfd watched[] = {{m_wake[0], POLLIN, 0}, {client, clientWants, 0}, {server, serverWants, 0}};
        if ((::poll(watched, 3, -1) < 0 && errno != EINTR) || woken())
            break;
        const short clientHas = watched[1].revents, serverHas = watched[2].revents;
        if (((clientHas | serverHas) & (POLLERR | POLLNVAL)) != 0)
            break;
        auto readable = [](short wants, short has) {
            return (wants & POLLIN) != 0 && (has & (POLLIN | POLLHUP)) != 0;
        };
        if ((readable(clientWants, clientHas) && !ReadInto(client, toServer)) ||
            (readable(serverWants, serverHas) && !ReadInto(server, toClient)) ||
            !WriteFrom(server, toServer) || !WriteFrom(client, toClient))
            break;
    }
    ::close(client);
    if (server >= 0)
        ::close(server);
}

} // namespace rfidlink::testing
