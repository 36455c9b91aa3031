// Connecting, accepting, reconnecting and disconnecting through the exports,
// against the emulated reader on loopback.
#include "api_fixture.h"

#include <sys/socket.h>

#include <string>
#include <thread>

namespace rfidlink::api::testing {
namespace {

// Exercises the life of a connection handle, from connecting or adopting a socket through loss and
// reconnect to disconnect, including the ways each step is refused. Tests compare the returned
// status with the last error, the registry's reader objects and what the emulator saw. Handles
// passed to Keep, which Connect does itself, are disconnected in TearDown; Forget takes out one
// that the test has already ended. An emulator serves one client at a time, so a test must
// disconnect before it connects to the same emulator again. Two parameterized suites cover failed
// connects and the port and time-out limits.
TEST_F(ApiTest, ConnectsThroughBothEntryPointsEachWithItsOwnWideFlag)
{
    // The emulator serves one client at a time: the second reader is another emulator.
    sim::ReaderEmulator second;
    ASSERT_TRUE(second.Start());
    RFID_HANDLE32 wide = Connect();
    RFID_HANDLE32 narrow = 0;
    ASSERT_EQ(RFID_ConnectA(&narrow, "127.0.0.1", second.Port(), 0, nullptr), RFID_API_SUCCESS);
    Keep(narrow);
    ASSERT_NE(narrow, 0u);
    EXPECT_NE(narrow, wide);

    // The flag belongs to each reader object, so the narrow connect made later must not change the
    // wide one.
    EXPECT_TRUE(Entry(wide)->reader.Data().wideCaller.load());
    EXPECT_FALSE(Entry(narrow)->reader.Data().wideCaller.load());
    EXPECT_STREQ(Entry(narrow)->reader.Data().HostName(), "127.0.0.1");
    EXPECT_EQ(Entry(wide)->reader.Data().port, m_reader.Port());
    // Connect passes a time-out of 0, which is stored as the default of 5000 ms.
    EXPECT_EQ(Entry(wide)->reader.Data().responseTimeoutMs, 5000u);
    EXPECT_EQ(RFID_Disconnect(narrow), RFID_API_SUCCESS);
    Forget(narrow);
}

TEST_F(ApiTest, ConnectionInfoVersionReachesTheReader)
{
    const CONNECTION_INFO info{1, {}};
    const RFID_HANDLE32 handle = Connect(&info);
    EXPECT_EQ(Entry(handle)->reader.Data().Version(), 1u);
}

TEST_F(ApiTest, ConnectsToAReaderThatAnswersVendorMessagesWithErrorMessage)
{
    // The emulator knows no vendor extension (it answers every CUSTOM_MESSAGE
    // with ERROR_MESSAGE); connect still goes all the way through.
    Connect();
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::GET_READER_CAPABILITIES), 1u);
    // Waits instead of counting, because the emulator may take in this message only after the
    // connect call has returned.
    EXPECT_TRUE(m_reader.WaitForMessage(llrp::Msg::ENABLE_EVENTS_AND_REPORTS, 5s));
}

TEST_F(ApiTest, DisconnectEndsTheHandleAndASecondDisconnectGivesInvalidHandle)
{
    const RFID_HANDLE32 handle = Connect();
    ASSERT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
    // Taken off the list at once, as the handle is dead and the calls below expect exactly that.
    Forget(handle);
    EXPECT_EQ(RFID_Disconnect(handle), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_Reconnect(handle), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_ALL), RFID_API_INVALID_HANDLE);
    ERROR_INFO info{};
    EXPECT_EQ(RFID_GetLastErrorInfoW(handle, &info), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(Registry().LookupReader(handle, false), nullptr);
}

// A refused reconnect must not harm the live connection: the status is also kept as the handle's
// last error, and a further call on the handle succeeds.
TEST_F(ApiTest, ReconnectOfAConnectedReaderIsRefusedAndTheHandleStaysUsable)
{
    const RFID_HANDLE32 handle = Connect();
    EXPECT_EQ(RFID_Reconnect(handle), RFID_API_CONNECTION_EXISTS);
    EXPECT_EQ(LastError(handle).statusCode, RFID_API_CONNECTION_EXISTS);
    EXPECT_EQ(RFID_SetTraceLevel(handle, 0), RFID_API_SUCCESS);
}

// The application's event for the reader's disconnection, registered
// directly with the reader's event manager.
class LostConnection {
public:
    // Needs a live handle, because the looked-up reader is used unchecked. Both members, including
    // the event created by its default initializer, are ready before the body registers the event.
    explicit LostConnection(RFID_HANDLE32 handle) : m_entry(Registry().LookupReader(handle, false))
    {
        m_entry->reader.Data().EventManager()->SetEventHandle(DISCONNECTION_EVENT, m_event);
    }
    ~LostConnection()
    {
        // The registration is cleared before the event is closed; in the other order the event
        // manager could signal a closed handle.
        m_entry->reader.Data().EventManager()->SetEventHandle(DISCONNECTION_EVENT, nullptr);
        platform::EventObject::CloseHandle(m_event);
    }
    LostConnection(const LostConnection &) = delete;
    LostConnection &operator=(const LostConnection &) = delete;
    // Returns false when the disconnection is not reported within 10 seconds, so a lost event
    // fails the test instead of hanging it.
    bool Wait() const { return RFID_WaitForEvent(m_event, 10000) == RFID_WAIT_OBJECT_0; }

private:
    ReaderRef m_entry;
    RFID_EVENT_HANDLE m_event = platform::EventObject::CreateHandle(false, false);
};

TEST_F(ApiTest, ReconnectToAReaderThatKeptItsStateOpensTheConnectionAgain)
{
    // This reader keeps its configuration from one client to the next.
    sim::EmulatorOptions options;
    options.keepState = true;
    sim::ReaderEmulator reader(options);
    ASSERT_TRUE(reader.Start());
    RFID_HANDLE32 handle = 0;
    ASSERT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", reader.Port(), 0, nullptr), RFID_API_SUCCESS);
    Keep(handle);
    {
        // Sets up an access sequence as a mark on the reader object that must survive the
        // reconnect. The internal call is made under the reader's own lock, and the braces release
        // that lock before the connection is cut.
        core::CGenericReader &object = Entry(handle)->reader;
        std::lock_guard lock(object.Lock());
        ASSERT_EQ(object.InitializeAccessSequence(), RFID_API_SUCCESS);
    }
    {
        // Registered before the socket closes so that the event cannot be missed, and gone again
        // at the closing brace, before the reconnect.
        LostConnection lost(handle);
        ASSERT_TRUE(reader.CloseSocket());
        ASSERT_TRUE(lost.Wait());
    }
    EXPECT_EQ(RFID_Reconnect(handle), RFID_API_SUCCESS);
    // The first connect counts as one and the reconnect as the second.
    EXPECT_TRUE(reader.WaitForConnections(2, 5s));
    // The same reader object: what the application set up is still there.
    EXPECT_TRUE(Entry(handle)->reader.AccessSequenceInitialized());
    // A refusal here shows that the library regards the reopened connection as up.
    EXPECT_EQ(RFID_Reconnect(handle), RFID_API_CONNECTION_EXISTS);
}

TEST_F(ApiTest, ReconnectToAReaderWhoseStateChangedIsRefusedAndTheHandleStays)
{
    // By default the emulator starts every connection afresh, so its
    // configuration state is not the one the library last knew.
    const RFID_HANDLE32 handle = Connect();
    {
        // Waiting for the event makes sure the library knows of the loss; otherwise the reconnect
        // below could be refused as RFID_API_CONNECTION_EXISTS instead.
        LostConnection lost(handle);
        ASSERT_TRUE(m_reader.CloseSocket());
        ASSERT_TRUE(lost.Wait());
    }
    EXPECT_EQ(RFID_Reconnect(handle), RFID_API_RECONNECT_FAILED);
    EXPECT_EQ(LastError(handle).statusCode, RFID_API_RECONNECT_FAILED);
    // Success shows that the failed reconnect left the handle valid; a dead handle would give
    // RFID_API_INVALID_HANDLE.
    EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
    Forget(handle);
}

// ---------------------------------------------------------------------------
// Failed connects leave no handle and no reader.

struct FailureCase {
    // Selects the peer in the test body and, without its spaces, names the test. A name the body
    // does not recognize falls through to the silent listener, so change both places together.
    const char *name;
    RFID_STATUS expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

class ConnectFailureTest : public ApiTest, public ::testing::WithParamInterface<FailureCase> {};

// Runs a good connect, a failing one and another good one, then looks at the handle values between
// the two good ones.
TEST_P(ConnectFailureTest, ReportsItsStatusLeavesHandleZeroAndNeverReusesTheHandle)
{
    // Held as std::string so that the comparisons below compare text, not pointers.
    const std::string which = GetParam().name;
    // Each case makes its own peer.
    LoopbackSocket closed(false);
    // Nothing calls accept on this socket. The system completes the TCP handshake for the
    // listener, so the open succeeds and the library then waits in vain for the reader's
    // connection attempt event, for the short time set by the fixture.
    LoopbackSocket silent(true);
    sim::EmulatorOptions existsOptions;
    existsOptions.connectionStatus = sim::ConnectionStatus::Exists;
    sim::ReaderEmulator exists(existsOptions);
    std::wstring host = L"127.0.0.1";
    uint16_t port = 0;
    if (which == "nothing listening") {
        // The system has just assigned this port; closing the socket leaves a port where nothing
        // listens.
        port = closed.port();
        closed.Close();
    } else if (which == "host cannot be resolved") {
        // The .invalid domain is reserved and never resolves. The port is the real emulator's, so
        // only the name can make the connect fail.
        host = L"no-such-reader.invalid";
        port = m_reader.Port();
    } else if (which == "connection exists") {
        ASSERT_TRUE(exists.Start());
        port = exists.Port();
    } else {
        port = silent.port(); // listens, accepts, never says a word
    }

    // The emulator serves one client at a time: each connect here is let go before the next.
    const RFID_HANDLE32 before = Connect();
    ASSERT_EQ(RFID_Disconnect(before), RFID_API_SUCCESS);
    Forget(before);
    // Counted after the good connection has ended, so the failed connect must leave this number
    // unchanged.
    const std::size_t readers = Registry().ReaderCount();
    // Starts nonzero, so that the check for 0 proves the failing call wrote the handle.
    RFID_HANDLE32 failed = 0xFFFFFFFFu;
    EXPECT_EQ(RFID_ConnectW(&failed, host.c_str(), port, 0, nullptr), GetParam().expected);
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(Registry().ReaderCount(), readers);

    // Whatever value the failed connect handed out for a moment is dead for good.
    const RFID_HANDLE32 after = Connect();
    // Handle values rise, and the failed connect used up at least one. If before is 7 and the
    // failure took 8, after is 9 and the loop tests 8.
    ASSERT_GT(after, before + 1);
    for (RFID_HANDLE32 value = before + 1; value < after; ++value) {
        EXPECT_EQ(RFID_Reconnect(value), RFID_API_INVALID_HANDLE);
        EXPECT_EQ(RFID_Disconnect(value), RFID_API_INVALID_HANDLE);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Connect, ConnectFailureTest,
    ::testing::Values(FailureCase{"nothing listening", RFID_API_OPEN_CONNECTION_FAILED},
                      FailureCase{"host cannot be resolved", RFID_API_RESOLVE_HOST_FAILED},
                      FailureCase{"connection exists", RFID_API_CONNECTION_EXISTS},
                      FailureCase{"no connection attempt event", RFID_API_COMMAND_TIMEOUT}),
    [](const auto &testInfo) {
        std::string name = testInfo.param.name;
        // GoogleTest allows only letters, digits and underscores in test names, so "nothing
        // listening" becomes "nothinglistening".
        std::erase(name, ' ');
        return name;
    });

// ---------------------------------------------------------------------------
// Port and time-out checks, traced from the start through a test-only
// initial trace level (a new reader otherwise traces nothing).

struct RangeCase {
    // Wider than a real port number, so that 65536 can be passed as it is and is not cut down to
    // 0.
    uint32_t port;    // kEmulatorPort: the emulator's
    uint32_t timeout; // milliseconds
    RFID_STATUS expected;
    std::vector<std::string> errors; // ERR messages in order
};
// Stands in for the port in the table, because the emulator gets its port only when the test
// starts. It lies outside the 16-bit range and so cannot clash with a real port.
constexpr uint32_t kEmulatorPort = 0xFFFFFFFFu;

void PrintTo(const RangeCase &c, std::ostream *out)
{
    *out << "port " << (c.port == kEmulatorPort ? std::string("of the reader") : std::to_string(c.port))
         << ", time-out " << c.timeout;
}

class ConnectRangeTest : public ApiTest, public ::testing::WithParamInterface<RangeCase> {};

// Connects with the row's port and time-out, then compares the errors traced by RFID_ConnectW with
// the expected list, including their order.
TEST_P(ConnectRangeTest, ChecksPortAndTimeoutWithTheirMessages)
{
    // Starts from the current environment so that the fixture's trace folder and short wait stay
    // in force. The level must be set before the connect, because the messages of interest are
    // written during that call.
    core::ReaderEnvironment tracing = core::CurrentReaderEnvironment();
    tracing.initialTraceLevel = RFID_TRACE_LEVEL_ERROR;
    const core::ReaderEnvironment previous = core::SetReaderEnvironment(tracing);

    const RangeCase &c = GetParam();
    RFID_HANDLE32 handle = 0;
    const uint32_t port = c.port == kEmulatorPort ? m_reader.Port() : c.port;
    const RFID_STATUS status = RFID_ConnectW(&handle, L"127.0.0.1", port, c.timeout, nullptr);
    // Keep ignores a handle of 0, so the refused rows need no special case.
    Keep(handle);
    // Restored before any check, so a failing expectation cannot leave tracing switched on for
    // later tests.
    core::SetReaderEnvironment(previous);

    EXPECT_EQ(status, c.expected);
    EXPECT_EQ(handle != 0, status == RFID_API_SUCCESS);
    const TraceFile trace = ReadTraceFile(TracePath("127.0.0.1"));
    std::vector<std::string> errors;
    // Errors traced under other function names are left out, so a row lists only what the entry
    // point itself reported.
    for (const TraceLine &line : trace.lines)
        if (line.tag == "ERR" && line.function == "RFID_ConnectW")
            errors.push_back(line.message);
    EXPECT_EQ(errors, c.errors);
}

// These texts are compared whole with the traced messages, so a change of wording in the library
// has to be made here too.
const std::string kPortMessage = "Parameter out of Range. Port out of range: should be greater than 1024";
const std::string kTimeoutMessage =
    "Parameter out of Range. timeoutMilliseconds is out of range: should be greater than 2 Seconds";
const std::string kLongTimeoutMessage =
    "Parameter out of Range. timeoutMilliseconds is out of range: should be at most 3600 Seconds";

// The rows sit on both sides of each limit: 1999 is refused and 2000 accepted, RFID_MAX_TIMEOUT_MS
// is accepted and one more refused. Port 1023 with time-out 1999 expects two messages, port first,
// so the first failed check must not hide the second. Ten times 429496730 is 4294967300, which
// wraps to 4 in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Connect, ConnectRangeTest,
    ::testing::Values(
        RangeCase{1023, 0, RFID_API_PARAM_OUT_OF_RANGE, {kPortMessage}},
        RangeCase{1, 0, RFID_API_PARAM_OUT_OF_RANGE, {kPortMessage}},
        RangeCase{65536,
                  0,
                  RFID_API_PARAM_OUT_OF_RANGE,
                  {"Parameter out of Range. Port out of range: should be at most 65535"}},
        RangeCase{kEmulatorPort, 1999, RFID_API_PARAM_OUT_OF_RANGE, {kTimeoutMessage}},
        RangeCase{kEmulatorPort, 1, RFID_API_PARAM_OUT_OF_RANGE, {kTimeoutMessage}},
        RangeCase{1023, 1999, RFID_API_PARAM_OUT_OF_RANGE, {kPortMessage, kTimeoutMessage}},
        RangeCase{kEmulatorPort, 2000, RFID_API_SUCCESS, {}},
        RangeCase{kEmulatorPort, 0, RFID_API_SUCCESS, {}},
        RangeCase{kEmulatorPort, RFID_MAX_TIMEOUT_MS, RFID_API_SUCCESS, {}},
        RangeCase{kEmulatorPort, RFID_MAX_TIMEOUT_MS + 1, RFID_API_PARAM_OUT_OF_RANGE, {kLongTimeoutMessage}},
        // The first would ask for a keep-alive every millisecond once ten
        // times it wraps in 32 bits; the second is negative as a socket time-out.
        RangeCase{kEmulatorPort, 429496730, RFID_API_PARAM_OUT_OF_RANGE, {kLongTimeoutMessage}},
        RangeCase{kEmulatorPort, 0x80000000u, RFID_API_PARAM_OUT_OF_RANGE, {kLongTimeoutMessage}},
        RangeCase{1023, 0xFFFFFFFFu, RFID_API_PARAM_OUT_OF_RANGE, {kPortMessage, kLongTimeoutMessage}}),
    [](const auto &testInfo) {
        const RangeCase &c = testInfo.param;
        const std::string port = c.port == kEmulatorPort ? "Reader" : std::to_string(c.port);
        // Gives names such as Port1023Timeout1999 or PortReaderTimeout0. Names must be unique, so
        // two rows may not share both port and time-out.
        return "Port" + port + "Timeout" + std::to_string(c.timeout);
    });

TEST_F(ApiTest, PortOf1024PassesTheCheck)
{
    // Nothing listens there: the check passes and the open fails.
    RFID_HANDLE32 handle = 0;
    LoopbackSocket probe(false);
    const RFID_STATUS status = RFID_ConnectW(&handle, L"127.0.0.1", 1024, 0, nullptr);
    Keep(handle);
    // Only the range check matters here, so any other outcome of the open is accepted.
    EXPECT_NE(status, RFID_API_PARAM_OUT_OF_RANGE);
}

// 2000 is the smallest time-out accepted and is stored unchanged. The 5000 stored for zero is
// checked in the first test of this file.
TEST_F(ApiTest, StoresTheGivenTimeoutAndFiveSecondsForZero)
{
    RFID_HANDLE32 handle = 0;
    ASSERT_EQ(RFID_ConnectW(&handle, L"127.0.0.1", m_reader.Port(), 2000, nullptr), RFID_API_SUCCESS);
    Keep(handle);
    EXPECT_EQ(Entry(handle)->reader.Data().responseTimeoutMs, 2000u);
}

// ---------------------------------------------------------------------------
// Host names and out-pointers.

TEST_F(ApiTest, HostOf260CharactersIsTriedAnd261IsRefusedBeforeAnythingIsMade)
{
    // MAX_PATH is 260 and counts the characters without the terminator here. The longest name
    // passes the length check and fails only at name resolution, while one character more is
    // refused as a bad parameter.
    const std::wstring longest(MAX_PATH, L'a');
    const std::wstring tooLong(MAX_PATH + 1, L'a');
    const std::size_t readers = Registry().ReaderCount();
    RFID_HANDLE32 handle = 0;
    EXPECT_EQ(RFID_ConnectW(&handle, longest.c_str(), m_reader.Port(), 0, nullptr),
              RFID_API_RESOLVE_HOST_FAILED);
    EXPECT_EQ(RFID_ConnectW(&handle, tooLong.c_str(), m_reader.Port(), 0, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(handle, 0u);

    const std::string longestA(MAX_PATH, 'a');
    const std::string tooLongA(MAX_PATH + 1, 'a');
    EXPECT_EQ(RFID_ConnectA(&handle, longestA.c_str(), m_reader.Port(), 0, nullptr),
              RFID_API_RESOLVE_HOST_FAILED);
    EXPECT_EQ(RFID_ConnectA(&handle, tooLongA.c_str(), m_reader.Port(), 0, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(handle, 0u);
    // Neither the failed lookups nor the refused names may leave a reader behind.
    EXPECT_EQ(Registry().ReaderCount(), readers);
}

TEST_F(ApiTest, HostThatIsNotValidTextIsRefusedBeforeAnythingIsMade)
{
    const std::size_t readers = Registry().ReaderCount();
    RFID_HANDLE32 handle = 0;
    // The byte 0xFF never occurs in valid UTF-8, so the name cannot be converted.
    EXPECT_EQ(RFID_ConnectA(&handle, "127.0.0.\xff", m_reader.Port(), 0, nullptr), RFID_API_PARAM_ERROR);
    // 0xD800 is the first half of a surrogate pair with no second half after it, which is not a
    // character on its own.
    const wchar_t surrogate[] = {L'h', static_cast<wchar_t>(0xD800), L'\0'};
    EXPECT_EQ(RFID_ConnectW(&handle, surrogate, m_reader.Port(), 0, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(Registry().ReaderCount(), readers);
}

TEST_F(ApiTest, NullOrEmptyHostMeansLocalhost)
{
    // The emulator listens on 127.0.0.1, which "localhost" resolves to here.
    for (const wchar_t *host : {static_cast<const wchar_t *>(nullptr), L""}) {
        RFID_HANDLE32 handle = 0;
        ASSERT_EQ(RFID_ConnectW(&handle, host, m_reader.Port(), 0, nullptr), RFID_API_SUCCESS);
        Keep(handle);
        EXPECT_EQ(Entry(handle)->hostName, L"localhost");
        // Tracing has to be switched on first, as a new reader writes no trace by default; the
        // file is then named after the substituted host.
        EXPECT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO), RFID_API_SUCCESS);
        EXPECT_TRUE(std::filesystem::exists(TracePath("localhost")));
        // Ends each pass, because the emulator could not serve the second connect while the first
        // is still open.
        EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
        Forget(handle);
    }
}

TEST_F(ApiTest, NullOutPointerGivesInvalidHandle)
{
    EXPECT_EQ(RFID_ConnectW(nullptr, L"127.0.0.1", m_reader.Port(), 0, nullptr), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_ConnectA(nullptr, "127.0.0.1", m_reader.Port(), 0, nullptr), RFID_API_INVALID_HANDLE);
    // Descriptor 0 is only a filler: the expected status shows that the missing out-pointer is
    // reported, not the socket.
    EXPECT_EQ(RFID_AcceptConnection(nullptr, 0, nullptr, nullptr), RFID_API_INVALID_HANDLE);
}

TEST_F(ApiTest, HandleZeroOrNeverIssuedGivesInvalidHandleWithoutTouchingAnyLog)
{
    const RFID_HANDLE32 handle = Connect();
    ASSERT_EQ(RFID_SetTraceLevel(handle, RFID_TRACE_LEVEL_INFO), RFID_API_SUCCESS);
    const std::string traceBefore = ReadFile(TracePath("127.0.0.1"));
    const ERROR_INFO errorBefore = LastError(handle);
    // Reading the last error is itself traced at this level, so the comparison below needs a
    // snapshot taken after it, not the earlier one.
    const std::string traceAfterRead = ReadFile(TracePath("127.0.0.1"));

    // Covers zero, a value far beyond the one just issued, and the largest possible value.
    for (RFID_HANDLE32 bad : {0u, handle + 1000u, 0xFFFFFFFFu}) {
        ERROR_INFO info{};
        ERROR_INFOA infoA{};
        EXPECT_EQ(RFID_Reconnect(bad), RFID_API_INVALID_HANDLE);
        EXPECT_EQ(RFID_Disconnect(bad), RFID_API_INVALID_HANDLE);
        EXPECT_EQ(RFID_SetTraceLevel(bad, RFID_TRACE_LEVEL_ALL), RFID_API_INVALID_HANDLE);
        EXPECT_EQ(RFID_GetLastErrorInfoW(bad, &info), RFID_API_INVALID_HANDLE);
        EXPECT_EQ(RFID_GetLastErrorInfoA(bad, &infoA), RFID_API_INVALID_HANDLE);
        // Both arguments are bad here, and the handle is the one reported.
        EXPECT_EQ(RFID_GetLastErrorInfoW(bad, nullptr), RFID_API_INVALID_HANDLE);
    }
    EXPECT_EQ(ReadFile(TracePath("127.0.0.1")), traceAfterRead);
    EXPECT_NE(traceAfterRead, traceBefore); // the one good call above did trace
    ERROR_INFO errorAfter{};
    ASSERT_EQ(RFID_SetTraceLevel(handle, 0), RFID_API_SUCCESS);
    ASSERT_EQ(RFID_GetLastErrorInfoW(handle, &errorAfter), RFID_API_SUCCESS);
    EXPECT_EQ(errorAfter.statusCode, errorBefore.statusCode);
}

// ---------------------------------------------------------------------------
// Reader-initiated connections.

class AcceptTest : public ApiTest {
protected:
    // The emulator connects out to the test, which accepts the socket.
    int AcceptFromEmulator(sim::ReaderEmulator &emulator, LoopbackSocket &listener)
    {
        // The listener must already be listening, because the emulator dials out to it. The call
        // then blocks until that connection arrives. The returned descriptor belongs to the caller
        // until RFID_AcceptConnection succeeds with it.
        std::string error;
        EXPECT_TRUE(emulator.Start(&error)) << error;
        const int fd = ::accept4(listener.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        EXPECT_GE(fd, 0);
        return fd;
    }
    static sim::EmulatorOptions ConnectingTo(const LoopbackSocket &listener)
    {
        sim::EmulatorOptions options;
        // Makes the emulator open the connection itself, to the listener's port.
        options.connectToPort = listener.port();
        return options;
    }
};

TEST_F(AcceptTest, AdoptsTheSocketTheReaderOpenedAndNamesTheReaderAfterThePeer)
{
    // The listener comes first because the emulator's options need its port.
    LoopbackSocket listener(true);
    sim::ReaderEmulator emulator(ConnectingTo(listener));
    const int fd = AcceptFromEmulator(emulator, listener);
    ASSERT_GE(fd, 0);

    RFID_HANDLE32 handle = 0;
    const ACCEPT_CONNECTION_INFO info{0, 1};
    ASSERT_EQ(RFID_AcceptConnection(&handle, fd, nullptr, &info), RFID_API_SUCCESS);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Entry(handle)->hostName, L"127.0.0.1");
    EXPECT_STREQ(Entry(handle)->reader.Data().HostName(), "127.0.0.1");
    // The peer's port is chosen by the system, so the test can only require that one was recorded.
    EXPECT_NE(Entry(handle)->reader.Data().port, 0u);
    EXPECT_EQ(Entry(handle)->reader.Data().Version(), 1u);
    EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS); // the socket went with the reader
}

TEST_F(AcceptTest, RefusesVersionZeroTimeoutsOutOfRangeAndASocketWithoutPeer)
{
    RFID_HANDLE32 handle = 0;
    // The version is the second field, as the time-out loop below shows; 0 there is refused even
    // though a time-out of 0 is fine.
    const ACCEPT_CONNECTION_INFO versionZero{0, 0};
    EXPECT_EQ(RFID_AcceptConnection(&handle, 0, nullptr, &versionZero), RFID_API_PARAM_ERROR);

    LoopbackSocket unconnected(false);
    // This socket is bound but has no peer, and -1 is no descriptor at all; both give the same
    // status.
    EXPECT_EQ(RFID_AcceptConnection(&handle, unconnected.fd(), nullptr, nullptr), RFID_API_INVALID_SOCKET);
    EXPECT_EQ(RFID_AcceptConnection(&handle, -1, nullptr, nullptr), RFID_API_INVALID_SOCKET);

    LoopbackSocket listener(true);
    sim::ReaderEmulator emulator(ConnectingTo(listener));
    const int fd = AcceptFromEmulator(emulator, listener);
    ASSERT_GE(fd, 0);
    // One socket serves all three rounds, which works only because a refused call leaves it open.
    // The values are just under the minimum, just over the maximum, and one that is negative as a
    // signed 32-bit number.
    for (const uint32_t timeout : {1999u, RFID_MAX_TIMEOUT_MS + 1, 0x80000000u}) {
        const ACCEPT_CONNECTION_INFO info{timeout, 1};
        EXPECT_EQ(RFID_AcceptConnection(&handle, fd, nullptr, &info), RFID_API_PARAM_OUT_OF_RANGE) << timeout;
        EXPECT_EQ(handle, 0u);
    }
    ::close(fd); // a refused socket stays the caller's
}

} // namespace
} // namespace rfidlink::api::testing
