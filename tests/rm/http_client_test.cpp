// The reader-management HTTP client against real HTTP and HTTPS servers on
// the loopback interface: what reaches the server, what comes back, TLS
// verification with a CA of the test's own, the proxy setting, and failures.
#include "rm/http_client.h"

#include "platform/registry_store.h"
#include "platform/temp_folder.h"
#include "support/raw_http_peer.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using rfidlink::platform::RegistryRoot;
using rfidlink::platform::RegistryStore;
using rfidlink::rm::CHttpClient;
using rfidlink::rm::HttpClientSettings;
using rfidlink::testing::RawHttpPeer;
using namespace std::chrono_literals;

namespace {

// Tests point a CHttpClient at a server in their own process and compare what both ends saw. The
// client is driven in a fixed order, Open, OpenRequest, Send and then ReadResponse; a call returns
// 0 on success and -1 on failure, and the code and text of a failure are then asked of the client.
// TestServer answers on threads of its own and records requests under a mutex, so tests work on
// copies of that record. The fixture supplies time-outs and a registry in a temporary folder, from
// which the proxy setting is read. The HTTPS fixture adds certificates shared by its whole suite.
constexpr const wchar_t *kReaderKey = L"Software\\VARNOK\\RFID\\Devices\\Reader00";

// What a server saw of one request.
struct SeenRequest {
    std::string method;
    std::string target;
    std::string path;
    std::string query;
    std::string version;
    std::string agent;
    std::string body;
    int remotePort = 0;
};

// A cpp-httplib server (plain or TLS) on an ephemeral loopback port, answering
// every GET and POST with what `reply` returns and recording each request.
class TestServer {
public:
    using Reply = std::function<std::string(const httplib::Request &)>;

    // Without a second argument the server is a plain one. The HTTPS test passes an SSLServer, and
    // the rest of the class handles both through the base pointer.
    explicit TestServer(Reply reply, std::unique_ptr<httplib::Server> server = nullptr)
        : m_server(server ? std::move(server) : std::make_unique<httplib::Server>())
    {
        // The reply function moves into the handler, and the handler is then copied into the GET
        // and the POST route, so state that a reply changes must be captured by reference.
        auto handler = [this, reply = std::move(reply)](const httplib::Request &request,
                                                        httplib::Response &response) {
            {
                // Handlers run on the server's threads, hence the lock. The scope ends before the
                // reply is made, so a reply that blocks does not hold up Seen(). The record is
                // also written before the client can get its answer, so a test may look at it as
                // soon as ReadResponse returns.
                std::lock_guard lock(m_mutex);
                // Of the query only the page parameter is kept; it is an empty string when the
                // request has none.
                m_seen.push_back({request.method, request.target, request.path,
                                  request.get_param_value("page"), request.version,
                                  request.get_header_value("User-Agent"), request.body, request.remote_port});
            }
            response.set_content(reply(request), "text/plain");
        };
        m_server->Get(".*", handler);
        m_server->Post(".*", handler);
        // The socket listens once bound; the accept loop then takes what is queued.
        m_port = m_server->bind_to_any_port("127.0.0.1");
        // Binding is done on the constructing thread, so the port is known before the accept loop
        // moves to its own thread.
        m_thread = std::thread([this] { m_server->listen_after_bind(); });
        // stop() only ends a loop that has begun.
        while (m_port > 0 && !m_server->is_running())
            std::this_thread::yield();
    }
    ~TestServer()
    {
        // The loop has to be stopped before the join, which would otherwise never return.
        // Destroying a thread that is still joinable would end the process.
        m_server->stop();
        m_thread.join();
    }
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    uint16_t Port() const { return static_cast<uint16_t>(m_port); }
    // Returns a copy taken under the lock, so a test can go through it while further requests are
    // recorded.
    std::vector<SeenRequest> Seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::unique_ptr<httplib::Server> m_server;
    int m_port = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<SeenRequest> m_seen;
};

// The prefix lets one comparison show both that the body went up whole and that the answer came
// down.
std::string Echo(const httplib::Request &request)
{
    return "echo:" + request.body;
}

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // Restores in reverse order because a name can be set more than once. The CA test first
    // removes RFIDLINK_CA_FILE and then sets it, which saves two entries; the older one holds the
    // value from before the test and must be put back last.
    ~Environment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            // An empty optional means the variable did not exist, which is not the same as an
            // empty value, so it is removed again.
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string &name, const std::optional<std::string> &value)
    {
        // The pointer from getenv may become invalid with the next setenv, so the old text is
        // copied before anything changes.
        const char *old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// ResponseLength includes the terminator and may be more than the text needs, so the buffer gets
// that size and is then cut at the first null. An empty reply has length 1 and gives an empty
// string.
std::wstring ResponseText(const CHttpClient &client)
{
    std::wstring text(client.ResponseLength(), L'\0');
    client.CopyResponse(text.data(), text.size());
    text.resize(std::wcslen(text.c_str()));
    return text;
}

// Narrows character by character with a cast, which keeps ASCII only. That is enough for the
// fragments the tests look for.
std::string ErrorText(const CHttpClient &client)
{
    std::string text;
    for (const wchar_t *c = client.LastErrorText(); *c != L'\0'; ++c)
        text += static_cast<char>(*c);
    return text;
}

class HttpClientTest : public ::testing::Test {
protected:
    // The client gets a pointer to the fixture's registry, so it must not outlive the fixture; the
    // tests keep their clients as locals.
    HttpClientSettings Settings(uint16_t port)
    {
        HttpClientSettings settings;
        settings.connectTimeout = std::chrono::milliseconds(5000);
        settings.transferTimeout = std::chrono::milliseconds(20000);
        settings.port = port;
        settings.registry = &m_registry;
        return settings;
    }
    // Creates the key even when there is no value, so nullopt stands for a key without HTTPProxy
    // and not for a missing key. It does not delete a value that is already there.
    void SetProxy(const std::optional<std::wstring> &value)
    {
        auto key = m_registry.CreateKey(RegistryRoot::LocalMachine, kReaderKey);
        ASSERT_TRUE(key.ok());
        if (value) {
            ASSERT_EQ(m_registry.SetString(key.value, L"HTTPProxy", *value),
                      rfidlink::platform::RegistryStatus::Ok);
        }
    }
    // Open, OpenRequest and Send of one request; ReadResponse is left to the test.
    static void Request(CHttpClient &client, int32_t mode, const wchar_t *host, const wchar_t *path,
                        const std::wstring &body, bool secure = false)
    {
        // A failed ASSERT leaves only this helper. The test that called it goes on to its next
        // statement with the failure recorded.
        ASSERT_EQ(client.Open(mode, host, secure), 0) << ErrorText(client);
        ASSERT_EQ(client.OpenRequest(path), 0) << ErrorText(client);
        // The length counts wide characters without the terminator, not the UTF-8 bytes that go
        // out.
        ASSERT_EQ(client.Send(body.c_str(), body.size()), 0) << ErrorText(client);
    }

    // Must stay declared before the registry, whose database file lies in this folder: it is then
    // created first and removed last.
    TempFolder m_folder;
    RegistryStore m_registry{m_folder.path() / "registry.db"};
};

TEST_F(HttpClientTest, PostsBodiesWholeToControl)
{
    TestServer server(Echo);
    // The final e of the UTF-8 bytes stands in a literal of its own because a hex escape takes in
    // all hex digits that follow; written together, \x9Fe would be read as one number.
    struct Case {
        std::wstring body;
        std::string bytes; // as the server must receive it
    };
    // 2048 characters fill the sender's small buffer; 2049 do not fit it.
    for (const Case &c :
         {Case{L"<command/>", "<command/>"}, Case{std::wstring(2048, L'a'), std::string(2048, 'a')},
          Case{std::wstring(2049, L'b'), std::string(2049, 'b')},
          Case{L"Gr\u00FC\u00DFe", "Gr\xC3\xBC\xC3\x9F"
                                   "e"}}) {
        CHttpClient client(Settings(server.Port()));
        // In POST mode the path is not used: the server must see /Control whatever is passed here.
        Request(client, CHttpClient::ModePost, L"127.0.0.1", L"ignored/path", c.body);
        ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
        // The server returns the UTF-8 bytes it got, so comparing with the wide body also covers
        // the conversion back.
        EXPECT_EQ(ResponseText(client), L"echo:" + c.body);
        const auto seen = server.Seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().method, "POST");
        EXPECT_EQ(seen.back().path, "/Control");
        EXPECT_EQ(seen.back().version, "HTTP/1.0");
        EXPECT_EQ(seen.back().agent, "RFIDHTTPClient");
        EXPECT_EQ(seen.back().body, c.bytes);
    }
}

// In GET mode the path counts. A missing leading slash is added, so info.htm arrives as /info.htm,
// and the text after the question mark arrives as a query. The blank in the third path has to be
// encoded on the way, as a raw one would split the request line; the server shows it decoded.
TEST_F(HttpClientTest, GetsPages)
{
    struct Case {
        const wchar_t *path;
        const char *expectedPath;
        const char *expectedPage;
    };
    TestServer server([](const httplib::Request &request) { return "page " + request.path; });
    for (const Case &c : {Case{L"/cgi-bin/status.cgi?page=2", "/cgi-bin/status.cgi", "2"},
                          Case{L"info.htm", "/info.htm", ""}, Case{L"/a b.htm", "/a b.htm", ""}}) {
        CHttpClient client(Settings(server.Port()));
        Request(client, CHttpClient::ModeGet, L"127.0.0.1", c.path, L"");
        ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
        const auto seen = server.Seen();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().method, "GET") << c.expectedPath;
        EXPECT_EQ(seen.back().path, c.expectedPath);
        EXPECT_EQ(seen.back().query, c.expectedPage);
        EXPECT_EQ(client.Response(), std::string("page ") + c.expectedPath);
    }
}

// An empty body is a success for ReadResponse, yet HasResponse is false. The length is still 1, so
// a caller who allocates by it has room for the terminator.
TEST_F(HttpClientTest, EmptyReplyLeavesNoResponse)
{
    TestServer server([](const httplib::Request &) { return std::string(); });
    CHttpClient client(Settings(server.Port()));
    Request(client, CHttpClient::ModePost, L"127.0.0.1", L"", L"<command/>");
    ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
    EXPECT_FALSE(client.HasResponse());
    EXPECT_EQ(client.ResponseLength(), 1u);
    EXPECT_EQ(ResponseText(client), L"");
}

// In the second case the byte FF cannot occur in UTF-8 and the C3 at the end lacks its second
// byte; each becomes one U+FFFD and the letters around them stay. Response() still returns the
// bytes as they came.
TEST_F(HttpClientTest, RepliesBecomeWideTextWithBadBytesReplaced)
{
    struct Case {
        std::string reply;
        std::wstring text;
    };
    for (const Case &c : {Case{"Gr\xC3\xBC\xC3\x9F"
                               "e",
                               L"Gr\u00FC\u00DFe"},
                          Case{"a\xFF"
                               "b\xC3",
                               L"a\uFFFDb\uFFFD"},
                          Case{"\xE2\x82\xAC\xF0\x9F\x93\xA1", L"\u20AC\U0001F4E1"}}) {
        // The lambda refers to the current case. The server lives inside the loop body and has
        // stopped before the next case begins.
        TestServer server([&](const httplib::Request &) { return c.reply; });
        CHttpClient client(Settings(server.Port()));
        Request(client, CHttpClient::ModeGet, L"127.0.0.1", L"/", L"");
        ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
        EXPECT_EQ(client.Response(), c.reply);
        EXPECT_EQ(ResponseText(client), c.text);
        // Only a lower bound is asked for. The first text has 5 characters, so the length must be
        // at least 6 with the terminator.
        EXPECT_GE(client.ResponseLength(), c.text.size() + 1);
    }
}

// Open is called once, and the three steps after it are repeated for every body. The server sees
// the client's port, which belongs to one TCP connection, so the same number in all three requests
// means that the connection was reused.
TEST_F(HttpClientTest, KeepsTheConnectionBetweenRequests)
{
    TestServer server(Echo);
    CHttpClient client(Settings(server.Port()));
    ASSERT_EQ(client.Open(CHttpClient::ModePost, L"127.0.0.1", false), 0) << ErrorText(client);
    for (const wchar_t *body : {L"first", L"second", L"third"}) {
        // A null path is accepted here because POST does not use it.
        ASSERT_EQ(client.OpenRequest(nullptr), 0) << ErrorText(client);
        ASSERT_EQ(client.Send(body, std::wcslen(body)), 0) << ErrorText(client);
        ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
        EXPECT_EQ(ResponseText(client), std::wstring(L"echo:") + body);
    }
    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].remotePort, seen[0].remotePort);
    EXPECT_EQ(seen[2].remotePort, seen[0].remotePort);
}

// The bound is inclusive: 1024 bytes are delivered and 1025 are refused.
TEST_F(HttpClientTest, RefusesAReplyAboveTheBound)
{
    constexpr std::size_t kBound = 1024;
    for (const std::size_t size : {kBound, kBound + 1}) {
        TestServer server([&](const httplib::Request &) { return std::string(size, 'x'); });
        HttpClientSettings settings = Settings(server.Port());
        settings.maxResponseBytes = kBound;
        CHttpClient client(settings);
        Request(client, CHttpClient::ModePost, L"127.0.0.1", L"", L"<command/>");
        if (size <= kBound) {
            ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
            EXPECT_EQ(client.Response().size(), size);
        } else {
            // Send has already succeeded in Request, so the refusal comes from ReadResponse, and
            // no partial reply is left behind.
            EXPECT_EQ(client.ReadResponse(), -1);
            EXPECT_FALSE(client.HasResponse());
            EXPECT_EQ(client.LastErrorCode(), CURLE_FILESIZE_EXCEEDED);
            // Searching backwards from position 0 can match only at the start, so this is a test
            // for a prefix. The tests below use it in the same way. 63 is the value of
            // CURLE_FILESIZE_EXCEEDED.
            EXPECT_EQ(ErrorText(client).rfind("InternetReadFile error code: 63\nMessage: ", 0), 0u)
                << ErrorText(client);
            EXPECT_NE(ErrorText(client).find("reply larger than 1024 bytes"), std::string::npos);
        }
    }
}

TEST_F(HttpClientTest, RefusedConnectionFailsTheSend)
{
    // A bound socket that does not listen: connections to it are refused.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(blocker, 0);
    // The port stays 0, so bind lets the system choose a free one and getsockname reads it back.
    // The socket is kept open until Send has returned, so no other program can start listening on
    // that port meanwhile.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(blocker, reinterpret_cast<sockaddr *>(&address), &length), 0);

    CHttpClient client(Settings(ntohs(address.sin_port)));
    ASSERT_EQ(client.Open(CHttpClient::ModePost, L"127.0.0.1", false), 0);
    ASSERT_EQ(client.OpenRequest(L""), 0);
    // The connection is attempted only here: Open and OpenRequest succeed although nobody listens.
    EXPECT_EQ(client.Send(L"<command/>", 10), -1);
    ::close(blocker);
    EXPECT_EQ(client.LastErrorCode(), CURLE_COULDNT_CONNECT);
    const std::string text = ErrorText(client);
    EXPECT_EQ(text.rfind("HttpSendRequest error code: 7\nMessage: Couldn't connect to server\n", 0), 0u)
        << text;
    // The fixed message names no port, so this shows that the more detailed text about the attempt
    // follows it.
    EXPECT_NE(text.find(std::to_string(ntohs(address.sin_port))), std::string::npos) << text;
}

TEST_F(HttpClientTest, TransferTimeOutEndsAStalledReply)
{
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Holds the reply back until the test ends. The condition is checked under the mutex, so
    // neither a spurious wake-up nor a release that comes before the wait does harm.
    TestServer server([&](const httplib::Request &) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return release; });
        return std::string("late");
    });
    // Declared after the server and therefore destroyed before it. The waiting handler is let go
    // first; otherwise the server's destructor would wait for a handler that never returns. Being
    // a destructor, it also runs when an ASSERT leaves the test early.
    struct Releaser {
        std::mutex &mutex;
        std::condition_variable &released;
        bool &release;
        ~Releaser()
        {
            std::lock_guard lock(mutex);
            release = true;
            released.notify_all();
        }
    } releaser{mutex, released, release};

    HttpClientSettings settings = Settings(server.Port());
    // The reply cannot come before the test ends, so only this limit can end the call. Send itself
    // waits for the reply and reports the time-out; ReadResponse is not reached.
    settings.transferTimeout = std::chrono::milliseconds(200);
    CHttpClient client(settings);
    ASSERT_EQ(client.Open(CHttpClient::ModePost, L"127.0.0.1", false), 0);
    ASSERT_EQ(client.OpenRequest(L""), 0);
    EXPECT_EQ(client.Send(L"<command/>", 10), -1);
    EXPECT_EQ(client.LastErrorCode(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_EQ(ErrorText(client).rfind("HttpSendRequest error code: 28\n", 0), 0u) << ErrorText(client);
}

// A reader that takes the connection and never answers: the request goes
// out once and the call ends with the one time-out that applies (the
// transfer's once the request is sent, the connection's while a TLS
// handshake with a plain port never completes). Sending it again could make
// the reader act twice.
TEST_F(HttpClientTest, ASilentReaderIsAskedOnce)
{
    struct Case {
        const char *name;
        bool secure;
        std::chrono::milliseconds connectTimeout;
        std::chrono::milliseconds transferTimeout;
        std::size_t requests; // that reach the reader whole
    };
    // The limit that should apply is 300 ms and the other is 20 s. Both rows end with the same
    // error code, so it is the number of whole requests, 1 against 0, that tells them apart.
    for (const Case &c :
         {Case{"plain", false, 20s, 300ms, 1}, Case{"TLS to a plain port", true, 300ms, 20s, 0}}) {
        SCOPED_TRACE(c.name);
        RawHttpPeer reader;
        ASSERT_NE(reader.Port(), 0);
        HttpClientSettings settings = Settings(reader.Port());
        settings.connectTimeout = c.connectTimeout;
        settings.transferTimeout = c.transferTimeout;
        CHttpClient client(settings);
        ASSERT_EQ(client.Open(CHttpClient::ModePost, L"127.0.0.1", c.secure), 0) << ErrorText(client);
        ASSERT_EQ(client.OpenRequest(L""), 0);
        EXPECT_EQ(client.Send(L"<restart/>", 10), -1);
        EXPECT_EQ(client.LastErrorCode(), CURLE_OPERATION_TIMEDOUT) << ErrorText(client);
        // Also 1 with TLS, since the TCP connection is accepted and only the handshake stalls. A
        // second connection would mean that the client had tried again.
        EXPECT_EQ(reader.Connections(), 1u);
        EXPECT_EQ(reader.Requests().size(), c.requests);
    }
}

// A stop asked for from another thread ends a Send that waits for a reply
// the reader holds back, however long the transfer time-out is.
TEST_F(HttpClientTest, AStopEndsASendWaitingForTheReply)
{
    // Held in an optional so that the test can destroy the peer, and with it the connection,
    // before the end of its scope.
    std::optional<RawHttpPeer> reader(std::in_place);
    ASSERT_NE(reader->Port(), 0);
    HttpClientSettings settings = Settings(reader->Port());
    settings.transferTimeout = std::chrono::hours(1);
    CHttpClient client(settings);
    ASSERT_EQ(client.Open(CHttpClient::ModePost, L"127.0.0.1", false), 0) << ErrorText(client);
    ASSERT_EQ(client.OpenRequest(L""), 0);
    std::stop_source stop;
    // Send blocks, so it runs on another thread and uses the client by reference. The future is
    // declared after the client and the stop source, and a future from std::async waits in its
    // destructor, so neither goes away under a running Send.
    auto sent =
        std::async(std::launch::async, [&] { return client.Send(L"<progress/>", 11, stop.get_token()); });
    // Waits until the request has arrived whole, so the stop meets a Send that is already waiting
    // for the reply.
    ASSERT_TRUE(reader->WaitForRequests(1, 60s));
    stop.request_stop();
    // Only a guard: a Send that ignored the stop would wait for the hour.
    if (sent.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the stop did not end the Send";
        reader.reset(); // the connection closes and the Send ends
    }
    EXPECT_EQ(sent.get(), -1);
    EXPECT_EQ(client.LastErrorCode(), CURLE_ABORTED_BY_CALLBACK) << ErrorText(client);
    if (reader) {
        EXPECT_EQ(reader->HeldRequests(), 1u); // never answered
    }

    // A stop asked for before sends nothing.
    RawHttpPeer another;
    HttpClientSettings anotherSettings = Settings(another.Port());
    CHttpClient stopped(anotherSettings);
    ASSERT_EQ(stopped.Open(CHttpClient::ModePost, L"127.0.0.1", false), 0);
    ASSERT_EQ(stopped.OpenRequest(L""), 0);
    // A stop source stays stopped once asked, so its token is already set when Send begins. The
    // count of 0 shows that not even a connection was made.
    EXPECT_EQ(stopped.Send(L"<x/>", 4, stop.get_token()), -1);
    EXPECT_EQ(another.Connections(), 0u);
}

TEST_F(HttpClientTest, RefusesBadHostsAndCallsOutOfOrder)
{
    CHttpClient client(Settings(0));
    // Nothing has been opened yet, so every later step is refused with 43,
    // CURLE_BAD_FUNCTION_ARGUMENT. The text begins with the name of the step that failed, which is
    // how the checks tell them apart.
    EXPECT_EQ(client.OpenRequest(L"/"), -1);
    EXPECT_EQ(ErrorText(client).rfind("HttpOpenRequest error code: 43\n", 0), 0u) << ErrorText(client);
    EXPECT_EQ(client.Send(L"x", 1), -1);
    EXPECT_EQ(ErrorText(client).rfind("HttpSendRequest error code: 43\n", 0), 0u) << ErrorText(client);
    EXPECT_EQ(client.ReadResponse(), -1);
    EXPECT_EQ(ErrorText(client).rfind("InternetReadFile error code: 43\n", 0), 0u) << ErrorText(client);
    // Each of these would change the meaning of the URL or the request: no name at all, a path,
    // user data, a line break that starts another header, and a blank.
    for (const wchar_t *host : {L"", L"reader/Control", L"user:secret@reader", L"reader\r\nX: y", L"a b"}) {
        EXPECT_EQ(client.Open(CHttpClient::ModePost, host, false), -1) << host;
        EXPECT_EQ(client.LastErrorCode(), CURLE_URL_MALFORMAT);
        EXPECT_EQ(ErrorText(client).rfind("InternetConnect error code: 3\n", 0), 0u) << ErrorText(client);
        // The third host carries a password, which must not turn up in the error text.
        EXPECT_EQ(ErrorText(client).find("secret"), std::string::npos);
    }
    EXPECT_EQ(client.Open(CHttpClient::ModePost, nullptr, false), -1);
    // An unknown mode is reported under InternetOpen, while a bad host is reported under
    // InternetConnect.
    EXPECT_EQ(client.Open(7, L"reader", false), -1);
    EXPECT_EQ(ErrorText(client).rfind("InternetOpen error code: 43\n", 0), 0u) << ErrorText(client);
    // The same client can still be opened after the refusals. An IPv6 address is taken without
    // brackets, and port 0 in the settings becomes 443 for a secure connection.
    ASSERT_EQ(client.Open(CHttpClient::ModePost, L"::1", true), 0) << ErrorText(client);
    EXPECT_EQ(client.Port(), 443);
}

TEST_F(HttpClientTest, ProxyFromTheRegistryCarriesRequests)
{
    TestServer reader([](const httplib::Request &) { return std::string("from reader"); });
    // This server does not forward anything. It answers by itself, so the reply text tells which
    // of the two was reached.
    TestServer proxy([](const httplib::Request &) { return std::string("from proxy"); });
    // The registry decides, whatever the environment says.
    Environment environment;
    environment.Set("http_proxy", "http://127.0.0.1:1");
    environment.Set("HTTP_PROXY", "http://127.0.0.1:1");
    // libcurl heeds variables like these unless told otherwise. A no_proxy of * would send even
    // the cases with a registry proxy straight to the reader.
    environment.Set("no_proxy", "*");
    const std::wstring proxyPort = std::to_wstring(proxy.Port());
    struct Case {
        std::optional<std::wstring> value;
        bool viaProxy;
    };
    for (const Case &c : {Case{L"127.0.0.1:" + proxyPort, true}, Case{L"http://127.0.0.1:" + proxyPort, true},
                          Case{L"", false}, Case{L" ", false}, Case{std::nullopt, false}}) {
        SetProxy(c.value);
        // Both servers live through all cases, so their counts are compared with those from before
        // the request: one must grow by 1 and the other stay as it was.
        const std::size_t proxied = proxy.Seen().size();
        const std::size_t direct = reader.Seen().size();
        CHttpClient client(Settings(reader.Port()));
        Request(client, CHttpClient::ModePost, L"127.0.0.1", L"", L"<command/>");
        ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
        EXPECT_EQ(client.Response(), c.viaProxy ? "from proxy" : "from reader");
        EXPECT_EQ(proxy.Seen().size(), proxied + (c.viaProxy ? 1 : 0));
        EXPECT_EQ(reader.Seen().size(), direct + (c.viaProxy ? 0 : 1));
        if (c.viaProxy) {
            // A request to a proxy names the absolute URL, while one to the server itself names
            // only the path. The target therefore shows that the client knew it was talking to a
            // proxy.
            EXPECT_EQ(proxy.Seen().back().target,
                      "http://127.0.0.1:" + std::to_string(reader.Port()) + "/Control");
        }
        // The cases share one registry and SetProxy deletes nothing. Without this, the last case
        // would find the blank value of the one before it.
        auto key = m_registry.OpenKey(RegistryRoot::LocalMachine, kReaderKey);
        if (key.ok())
            m_registry.DeleteValue(key.value, L"HTTPProxy");
    }
}

// A throw-away CA (and one the server did not use) and a server certificate
// for 127.0.0.1, made once for all secure tests.
class HttpsClientTest : public HttpClientTest {
protected:
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<rfidlink::testing::TestCertificates>();
        ASSERT_TRUE(s_certificates->Ok()) << s_certificates->Error();
    }
    static void TearDownTestSuite() { s_certificates.reset(); }

    static std::string File(const char *name) { return s_certificates->File(name); }

    static std::unique_ptr<rfidlink::testing::TestCertificates> s_certificates;
};

// Null until SetUpTestSuite has run, so File may be called only from within the tests of this
// suite.
std::unique_ptr<rfidlink::testing::TestCertificates> HttpsClientTest::s_certificates;

TEST_F(HttpsClientTest, VerifiesTheServerAgainstTheNamedCa)
{
    // The strings from File live until this declaration is complete, and SSLServer loads both
    // files in its constructor, so the pointers are still valid when they are read.
    TestServer server(
        Echo, std::make_unique<httplib::SSLServer>(File("server.pem").c_str(), File("server.key").c_str()));
    ASSERT_GT(server.Port(), 0);
    struct Case {
        const char *variable;
        std::string trusted;
        const wchar_t *host;
        const char *failure; // nullptr: accepted
    };
    // The first two cases name the right CA, as a file and as a folder. The third trusts a CA that
    // did not sign the certificate. The fourth trusts the right one but asks for localhost, so a
    // valid chain alone is not enough.
    for (const Case &c :
         {Case{"RFIDLINK_CA_FILE", File("ca.pem"), L"127.0.0.1", nullptr},
          Case{"RFIDLINK_CA_PATH", File("capath"), L"127.0.0.1", nullptr},
          Case{"RFIDLINK_CA_FILE", File("other.pem"), L"127.0.0.1", "SSL certificate problem"},
          Case{"RFIDLINK_CA_FILE", File("ca.pem"), L"localhost", "target host name 'localhost'"}}) {
        Environment environment;
        // Both variables are cleared first, so that trust can come only from the one under test.
        // The old values return at the end of each case.
        environment.Set("RFIDLINK_CA_FILE", std::nullopt);
        environment.Set("RFIDLINK_CA_PATH", std::nullopt);
        environment.Set(c.variable, c.trusted);
        const std::size_t before = server.Seen().size();
        CHttpClient client(Settings(server.Port()));
        // The steps are written out because the Request helper insists that Send succeeds, and two
        // of the cases must fail there.
        ASSERT_EQ(client.Open(CHttpClient::ModePost, c.host, true), 0) << ErrorText(client);
        ASSERT_EQ(client.OpenRequest(L""), 0);
        const int sent = client.Send(L"<secure/>", 9);
        if (c.failure == nullptr) {
            ASSERT_EQ(sent, 0) << ErrorText(client);
            ASSERT_EQ(client.ReadResponse(), 0) << ErrorText(client);
            EXPECT_EQ(ResponseText(client), L"echo:<secure/>");
            EXPECT_EQ(server.Seen().size(), before + 1);
        } else {
            EXPECT_EQ(sent, -1) << c.trusted;
            EXPECT_EQ(client.LastErrorCode(), CURLE_PEER_FAILED_VERIFICATION);
            const std::string text = ErrorText(client);
            EXPECT_EQ(text.rfind("HttpSendRequest error code: 60\nMessage: ", 0), 0u) << text;
            // Both failures carry code 60, so only the text tells an unknown CA from a wrong host
            // name.
            EXPECT_NE(text.find(c.failure), std::string::npos) << text;
            // Verification ends the handshake before any HTTP is sent, so the server has no new
            // request to record.
            EXPECT_EQ(server.Seen().size(), before);
        }
    }
}

} // namespace
