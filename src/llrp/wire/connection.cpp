// The reader connection over a non-blocking POSIX socket: connect with a
// time-out, whole-frame send and receive, and a close that wakes blocked
// callers through an eventfd in every poll set.
#include "llrp/wire/connection.h"

#include "llrp/wire/host_lookup.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace rfidlink::llrp {
namespace {

using Clock = std::chrono::steady_clock;

// First size of the receive buffer; it grows to the largest frame seen.
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;
// Below this much free room after the pending bytes, they are moved to the
// front of the buffer before the next read.
constexpr std::size_t kMinReadRoom = 4096;

ErrorDetails Fail(ResultCode code, std::string text)
{
    return MakeError(code, std::move(text));
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

// A point in time by which a call must finish; none means "no limit".
class Deadline {
public:
    explicit Deadline(int timeoutMs) : m_immediate(timeoutMs == 0)
    {
        if (timeoutMs >= 0)
            m_at = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    // A time-out of 0: take what is there, wait for nothing.
    bool Immediate() const { return m_immediate; }
    // Milliseconds left for poll(): -1 without limit, 0 once expired.
    int RemainingMs() const
    {
        if (!m_at)
            return -1;
        const auto left = *m_at - Clock::now();
        if (left <= Clock::duration::zero())
            return 0;
        // Round up so poll never returns just before the deadline.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return static_cast<int>(std::min<long long>(ms, 1 << 30));
    }
    std::optional<Clock::time_point> At() const { return m_at; }

private:
    std::optional<Clock::time_point> m_at;
    bool m_immediate = false;
};

enum class Wait { Ready, Timeout, Woken, Failed };

// Waits until `fd` is ready for `events`, the wake descriptor is signalled or
// the deadline passes. Errors and hang-ups count as ready: the next read or
// write reports them.
Wait WaitFor(int fd, short events, int wakeFd, const Deadline &deadline)
{
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, deadline.RemainingMs());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Wait::Failed;
        }
        if (n == 0)
            return Wait::Timeout;
        if (wakeFd >= 0 && fds[1].revents != 0)
            return Wait::Woken;
        if (fds[0].revents != 0)
            return Wait::Ready;
    }
}

std::optional<PeerAddress> PeerOf(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return std::nullopt;
    char host[NI_MAXHOST];
    char serv[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&addr), len, host, sizeof(host), serv, sizeof(serv),
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return std::nullopt;
    PeerAddress peer;
    peer.host = host;
    peer.port = static_cast<uint16_t>(std::strtoul(serv, nullptr, 10));
    return peer;
}

bool SetNoDelay(int fd)
{
    const int one = 1;
    return ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) == 0;
}

std::string Endpoint(const std::string &host, uint16_t port)
{
    return host + " port " + std::to_string(port);
}

// One non-blocking connect attempt to one address, bounded by the deadline.
// Returns the connected socket, or -1 with the failure in `error`.
int ConnectOne(const addrinfo &ai, const Deadline &deadline, ErrorDetails &error)
{
    const int s = ::socket(ai.ai_family, ai.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai.ai_protocol);
    if (s < 0) {
        error = Fail(ResultCode::ConnectFailed, "socket could not be created: " + ErrnoText(errno));
        return -1;
    }
    if (::connect(s, ai.ai_addr, ai.ai_addrlen) == 0)
        return s;
    // EINTR leaves the connect running in the background, like EINPROGRESS.
    if (errno != EINPROGRESS && errno != EINTR) {
        error = Fail(ResultCode::ConnectFailed, ErrnoText(errno));
        ::close(s);
        return -1;
    }
    const Wait w = WaitFor(s, POLLOUT, -1, deadline);
    if (w == Wait::Timeout) {
        error = Fail(ResultCode::ConnectTimeout, "no answer within the connect time-out");
        ::close(s);
        return -1;
    }
    int soError = 0;
    socklen_t len = sizeof(soError);
    if (w == Wait::Failed || ::getsockopt(s, SOL_SOCKET, SO_ERROR, &soError, &len) != 0)
        soError = errno;
    if (soError != 0) {
        error = Fail(ResultCode::ConnectFailed, ErrnoText(soError));
        ::close(s);
        return -1;
    }
    return s;
}

} // namespace

struct Connection::Impl {
    // Guards the socket's lifetime: fd, wakeFd, peer, closing, users and
    // generation. Senders and the receiver register as users while they touch
    // the descriptors, and Close waits for them to leave before closing.
    mutable std::mutex stateLock;
    std::condition_variable idle;
    int fd = -1;
    int wakeFd = -1;
    PeerAddress peer;
    bool closing = false;
    int users = 0;
    uint64_t generation = 0; // counts sockets installed; per-socket state is tagged with it
    // An epoll set holding the open socket, made on first asking and kept
    // across sockets: what a reactor watches for this connection.
    int readyFd = -1;

    Impl() = default;
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;
    ~Impl()
    {
        if (readyFd >= 0)
            ::close(readyFd);
    }

    // One writer at a time; also guards the send side's failure mark.
    std::mutex sendLock;
    uint64_t sendBrokenGeneration = 0; // generation whose send stopped part-way

    // One reader at a time; guards the receive buffer and its state.
    std::mutex receiveLock;
    std::vector<uint8_t> rx;
    std::size_t rxStart = 0;     // first byte not yet handed out
    std::size_t rxEnd = 0;       // end of the bytes read
    std::size_t consumeNext = 0; // length of the frame handed out last
    uint64_t rxGeneration = 0;
    ErrorDetails rxBroken;  // framing fault that ended this socket's receive side
    FrameHeader rxBrokenAt; // and the header it was found in

    mutable std::mutex lastSendLock;
    ErrorDetails lastSend;
    mutable std::mutex lastReceiveLock;
    ErrorDetails lastReceive;

    // A registered use of the open socket; released on destruction.
    class Use {
    public:
        explicit Use(Impl &impl) : m_impl(impl)
        {
            std::lock_guard lock(impl.stateLock);
            if (impl.fd < 0 || impl.closing)
                return;
            ++impl.users;
            fd = impl.fd;
            wakeFd = impl.wakeFd;
            generation = impl.generation;
        }
        ~Use()
        {
            if (fd < 0)
                return;
            std::lock_guard lock(m_impl.stateLock);
            if (--m_impl.users == 0)
                m_impl.idle.notify_all();
        }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
        explicit operator bool() const { return fd >= 0; }
        int fd = -1;
        int wakeFd = -1;
        uint64_t generation = 0;

    private:
        Impl &m_impl;
    };

    bool Closing() const
    {
        std::lock_guard lock(stateLock);
        return closing || fd < 0;
    }

    ErrorDetails Install(int s)
    {
        const auto p = PeerOf(s);
        if (!p)
            return Fail(ResultCode::NotConnected, "socket has no peer: " + ErrnoText(errno));
        const int w = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (w < 0)
            return Fail(ResultCode::ConnectFailed, "wake-up descriptor: " + ErrnoText(errno));
        std::lock_guard lock(stateLock);
        if (fd >= 0 || closing) {
            ::close(w);
            return Fail(ResultCode::AlreadyConnected, "the connection is already open");
        }
        fd = s;
        wakeFd = w;
        peer = *p;
        ++generation;
        AddToReadySet();
        return {};
    }

    // Under stateLock.
    void AddToReadySet() const
    {
        if (readyFd < 0 || fd < 0)
            return;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        ::epoll_ctl(readyFd, EPOLL_CTL_ADD, fd, &event);
    }

    ErrorDetails SendFrame(std::span<const uint8_t> frame, int timeoutMs);
    ReceiveResult ReceiveFrame(int timeoutMs, std::size_t maxFrameBytes);
    // Reads what is available into the buffer (at least one byte).
    ErrorDetails ReadSome(const Use &use, const Deadline &deadline, std::size_t needMore);
    ErrorDetails MakeRoom(std::size_t needMore);
    void Close();
};

ErrorDetails Connection::Impl::SendFrame(std::span<const uint8_t> frame, int timeoutMs)
{
    if (frame.empty())
        return Fail(ResultCode::InvalidArgument, "nothing to send");
    std::lock_guard sending(sendLock);
    const Use use(*this);
    if (!use)
        return Fail(ResultCode::NotConnected, "the connection is not open");
    if (sendBrokenGeneration == use.generation)
        return Fail(ResultCode::SendFailed,
                    "an earlier send stopped part-way through a frame; the connection "
                    "must be closed");
    const Deadline deadline(timeoutMs);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        const ssize_t n = ::send(use.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        const int err = n < 0 ? errno : EIO;
        if (err == EINTR)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK) {
            const Wait w = WaitFor(use.fd, POLLOUT, use.wakeFd, deadline);
            if (w == Wait::Ready)
                continue;
            if (w == Wait::Woken)
                return Fail(ResultCode::NotConnected, "the connection was closed while sending");
            if (sent > 0)
                sendBrokenGeneration = use.generation;
            return Fail(ResultCode::SendFailed, w == Wait::Timeout ? "the peer did not take the frame in time"
                                                                   : "waiting to send: " + ErrnoText(errno));
        }
        if (Closing())
            return Fail(ResultCode::NotConnected, "the connection was closed while sending");
        if (sent > 0)
            sendBrokenGeneration = use.generation;
        return Fail(ResultCode::SendFailed,
                    err == EPIPE || err == ECONNRESET ? "the peer closed the connection" : ErrnoText(err));
    }
    return {};
}

ErrorDetails Connection::Impl::MakeRoom(std::size_t needMore)
{
    if (rxStart == rxEnd)
        rxStart = rxEnd = 0;
    const std::size_t room = rx.size() - rxEnd;
    if (rxStart > 0 && room < std::max(needMore, kMinReadRoom)) {
        std::memmove(rx.data(), rx.data() + rxStart, rxEnd - rxStart);
        rxEnd -= rxStart;
        rxStart = 0;
    }
    const std::size_t want = std::max(rxEnd + needMore, kReadChunk);
    if (rx.size() < want) {
        try {
            rx.resize(want);
        } catch (const std::bad_alloc &) {
            return Fail(ResultCode::ReceiveFailed,
                        "no memory for a frame of " + std::to_string(rxEnd + needMore) + " bytes");
        }
    }
    return {};
}

ErrorDetails Connection::Impl::ReadSome(const Use &use, const Deadline &deadline, std::size_t needMore)
{
    if (ErrorDetails room = MakeRoom(needMore); !room.ok())
        return room;
    for (;;) {
        const ssize_t n = ::recv(use.fd, rx.data() + rxEnd, rx.size() - rxEnd, 0);
        if (n > 0) {
            rxEnd += static_cast<std::size_t>(n);
            return {};
        }
        const int err = n < 0 ? errno : 0;
        if (err == EINTR)
            continue;
        if (err == EAGAIN || err == EWOULDBLOCK) {
            // A poll for what arrived (a reactor's turn) taken to the end: a
            // text short enough to need no heap, since it comes every turn.
            if (deadline.Immediate())
                return Fail(ResultCode::ReceiveTimeout, "all taken");
            const Wait w = WaitFor(use.fd, POLLIN, use.wakeFd, deadline);
            if (w == Wait::Ready)
                continue;
            if (w == Wait::Woken)
                return Fail(ResultCode::NotConnected, "the connection was closed while receiving");
            if (w == Wait::Timeout)
                return Fail(ResultCode::ReceiveTimeout, "no whole frame within the time-out");
            return Fail(ResultCode::ReceiveFailed, "waiting to receive: " + ErrnoText(errno));
        }
        // Close() shuts the socket down, which also ends a read with 0.
        if (Closing())
            return Fail(ResultCode::NotConnected, "the connection was closed while receiving");
        const std::size_t partial = rxEnd - rxStart;
        std::string where = partial > 0 ? " part-way through a frame" : "";
        if (err == 0)
            return Fail(ResultCode::PeerClosed, "the peer closed the connection" + where);
        if (err == ECONNRESET)
            return Fail(ResultCode::PeerClosed, "the peer reset the connection" + where);
        return Fail(ResultCode::ReceiveFailed, ErrnoText(err));
    }
}

ReceiveResult Connection::Impl::ReceiveFrame(int timeoutMs, std::size_t maxFrameBytes)
{
    ReceiveResult result;
    if (maxFrameBytes < kFrameHeaderBytes) {
        result.error = Fail(ResultCode::InvalidArgument, "frame limit below the header size");
        return result;
    }
    std::lock_guard receiving(receiveLock);
    const Use use(*this);
    if (!use) {
        result.error = Fail(ResultCode::NotConnected, "the connection is not open");
        return result;
    }
    if (rxGeneration != use.generation) {
        // A new socket: nothing read from the old one belongs to it.
        rxGeneration = use.generation;
        rxStart = rxEnd = consumeNext = 0;
        rxBroken = {};
        rxBrokenAt = {};
    }
    if (!rxBroken.ok()) {
        result.error = rxBroken;
        result.header = rxBrokenAt;
        return result;
    }
    rxStart += consumeNext;
    consumeNext = 0;
    const Deadline deadline(timeoutMs);
    for (;;) {
        const FrameResult r =
            ExtractFrame(std::span<const uint8_t>(rx.data() + rxStart, rxEnd - rxStart), maxFrameBytes);
        if (r.status == FrameStatus::Ready) {
            result.header = r.header;
            result.frame = std::span<const uint8_t>(rx.data() + rxStart, r.header.length);
            consumeNext = r.header.length;
            return result;
        }
        if (r.status == FrameStatus::FrameError) {
            // No framing fault can be stepped over (see the header), so each
            // one ends this socket's receive side.
            result.header = rxBrokenAt = r.header;
            result.error = rxBroken = r.details();
            return result;
        }
        if (ErrorDetails e = ReadSome(use, deadline, r.needMore); !e.ok()) {
            result.error = std::move(e);
            return result;
        }
    }
}

void Connection::Impl::Close()
{
    std::unique_lock lock(stateLock);
    if (fd < 0)
        return;
    if (!closing) {
        closing = true;
        ::shutdown(fd, SHUT_RDWR);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof(one));
    }
    idle.wait(lock, [this] { return users == 0; });
    if (fd < 0)
        return; // another Close finished the job while this one waited
    if (readyFd >= 0)
        ::epoll_ctl(readyFd, EPOLL_CTL_DEL, fd, nullptr);
    ::close(fd);
    ::close(wakeFd);
    fd = wakeFd = -1;
    peer = {};
    closing = false;
}

Connection::Connection() : m_impl(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    Close();
}

Connection::Connection(Connection &&other) noexcept = default;

Connection &Connection::operator=(Connection &&other) noexcept
{
    if (this != &other) {
        Close();
        m_impl = std::move(other.m_impl);
    }
    return *this;
}

ErrorDetails Connection::Open(const std::string &host, uint16_t port, int connectTimeoutMs)
{
    if (!m_impl)
        return Fail(ResultCode::InvalidArgument, "the connection was moved from");
    if (host.empty() || port == 0)
        return Fail(ResultCode::InvalidArgument, "a host name and a port other than 0 are needed");
    if (IsOpen())
        return Fail(ResultCode::AlreadyConnected, "the connection is already open");

    // One deadline for the lookup and every connect attempt.
    const Deadline deadline(connectTimeoutMs);
    LookupResult lookup = LookUpHost(host, port, deadline.At());
    if (!lookup.error.ok())
        return lookup.error;

    ErrorDetails error = Fail(ResultCode::ResolveFailed, "no address for " + host);
    for (const addrinfo *ai = lookup.addresses.get(); ai != nullptr; ai = ai->ai_next) {
        const int s = ConnectOne(*ai, deadline, error);
        if (s < 0) {
            if (error.code == ResultCode::ConnectTimeout)
                break; // the time-out covers every attempt
            continue;
        }
        if (!SetNoDelay(s)) {
            error = Fail(ResultCode::ConnectFailed, "TCP_NODELAY: " + ErrnoText(errno));
            ::close(s);
            continue;
        }
        error = m_impl->Install(s);
        if (error.ok())
            return error;
        ::close(s);
        if (error.code == ResultCode::AlreadyConnected)
            return error;
    }
    error.text = Endpoint(host, port) + ": " + error.text;
    return error;
}

ErrorDetails Connection::Adopt(int fd)
{
    if (!m_impl)
        return Fail(ResultCode::InvalidArgument, "the connection was moved from");
    if (fd < 0)
        return Fail(ResultCode::InvalidArgument, "no socket descriptor");
    int type = 0;
    socklen_t len = sizeof(type);
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0)
        return Fail(ResultCode::InvalidArgument, "not a socket: " + ErrnoText(errno));
    int domain = 0;
    len = sizeof(domain);
    if (type != SOCK_STREAM || ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 ||
        (domain != AF_INET && domain != AF_INET6))
        return Fail(ResultCode::InvalidArgument, "not a TCP stream socket");
    if (!PeerOf(fd))
        return Fail(ResultCode::NotConnected, "the socket is not connected");
    if (IsOpen())
        return Fail(ResultCode::AlreadyConnected, "the connection is already open");
    if (!SetNoDelay(fd))
        return Fail(ResultCode::ConnectFailed, "TCP_NODELAY: " + ErrnoText(errno));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return Fail(ResultCode::ConnectFailed, "non-blocking mode: " + ErrnoText(errno));
    return m_impl->Install(fd);
}

ErrorDetails Connection::Send(std::span<const uint8_t> frame, int timeoutMs)
{
    if (!m_impl)
        return Fail(ResultCode::NotConnected, "the connection was moved from");
    ErrorDetails result = m_impl->SendFrame(frame, timeoutMs);
    std::lock_guard lock(m_impl->lastSendLock);
    m_impl->lastSend = result;
    return result;
}

ReceiveResult Connection::Receive(int timeoutMs, std::size_t maxFrameBytes)
{
    if (!m_impl) {
        ReceiveResult r;
        r.error = Fail(ResultCode::NotConnected, "the connection was moved from");
        return r;
    }
    ReceiveResult result = m_impl->ReceiveFrame(timeoutMs, maxFrameBytes);
    std::lock_guard lock(m_impl->lastReceiveLock);
    m_impl->lastReceive = result.error;
    return result;
}

void Connection::Close()
{
    if (m_impl)
        m_impl->Close();
}

int Connection::ReadinessHandle()
{
    if (!m_impl)
        return -1;
    std::lock_guard lock(m_impl->stateLock);
    if (m_impl->readyFd < 0) {
        m_impl->readyFd = ::epoll_create1(EPOLL_CLOEXEC);
        m_impl->AddToReadySet();
    }
    return m_impl->readyFd;
}

bool Connection::IsOpen() const
{
    if (!m_impl)
        return false;
    std::lock_guard lock(m_impl->stateLock);
    return m_impl->fd >= 0 && !m_impl->closing;
}

PeerAddress Connection::Peer() const
{
    if (!m_impl)
        return {};
    std::lock_guard lock(m_impl->stateLock);
    return m_impl->peer;
}

ErrorDetails Connection::LastSendError() const
{
    if (!m_impl)
        return {};
    std::lock_guard lock(m_impl->lastSendLock);
    return m_impl->lastSend;
}

ErrorDetails Connection::LastReceiveError() const
{
    if (!m_impl)
        return {};
    std::lock_guard lock(m_impl->lastReceiveLock);
    return m_impl->lastReceive;
}

} // namespace rfidlink::llrp
