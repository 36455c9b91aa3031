// The reader-management emulator over real HTTP and HTTPS on the loopback
// interface: a session's round trip, injected replies, the HTTP answers to
// requests it refuses, updates and the response file, and TLS with a CA of
// the test's own.
#include "sim/rm/rm_xml_emulator.h"

#include "platform/temp_folder.h"
#include "rm/rm_xml_reply.h"
#include "rm/rm_xml_request.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using rfidlink::rm::CRmXmlReply;
using rfidlink::rm::RmTarget;
using rfidlink::rm::RmVocabulary;
using rfidlink::rm::RmXmlArgument;
using rfidlink::rm::RmXmlCommand;
using rfidlink::sim::rm::RmInjectedReply;
using rfidlink::sim::rm::RmXmlEmulator;
using rfidlink::sim::rm::RmXmlEmulatorOptions;
using rfidlink::sim::rm::RmXmlModel;

namespace {

using Arguments = std::vector<std::pair<std::string, std::string>>;

// A status of -1 means no HTTP answer came back at all, so a comparison with 200 or 404 fails
// plainly.
struct Posted {
    int status = -1;
    std::string body;
};

Posted Post(httplib::Client &client, const std::string &body, const char *path = "/Control")
{
    // The result is false only when the exchange itself failed. A refusal such as 404 is still a
    // result and keeps its status and body.
    const auto result = client.Post(path, body, "text/xml");
    return result ? Posted{result->status, result->body} : Posted{};
}

// One vendor command, with the session when given.
std::string Vendor(const std::string &command, const Arguments &arguments = {},
                   const std::optional<std::string> &session = std::nullopt,
                   RmTarget target = RmTarget::ReaderDevice, const std::string &targetName = "")
{
    std::vector<RmXmlArgument> args;
    for (const auto &[name, value] : arguments)
        args.push_back({name, value});
    const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, command, args}};
    std::string body;
    // An absent session and an empty one are different inputs: nullopt hands the builder no
    // session, while Login hands it an empty string that counts as present. The view points into
    // the caller's string, which outlives this call. EXPECT_EQ does not stop the test, so after a
    // refused build the caller still gets whatever body holds.
    EXPECT_EQ(rfidlink::rm::BuildVendorRequest(
                  104, target, targetName, session ? std::optional<std::string_view>(*session) : std::nullopt,
                  commands, body)
                  .status,
              RFID_API_SUCCESS);
    return body;
}

// Fails the test, printing the whole reply, when the path is missing or holds no number. The
// caller goes on all the same, with -1 unless the read stored something.
long long Number(const std::string &reply, rfidlink::rm::RmXmlPath path)
{
    long long value = -1;
    EXPECT_TRUE(CRmXmlReply(reply).ReadNumber(path, value)) << reply;
    return value;
}

// Works as Number does, but a failed lookup starts from an empty string, so only the recorded
// failure tells a missing element from an empty one.
std::string Text(const std::string &reply, rfidlink::rm::RmXmlPath path)
{
    std::string value;
    EXPECT_TRUE(CRmXmlReply(reply).ReadValue(path, value)) << reply;
    return value;
}

long long ResultCode(const std::string &reply)
{
    return Number(reply, {"g1:reply", "g1:resultCode"});
}

// Suits refusals only: a reply without the custom error element fails the test here.
long long CustomError(const std::string &reply)
{
    return Number(reply, {"g1:reply", "g1:error", "g3:customErrorCode"});
}

// Returns the session ID, or an empty string when the login was refused. The result of the read is
// not checked, so a refusal is no failure in itself and the caller decides what the empty string
// means.
std::string Login(httplib::Client &client, const std::string &password, bool force = false)
{
    Arguments arguments = {{"username", "admin"}, {"password", password}};
    if (force)
        arguments.emplace_back("forceLogin", "true");
    const Posted posted = Post(client, Vendor("doLogin", arguments, ""));
    std::string session;
    CRmXmlReply(posted.body)
        .ReadValue({"g1:reply", "g3:readerDevice", "g3:doLogin", "g3:sessionID"}, session);
    return session;
}

// The password has to agree with the one the tests give to Login, and the log check in
// SessionRoundTrip searches for its first letters, so they must change together.
RmXmlEmulatorOptions Options(const std::filesystem::path &ftpRoot)
{
    RmXmlEmulatorOptions options;
    options.password = "s3cret!";
    options.ftpRoot = ftpRoot;
    return options;
}

// Password and FTP root keep their defaults, which is enough for a test that neither logs in nor
// reads a response file.
RmXmlEmulatorOptions SecureOptions(const std::string &cert, const std::string &key)
{
    RmXmlEmulatorOptions options;
    options.secure = true;
    options.certFile = cert;
    options.keyFile = key;
    return options;
}

// The two flags ask for a body that is no reply document: notXml gives a short plain text, empty
// gives nothing at all.
RmInjectedReply Injected(long resultCode, long customErrorCode, const std::string &description,
                         bool notXml = false, bool empty = false)
{
    RmInjectedReply reply;
    reply.resultCode = resultCode;
    reply.customErrorCode = customErrorCode;
    reply.description = description;
    reply.notXml = notXml;
    reply.empty = empty;
    return reply;
}

class RmXmlEmulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The emulator starts first because the client needs its port. A failed ASSERT_TRUE in
        // SetUp makes GoogleTest skip the test body, so a test that runs can rely on m_client
        // being set.
        ASSERT_TRUE(m_emulator.Start());
        m_client.emplace("127.0.0.1", m_emulator.Port());
    }

    // The order of these members matters: the emulator's options take the folder's path, so the
    // folder is constructed first, and it is destroyed last, once client and emulator are gone.
    TempFolder m_folder;
    RmXmlEmulator m_emulator{Options(m_folder.path())};
    std::optional<httplib::Client> m_client;
};

TEST_F(RmXmlEmulatorTest, SessionRoundTrip)
{
    // A wrong password gives custom error 101. The attempt still counts as a doLogin in the totals
    // at the end.
    EXPECT_EQ(
        CustomError(
            Post(*m_client, Vendor("doLogin", {{"username", "admin"}, {"password", "wrong"}}, "")).body),
        101);
    const std::string first = Login(*m_client, "s3cret!");
    ASSERT_FALSE(first.empty());
    // A second login is refused while the first session is open, unless forced.
    EXPECT_EQ(Login(*m_client, "s3cret!"), "");
    // Forcing the login ends the first session: its ID answers 102 from here on, while the new ID
    // works.
    const std::string session = Login(*m_client, "s3cret!", true);
    ASSERT_FALSE(session.empty());
    EXPECT_NE(session, first);
    EXPECT_EQ(CustomError(Post(*m_client, Vendor("getDebounceTime", {}, first)).body), 102);

    const Posted debounce = Post(*m_client, Vendor("getDebounceTime", {}, session));
    EXPECT_EQ(debounce.status, 200);
    EXPECT_EQ(ResultCode(debounce.body), 0);
    EXPECT_EQ(Number(debounce.body, {"g1:reply", "g3:readerDevice", "g3:getDebounceTime", "g3:returnValue"}),
              50);

    // Standard-form commands of both vocabularies in one request, with prefixes of the sender's choosing.
    const Posted info =
        Post(*m_client, "<a:command xmlns:a='urn:epcglobal:rm:xsd:1' xmlns:q='urn:quonrfid:rm:xsd:1'>"
                        "<a:id>100</a:id><a:targetName/><a:readerDevice>"
                        "<a:setDescription><a:description>Dock &amp; door</a:description>"
                        "</a:setDescription><q:setName><q:name>North</q:name></q:setName>"
                        "</a:readerDevice></a:command>");
    // One result code covers both commands of the request. The model must hold a plain ampersand,
    // so the entity is decoded before the description is stored.
    EXPECT_EQ(ResultCode(info.body), 0) << info.body;
    EXPECT_EQ(m_emulator.WithModel([](RmXmlModel &model) { return model.description + "/" + model.name; }),
              "Dock & door/North");

    // This command addresses a named read point instead of the reader device, so its answer sits
    // under g3:antennaReadPoint.
    const std::string stats = Post(*m_client, Vendor("getNXPCustomOperCounts", {{"successCount", "false"}},
                                                     session, RmTarget::AntennaReadPoint, "Read Point 2"))
                                  .body;
    EXPECT_EQ(
        Number(stats, {"g1:reply", "g3:antennaReadPoint", "g3:getNXPCustomOperCounts", "g3:calibrateCount"}),
        0);

    EXPECT_EQ(ResultCode(Post(*m_client, Vendor("doLogout", {}, session)).body), 0);
    // A logged-out ID gives the same 102 as one replaced by a forced login.
    EXPECT_EQ(CustomError(Post(*m_client, Vendor("getDebounceTime", {}, session)).body), 102);
    // The session is already closed, yet the answer is 100 and not 102, so an unknown name is
    // reported ahead of a dead session.
    const std::string unknown = Post(*m_client, Vendor("frobnicate", {}, session)).body;
    EXPECT_EQ(CustomError(unknown), 100);
    EXPECT_EQ(Text(unknown, {"g1:reply", "g1:error", "g1:description"}), "Unknown command frobnicate");

    const auto counts = m_emulator.CommandCounts();
    // Refused commands count too. The wrong password, the first login, the refused second and the
    // forced one make 4; the replaced, the live and the closed session make 3. The mixed standard
    // request, the counts query, the logout and the unknown command add 4 more, which gives the 11
    // stored bodies.
    EXPECT_EQ(counts.at("doLogin"), 4);
    EXPECT_EQ(counts.at("getDebounceTime"), 3);
    EXPECT_EQ(m_emulator.RequestBodies().size(), 11u);
    // The password went out in three of the logins, and no log line may show it.
    for (const std::string &line : m_emulator.LogLines())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(RmXmlEmulatorTest, InjectedRepliesReplaceTheAnswer)
{
    const std::string session = Login(*m_client, "s3cret!");
    const std::string save = Vendor("saveConfigChanges", {}, session);
    // The 2 covers the next two saveConfigChanges requests; the third gets the emulator's own
    // answer again.
    m_emulator.InjectReply("saveConfigChanges", Injected(65535, 116, "busy"), 2);
    for (int i = 0; i < 2; ++i) {
        const std::string reply = Post(*m_client, save).body;
        EXPECT_EQ(CustomError(reply), 116);
        EXPECT_EQ(Text(reply, {"g1:reply", "g1:error", "g1:description"}), "busy");
    }
    EXPECT_EQ(ResultCode(Post(*m_client, save).body), 0);
    // Three requests leave a count of 1, so an injected reply replaces the effect of the command
    // and not just its answer.
    EXPECT_EQ(m_emulator.WithModel([](RmXmlModel &model) { return model.saveCount; }), 1u);

    m_emulator.InjectReply("saveConfigChanges", Injected(7, 0, "odd"));
    const std::string seven = Post(*m_client, save).body;
    EXPECT_EQ(ResultCode(seven), 7);
    long long custom = 0;
    // ReadNumber is called directly because CustomError would fail the test on a missing element,
    // and missing is what is wanted: a customErrorCode of 0 leaves the element out.
    EXPECT_FALSE(CRmXmlReply(seven).ReadNumber({"g1:reply", "g1:error", "g3:customErrorCode"}, custom));

    m_emulator.InjectReply("saveConfigChanges", Injected(65535, 0, "", true));
    EXPECT_EQ(Post(*m_client, save).body, "not xml");
    m_emulator.InjectReply("saveConfigChanges", Injected(65535, 0, "", false, true));
    const Posted empty = Post(*m_client, save);
    // The empty body still comes with status 200, so the HTTP status alone does not tell a client
    // that the reply is unusable.
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.body, "");
}

TEST_F(RmXmlEmulatorTest, RefusedRequests)
{
    // Two kinds of refusal share the table: a wrong path or an oversized body is answered by the
    // HTTP status, while a body that arrives but is not an acceptable command gets 200 with custom
    // error 106.
    struct Case {
        const char *path;
        std::string body;
        int status;
        long long customError; // -1: no reply document
    };
    // The oversized body has 1048577 bytes, one more than 1 MiB. A document type declaration is
    // refused although the XML around it is well formed, and so is a command element with nothing
    // in it.
    for (const Case &c :
         {Case{"/Other", "<x/>", 404, -1}, Case{"/Control", std::string((1U << 20) + 1, ' '), 413, -1},
          Case{"/Control", "not a document", 200, 106},
          Case{"/Control", "<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", 200, 106},
          Case{"/Control", "<rm:command xmlns:rm='urn:epcglobal:rm:xsd:1'/>", 200, 106}}) {
        const Posted posted = Post(*m_client, c.body, c.path);
        // Cutting the body to 40 characters keeps the megabyte of spaces out of a failure message.
        EXPECT_EQ(posted.status, c.status) << c.path << " " << c.body.substr(0, 40);
        if (c.customError >= 0) {
            EXPECT_EQ(CustomError(posted.body), c.customError);
        }
    }
    // The path is the right one here, so 405 is down to the method alone.
    const auto got = m_client->Get("/Control");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 405);
}

TEST_F(RmXmlEmulatorTest, UpdatesProgressPerPollAndReadsTheResponseFile)
{
    const std::string session = Login(*m_client, "s3cret!");
    // Each call sends exactly one poll and reads all three fields from that single reply. Polling
    // is what moves the update on, so a request per field would advance it three times. The poll
    // carries no session and is answered all the same.
    const auto progress = [this] {
        const std::string reply = Post(*m_client, Vendor("getFirmwareUpdateProgress")).body;
        const auto at = [&reply](const char *name) {
            return Text(reply, {"g1:reply", "g3:readerDevice", "g3:getFirmwareUpdateProgress", name});
        };
        return at("g3:currentStatus") + " " + at("g3:currentActivity") + " " + at("g3:overallProgress");
    };
    // No update parameters have been set yet, which gives 150; the same command succeeds after
    // setFirmwareUpdateParams.
    EXPECT_EQ(CustomError(Post(*m_client, Vendor("doFirmwareUpdate", {}, session)).body), 150);
    EXPECT_EQ(ResultCode(Post(*m_client, Vendor("setFirmwareUpdateParams",
                                                {{"imageLocationURL", "ftp://host/dir/image.bin"},
                                                 {"userName", "ftpuser"},
                                                 {"password", "ftp-pass"}},
                                                session))
                             .body),
              0);
    EXPECT_EQ(ResultCode(Post(*m_client, Vendor("doFirmwareUpdate", {}, session)).body), 0);
    // Progress rises by 25 with each poll. The fourth poll shows 100 while still downloading, and
    // only the fifth reports idle.
    for (const char *expected :
         {"1 Downloading 25", "1 Downloading 50", "1 Downloading 75", "1 Downloading 100", "0 Idle 100"})
        EXPECT_EQ(progress(), expected);
    // The image name is what follows the last slash of the location, so dir/image.bin leaves
    // image.bin.
    EXPECT_EQ(m_emulator.WithModel([](RmXmlModel &model) { return model.update.imageName; }), "image.bin");

    // This test has not written Response.txt yet, and asking for it gives 130.
    EXPECT_EQ(
        CustomError(Post(*m_client, Vendor("processResponseFile", {{"updateAllPartitions", "false"}})).body),
        130);
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next request has it read. The lines mix both kinds of line ending with a
    // blank line, two names carrying a path and one of 300 characters.
    std::ofstream(m_folder.path() / "Response.txt") << "os.bin\r\n\r\n../up.bin\nsub/x.bin\nboot.img\n"
                                                    << std::string(300, 'n') << "\n";
    const std::string listed =
        Post(*m_client, Vendor("processResponseFile", {{"updateAllPartitions", "false"}})).body;
    std::vector<std::wstring> names = CRmXmlReply(listed).ReadList(
        {"g1:reply", "g3:readerDevice", "g3:processResponseFile", "g3:returnValue", "g3:list", "g3:value"},
        300);
    // Only plain names of ordinary length are listed, in file order, and os.bin comes without its
    // carriage return.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"os.bin", L"boot.img"}));
    EXPECT_EQ(ResultCode(Post(*m_client, Vendor("startOSupdate")).body), 0);
    // A new update counts from 25 again, although the last one ended at 100.
    EXPECT_EQ(progress(), "1 Downloading 25");

    // The FTP password was sent in setFirmwareUpdateParams and must stay out of the log as well.
    for (const std::string &line : m_emulator.LogLines())
        EXPECT_EQ(line.find("ftp-pass"), std::string::npos) << line;
}

// A throw-away CA and a server certificate for 127.0.0.1 it signed.
class RmXmlEmulatorHttpsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, so its tests share one set of certificates instead of each
    // making their own.
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<rfidlink::testing::TestCertificates>();
        ASSERT_TRUE(s_certificates->Ok()) << s_certificates->Error();
    }
    static void TearDownTestSuite() { s_certificates.reset(); }
    // Dereferences the shared pointer, so it may be called only between suite set-up and
    // tear-down.
    static std::string File(const char *name) { return s_certificates->File(name); }

    static std::unique_ptr<rfidlink::testing::TestCertificates> s_certificates;
};

// Stays null until SetUpTestSuite fills it.
std::unique_ptr<rfidlink::testing::TestCertificates> RmXmlEmulatorHttpsTest::s_certificates;

TEST_F(RmXmlEmulatorHttpsTest, ServesOverTls)
{
    RmXmlEmulator emulator(SecureOptions(File("server.pem"), File("server.key")));
    ASSERT_TRUE(emulator.Start());
    httplib::SSLClient client("127.0.0.1", emulator.Port());
    // With verification on, the handshake succeeds only if the server's certificate leads back to
    // a CA the client accepts and fits the address 127.0.0.1. The test's own CA has to be named,
    // as no system store knows it.
    client.set_ca_cert_path(File("ca.pem").c_str());
    client.enable_server_certificate_verification(true);
    const auto result = client.Post("/Control", Vendor("getCPUUsage"), "text/xml");
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    // The request carried no session, so reading the CPU usage needs no login.
    EXPECT_EQ(Number(result->body, {"g1:reply", "g3:readerDevice", "g3:getCPUUsage", "g3:user"}), 12);

    RmXmlEmulator broken(SecureOptions(File("none.pem"), File("none")));
    // A certificate and key that cannot be loaded have to show up as a false return from Start.
    EXPECT_FALSE(broken.Start());
}

} // namespace
