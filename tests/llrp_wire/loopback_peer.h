// A tiny in-test reader for connection tests: a listening socket on a loopback
// address with an ephemeral port, and the raw accepted socket, written and read
// byte by byte exactly as each test needs.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "llrp/wire/frame.h"

namespace rfidlink::llrp::testing {

// Owns one descriptor.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(Fd &&o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    Fd &operator=(Fd &&o) noexcept
    {
        if (this != &o) {
            Reset();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void Reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Binds a TCP socket to `address` (IPv4 or IPv6 numeric) on an ephemeral port.
// Without `listen`, the port is held but refuses connections.
inline Fd BindLoopback(const std::string &address, uint16_t &port, bool listen = true, int backlog = 16)
{
    sockaddr_storage ss{};
    socklen_t len = 0;
    int family = AF_INET;
    if (address.find(':') != std::string::npos) {
        family = AF_INET6;
        auto *a6 = reinterpret_cast<sockaddr_in6 *>(&ss);
        a6->sin6_family = AF_INET6;
        if (inet_pton(AF_INET6, address.c_str(), &a6->sin6_addr) != 1)
            return {};
        len = sizeof(sockaddr_in6);
    } else {
        auto *a4 = reinterpret_cast<sockaddr_in *>(&ss);
        a4->sin_family = AF_INET;
        if (inet_pton(AF_INET, address.c_str(), &a4->sin_addr) != 1)
            return {};
        len = sizeof(sockaddr_in);
    }
    Fd s(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!s || ::bind(s.get(), reinterpret_cast<sockaddr *>(&ss), len) != 0)
        return {};
    if (listen && ::listen(s.get(), backlog) != 0)
        return {};
    len = sizeof(ss);
    ::getsockname(s.get(), reinterpret_cast<sockaddr *>(&ss), &len);
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port
                                    : reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    return s;
}

// The reader's end: a listener and, once accepted, the connected socket.
class LoopbackPeer {
public:
    explicit LoopbackPeer(std::string address = "127.0.0.1")
        : m_address(std::move(address)), m_listener(BindLoopback(m_address, m_port))
    {
    }
    bool listening() const { return static_cast<bool>(m_listener); }
    const std::string &address() const { return m_address; }
    uint16_t port() const { return m_port; }

    // Accepts the client that connected (blocking).
    bool Accept()
    {
        m_conn = Fd(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!m_conn)
            return false;
        const int one = 1;
        ::setsockopt(m_conn.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        return true;
    }
    int fd() const { return m_conn.get(); }

    bool Write(std::span<const uint8_t> bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_conn.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads exactly n bytes (blocking); empty on end of stream or error.
    std::vector<uint8_t> ReadExactly(std::size_t n)
    {
        std::vector<uint8_t> out(n);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t r = ::recv(m_conn.get(), out.data() + done, n - done, 0);
            if (r <= 0)
                return {};
            done += static_cast<std::size_t>(r);
        }
        return out;
    }

    // Reads one whole frame (blocking); empty on end of stream or error.
    std::vector<uint8_t> ReadFrame()
    {
        std::vector<uint8_t> frame = ReadExactly(kFrameHeaderBytes);
        if (frame.empty())
            return {};
        const FrameResult r = ExtractFrame(frame, 1u << 30);
        if (r.status != FrameStatus::NeedMore && r.status != FrameStatus::Ready)
            return {};
        if (r.status == FrameStatus::NeedMore) {
            const std::vector<uint8_t> rest = ReadExactly(r.needMore);
            if (rest.empty())
                return {};
            frame.insert(frame.end(), rest.begin(), rest.end());
        }
        return frame;
    }

    // Closes the accepted socket; with `reset`, the close sends a reset.
    void Hangup(bool reset = false)
    {
        if (reset && m_conn) {
            const linger lg{1, 0};
            ::setsockopt(m_conn.get(), SOL_SOCKET, SO_LINGER, &lg, sizeof(lg));
        }
        m_conn.Reset();
    }
    void StopListening() { m_listener.Reset(); }
    int listenerFd() const { return m_listener.get(); }

private:
    std::string m_address;
    uint16_t m_port = 0;
    Fd m_listener;
    Fd m_conn;
};

// A frame of `bodyBytes` bytes after the header, the body filled with `fill`.
inline std::vector<uint8_t> MakeFrame(uint16_t type, uint32_t messageId, std::size_t bodyBytes = 0,
                                      uint8_t fill = 0x5A)
{
    std::vector<uint8_t> bytes(kFrameHeaderBytes + bodyBytes, fill);
    WriteFrameHeader(bytes.data(), type, static_cast<uint32_t>(bytes.size()), messageId);
    return bytes;
}

inline bool Ipv6LoopbackAvailable()
{
    uint16_t port = 0;
    return static_cast<bool>(BindLoopback("::1", port));
}

} // namespace rfidlink::llrp::testing
