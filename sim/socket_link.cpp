// The emulator's non-blocking sockets.
#include "sim/socket_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace rfidlink::sim {

namespace {

// Moves bytes between one TCP connection and two buffers without blocking. Read appends what recv
// gives to in_, where the unconsumed bytes lie between inStart_ and inEnd_, and Consume moves the
// start forward once the caller has taken a frame. Queue collects outgoing buffers and Flush hands
// them to the socket in order, keeping in outStart_ how far into the front one it got. A Closed
// result leaves the descriptor open; Close, which the destructor also runs, releases it.
constexpr std::size_t kReadChunk = std::size_t{64} * 1024;
constexpr std::size_t kMaxIovecs = 64;

std::string NameOf(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // Without a peer address the name is just "?"; an address family other than the two below
    // gives "?:0".
    if (getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return "?";
    char host[INET6_ADDRSTRLEN] = "?";
    uint16_t port = 0;
    if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        port = ntohs(in6->sin6_port);
    } else if (address.ss_family == AF_INET) {
        const auto *in4 = reinterpret_cast<const sockaddr_in *>(&address);
        inet_ntop(AF_INET, &in4->sin_addr, host, sizeof host);
        port = ntohs(in4->sin_port);
    }
    return std::string(host) + ":" + std::to_string(port);
}

} // namespace

SocketLink::SocketLink(int fd) : fd_(fd), peer_(NameOf(fd))
{
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

SocketLink::~SocketLink()
{
    Close();
}

SocketLink::Io SocketLink::Read(std::size_t frameBytes)
{
    if (fd_ < 0)
        return Io::Closed;
    // Room for the whole frame that has begun, and a chunk of reading.
    const std::size_t buffered = inEnd_ - inStart_;
    // At least 64 KiB stays free behind the buffered bytes, so recv is never asked for zero bytes,
    // whose result of 0 would read as the end of the stream. With 1000 bytes buffered, frameBytes
    // 0 needs 66536 and frameBytes 200000 needs 200000.
    const std::size_t need = std::max(frameBytes, buffered + kReadChunk);
    if (in_.size() - inStart_ < need) {
        // Source and target may overlap, hence memmove. Spans from an earlier Received() no longer
        // hold after this move or the resize.
        if (buffered > 0)
            std::memmove(in_.data(), in_.data() + inStart_, buffered);
        inStart_ = 0;
        inEnd_ = buffered;
        if (in_.size() < need)
            in_.resize(need);
    }
    const std::size_t room = in_.size() - inEnd_;
    const ssize_t n = recv(fd_, in_.data() + inEnd_, room, 0);
    if (n > 0) {
        inEnd_ += static_cast<std::size_t>(n);
        return Io::Done;
    }
    // An interrupted call counts as Again, so the caller comes back later. A result of 0, the
    // peer's orderly end, falls through to Closed.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return Io::Again;
    return Io::Closed;
}

void SocketLink::Consume(std::size_t bytes)
{
    inStart_ += std::min(bytes, inEnd_ - inStart_);
    if (inStart_ == inEnd_)
        inStart_ = inEnd_ = 0;
    // A buffer grown for one large frame goes back to its usual size.
    if (inEnd_ == 0 && in_.size() > 4 * kReadChunk)
        std::vector<uint8_t>().swap(in_);
}

void SocketLink::Queue(std::vector<uint8_t> bytes)
{
    // An empty buffer would not raise queued_, so Flush could stop with it still in out_.
    if (bytes.empty())
        return;
    queued_ += bytes.size();
    out_.push_back(std::move(bytes));
}

SocketLink::Io SocketLink::Flush()
{
    while (queued_ > 0) {
        if (fd_ < 0)
            return Io::Closed;
        iovec parts[kMaxIovecs];
        std::size_t count = 0;
        for (auto it = out_.begin(); it != out_.end() && count < kMaxIovecs; ++it, ++count) {
            // Only the front buffer can be partly written, so the offset applies to it alone.
            const std::size_t skip = count == 0 ? outStart_ : 0;
            parts[count].iov_base = it->data() + skip;
            parts[count].iov_len = it->size() - skip;
        }
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = count;
        // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a
        // SIGPIPE, which by default ends the process.
        const ssize_t n = sendmsg(fd_, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? Io::Again : Io::Closed;
        }
        auto sent = static_cast<std::size_t>(n);
        queued_ -= sent;
        // A write may end inside any buffer. With buffers of 100 and 50 bytes, outStart_ 40 and 80
        // sent, the first has 60 left and is popped, and the other 20 become outStart_ in the
        // second.
        while (sent > 0) {
            const std::size_t left = out_.front().size() - outStart_;
            if (sent < left) {
                outStart_ += sent;
                break;
            }
            sent -= left;
            out_.pop_front();
            outStart_ = 0;
        }
    }
    return Io::Done;
}

void SocketLink::Shutdown()
{
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
}

void SocketLink::Close()
{
    if (fd_ < 0)
        return;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    // Makes a second Close return early; the system may by then have given the same number to
    // another descriptor.
    fd_ = -1;
    out_.clear();
    outStart_ = queued_ = 0;
}

} // namespace rfidlink::sim
