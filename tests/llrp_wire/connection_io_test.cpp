// Sending and receiving whole frames over a loopback connection: partial
// reads, time-outs, peer close, framing faults, Close from
// another thread, concurrent senders and a closed peer without SIGPIPE.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <thread>
#include <vector>

#include "llrp/wire/byte_order.h"
#include "llrp/wire/connection.h"
#include "llrp_wire/loopback_peer.h"

namespace rfidlink::llrp {
namespace {

using testing::LoopbackPeer;
using testing::MakeFrame;

constexpr int kLongMs = 10000; // generous limit for what must succeed
constexpr int kShortMs = 30;   // for what must time out
// The limit counts the header as well as the body, so the largest frame accepted under it has kMax
// - kFrameHeaderBytes body bytes.
constexpr std::size_t kMax = 4096;

// A macro and not a function, so that a failure is reported at the line of the test that used it.
#define EXPECT_CODE(details, expected)                                                                       \
    EXPECT_EQ((details).code, (expected)) << ResultCodeName((details).code) << ": " << (details).text

// Joins frames into one buffer so that a single write can deliver several of them, and the
// receiver has to find the boundaries itself.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Gives each test one connected pair. The members are destroyed in reverse order, so the
// connection goes before the peer it talks to.
class ConnectionIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.listening());
        // Open can finish before Accept is called, because the kernel completes the handshake for
        // a listening socket. That is why one thread can do both in this order.
        const ErrorDetails e = conn.Open(peer.address(), peer.port(), kLongMs);
        ASSERT_TRUE(e.ok()) << e.text;
        ASSERT_TRUE(peer.Accept());
    }
    LoopbackPeer peer;
    Connection conn;
};

TEST_F(ConnectionIo, ReceivesFramesWrittenTogetherOneByOne)
{
    const auto a = MakeFrame(62, 1);
    const auto b = MakeFrame(61, 2, 300, 0x11);
    const auto c = MakeFrame(1, 3, 5, 0x22);
    ASSERT_TRUE(peer.Write(Concat({a, b, c})));
    for (const auto *expected : {&a, &b, &c}) {
        const ReceiveResult r = conn.Receive(kLongMs, kMax);
        ASSERT_TRUE(r.ok()) << r.error.text;
        EXPECT_EQ(std::vector<uint8_t>(r.frame.begin(), r.frame.end()), *expected);
    }
    // With a time-out of 0 the call does not wait. It shows that the three frames used up
    // everything written and left no stray bytes behind.
    EXPECT_CODE(conn.Receive(0, kMax).error, ResultCode::ReceiveTimeout);
    EXPECT_CODE(conn.LastReceiveError(), ResultCode::ReceiveTimeout);
}

TEST_F(ConnectionIo, FrameDeliveredOneByteAtATimeAcrossCalls)
{
    const auto frame = MakeFrame(61, 42, 6, 0x33);
    // The loop stops one byte short of the end. For this frame of 10 header and 6 body bytes, 15
    // calls time out, and each must keep what it has read for the next one.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        ASSERT_TRUE(peer.Write(std::span<const uint8_t>(&frame[i], 1)));
        ASSERT_EQ(conn.Receive(5, kMax).error.code, ResultCode::ReceiveTimeout) << "byte " << i;
    }
    ASSERT_TRUE(peer.Write(std::span<const uint8_t>(&frame.back(), 1)));
    const ReceiveResult r = conn.Receive(kLongMs, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(std::vector<uint8_t>(r.frame.begin(), r.frame.end()), frame);
}

TEST_F(ConnectionIo, FrameDeliveredOneByteAtATimeWithinOneCall)
{
    const auto frame = MakeFrame(61, 43, 20, 0x44);
    // The writer runs beside a single Receive, so here the pieces are put together inside one call
    // and not across several.
    std::thread writer([&] {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // Pacing only, so that each byte arrives in its own segment.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!peer.Write(std::span<const uint8_t>(&frame[i], 1)))
                return;
        }
    });
    const ReceiveResult r = conn.Receive(kLongMs, kMax);
    // The join comes before the assertion, because a failing ASSERT returns from the test and
    // destroying a thread that is still joinable ends the process.
    writer.join();
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(std::vector<uint8_t>(r.frame.begin(), r.frame.end()), frame);
}

TEST_F(ConnectionIo, TimeOutCoversTheWholeFrameNotEachRead)
{
    // Bytes keep arriving more often than the time-out, but the whole frame
    // takes longer than it.
    const auto frame = MakeFrame(61, 44, 10, 0x55);
    // Serves as both the pace and the stop signal of the writer: each wait on it lasts 10 ms
    // unless Receive has already returned.
    std::promise<void> timedOut;
    std::thread writer([&, done = timedOut.get_future()] {
        for (std::size_t i = 0; i < frame.size(); ++i) {
            if (done.wait_for(std::chrono::milliseconds(kShortMs / 3)) == std::future_status::ready)
                break;
            if (!peer.Write(std::span<const uint8_t>(&frame[i], 1)))
                return;
        }
    });
    // The frame has 20 bytes and one arrives about every 10 ms, so it needs some 200 ms against a
    // limit of 90 ms. A limit restarted by each read would never expire and the frame would be
    // received.
    const ReceiveResult r = conn.Receive(kShortMs * 3, kMax);
    timedOut.set_value();
    writer.join();
    EXPECT_CODE(r.error, ResultCode::ReceiveTimeout);
}

TEST_F(ConnectionIo, FrameSplitAcrossTheTimeOutCompletesOnTheNextCall)
{
    const auto frame = MakeFrame(61, 45, 40, 0x66);
    // The first 17 bytes are the whole header and 7 of the 40 body bytes, so the time-out falls
    // after the length is known. The next call must carry on in the body and not look for a new
    // header.
    ASSERT_TRUE(peer.Write(std::span<const uint8_t>(frame.data(), 17)));
    EXPECT_CODE(conn.Receive(kShortMs, kMax).error, ResultCode::ReceiveTimeout);
    ASSERT_TRUE(peer.Write(std::span<const uint8_t>(frame.data() + 17, frame.size() - 17)));
    const ReceiveResult r = conn.Receive(kLongMs, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(std::vector<uint8_t>(r.frame.begin(), r.frame.end()), frame);
}

TEST_F(ConnectionIo, ReceiveTimesOutThenSucceeds)
{
    EXPECT_CODE(conn.Receive(kShortMs, kMax).error, ResultCode::ReceiveTimeout);
    ASSERT_TRUE(peer.Write(MakeFrame(62, 46)));
    const ReceiveResult r = conn.Receive(kWaitForever, kMax);
    ASSERT_TRUE(r.ok()) << r.error.text;
    EXPECT_EQ(r.header.messageId, 46u);
    // A successful receive clears the time-out recorded by the first call.
    EXPECT_TRUE(conn.LastReceiveError().ok());
}

TEST_F(ConnectionIo, PeerCloseBetweenAndWithinFrames)
{
    const struct {
        const char *name;
        std::size_t bytesBeforeClose; // of a 30-byte frame
        bool reset;
    } cases[] = {
        {"clean close between frames", 0, false},
        {"close after part of the header", 5, false},
        {"close after the header", 10, false},
        {"reset part-way through the body", 20, true},
    };
    // Each case ends its connection, so it opens a pair of its own and leaves the fixture's pair
    // alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer p;
        Connection cn;
        ASSERT_TRUE(cn.Open(p.address(), p.port(), kLongMs).ok());
        ASSERT_TRUE(p.Accept());
        const auto frame = MakeFrame(61, 47, 20);
        ASSERT_TRUE(p.Write(std::span<const uint8_t>(frame.data(), c.bytesBeforeClose)));
        // The peer hangs up before Receive is called. On a clean close the bytes already queued
        // are still delivered first, so the receiver knows how much of a frame it had when the end
        // came.
        p.Hangup(c.reset);
        const ReceiveResult r = cn.Receive(kLongMs, kMax);
        EXPECT_CODE(r.error, ResultCode::PeerClosed);
        EXPECT_TRUE(r.frame.empty());
        // A reset may discard what was queued, so only a clean close tells.
        if (!c.reset) {
            const bool midFrame = c.bytesBeforeClose > 0;
            // The comparison works both ways: closes after 5 and 10 bytes must mention "part-way",
            // and the close after 0 bytes must not. A header without its body counts as part of a
            // frame.
            EXPECT_EQ(r.error.text.find("part-way") != std::string::npos, midFrame) << r.error.text;
        }
    }
}

// No framing fault can be stepped over: after a bad version or length nothing
// says where the next frame starts, and a frame longer than the limit would
// have to be read and dropped byte by byte, up to 4 GiB, while every frame
// behind it waits. Each one fails the receive side with the header at fault.
TEST_F(ConnectionIo, FramingFaultsFailTheReceiveSideWithTheHeaderAtFault)
{
    auto withVersion = [](std::vector<uint8_t> frame, uint8_t version) {
        // The version occupies bits 2 to 4 of the first byte. The mask 0xE3 clears those three and
        // keeps the rest, so a first byte of 0x04, version 1, becomes 0x08 for version 2.
        frame[0] = static_cast<uint8_t>((frame[0] & 0xE3) | (version << 2));
        return frame;
    };
    auto withLength = [](std::vector<uint8_t> frame, uint32_t length) {
        // The length field follows the two bytes that hold version and type. The frame itself
        // keeps its real size, so the announced and actual lengths disagree.
        WriteU32(frame.data() + 2, length);
        return frame;
    };
    // The body is 4096 - 10 + 1 = 4087 bytes, which makes a frame of 4097, the smallest one that
    // must be refused.
    const auto oneOver = MakeFrame(61, 48, kMax - kFrameHeaderBytes + 1, 0x77);
    const struct {
        const char *name;
        std::vector<uint8_t> bytes; // sent before a good frame
        ResultCode code;
        const char *field;
        uint32_t messageId; // 0: the fault is found before the ID arrives
        uint32_t length;
    } cases[] = {
        {"version 2", withVersion(MakeFrame(62, 52), 2), ResultCode::BadVersion, "Version", 0, 0},
        {"length below the header", withLength(MakeFrame(62, 55), 4), ResultCode::BadLength, "MessageLength",
         55, 4},
        {"4 GiB announced", withLength(MakeFrame(61, 49, 16, 0x04), 0xFFFFFFFF), ResultCode::FrameTooLarge,
         "MessageLength", 49, 0xFFFFFFFF},
        {"one byte over the limit, header alone",
         std::vector<uint8_t>(oneOver.begin(), oneOver.begin() + kFrameHeaderBytes),
         ResultCode::FrameTooLarge, "MessageLength", 48, static_cast<uint32_t>(kMax + 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackPeer p;
        Connection cn;
        ASSERT_TRUE(cn.Open(p.address(), p.port(), kLongMs).ok());
        ASSERT_TRUE(p.Accept());
        // A good frame follows the fault in the same write, so a receiver that tried to
        // resynchronise would have something to find.
        ASSERT_TRUE(p.Write(Concat({c.bytes, MakeFrame(62, 53)})));
        for (int call = 0; call < 2; ++call) {
            // The second call finds the good frame buffered and still reports
            // the fault, at once.
            const ReceiveResult r = cn.Receive(call == 0 ? kLongMs : 0, kMax);
            EXPECT_CODE(r.error, c.code);
            EXPECT_EQ(r.error.fieldName, c.field);
            EXPECT_EQ(r.header.messageId, c.messageId);
            EXPECT_EQ(r.header.length, c.length);
            EXPECT_TRUE(r.frame.empty());
        }
        EXPECT_CODE(cn.LastReceiveError(), c.code);
        // Sending still works, so the session can decide what to do; a new
        // socket starts clean.
        EXPECT_TRUE(cn.IsOpen());
        EXPECT_TRUE(cn.Send(MakeFrame(62, 54)).ok());
        // The fault belongs to the socket and not to the Connection object, so closing and opening
        // the same object must forget both the error and the buffered bytes. The peer has to
        // accept again to talk to the new socket.
        cn.Close();
        ASSERT_TRUE(cn.Open(p.address(), p.port(), kLongMs).ok());
        ASSERT_TRUE(p.Accept());
        ASSERT_TRUE(p.Write(MakeFrame(62, 56)));
        const ReceiveResult next = cn.Receive(kLongMs, kMax);
        ASSERT_TRUE(next.ok()) << next.error.text;
        EXPECT_EQ(next.header.messageId, 56u);
    }
}

TEST_F(ConnectionIo, RejectsAFrameLimitBelowTheHeaderSize)
{
    // A limit of 9 is one byte less than a header, so no frame could ever fit. It is refused as a
    // bad argument and not reported as a time-out, although nothing has arrived.
    EXPECT_CODE(conn.Receive(0, 9).error, ResultCode::InvalidArgument);
    // An empty buffer holds no frame and is refused before it can count as a successful send.
    EXPECT_CODE(conn.Send({}), ResultCode::InvalidArgument);
}

TEST_F(ConnectionIo, SendsWholeFramesLargerThanTheSocketBuffer)
{
    const auto big = MakeFrame(61, 56, 4 * 1024 * 1024, 0x5C);
    // The peer reads on another thread because Send returns only when the whole frame is handed
    // over. With 4 MiB and nobody reading, the socket buffers would fill and the send would stall.
    auto received = std::async(std::launch::async, [&] { return peer.ReadFrame(); });
    const ErrorDetails e = conn.Send(big);
    ASSERT_TRUE(e.ok()) << e.text;
    EXPECT_EQ(received.get(), big);
    EXPECT_TRUE(conn.LastSendError().ok());
}

TEST_F(ConnectionIo, SendTimesOutWhenThePeerStopsReading)
{
    // The size is chosen to exceed what the socket buffers take in while nobody reads, so the send
    // starts and then gets stuck.
    const auto big = MakeFrame(61, 57, 16 * 1024 * 1024);
    EXPECT_CODE(conn.Send(big, kShortMs), ResultCode::SendFailed);
    // Part of the frame went out, so nothing more may follow it.
    const ErrorDetails again = conn.Send(MakeFrame(62, 58), kShortMs);
    EXPECT_CODE(again, ResultCode::SendFailed);
    // The text shows why the small frame is refused: the earlier frame was cut off, and the peer
    // would take any new bytes as the rest of its body.
    EXPECT_NE(again.text.find("part-way"), std::string::npos) << again.text;
}

TEST_F(ConnectionIo, CloseFromAnotherThreadUnblocksReceiveAndSend)
{
    // The promises tell that each task has started, not that it is already blocked. Close may
    // therefore arrive just before or during the calls, and NotConnected is the right answer in
    // both cases.
    std::promise<void> started;
    auto receiving = std::async(std::launch::async, [&] {
        started.set_value();
        return conn.Receive(kWaitForever, kMax);
    });
    // Declared before the future that uses it. The future of std::async waits in its destructor,
    // so the buffer outlives the send even if the test leaves early.
    const auto big = MakeFrame(61, 59, 16 * 1024 * 1024);
    std::promise<void> sendStarted;
    auto sending = std::async(std::launch::async, [&] {
        sendStarted.set_value();
        return conn.Send(big, kWaitForever);
    });
    started.get_future().wait();
    sendStarted.get_future().wait();
    // Two closers at once: both return once the socket is released.
    std::thread otherCloser([&] { conn.Close(); });
    conn.Close();
    otherCloser.join();
    const ReceiveResult r = receiving.get();
    EXPECT_CODE(r.error, ResultCode::NotConnected);
    const ErrorDetails s = sending.get();
    EXPECT_CODE(s, ResultCode::NotConnected);
    EXPECT_FALSE(conn.IsOpen());
}

TEST_F(ConnectionIo, ErrorsOfSendAndReceiveAreKeptApart)
{
    EXPECT_CODE(conn.Receive(0, kMax).error, ResultCode::ReceiveTimeout);
    // A successful send comes between the time-out and the check, so an error slot shared by both
    // directions would have been cleared by now.
    ASSERT_TRUE(conn.Send(MakeFrame(62, 60)).ok());
    EXPECT_CODE(conn.LastReceiveError(), ResultCode::ReceiveTimeout);
    EXPECT_TRUE(conn.LastSendError().ok());
}

TEST_F(ConnectionIo, ConcurrentSendersNeverInterleaveFrames)
{
    constexpr int kSenders = 4;
    constexpr int kFramesEach = 25;
    // Frames big enough to need several writes each.
    constexpr std::size_t kBody = 256 * 1024;
    // Reading starts before the senders do, since they would otherwise block on full buffers and
    // never be joined. An empty frame ends the loop early, and the count check below then fails.
    auto reader = std::async(std::launch::async, [&] {
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < kSenders * kFramesEach; ++i) {
            auto f = peer.ReadFrame();
            if (f.empty())
                break;
            frames.push_back(std::move(f));
        }
        return frames;
    });
    std::vector<std::thread> senders;
    // Failures are counted atomically by the sender threads and checked once, after they have been
    // joined.
    std::atomic<int> failures{0};
    for (int s = 0; s < kSenders; ++s) {
        senders.emplace_back([&, s] {
            for (int i = 0; i < kFramesEach; ++i) {
                // The ID carries sender and index: frame 7 of sender 2 is 2007, with 262144 + 7
                // body bytes that all hold 3. The checks below recover everything from the ID,
                // which works while kFramesEach stays below 1000.
                const auto id = static_cast<uint32_t>(s * 1000 + i);
                const auto f =
                    MakeFrame(61, id, kBody + static_cast<std::size_t>(i), static_cast<uint8_t>(s + 1));
                if (!conn.Send(f).ok())
                    ++failures;
            }
        });
    }
    for (auto &t : senders)
        t.join();
    const auto frames = reader.get();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(frames.size(), static_cast<std::size_t>(kSenders * kFramesEach));
    // Frames of different senders may arrive in any order, but those of one sender must keep
    // theirs, so each sender has its own counter.
    std::vector<int> nextOfSender(kSenders, 0);
    for (const auto &f : frames) {
        // These frames are far larger than kMax, so each is parsed with its own size as the limit.
        const FrameResult h = ExtractFrame(f, f.size());
        ASSERT_TRUE(h.ready());
        const int sender = static_cast<int>(h.header.messageId / 1000);
        const int index = static_cast<int>(h.header.messageId % 1000);
        // This has to stop the test, because `sender` indexes the vector on the next line.
        ASSERT_LT(sender, kSenders);
        EXPECT_EQ(index, nextOfSender[static_cast<std::size_t>(sender)]++);
        EXPECT_EQ(f.size(), kFrameHeaderBytes + kBody + static_cast<std::size_t>(index));
        const auto fill = static_cast<uint8_t>(sender + 1);
        // Each sender fills its bodies with a different byte, so even one byte from another
        // sender's frame shows up here.
        const bool uniform =
            std::all_of(f.begin() + kFrameHeaderBytes, f.end(), [fill](uint8_t b) { return b == fill; });
        EXPECT_TRUE(uniform) << "frame " << h.header.messageId << " has foreign bytes";
    }
}

TEST_F(ConnectionIo, SendToAClosedPeerFailsWithoutSigpipe)
{
    // The default action of SIGPIPE ends the process, so surviving is the test.
    const auto previous = std::signal(SIGPIPE, SIG_DFL);
    peer.Hangup();
    ErrorDetails e;
    const auto frame = MakeFrame(62, 61, 1000);
    // The first sends may succeed, because the kernel accepts data before it learns that the peer
    // is gone. The loop goes on until one fails, and the cap of 100 keeps it from running forever
    // if none does.
    for (int i = 0; i < 100 && e.ok(); ++i)
        e = conn.Send(frame);
    // The old action is restored before the checks, so it is back in place whatever they find.
    std::signal(SIGPIPE, previous);
    EXPECT_CODE(e, ResultCode::SendFailed);
    EXPECT_CODE(conn.LastSendError(), ResultCode::SendFailed);
}

} // namespace
} // namespace rfidlink::llrp
