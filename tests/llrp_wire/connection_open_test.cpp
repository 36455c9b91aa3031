// Opening and adopting reader connections over loopback: success, refusal,
// unknown hosts, time-outs, IPv6 and the checks on an adopted socket.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "llrp/wire/connection.h"
#include "llrp_wire/loopback_peer.h"

namespace rfidlink::llrp {
namespace {

using testing::BindLoopback;
using testing::Fd;
using testing::LoopbackPeer;
using testing::MakeFrame;

// Drives Connection through Open, Adopt, Close and moves, against sockets the test itself owns on
// loopback. Ports come from the kernel, so tests do not compete for a fixed number. Client and
// peer mostly share one thread: the kernel completes a connect from the listen queue, so Open can
// return before Accept is called. Accept must then run before the peer writes or reads, because
// both use the accepted socket.
constexpr int kConnectMs = 5000;
// Largest frame length Receive is told to take; the longest frame built here is 13 bytes, so the
// limit plays no part in these results.
constexpr std::size_t kMax = 1024;

// A macro, so that a failure is reported at the test's own line. The streamed parts run only when
// the comparison fails, so a call written as the argument runs once on a pass.
#define EXPECT_CODE(details, expected)                                                                       \
    EXPECT_EQ((details).code, (expected)) << ResultCodeName((details).code) << ": " << (details).text

TEST(ConnectionOpen, ConnectsToListenerAndReportsPeer)
{
    LoopbackPeer peer;
    ASSERT_TRUE(peer.listening());
    Connection conn;
    EXPECT_FALSE(conn.IsOpen());
    const ErrorDetails opened = conn.Open("127.0.0.1", peer.port(), kConnectMs);
    ASSERT_TRUE(opened.ok()) << opened.text;
    EXPECT_TRUE(conn.IsOpen());
    EXPECT_EQ(conn.Peer().host, "127.0.0.1");
    EXPECT_EQ(conn.Peer().port, peer.port());
    // The connection is already waiting in the listen queue, so this blocking call returns at
    // once.
    ASSERT_TRUE(peer.Accept());

    const auto frame = MakeFrame(62, 1);
    ASSERT_TRUE(peer.Write(frame));
    const ReceiveResult r = conn.Receive(kConnectMs, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.header.messageType, 62);
}

TEST(ConnectionOpen, ConnectsByHostName)
{
    LoopbackPeer peer;
    Connection conn;
    const ErrorDetails e = conn.Open("localhost", peer.port(), kConnectMs);
    ASSERT_TRUE(e.ok()) << e.text;
    EXPECT_EQ(conn.Peer().port, peer.port());
}

TEST(ConnectionOpen, RefusedWhenNothingListens)
{
    uint16_t port = 0;
    // Bound but not listening: the port cannot go to another process, and a connect to it is
    // refused at once. The descriptor has to live until Open has returned.
    const Fd held = BindLoopback("127.0.0.1", port, /*listen=*/false);
    ASSERT_TRUE(held);
    Connection conn;
    const ErrorDetails e = conn.Open("127.0.0.1", port, kConnectMs);
    EXPECT_CODE(e, ResultCode::ConnectFailed);
    EXPECT_NE(e.text.find("refused"), std::string::npos) << e.text;
    EXPECT_FALSE(conn.IsOpen());
}

TEST(ConnectionOpen, ResolveFailureIsDistinct)
{
    Connection conn;
    // The .invalid top-level domain is reserved so that it never resolves, which makes the lookup
    // fail on a normal network too.
    const ErrorDetails e = conn.Open("no-such-reader.invalid", 5084, kConnectMs);
    EXPECT_CODE(e, ResultCode::ResolveFailed);
    EXPECT_NE(e.text.find("no-such-reader.invalid"), std::string::npos);
}

TEST(ConnectionOpen, RejectsEmptyHostAndPortZero)
{
    Connection conn;
    EXPECT_CODE(conn.Open("", 5084, kConnectMs), ResultCode::InvalidArgument);
    // The same object is used again: InvalidArgument rather than AlreadyConnected shows that the
    // rejected first call left it closed.
    EXPECT_CODE(conn.Open("127.0.0.1", 0, kConnectMs), ResultCode::InvalidArgument);
}

// A listener with a zero backlog that never accepts: once its queue holds one
// connection, the kernel drops further connection requests, so a connect can
// only end by time-out.
TEST(ConnectionOpen, TimesOutAgainstAListenerWithAFullBacklog)
{
    uint16_t port = 0;
    const Fd listener = BindLoopback("127.0.0.1", port, true, /*backlog=*/0);
    ASSERT_TRUE(listener);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<Fd> fillers;
    bool full = false;
    for (int i = 0; i < 16 && !full; ++i) {
        // Non-blocking, so connect returns at once and the poll below decides whether it
        // completed.
        Fd c(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        ::connect(c.get(), reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
        pollfd p{c.get(), POLLOUT, 0};
        // A poll result of 0 means the connect is still pending after 300 ms, which is taken as a
        // full queue. A completed or failed connect makes poll return 1 and the loop tries
        // another, up to 16.
        full = ::poll(&p, 1, 300) == 0;
        // Moving the descriptor into the vector keeps the socket open; left in c, it would be
        // closed at the end of this pass.
        fillers.push_back(std::move(c));
    }
    if (!full)
        GTEST_SKIP() << "this kernel completes every connection to a full backlog; no "
                        "reliable blackhole for the connect time-out";
    Connection conn;
    // With the queue full nothing answers the request, so a short limit of 100 ms is enough to
    // reach the time-out.
    const ErrorDetails e = conn.Open("127.0.0.1", port, 100);
    EXPECT_CODE(e, ResultCode::ConnectTimeout);
    EXPECT_FALSE(conn.IsOpen());
}

TEST(ConnectionOpen, ConnectsOverIpv6Loopback)
{
    if (!testing::Ipv6LoopbackAvailable())
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    LoopbackPeer peer("::1");
    ASSERT_TRUE(peer.listening());
    Connection conn;
    const ErrorDetails e = conn.Open("::1", peer.port(), kConnectMs);
    ASSERT_TRUE(e.ok()) << e.text;
    EXPECT_EQ(conn.Peer().host, "::1");
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.Write(MakeFrame(62, 9)));
    const ReceiveResult r = conn.Receive(kConnectMs, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    // The id given to MakeFrame comes back, so the frame crossed the IPv6 socket intact.
    EXPECT_EQ(r.header.messageId, 9u);
}

TEST(ConnectionOpen, SecondOpenWhileOpenIsRefusedAndReopenAfterCloseWorks)
{
    LoopbackPeer peer;
    Connection conn;
    ASSERT_TRUE(conn.Open("127.0.0.1", peer.port(), kConnectMs).ok());
    // The refusal must leave the first connection in place; the Accept, Write and Receive that
    // follow still use it.
    EXPECT_CODE(conn.Open("127.0.0.1", peer.port(), kConnectMs), ResultCode::AlreadyConnected);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.Write(std::vector<uint8_t>{0x04}));
    // A time-out of 0 does not wait. One byte of a 10-byte header can never complete a frame, so
    // the answer is the same whether or not the byte has arrived yet.
    EXPECT_CODE(conn.Receive(0, kMax).error, ResultCode::ReceiveTimeout);
    conn.Close();
    conn.Close(); // idempotent
    EXPECT_FALSE(conn.IsOpen());
    EXPECT_CODE(conn.Receive(0, kMax).error, ResultCode::NotConnected);
    EXPECT_CODE(conn.Send(MakeFrame(62, 1)), ResultCode::NotConnected);

    // Reopened, the half frame byte left from the first socket is gone.
    ASSERT_TRUE(conn.Open("127.0.0.1", peer.port(), kConnectMs).ok());
    // Replaces the peer's first accepted socket with the one from the second Open.
    ASSERT_TRUE(peer.Accept());
    // If the old 0x04 were kept, the bytes would read 04 04 3E 00 00 00 and the length would
    // become 0x3E000000, far over kMax, so Receive would fail instead of returning id 2.
    ASSERT_TRUE(peer.Write(MakeFrame(62, 2)));
    const ReceiveResult r = conn.Receive(kConnectMs, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.header.messageId, 2u);
}

TEST(ConnectionAdopt, TakesAConnectedSocketAndReportsItsPeer)
{
    LoopbackPeer peer;
    Fd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(peer.port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client.get(), reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ASSERT_TRUE(peer.Accept());

    Connection conn;
    // Ownership leaves client before Adopt, so that a successful Adopt does not end with two
    // owners closing one descriptor.
    const int fd = client.release();
    const ErrorDetails e = conn.Adopt(fd);
    // On refusal the descriptor still belongs to the test. It is closed before the ASSERT below,
    // which would return from the test and leak it.
    if (!e.ok())
        ::close(fd);
    ASSERT_TRUE(e.ok()) << e.text;
    EXPECT_EQ(conn.Peer().host, "127.0.0.1");
    EXPECT_EQ(conn.Peer().port, peer.port());
    // The test never set this option on its socket, so a non-zero value shows that Adopt did. The
    // raw number stays valid for the query while conn holds the socket open.
    int noDelay = 0;
    socklen_t len = sizeof(noDelay);
    ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, &len), 0);
    EXPECT_NE(noDelay, 0);

    ASSERT_TRUE(conn.Send(MakeFrame(1, 77, 3)).ok());
    const auto got = peer.ReadFrame();
    // A 10-byte header and the 3 body bytes asked for.
    ASSERT_EQ(got.size(), 13u);
    ASSERT_TRUE(peer.Write(MakeFrame(62, 78)));
    const ReceiveResult r = conn.Receive(kConnectMs, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.header.messageId, 78u);
}

TEST(ConnectionAdopt, RejectsWhatIsNotAConnectedTcpSocket)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const Fd readEnd(pipeFds[0]);
    const Fd writeEnd(pipeFds[1]);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const Fd unixA(pair[0]);
    const Fd unixB(pair[1]);
    // The right kind of socket but without a peer, hence NotConnected below rather than
    // InvalidArgument.
    const Fd unconnected(::socket(AF_INET, SOCK_STREAM, 0));
    const Fd datagram(::socket(AF_INET, SOCK_DGRAM, 0));
    uint16_t port = 0;
    const Fd listener = BindLoopback("127.0.0.1", port);

    // Two kinds of refusal: InvalidArgument for what is no TCP socket at all, NotConnected for a
    // TCP socket that has no peer.
    const struct {
        const char *name;
        int fd;
        ResultCode code;
    } cases[] = {
        {"negative descriptor", -1, ResultCode::InvalidArgument},
        {"pipe", readEnd.get(), ResultCode::InvalidArgument},
        {"unix stream socket", unixA.get(), ResultCode::InvalidArgument},
        {"datagram socket", datagram.get(), ResultCode::InvalidArgument},
        {"unconnected TCP socket", unconnected.get(), ResultCode::NotConnected},
        {"listening socket", listener.get(), ResultCode::NotConnected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh object for each case, so no earlier result can affect the next.
        Connection conn;
        EXPECT_CODE(conn.Adopt(c.fd), c.code);
        EXPECT_FALSE(conn.IsOpen());
        if (c.fd >= 0) {
            // A refused descriptor stays open and the caller's.
            EXPECT_NE(::fcntl(c.fd, F_GETFD), -1);
        }
    }
}

TEST(ConnectionAdopt, RefusedWhileAlreadyOpen)
{
    LoopbackPeer peer;
    Connection conn;
    ASSERT_TRUE(conn.Open("127.0.0.1", peer.port(), kConnectMs).ok());
    ASSERT_TRUE(peer.Accept());
    // Any connected socket will do; the peer's end is one.
    EXPECT_CODE(conn.Adopt(peer.fd()), ResultCode::AlreadyConnected);
}

TEST(ConnectionMove, MovedConnectionKeepsTheSocket)
{
    LoopbackPeer peer;
    Connection conn;
    ASSERT_TRUE(conn.Open("127.0.0.1", peer.port(), kConnectMs).ok());
    ASSERT_TRUE(peer.Accept());
    Connection moved(std::move(conn));
    EXPECT_TRUE(moved.IsOpen());
    // The peer accepted the socket before the move, so a frame arriving there proves that the
    // moved object sends on that same connection.
    ASSERT_TRUE(moved.Send(MakeFrame(62, 5)).ok());
    EXPECT_EQ(peer.ReadFrame().size(), 10u);
    Connection assigned;
    // Move assignment is a separate path from the move constructor above; here the target starts
    // closed.
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.IsOpen());
}

} // namespace
} // namespace rfidlink::llrp
