// Fuzz target: arbitrary bytes from a reader, over a real loopback TCP
// socket, into Connection::Receive at the client's frame limit.
//
// Input: the bytes the reader sends; its size and last byte choose how they
// are cut into writes (no byte of its own, so that a frame as large as the
// limit fits in an input no larger). Each write is followed by receives that
// wait for nothing; after the last write the reader ends the stream. Whatever the
// timing, the frames received must be exactly the whole frames the extractor
// finds in the bytes, in order; after them the stream must end as the bytes
// say: a framing fault, reported again on every later receive with the same
// header, or the peer's close.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "llrp/llrp_fw.h"
#include "llrp/wire/connection.h"
#include "llrp/wire/frame.h"

namespace {

using namespace rfidlink::llrp;

constexpr std::size_t kMaxFrame = kClientFrameBufferBytes;
// Long enough for bytes already on loopback; reaching it is a fault.
constexpr int kDrainMs = 5000;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// One listener for the whole run; each input gets a fresh connection.
int Listener()
{
    static const int fd = [] {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Check(s >= 0 && ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0 &&
              ::listen(s, 4) == 0);
        return s;
    }();
    return fd;
}

// The reader's end (non-blocking) and the client's, connected.
bool Connect(int &reader, int &client)
{
    sockaddr_in addr{};
    socklen_t len = sizeof(addr);
    if (::getsockname(Listener(), reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return false;
    client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0 || ::connect(client, reinterpret_cast<sockaddr *>(&addr), len) != 0)
        return false;
    reader = ::accept4(Listener(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return reader >= 0;
}

// What the bytes hold: their whole frames, then how the stream ends.
struct Expected {
    std::vector<FrameHeader> frames;
    FrameResult end; // the first result that is not a whole frame
};

Expected Parse(std::span<const uint8_t> bytes)
{
    Expected e;
    for (;;) {
        const FrameResult r = ExtractFrame(bytes, kMaxFrame);
        if (!r.ready()) {
            e.end = r;
            return e;
        }
        e.frames.push_back(r.header);
        bytes = bytes.subspan(r.header.length);
    }
}

bool SameHeader(const FrameHeader &a, const FrameHeader &b)
{
    return a.version == b.version && a.messageType == b.messageType && a.length == b.length &&
           a.messageId == b.messageId;
}

class Run {
public:
    Run(std::span<const uint8_t> stream, Connection &conn) : m_stream(stream), m_conn(conn) {}

    // Takes what Receive gives; false once it gives no more frames.
    bool Take(int timeoutMs)
    {
        const ReceiveResult r = m_conn.Receive(timeoutMs, kMaxFrame);
        if (r.ok()) {
            // Whole, within the limit, and the very bytes that came next.
            Check(r.frame.size() == r.header.length && r.header.length <= kMaxFrame);
            Check(m_taken + r.frame.size() <= m_stream.size());
            Check(std::memcmp(r.frame.data(), m_stream.data() + m_taken, r.frame.size()) == 0);
            Check(m_frames < m_expected.frames.size() && SameHeader(r.header, m_expected.frames[m_frames]));
            m_taken += r.frame.size();
            ++m_frames;
            return true;
        }
        Check(r.frame.empty());
        if (r.error.code == ResultCode::ReceiveTimeout) {
            Check(!m_ended); // the end of the stream is on its way already
            return false;
        }
        const FrameResult &end = m_expected.end;
        if (end.status == FrameStatus::FrameError) {
            Check(r.error.code == end.error && m_frames == m_expected.frames.size());
            // A bad version is seen at the first byte; the rest of the header
            // may or may not have arrived.
            if (end.error != ResultCode::BadVersion)
                Check(SameHeader(r.header, end.header));
            if (!m_fault)
                m_faultHeader = r.header;
            Check(SameHeader(r.header, m_faultHeader));
            m_fault = true;
        } else {
            Check(r.error.code == ResultCode::PeerClosed && m_ended);
        }
        m_last = r.error.code;
        return false;
    }

    void SetEnded() { m_ended = true; }
    bool Faulted() const { return m_fault; }
    ResultCode Last() const { return m_last; }
    std::size_t Frames() const { return m_frames; }
    const Expected &Wanted() const { return m_expected; }

private:
    std::span<const uint8_t> m_stream;
    Connection &m_conn;
    Expected m_expected = Parse(m_stream);
    std::size_t m_taken = 0;
    std::size_t m_frames = 0;
    bool m_ended = false;
    bool m_fault = false;
    FrameHeader m_faultHeader;
    ResultCode m_last = ResultCode::Ok;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Writes of 1 to 2^k bytes, their sizes drawn from a generator; at most
    // about kMostWrites of them, so that a large input costs no more than a
    // few thousand system calls.
    constexpr std::size_t kMostWrites = 1024;
    const auto choice = static_cast<uint32_t>(data[size - 1] ^ size);
    const unsigned k = choice % 20;
    uint32_t state = 0x9E3779B9u ^ (choice * 0x01000193u);
    auto nextWrite = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return std::size_t{1} + (state & ((1u << k) - 1));
    };
    const std::span<const uint8_t> stream(data, size);
    const std::size_t leastWrite = stream.size() / kMostWrites;

    int reader = -1;
    int client = -1;
    Check(Connect(reader, client));
    Connection conn;
    Check(conn.Adopt(client).ok());
    Run run(stream, conn);

    std::size_t sent = 0;
    while (sent < stream.size() && !run.Faulted()) {
        const std::size_t chunk = std::min(std::max(nextWrite(), leastWrite), stream.size() - sent);
        std::size_t done = 0;
        while (done < chunk && !run.Faulted()) {
            const ssize_t n = ::send(reader, stream.data() + sent + done, chunk - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            Check(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
            // The socket is full: the client must take some first.
            while (run.Take(0)) {
            }
        }
        sent += done;
        while (run.Take(0)) {
        }
    }
    ::shutdown(reader, SHUT_WR);
    run.SetEnded();
    while (run.Take(kDrainMs)) {
    }
    // The stream ended the way its bytes say, and a fault stays.
    Check(run.Frames() == run.Wanted().frames.size());
    Check(run.Last() != ResultCode::Ok);
    if (run.Faulted()) {
        Check(!run.Take(0) && run.Last() == run.Wanted().end.error);
        Check(conn.LastReceiveError().code == run.Wanted().end.error);
    }

    // A reset leaves neither end waiting out TIME_WAIT, which a long run
    // of connections would otherwise exhaust the ports with.
    const linger abort{1, 0};
    ::setsockopt(reader, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
    ::close(reader);
    conn.Close();
    return 0;
}
