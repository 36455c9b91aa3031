// Connect and disconnect against the emulator and the persistent fake
// reader: client- and reader-initiated connects, the failure statuses,
// reconnect rules, the closing order and the reader's identity.
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"
#include "sim/reader_emulator.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace rfidlink::llrp::testing {
namespace {

// A listening loopback socket that accepts at the kernel and never answers.
class MuteListener {
public:
    // Binds to port 0, since the address is zeroed, which lets the kernel pick a free port;
    // getsockname then reads back which one it was. Once listen has run, the kernel completes
    // connections into the backlog by itself, so a client's connect succeeds even if Accept is
    // never called.
    MuteListener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_fd, 4);
        // getsockname takes the size of the buffer here and writes back the size of the address.
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~MuteListener() { ::close(m_fd); }
    // The destructor closes the descriptor, so a copy would close it a second time, by when the
    // number could belong to another socket.
    MuteListener(const MuteListener &) = delete;
    MuteListener &operator=(const MuteListener &) = delete;
    uint16_t port() const { return m_port; }
    // The next connection made to it, or -1.
    int Accept(std::chrono::milliseconds timeout)
    {
        // Waiting in poll bounds the call: accept4 alone would block for as long as no client
        // came. A timeout and a poll error both give -1.
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(timeout.count())) <= 0)
            return -1;
        // The returned descriptor belongs to the caller; the listener closes only its own
        // listening socket.
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// A loopback port that refuses connections for as long as it is kept: bound
// by a socket that never listens, so that no emulator of a test running
// beside this one can take it, as it could a port merely freed.
class RefusingPort {
public:
    // Reserves a port the kernel picks, without calling listen, so a TCP connect to it is refused.
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The port is read only if both calls succeed; otherwise it stays 0.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(m_fd); }
    RefusingPort(const RefusingPort &) = delete;
    RefusingPort &operator=(const RefusingPort &) = delete;
    uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

// Builds the event notification a reader sends first on a new connection. Without a failure code
// it holds just the timestamp and the connection status; with one, a vendor parameter follows. A
// code of 0 is still a code: the test is whether the optional holds a value, not whether that
// value is nonzero.
Message Greeting(ConnectionAttemptStatusType status, std::optional<uint8_t> failureCode)
{
    Message message(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = message.Add(Param::ReaderEventNotificationData);
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{1});
    data.Add(Param::ConnectionAttemptEvent).Set(Field::Status, status);
    if (failureCode) {
        // The vendor's connection failure reason: ErrorCode, then an empty description.
        const uint8_t bytes[] = {*failureCode, 0, 0};
        // For a failure code of 1 the data is the three bytes 1, 0, 0.
        data.Add(Param::Custom)
            .Set(Field::VendorIdentifier, uint32_t{161})
            .Set(Field::ParameterSubtype, uint32_t{465})
            .SetBytes(Field::Data, bytes);
    }
    return message;
}

// Follows one connect from the caller's side: the state and the capabilities it filled in, the
// messages the emulator received, the trace lines, and the refusal of a second connect.
TEST_F(SessionTest, ClientInitiatedConnectReadsCapabilitiesAndRegisters)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    EXPECT_EQ(session.core().connectionState(), Connected);
    // The product is formed before the integer division, so the fraction is lost only once: a
    // timeout of 1000 ms would give 3333 ms, not 3000.
    EXPECT_EQ(m_global.keepAlivePeriodMs, kResponseTimeoutMs * 10 / 3);

    EXPECT_NE(m_data.capabilitiesResponse.Get(), nullptr);
    EXPECT_EQ(m_data.caps.numAntennas, 4);
    EXPECT_EQ(m_data.caps.numGPIs, 4);
    EXPECT_EQ(m_data.caps.numGPOs, 4);
    EXPECT_EQ(m_data.caps.modelName, L"7000");
    EXPECT_EQ(m_data.caps.firmwareVersion, L"5.2.0");
    EXPECT_EQ(m_data.caps.readerIdType, 0u);
    EXPECT_EQ(m_data.caps.readerId, L"00:16:25:12:34:56");

    // Waits for each type in turn, up to two seconds each. This shows that the messages arrived,
    // not in which order.
    for (Msg type : {Msg::GET_READER_CAPABILITIES, Msg::DELETE_ACCESSSPEC, Msg::DELETE_ROSPEC,
                     Msg::ENABLE_EVENTS_AND_REPORTS, Msg::GET_REPORT})
        EXPECT_TRUE(reader.WaitForMessage(type, 2s)) << static_cast<int>(type);
    // Keep-alive and the report and event settings; the reader without RSSI
    // filtering or tag events is sent no vendor message.
    EXPECT_EQ(reader.CountReceived(Msg::SET_READER_CONFIG), 2u);
    EXPECT_EQ(reader.CountReceived(Msg::CUSTOM_MESSAGE), 0u);

    EXPECT_EQ(CountLines("INF", "Socket Connected"), 1u);
    EXPECT_EQ(CountLines("INF", "Connected"), 2u);
    EXPECT_EQ(CountLines("VER", "ENTER: Sending GET_READER_CAPABILITIES"), 1u);

    // Opening a connected session again is refused and leaves the existing connection as it was.
    EXPECT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_CONNECTION_EXISTS);
    EXPECT_EQ(session.core().connectionState(), Connected);
}

// An emulator in reader-initiated mode that has connected out to the terminal.
struct ReaderThatConnectedOut {
    // Must stay declared before `reader`: members are initialised in this order, and the reader's
    // options read the port of a listener that already exists. In the same way the reader is
    // destroyed first.
    MuteListener terminal;
    // The lambda is called on the spot, since the options must be complete when the emulator is
    // constructed.
    sim::ReaderEmulator reader{[this] {
        sim::EmulatorOptions options;
        options.connectToPort = terminal.port();
        return options;
    }()};
    // Stays -1 if the emulator did not start or did not connect within five seconds, so a test
    // checks it before passing it to acceptConnection.
    int fd = -1;

    ReaderThatConnectedOut()
    {
        if (reader.Start())
            fd = terminal.Accept(5s);
    }
};

// The connection is made by the reader, yet acceptConnection must end where openConnection does:
// connected, with the capabilities read.
TEST_F(SessionTest, ReaderInitiatedConnectAdoptsTheSocket)
{
    ReaderThatConnectedOut peer;
    ASSERT_GE(peer.fd, 0);
    CLlrpFW &session = Session();
    ASSERT_EQ(session.acceptConnection(peer.fd), RFID_API_SUCCESS);
    EXPECT_EQ(session.core().connectionState(), Connected);
    EXPECT_EQ(m_data.caps.numAntennas, 4);
}

TEST_F(SessionTest, ReaderInitiatedConnectTakesReportsLargerThan32KiB)
{
    ReaderThatConnectedOut peer;
    ASSERT_GE(peer.fd, 0);
    CLlrpFW &session = Session();
    ASSERT_EQ(session.acceptConnection(peer.fd), RFID_API_SUCCESS);
    session.core().setCurrentROSpecId(1);

    // A full read cycle of a busy portal: one report of 2000 tags, well over 32 KiB.
    ASSERT_TRUE(peer.reader.SendReportBurst(1, 2000));
    // The report is handled apart from this thread, so its completion is polled for. If ten
    // seconds pass, the loop just ends and the count below fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (session.reportsProcessed() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    // Exactly one: the large report must arrive as a whole, neither lost nor counted in pieces.
    EXPECT_EQ(session.reportsProcessed(), 1u);
    EXPECT_EQ(CountLines("WRN", "recvMessage Error"), 0u);
}

// One way for a connect to fail. The callback puts the endpoint it creates into `keep`, because it
// returns only a host and port and the endpoint must stay alive while the session connects. A
// shared_ptr<void> can hold each kind of endpoint and still destroys it as its real type.
struct FailureCase {
    const char *name;
    RFID_STATUS expected;
    // Starts whatever the session connects to and gives its host and port.
    std::function<std::pair<std::string, uint16_t>(std::vector<std::shared_ptr<void>> &keep)> reader;
};

// Uses EXPECT_TRUE because a googletest assertion that returns at once does not compile in a
// function that returns a value. If the start fails, the test is marked as failed but goes on.
std::shared_ptr<sim::ReaderEmulator> Emulator(sim::ConnectionStatus status)
{
    sim::EmulatorOptions options;
    options.connectionStatus = status;
    auto reader = std::make_shared<sim::ReaderEmulator>(options);
    EXPECT_TRUE(reader->Start());
    return reader;
}

// A fake reader that greets a client with the given status and, if there is one, the vendor's
// failure code.
std::shared_ptr<FakeReader> Greeter(ConnectionAttemptStatusType status, std::optional<uint8_t> code)
{
    auto reader = std::make_shared<FakeReader>();
    reader->SetGreeting(Greeting(status, code));
    return reader;
}

// Runs each failure against a session and an endpoint of its own. The status has to come back from
// openConnection and also be the last one recorded, and the session must not count as connected.
TEST_F(SessionTest, ConnectFailuresReportTheirStatus)
{
    using S = ConnectionAttemptStatusType;
    const FailureCase cases[] = {
        {"nothing listening", RFID_API_OPEN_CONNECTION_FAILED,
         [](auto &keep) {
             auto refusing = std::make_shared<RefusingPort>();
             keep.push_back(refusing);
             return std::pair<std::string, uint16_t>{"127.0.0.1", refusing->port()};
         }},
        {"unresolvable host", RFID_API_RESOLVE_HOST_FAILED,
         [](auto &) {
             // The top-level domain "invalid" is reserved and never resolves, so the port is not
             // used.
             return std::pair<std::string, uint16_t>{"no-such-reader.invalid", 5084};
         }},
        {"connection exists", RFID_API_CONNECTION_EXISTS,
         [](auto &keep) {
             auto reader = Emulator(sim::ConnectionStatus::Exists);
             keep.push_back(reader);
             return std::pair<std::string, uint16_t>{"127.0.0.1", reader->Port()};
         }},
        {"other reason without detail", RFID_API_OPEN_CONNECTION_FAILED,
         [](auto &keep) {
             auto reader = Emulator(sim::ConnectionStatus::Other);
             keep.push_back(reader);
             return std::pair<std::string, uint16_t>{"127.0.0.1", reader->Port()};
         }},
        {"region not configured", RFID_API_REGION_NOT_CONFIGURED,
         [](auto &keep) {
             // This case and the next send the same connection status and differ only in the
             // vendor's code: 1 becomes the region error, 0 the unknown error. The case before
             // them has no vendor detail and gives the plain open failure.
             auto reader = Greeter(S::Failed_Reason_Other_Than_A_Connection_Already_Exists, 1);
             keep.push_back(reader);
             return std::pair<std::string, uint16_t>{"127.0.0.1", reader->Port()};
         }},
        {"other vendor reason", RFID_API_UNKNOWN_ERROR,
         [](auto &keep) {
             auto reader = Greeter(S::Failed_Reason_Other_Than_A_Connection_Already_Exists, 0);
             keep.push_back(reader);
             return std::pair<std::string, uint16_t>{"127.0.0.1", reader->Port()};
         }},
        {"no connection attempt event in time", RFID_API_COMMAND_TIMEOUT,
         [](auto &keep) {
             // The TCP connect itself succeeds through the listener's backlog. What fails is the
             // wait for the reader's first event, hence a timeout and not an open failure.
             auto listener = std::make_shared<MuteListener>();
             keep.push_back(listener);
             return std::pair<std::string, uint16_t>{"127.0.0.1", listener->port()};
         }},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Lives for one pass of the loop, so the endpoint is released only after CloseSession has
        // run.
        std::vector<std::shared_ptr<void>> keep;
        auto [host, port] = c.reader(keep);
        LlrpSessionTimings timings = ShortTimings();
        // Keeps the case that waits for an event that never comes down to about 200 ms.
        timings.connectionAttemptWaitMs = 200;
        CLlrpFW &session = Session(timings);
        EXPECT_EQ(session.openConnection(host, port), c.expected);
        EXPECT_EQ(LastStatus(), c.expected);
        EXPECT_NE(session.core().connectionState(), Connected);
        CloseSession();
    }
}

// Of the statuses tried here, this one does not make the connect fail, although it is not the
// success value.
TEST_F(SessionTest, ConnectionAttemptStatusAnotherAttemptCountsAsSuccess)
{
    FakeReader reader;
    reader.SetGreeting(Greeting(ConnectionAttemptStatusType::Another_Connection_Attempted, std::nullopt));
    EXPECT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
}

// Takes one session through three reconnects: to an unchanged reader, to one whose configuration
// state moved on, and to one that cannot report its state. Only the first succeeds; after the
// other two the session is still ReceiveLost.
TEST_F(SessionTest, ReconnectNeedsTheSameConfigurationState)
{
    FakeReader reader;
    std::atomic<int> capabilityQueries{0};
    // Returning nullopt only observes the request and leaves the answer to the fake reader.
    reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
        if (request.Is(Msg::GET_READER_CAPABILITIES))
            ++capabilityQueries;
        return std::nullopt;
    });
    AppEvent lost;
    Events().SetEventHandle(DISCONNECTION_EVENT, lost.handle());
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    // The session and the reader must agree here, since this value is what a reconnect compares.
    EXPECT_EQ(session.core().configStateValue(), reader.ConfigStateValue());

    // The reader goes away and comes back unchanged: the session carries on.
    reader.DropClient();
    // The session has to notice the loss before the next connect, because a session that still
    // counts as connected answers RFID_API_CONNECTION_EXISTS.
    ASSERT_TRUE(lost.WaitFor(5s));
    EXPECT_EQ(DisconnectionReason(), DISCONNECTION_REASON_CONNECTION_LOST);
    EXPECT_EQ(session.core().connectionState(), ReceiveLost);
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    EXPECT_EQ(session.core().connectionState(), Connected);
    // Still the one query of the first connect: a reconnect to an unchanged reader does not read
    // the capabilities again.
    EXPECT_EQ(capabilityQueries.load(), 1);

    // Somebody else changed the reader meanwhile: refused, the session stays lost.
    reader.DropClient();
    ASSERT_TRUE(lost.WaitFor(5s));
    reader.BumpConfigState();
    EXPECT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_RECONNECT_FAILED);
    EXPECT_EQ(session.core().connectionState(), ReceiveLost);
    EXPECT_EQ(
        CountLines("ERR", "Reader State is different from previous connection state. Cannot Reconnect."), 1u);

    // Nor does a reconnect go on when the reader cannot tell its state.
    reader.SetInterceptor([](const Message &request) -> std::optional<std::vector<Message>> {
        // Replaces the counting interceptor. Only the configuration query gets the device error;
        // other requests are answered as usual, so the failure can be put down to that query.
        if (!request.Is(Msg::GET_READER_CONFIG))
            return std::nullopt;
        Message answer(Msg::GET_READER_CONFIG_RESPONSE, request.Id());
        answer.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::R_DeviceError);
        std::vector<Message> answers;
        answers.push_back(std::move(answer));
        return answers;
    });
    EXPECT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_GET_CONFIG_FAILED);
    EXPECT_EQ(session.core().connectionState(), ReceiveLost);
    // `lost` is a local object, so its handle is taken out of the registration before it is
    // destroyed.
    Events().SetEventHandle(DISCONNECTION_EVENT, nullptr);
}

// Checks the disconnect in three ways: the order of its steps in the trace, the silence on the
// wire, and the refusal of whatever is tried afterwards.
TEST_F(SessionTest, DisconnectClosesWithoutMessagesAndASecondOneChangesNothing)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    // Drops the messages of the connect, so that the list checked at the end holds only what
    // closing sent.
    reader.ClearReceived();

    EXPECT_EQ(session.updateConnectionState(Closing), RFID_API_SUCCESS);
    EXPECT_EQ(session.core().connectionState(), Closed);
    EXPECT_EQ(CountLines("INF", "Connection closed with the Host - Reason : 7"), 1u);

    // The closing order: registrations (nothing to undo once closing), the
    // receive and processing threads, then the keep-alive thread.
    const TraceFile trace = Trace();
    const std::vector<std::string> steps = {"CLlrpFW::deregisterNotificationsAndCleanup",
                                            "CLlrpFW::stopThreadsAndEvents",
                                            "CLlrpFW::closeKeepAliveMonitorThread"};
    std::vector<std::string> order;
    for (const TraceLine &line : trace.lines) {
        // A step counts by its ENTER line alone. The line that reports the closed connection is
        // recorded under the name of the function that wrote it.
        bool step =
            line.message == "ENTER" && std::find(steps.begin(), steps.end(), line.function) != steps.end();
        if (step || line.message.rfind("Connection closed", 0) == 0)
            order.push_back(line.function);
    }
    // The last entry comes from the "Connection closed" line. The ENTER line of
    // updateConnectionState is not among the steps, so the fact that this function was entered
    // first does not show in the list.
    const std::vector<std::string> expected = {
        "CLlrpFW::deregisterNotificationsAndCleanup", "CLlrpFW::stopThreadsAndEvents",
        "CLlrpFW::closeKeepAliveMonitorThread", "CLlrpFW::updateConnectionState"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(session.updateConnectionState(Closing), RFID_API_NO_CONNECTION);
    EXPECT_EQ(session.core().connectionState(), Closed);
    // Nothing is sent on the way out, not even CLOSE_CONNECTION.
    EXPECT_TRUE(reader.Received().empty());

    std::unique_ptr<Message> response;
    // With the session closed, a request ends with a status of its own and does not wait for an
    // answer.
    EXPECT_EQ(session.core().transact(session.core().newRequest(Msg::GET_READER_CONFIG), response),
              RFID_API_NO_CONNECTION);
}

TEST_F(SessionTest, DisconnectFromAnUnreachableReaderEndsEveryThread)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    // Set only after the connect, which needs the reader's answers.
    reader.SetSilent(true);
    // The disconnect returns only once the receive, processing and keep-alive
    // threads are joined; a hang here is the failure.
    EXPECT_EQ(session.updateConnectionState(Closing), RFID_API_SUCCESS);
    EXPECT_EQ(CountLines("INF", "m_deregisterKeepAliveEventHandle signaled"), 1u);
    CloseSession();
}

// Reads the identity from made-up configuration answers, one for each case, on a single
// connection.
TEST_F(SessionTest, ReaderIdentityOfMacAndEpcReaders)
{
    FakeReader reader;
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);

    struct IdCase {
        uint16_t type;
        std::vector<uint8_t> id;
        RFID_STATUS status;
        std::wstring text;
    };
    // In the first case the middle bytes FF FE are dropped from the eight, which leaves
    // 00:11:22:33:44:55. The second already has just six bytes and is refused, with an empty text.
    // In the third, type 1, the bytes are taken as characters, giving RD7.
    const IdCase cases[] = {
        {0, {0x00, 0x11, 0x22, 0xFF, 0xFE, 0x33, 0x44, 0x55}, RFID_API_SUCCESS, L"00:11:22:33:44:55"},
        {0, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}, RFID_API_GET_CONFIG_FAILED, L""},
        {1, {'R', 'D', '7'}, RFID_API_SUCCESS, L"RD7"},
    };
    for (const IdCase &c : cases) {
        reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
            if (!request.Is(Msg::GET_READER_CONFIG))
                return std::nullopt;
            Message answer(Msg::GET_READER_CONFIG_RESPONSE, request.Id());
            answer.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
            answer.Add(Param::Identification).Set(Field::IDType, c.type).SetBytes(Field::ReaderID, c.id);
            std::vector<Message> answers;
            answers.push_back(std::move(answer));
            return answers;
        });
        // Empties the stored configuration, so that GetReaderID cannot answer from the previous
        // case and has to ask the reader.
        m_data.readerConfig.Replace(nullptr);
        // None of the cases uses 99, so the check below shows that the type was written, even in
        // the case that fails.
        uint32_t type = 99;
        std::wstring text;
        EXPECT_EQ(session.config().GetReaderID(type, text), c.status);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(text, c.text);
    }
    EXPECT_EQ(CountLines("ERR", "Invalid MAC Length: 6"), 1u);
}

// Calls the cleanup directly on an open connection, where, unlike during a disconnect, it does
// send messages to the reader.
TEST_F(SessionTest, UndoingTheRegistrationsWhileConnected)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    CLlrpFW &session = Session();
    // Before any connect there is nothing to undo, and the call says so by its status.
    EXPECT_EQ(session.deregisterNotificationsAndCleanup(), RFID_API_NO_CONNECTION);
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    reader.ClearReceived();
    const uint32_t before = session.core().configStateValue();
    ASSERT_EQ(session.deregisterNotificationsAndCleanup(), RFID_API_SUCCESS);
    // Keep-alive, antenna events, GPI events, reports and events; then the specs.
    std::vector<Msg> sent;
    for (const sim::ReceivedMessage &message : reader.Received())
        sent.push_back(message.type);
    const std::vector<Msg> expected = {Msg::SET_READER_CONFIG, Msg::SET_READER_CONFIG, Msg::SET_READER_CONFIG,
                                       Msg::SET_READER_CONFIG, Msg::DELETE_ACCESSSPEC, Msg::DELETE_ROSPEC};
    EXPECT_EQ(sent, expected);
    // Each of the six messages above raises the value by one, four settings and two deletions:
    // from 10 it would go to 16.
    EXPECT_EQ(session.core().configStateValue(), before + 6);
    // The keep-alive thread ended with the keep-alive registration.
    EXPECT_EQ(CountLines("INF", "m_deregisterKeepAliveEventHandle signaled"), 1u);
}

TEST_F(SessionTest, ConnectSucceedsWhenTheReaderRefusesVendorMessages)
{
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    // A reader that says it has tag events and RSSI filtering but rejects
    // the vendor messages and parameters.
    m_data.caps.tagEventReportingSupported = true;
    // Both flags are set before connecting, since they make the session send its vendor requests;
    // without them the first test of this file sees no CUSTOM_MESSAGE.
    m_data.caps.rssiFilterSupported = true;
    CLlrpFW &session = Session();
    ASSERT_EQ(session.openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    EXPECT_EQ(session.core().connectionState(), Connected);
    // Shows that a vendor message really went out, without which the checks of its refusal would
    // prove nothing.
    EXPECT_TRUE(reader.WaitForMessage(Msg::CUSTOM_MESSAGE, 2s));
    // The reader's ERROR_MESSAGE answered the purge with M_UnsupportedMessage.
    EXPECT_GE(CountLines("ERR", "no vendor extensions on this reader"), 1u);
    // The refused filter is not logged as a failure, and it must not be marked active either, as
    // the reader does no filtering.
    EXPECT_EQ(CountLines("ERR", "setQuonRSSIFilter failed"), 0u);
    EXPECT_FALSE(m_data.rssiFilterActive.load());
}

} // namespace
} // namespace rfidlink::llrp::testing
