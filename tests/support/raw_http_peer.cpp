// The raw HTTP peer: one thread polling the listening socket, the
// connections and a wake-up pipe; every wake-up sweeps in all that is
// pending before the counts are answered.
#include "support/raw_http_peer.h"

#include "support/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>

namespace rfidlink::testing {

namespace {

// More than any test sends on one connection; a peer past it is cut off.
constexpr std::size_t kMaxBuffered = std::size_t{1} << 20;

// The Content-Length of a header block (0 when it has none).
std::size_t ContentLength(std::string_view headers)
{
    // Header names are case-insensitive, so the search runs on a lowercased copy.
    std::string lower(headers);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The leading CR LF ties the match to the start of a header line, so a name that merely ends
    // in content-length is not taken.
    const std::size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    // 17 is the length of the search text. In "POST / HTTP/1.1\r\nContent-Length: 12" the match is
    // at 15, the space at 32 and the digits at 33, giving 12.
    std::size_t begin = lower.find_first_not_of(' ', at + 17);
    std::size_t length = 0;
    // A value that is not a number, or overflows, leaves the length at 0.
    if (begin != std::string::npos)
        std::from_chars(lower.data() + begin, lower.data() + lower.size(), length);
    return length;
}

bool SendAll(int fd, const std::string &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The socket is non-blocking, so a full send buffer is waited out here rather than by
            // spinning.
            pollfd writable{fd, POLLOUT, 0};
            ::poll(&writable, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

RawHttpPeer::RawHttpPeer() : RawHttpPeer([](const std::string &) { return Answer{true, {}}; }) {}

RawHttpPeer::RawHttpPeer(AnswerFunction answer) : m_answer(std::move(answer))
{
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listen < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_port = ListenOnLoopback(m_listen, 64);
    if (m_port == 0)
        return;
    // Started last: Serve uses the descriptors, the lock and the counters, which all exist by now.
    m_thread = std::thread([this] { Serve(); });
}

RawHttpPeer::~RawHttpPeer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    if (m_thread.joinable()) {
        const char byte = 0;
        // A failed write on a full pipe does no harm, since the bytes already in it wake the
        // thread.
        static_cast<void>(::write(m_wake[1], &byte, 1));
        // The join comes before the closes because Serve still polls these descriptors.
        m_thread.join();
    }
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

std::string RawHttpPeer::Reply(const std::string &status, const std::string &body, const std::string &headers)
{
    return "HTTP/1.0 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// Works by ticket: each call raises m_settleWanted and waits until a sweep has covered its number.
// With callers holding 1 and 2, one sweep that began after both releases both.
void RawHttpPeer::Settle()
{
    uint64_t wanted = 0;
    {
        std::lock_guard lock(m_lock);
        wanted = ++m_settleWanted;
    }
    const char byte = 0;
    static_cast<void>(::write(m_wake[1], &byte, 1));
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_settleDone >= wanted || m_stop; });
}

std::size_t RawHttpPeer::Connections()
{
    Settle();
    std::lock_guard lock(m_lock);
    return m_connections;
}

std::vector<std::string> RawHttpPeer::Requests()
{
    Settle();
    std::lock_guard lock(m_lock);
    return m_requests;
}

std::size_t RawHttpPeer::HeldRequests()
{
    Settle();
    std::lock_guard lock(m_lock);
    return m_held;
}

bool RawHttpPeer::WaitForRequests(std::size_t count, std::chrono::milliseconds guard)
{
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, guard, [&] { return m_requests.size() >= count; });
}

void RawHttpPeer::Serve()
{
    std::vector<Connection> connections;
    for (;;) {
        // Rebuilt every round because Sweep adds and removes connections. The poll results are not
        // looked at; any wake-up sweeps everything.
        std::vector<pollfd> watched = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const Connection &connection : connections)
            watched.push_back({connection.fd, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR)
            break;
        char drained[64];
        // Drained before m_settleWanted is read. The other way round, a Settle arriving in between
        // would lose its wake-up byte and could wait forever.
        while (::read(m_wake[0], drained, sizeof drained) > 0) {
        }
        uint64_t wanted = 0;
        {
            std::lock_guard lock(m_lock);
            if (m_stop)
                break;
            // Taken before the sweep, so a Settle that begins while it runs is left for the next
            // round.
            wanted = m_settleWanted;
        }
        Sweep(connections);
        {
            std::lock_guard lock(m_lock);
            m_settleDone = wanted;
        }
        m_changed.notify_all();
    }
    for (const Connection &connection : connections)
        ::close(connection.fd);
}

void RawHttpPeer::Sweep(std::vector<Connection> &connections)
{
    // Accepting comes before reading, so bytes sent on a brand new connection are taken in by the
    // same sweep.
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        connections.push_back({fd, {}, false});
        std::lock_guard lock(m_lock);
        ++m_connections;
    }
    for (auto it = connections.begin(); it != connections.end();) {
        // A request is taken even when its client has closed since sending it.
        const bool open = Receive(*it);
        // A held connection is still read, to notice its client closing, but never answered.
        const bool answered = it->held || AnswerRequests(*it);
        if (open && answered) {
            ++it;
        } else {
            ::close(it->fd);
            it = connections.erase(it);
        }
    }
}

bool RawHttpPeer::Receive(Connection &connection)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (connection.received.size() + static_cast<std::size_t>(n) > kMaxBuffered)
                return false;
            // Bytes after a held request are read and dropped; left unread, they would make poll
            // return at once every time.
            if (!connection.held)
                connection.received.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Drained for now means still open; 0 (the client closed) or another error means finished.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool RawHttpPeer::AnswerRequests(Connection &connection)
{
    for (;;) {
        const std::size_t headerEnd = connection.received.find("\r\n\r\n");
        if (headerEnd == std::string::npos)
            return true;
        // Headers ending at 40 with a 12-byte body make 40 + 4 + 12 = 56 bytes.
        const std::size_t total =
            headerEnd + 4 + ContentLength(std::string_view(connection.received).substr(0, headerEnd));
        if (connection.received.size() < total)
            return true;
        const std::string request = connection.received.substr(0, total);
        connection.received.erase(0, total);
        {
            std::lock_guard lock(m_lock);
            // Recorded before it is answered, so a client that has its reply finds its request
            // already listed.
            m_requests.push_back(request);
        }
        m_changed.notify_all();
        // Called without the lock, so a slow answer function does not block WaitForRequests.
        const Answer answer = m_answer(request);
        if (answer.hold) {
            connection.held = true;
            std::lock_guard lock(m_lock);
            // Counts requests ever held; a client that leaves later does not lower it.
            ++m_held;
            return true;
        }
        // The result does not matter, as the connection is closed either way.
        SendAll(connection.fd, answer.bytes);
        return false;
    }
}

} // namespace rfidlink::testing
