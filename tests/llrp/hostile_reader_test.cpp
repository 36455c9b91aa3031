// A reader that misbehaves: closes or sends what cannot be framed during
// connect, announces frames of gigabytes, answers twice, keeps quiet after
// an early KEEPALIVE, closes under a waiting transaction, floods buffer
// notices, sends frames that cannot be decoded or status codes of a later
// protocol version. Each case ends with the right status or event at once,
// never after the time-outs that would have hidden it.
#include "llrp/codec/encoder.h"
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"
#include "llrp_wire/loopback_peer.h"
#include "sim/reader_emulator.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <thread>

namespace rfidlink::llrp::testing {
namespace {

std::vector<uint8_t> Header(uint8_t version, uint16_t type, uint32_t length)
{
    std::vector<uint8_t> bytes(kFrameHeaderBytes);
    WriteFrameHeader(bytes.data(), type, length, 1);
    bytes[0] = static_cast<uint8_t>((bytes[0] & 0x03) | (version << 2));
    return bytes;
}

// Accepts one client on a loopback port, sends it `bytes`, then closes or
// keeps the socket open until it is destroyed.
class ScriptedPeer {
public:
    ScriptedPeer(std::vector<uint8_t> bytes, bool closeAfter) : m_bytes(std::move(bytes)), m_close(closeAfter)
    {
        m_thread = std::thread([this] { Serve(); });
    }
    ~ScriptedPeer()
    {
        // Wakes an accept that never got a client.
        ::shutdown(m_peer.listenerFd(), SHUT_RDWR);
        m_done.set_value();
        m_thread.join();
    }
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;
    uint16_t Port() const { return m_peer.port(); }

private:
    void Serve()
    {
        if (!m_peer.Accept())
            return;
        m_peer.Write(m_bytes);
        if (!m_close)
            m_done.get_future().wait();
        m_peer.Hangup();
    }

    std::vector<uint8_t> m_bytes;
    bool m_close;
    LoopbackPeer m_peer;
    std::promise<void> m_done;
    std::thread m_thread;
};

struct ConnectCase {
    const char *name;
    std::vector<uint8_t> bytes;
    bool closeAfter;
    RFID_STATUS status;
    const char *traced; // part of the ERR line that tells why
};

class HostileConnectTest : public SessionTest, public ::testing::WithParamInterface<ConnectCase> {};

// Connect waits for the ConnectionAttemptEvent far longer than any of these
// readers needs to fail: a status other than the time-out proves it did not wait.
TEST_P(HostileConnectTest, FailsAtOnceWithTheConnectionsStatus)
{
    LlrpSessionTimings timings = ShortTimings();
    timings.connectionAttemptWaitMs = GetParam().status == RFID_API_COMMAND_TIMEOUT ? 200 : 60000;
    ScriptedPeer peer(GetParam().bytes, GetParam().closeAfter);
    EXPECT_EQ(Session(timings).openConnection("127.0.0.1", peer.Port()), GetParam().status);
    EXPECT_EQ(LastStatus(), GetParam().status);
    EXPECT_GE(CountLines("ERR", GetParam().traced), 1u) << GetParam().name;
    CloseSession();
}

const ConnectCase kConnectCases[] = {
    {"ClosesBeforeItsAttemptEvent", {}, true, RFID_API_OPEN_CONNECTION_FAILED, "ConnectionAttemptEvent"},
    {"SendsGarbage",
     {'H', 'T', 'T', 'P', '/', '1', '.', '1', ' ', '2', '0', '0', '\r', '\n'},
     false,
     RFID_API_OPEN_CONNECTION_FAILED,
     "ConnectionAttemptEvent"},
    {"SendsVersionTwo", Header(2, 63, 10), false, RFID_API_OPEN_CONNECTION_FAILED, "ConnectionAttemptEvent"},
    {"SendsALengthShorterThanAHeader", Header(1, 63, 5), false, RFID_API_OPEN_CONNECTION_FAILED,
     "ConnectionAttemptEvent"},
    {"AnnouncesFourGigabytes", Header(1, 63, 0xFFFFFFFFu), false, RFID_API_OPEN_CONNECTION_FAILED,
     "4294967295 bytes"},
    {"StaysSilent", {}, false, RFID_API_COMMAND_TIMEOUT, "No response from Reader"},
};

INSTANTIATE_TEST_SUITE_P(Readers, HostileConnectTest, ::testing::ValuesIn(kConnectCases),
                         [](const auto &param) { return std::string(param.param.name); });

// Against a connected session.
class HostileReaderTest : public SessionTest {
protected:
    void Connect(LlrpSessionTimings timings = ShortTimings())
    {
        ASSERT_TRUE(m_emulator.Start());
        ASSERT_EQ(Session(timings).openConnection("127.0.0.1", m_emulator.Port()), RFID_API_SUCCESS);
    }
    void Register(RFID_EVENT_TYPE type, const AppEvent &event)
    {
        Events().SetEventHandle(type, event.handle());
    }
    void TearDown() override
    {
        for (RFID_EVENT_TYPE type : {DISCONNECTION_EVENT, READER_EXCEPTION_EVENT})
            Events().SetEventHandle(type, nullptr);
    }

    sim::ReaderEmulator m_emulator;
};

// A well framed message whose one parameter claims more bytes than the frame
// has: the stream stays in step, but the message cannot be decoded.
std::vector<uint8_t> UndecodableFrame(Msg type, uint32_t messageId, Param parameter)
{
    std::vector<uint8_t> frame(kFrameHeaderBytes);
    WriteFrameHeader(frame.data(), static_cast<uint16_t>(type), kFrameHeaderBytes + 4, messageId);
    const auto number = static_cast<uint16_t>(parameter);
    const uint8_t header[] = {static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number), 0x7F, 0xFF};
    frame.insert(frame.end(), std::begin(header), std::end(header));
    return frame;
}

// An answer with a StatusCode this version has no name for, as a reader of a
// later protocol version sends it.
std::vector<uint8_t> LaterStatusFrame(Msg type, uint32_t messageId, uint16_t code)
{
    Message answer(type, messageId);
    answer.Add(Param::LLRPStatus)
        .Set(Field::StatusCode, code)
        .SetText(Field::ErrorDescription, "later status");
    std::vector<uint8_t> frame;
    EncodeOptions asTheReaderSent;
    asTheReaderSent.checkEnumerations = false;
    EXPECT_TRUE(Encode(answer, frame, asTheReaderSent).ok());
    return frame;
}

TEST_F(HostileReaderTest, AFrameThatCannotBeReadBeforeTheAttemptEventIsDroppedAndConnectGoesOn)
{
    FakeReader reader;
    reader.SetGreetingPrefix(
        UndecodableFrame(Msg::READER_EVENT_NOTIFICATION, 0, Param::ReaderEventNotificationData));
    ASSERT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    EXPECT_EQ(m_session->dropCounters().undecodableFrames, 1u);
    EXPECT_EQ(CountLines("WRN", "READER_EVENT_NOTIFICATION (type 63) with MessageID 0 dropped (1 so far)"),
              1u);
    EXPECT_EQ(m_session->core().connectionState(), Connected);
}

TEST_F(HostileReaderTest, AStatusCodeOfALaterVersionAnsweringTheConnectsGetReportLeavesTheSessionWorking)
{
    FakeReader reader;
    reader.SetRawInterceptor([](const Message &request) -> std::optional<FakeReader::Frames> {
        if (!request.Is(Msg::GET_REPORT))
            return std::nullopt;
        return FakeReader::Frames{LaterStatusFrame(Msg::ERROR_MESSAGE, request.Id(), 112)};
    });
    ASSERT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    EXPECT_EQ(
        m_session->config().getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue),
        RFID_API_SUCCESS);
    EXPECT_EQ(m_session->dropCounters().undecodableFrames, 0u);
    EXPECT_EQ(m_session->core().connectionState(), Connected);
}

struct OddAnswerCase {
    const char *name;
    std::vector<uint8_t> (*answer)(uint32_t messageId);
    RFID_STATUS status;
    const char *traced; // part of the ERR line that tells why
    uint64_t undecodable;
};

const OddAnswerCase kOddAnswers[] = {
    {"CannotBeRead",
     [](uint32_t id) { return UndecodableFrame(Msg::GET_READER_CONFIG_RESPONSE, id, Param::LLRPStatus); },
     RFID_API_UNKNOWN_ERROR, "GET_READER_CONFIG the answer cannot be read", 1},
    {"StatusCodeOfALaterVersion",
     [](uint32_t id) { return LaterStatusFrame(Msg::GET_READER_CONFIG_RESPONSE, id, 112); },
     RFID_API_GET_CONFIG_FAILED, "LLRPStatus code 112: later status", 0},
    {"ErrorMessageWithALaterStatusCode",
     [](uint32_t id) { return LaterStatusFrame(Msg::ERROR_MESSAGE, id, 150); }, RFID_API_GET_CONFIG_FAILED,
     "LLRPStatus code 150: later status", 0},
};

class OddAnswerTest : public HostileReaderTest, public ::testing::WithParamInterface<OddAnswerCase> {};

// Only the one request fails, at once: a response time-out of a minute would
// fail the test had it waited, and the next request is answered as usual.
TEST_P(OddAnswerTest, FailsOnlyItsRequest)
{
    FakeReader reader;
    LlrpSessionTimings timings = ShortTimings();
    timings.responseTimeoutMs = 60000;
    ASSERT_EQ(Session(timings).openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    std::atomic<bool> answered{false};
    reader.SetRawInterceptor([&](const Message &request) -> std::optional<FakeReader::Frames> {
        if (!request.Is(Msg::GET_READER_CONFIG) || answered.exchange(true))
            return std::nullopt;
        return FakeReader::Frames{GetParam().answer(request.Id())};
    });
    EXPECT_EQ(
        m_session->config().getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue),
        GetParam().status);
    EXPECT_GE(CountLines("ERR", GetParam().traced), 1u);
    EXPECT_EQ(m_session->dropCounters().undecodableFrames, GetParam().undecodable);
    EXPECT_EQ(Stats().responseTimeouts, 0u);
    EXPECT_EQ(
        m_session->config().getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue),
        RFID_API_SUCCESS);
    EXPECT_EQ(m_session->core().connectionState(), Connected);
}

INSTANTIATE_TEST_SUITE_P(Readers, OddAnswerTest, ::testing::ValuesIn(kOddAnswers),
                         [](const auto &param) { return std::string(param.param.name); });

TEST_F(HostileReaderTest, ReportsThatCannotBeReadAreDroppedAndTheRestArrive)
{
    Connect();
    AppEvent exception;
    Register(READER_EXCEPTION_EVENT, exception);
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> report = UndecodableFrame(Msg::RO_ACCESS_REPORT, 0, Param::TagReportData);
        bytes.insert(bytes.end(), report.begin(), report.end());
    }
    ASSERT_TRUE(m_emulator.Server().SendRaw(bytes));
    // A fence: the notice after them is read only once they were.
    ASSERT_TRUE(m_emulator.SendReaderException("fence"));
    ASSERT_TRUE(exception.WaitFor(20s));
    EXPECT_EQ(m_session->dropCounters().undecodableFrames, 3u);
    EXPECT_EQ(CountLines("WRN", "RO_ACCESS_REPORT (type 61) with MessageID 0 dropped (3 so far)"), 1u);
    EXPECT_EQ(m_session->core().connectionState(), Connected);
}

TEST_F(HostileReaderTest, AFrameLongerThanTheLimitEndsTheConnectionAsLost)
{
    Connect();
    AppEvent lost;
    Register(DISCONNECTION_EVENT, lost);
    ASSERT_TRUE(
        m_emulator.Server().SendRaw(Header(1, static_cast<uint16_t>(Msg::RO_ACCESS_REPORT), 0xFFFFFFF0u)));
    ASSERT_TRUE(lost.WaitFor(10s));
    EXPECT_EQ(DisconnectionReason(), DISCONNECTION_REASON_CONNECTION_LOST);
    EXPECT_EQ(m_session->core().connectionState(), ReceiveLost);
    EXPECT_EQ(CountLines("WRN", "a frame of 4294967280 bytes exceeds"), 1u);
}

TEST_F(HostileReaderTest, AWaitingTransactionIsWokenByTheLoss)
{
    // Ten waits of a minute each: only the loss can end this transaction in time.
    LlrpSessionTimings timings = ShortTimings();
    timings.responseTimeoutMs = 60000;
    Connect(timings);
    m_emulator.SetSilent(true);
    m_emulator.ClearReceived();
    auto query = std::async(std::launch::async, [&] {
        return m_session->config().getConfigurations(
            GetReaderConfigRequestedData::LLRPConfigurationStateValue);
    });
    // The request is out (and its send done) before the reader goes away.
    ASSERT_TRUE(m_emulator.WaitForMessage(Msg::GET_READER_CONFIG, 10s));
    ASSERT_TRUE(m_emulator.CloseSocket());
    ASSERT_EQ(query.wait_for(20s), std::future_status::ready);
    EXPECT_EQ(query.get(), RFID_API_NO_CONNECTION);
    EXPECT_EQ(m_session->core().connectionState(), ReceiveLost);
    EXPECT_EQ(Stats().responseTimeouts, 0u);
}

TEST_F(HostileReaderTest, AKeepaliveDuringConnectLeavesTheConnectionWatched)
{
    FakeReader reader;
    std::atomic<int> acks{0};
    reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
        if (request.Is(Msg::KEEPALIVE_ACK))
            ++acks;
        if (!request.Is(Msg::SET_READER_CONFIG) || !request.Child(Param::KeepaliveSpec))
            return std::nullopt;
        // A KEEPALIVE before the answer that starts the keep-alive watch, and
        // none after: the reader dies once connected.
        std::vector<Message> answers;
        answers.emplace_back(Msg::KEEPALIVE, 0);
        Message &answer = answers.emplace_back(Msg::SET_READER_CONFIG_RESPONSE, request.Id());
        answer.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
        return answers;
    });
    AppEvent lost;
    Register(DISCONNECTION_EVENT, lost);
    LlrpSessionTimings timings = ShortTimings();
    timings.keepAlivePeriodMs = 100;
    ASSERT_EQ(Session(timings).openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    ASSERT_TRUE(lost.WaitFor(10s)) << "a dead reader must be reported";
    EXPECT_EQ(DisconnectionReason(), DISCONNECTION_REASON_CONNECTION_LOST);
    EXPECT_EQ(m_session->core().connectionState(), KeepAliveLost);
    EXPECT_EQ(acks.load(), 1) << "the early KEEPALIVE is acknowledged";
}

TEST_F(HostileReaderTest, AStaleAnswerRightAfterTheMatchingOneNeverReplacesIt)
{
    FakeReader reader;
    ASSERT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    reader.SetInterceptor([](const Message &request) -> std::optional<std::vector<Message>> {
        if (!request.Is(Msg::GET_READER_CONFIG))
            return std::nullopt;
        std::vector<Message> answers;
        for (uint32_t id : {request.Id(), request.Id() + 500}) {
            Message &answer = answers.emplace_back(Msg::GET_READER_CONFIG_RESPONSE, id);
            answer.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
            answer.Add(Param::LLRPConfigurationStateValue).Set(Field::LLRPConfigurationStateValue, 7u);
        }
        return answers;
    });
    // The session takes whichever it finds first; every time it is its own.
    for (int round = 0; round < 20; ++round) {
        Message request = m_session->core().newRequest(Msg::GET_READER_CONFIG);
        request.Set(Field::RequestedData, GetReaderConfigRequestedData::LLRPConfigurationStateValue);
        std::unique_ptr<Message> response;
        ASSERT_EQ(m_session->core().transact(request, response), RFID_API_SUCCESS) << "round " << round;
        EXPECT_EQ(response->Id(), request.Id());
    }
    EXPECT_EQ(Stats().responseTimeouts, 0u);
}

TEST_F(HostileReaderTest, AFloodOfBufferNoticesAsksForTheReportsOnce)
{
    LlrpSessionTimings timings = ShortTimings();
    timings.responseTimeoutMs = 60000; // the GET_REPORT stays outstanding throughout
    Connect(timings);
    m_emulator.ClearReceived();
    Message notice(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = notice.Add(Param::ReaderEventNotificationData);
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{1});
    data.Add(Param::ReportBufferOverflowErrorEvent);
    const std::vector<uint8_t> one = Frame(notice);
    std::vector<uint8_t> flood;
    for (int i = 0; i < 20000; ++i)
        flood.insert(flood.end(), one.begin(), one.end());
    ASSERT_TRUE(m_emulator.Server().SendRaw(flood));
    // A fence: the answer to a query comes after every notice before it was read.
    EXPECT_EQ(
        m_session->config().getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue),
        RFID_API_SUCCESS);
    AppEvent exception;
    Register(READER_EXCEPTION_EVENT, exception);
    ASSERT_TRUE(m_emulator.SendReaderException("fence"));
    ASSERT_TRUE(exception.WaitFor(20s));
    EXPECT_EQ(m_emulator.CountReceived(Msg::GET_REPORT), 1u);
    const CLlrpFW::DropCounters drops = m_session->dropCounters();
    EXPECT_EQ(drops.queue.droppedNotifications, 0u);
    // Each notice was either merged into a waiting one or handled and found the request outstanding.
    EXPECT_GE(drops.reportRequestsSkipped + drops.queue.coalescedNotifications, 20000u - 1u);
    EXPECT_EQ(m_session->core().connectionState(), Connected);
}

} // namespace
} // namespace rfidlink::llrp::testing
