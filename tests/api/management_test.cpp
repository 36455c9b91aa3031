// Reader management of the XML family through the public calls, against the
// emulated reader's management server over HTTP and HTTPS and a real FTP
// server: login and logout, every query and setting, the reply codes, the
// profiles, software updates with their progress, and the secrets kept out
// of every trace file.
#include "platform/temp_folder.h"
#include "rm/handler_settings.h"
#include "rm/update_monitor.h"
#include "sim/rm/rm_xml_emulator.h"
#include "support/ftp_server.h"
#include "support/manual_update_pacer.h"
#include "support/raw_http_peer.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace {

using rfidlink::rm::RmHandlerSettings;
using rfidlink::rm::testing::FtpServer;
using rfidlink::rm::testing::ManualUpdatePacers;
using rfidlink::sim::rm::RmInjectedReply;
using rfidlink::sim::rm::RmXmlEmulator;
using rfidlink::sim::rm::RmXmlEmulatorOptions;
using rfidlink::sim::rm::RmXmlModel;
using rfidlink::testing::RawHttpPeer;
using namespace std::chrono_literals;

// Both the emulator's password and the text TearDown searches the trace files for. It has to stay
// distinctive, so that a hit there can only be a leak and not a chance match.
constexpr const char *kPassword = "s3cret-Login!";
// Given to the library as the account of an FTP location. Like the login password it is searched
// for in TearDown, so tests should use this constant instead of a literal of their own.
constexpr const char *kFtpPassword = "ftp-Secret#9";

// Binary mode keeps line ends and NUL bytes as they are, which the byte-for-byte comparisons of
// transferred files depend on. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Turns each char into one wide character without decoding, which is enough for the ASCII texts
// used here; UTF-8 beyond ASCII would come out wrong.
std::wstring Wide(const std::string &text)
{
    return std::wstring(text.begin(), text.end());
}

// The field needs room for MAX_PATH - 1 characters whatever the length of the text, because
// wcsncpy fills the rest with zeros. That also wipes a longer text copied there before. The
// element after those is not written, so the record must have been zeroed by the caller for a text
// of full length to be terminated.
void CopyWide(const std::string &text, WCHAR *field)
{
    const std::wstring wide = Wide(text);
    std::wcsncpy(field, wide.c_str(), MAX_PATH - 1);
}

// Reads the detail text of the handle's last error in its narrow form. It needs a live handle:
// after a refused login there is none, and the tests look into the trace files instead.
std::string LastDetail(RFID_HANDLE32 handle)
{
    ERROR_INFOA info{};
    EXPECT_EQ(RFID_GetLastErrorInfoA(handle, &info), RFID_API_SUCCESS);
    return info.vendorMessage;
}

// An emulated reader's management server, every session traced in full into
// a folder of the test's own, and every update monitor driven by the test.
class ManagementTest : public ::testing::Test {
protected:
    // Starts a reader with default options. Tests that need others reset m_emulator and call
    // StartReader again before they log in.
    void SetUp() override { ASSERT_TRUE(StartReader({})); }

    // The order matters: the logout still needs a server to answer it, and the search for secrets
    // comes last so that it also covers what the logout itself traced.
    void TearDown() override
    {
        // Zero means no session is open. Tests that log out themselves set the handle back to 0,
        // so that it is not logged out a second time here.
        if (m_handle != 0)
            RFID_Logout(m_handle);
        m_emulator.reset();
        // The settings are installed by a free function and not held by the fixture, so without
        // this reset the next test could start with the path of a trace folder that is already
        // gone.
        rfidlink::rm::SetRmHandlerSettings(std::nullopt);
        // No secret ever reaches a trace file or the emulator's log.
        for (const auto &entry : std::filesystem::directory_iterator(m_traces.path())) {
            const std::string text = ReadFile(entry.path());
            EXPECT_EQ(text.find(kPassword), std::string::npos) << entry.path();
            EXPECT_EQ(text.find(kFtpPassword), std::string::npos) << entry.path();
        }
    }

    // Takes the options by value because the password is overwritten. The handler settings are
    // installed only once the emulator runs; if it does not start, they stay as they were and the
    // caller's ASSERT_TRUE ends the test.
    bool StartReader(RmXmlEmulatorOptions options)
    {
        // Replaces whatever password the caller put into the options. A test that needs a
        // different one changes it in the model after this call.
        options.password = kPassword;
        // The new emulator is built before the assignment drops the old one, so tests that restart
        // the reader reset the pointer first and never have two of them alive.
        m_emulator = std::make_unique<RmXmlEmulator>(options);
        if (!m_emulator->Start())
            return false;
        RmHandlerSettings settings;
        // With less than the full level, the searches for secrets could pass merely because little
        // was written.
        settings.initialTraceLevel = RFID_TRACE_LEVEL_ALL;
        settings.trace.folder = m_traces.path().string();
        // Read at this moment, so a test with its own FTP server has to set m_ftpPort before it
        // calls StartReader.
        settings.ftpPort = m_ftpPort;
        rfidlink::rm::SetRmHandlerSettings(settings);
        return true;
    }

    // Builds a complete login record for the emulator running now; a record made before a restart
    // would carry the old port. Fields not named here stay zero, so the login is not a forced one.
    LOGIN_INFO Login(const char *password = kPassword, const char *user = "admin") const
    {
        LOGIN_INFO login{};
        CopyWide("127.0.0.1:" + std::to_string(m_emulator->Port()), login.hostName);
        CopyWide(user, login.userName);
        CopyWide(password, login.password);
        return login;
    }

    // Stores the handle in m_handle, which is what lets TearDown close the session when a test
    // stops early at a failed assertion.
    RFID_STATUS LogIn(bool secure = false)
    {
        LOGIN_INFO login = Login();
        return RFID_LoginW(&m_handle, &login, RFID_RM_READER_XML, secure ? TRUE : FALSE);
    }

    // Runs f on the emulator's model through WithModel and hands back its result. The plain auto
    // return type drops references, so tests get a copy of what f returns and not a view into the
    // model.
    template <class F> auto Model(F &&f) { return m_emulator->WithModel(std::forward<F>(f)); }

    // Joins the trace files in the order the directory gives them, which is unspecified. Searching
    // for a text works; concluding anything from the order of two texts in different files does
    // not.
    std::string TraceText() const
    {
        std::string all;
        for (const auto &entry : std::filesystem::directory_iterator(m_traces.path()))
            all += ReadFile(entry.path());
        return all;
    }

    // Declared first and therefore destroyed last, so the folder still exists while the emulator
    // and the pacers go away.
    TempFolder m_traces;
    std::unique_ptr<RmXmlEmulator> m_emulator;
    // Puts the passes of the update monitors under the test's control: Latest() gives the pacer of
    // the newest monitor, and Step() lets it make one pass.
    ManualUpdatePacers m_pacers;
    // The standard FTP control port, for tests that never get as far as a transfer. Those that do
    // put the port of their own server here.
    uint16_t m_ftpPort = 21;
    RFID_HANDLE32 m_handle = 0;
};

// Plants distinct values in the emulator's model and reads them back through the public getters,
// partly in both the wide and the narrow form, then checks that the logout ends the session on
// both sides.
TEST_F(ManagementTest, QueriesReturnWhatTheReaderHolds)
{
    Model([](RmXmlModel &model) {
        // Read points count from 1 in the calls and from 0 in the model: readPoints[1] is what
        // RFID_GetReaderStats reports for read point 2. The four counters get different numbers,
        // so a mix-up between them shows.
        model.readPoints[1].stats.identificationCount = 1200;
        model.readPoints[1].stats.failedWriteCount = 7;
        model.readPoints[1].stats.successCounts.burstWriteCount = 5;
        model.readPoints[1].stats.failureCounts.qtOperationCount = 2;
        // This is read point 3, whose administrative state DOWN has to come back as FALSE from
        // RFID_GetReadPointStatus.
        model.readPoints[2].adminStatus = "DOWN";
        model.extAntennaMode = "BiStatic";
        model.currentTimeZone = 1;
    });
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    EXPECT_NE(m_handle, 0u);

    SYSTEM_INFO info{};
    ASSERT_EQ(RFID_GetSystemInfoW(m_handle, &info), RFID_API_SUCCESS);
    // Compared character by character, double spaces included: the text must pass through as the
    // reader sent it.
    EXPECT_STREQ(info.upTime, L"1 Days 2  Hours 3  Minutes 4  Seconds");
    EXPECT_STREQ(info.softwareVersion, L"3.1.42");
    EXPECT_STREQ(info.readerName, L"FX-Emulated");
    EXPECT_STREQ(info.serialNumber, L"EMU0001");
    EXPECT_STREQ(info.location, L"Lab");
    EXPECT_EQ(info.cpuUser, 12u);
    EXPECT_EQ(info.ram.total, 262144u);
    EXPECT_EQ(info.flash.free, 262144u);
    SYSTEM_INFOA narrowInfo{};
    ASSERT_EQ(RFID_GetSystemInfoA(m_handle, &narrowInfo), RFID_API_SUCCESS);
    EXPECT_STREQ(narrowInfo.softwareVersion, "3.1.42");
    EXPECT_EQ(narrowInfo.flash.total, 524288u);

    READER_STATS stats{};
    ASSERT_EQ(RFID_GetReaderStats(m_handle, 2, &stats), RFID_API_SUCCESS);
    EXPECT_EQ(stats.identification.successCount, 1200u);
    EXPECT_EQ(stats.write.failureCount, 7u);
    EXPECT_EQ(stats.fujitsuBurstWrite.successCount, 5u);
    EXPECT_EQ(stats.impinjQT.failureCount, 2u);

    // Starts as the opposite of the expected answer, so a getter that wrote nothing would fail the
    // check.
    BOOLEAN enabled = TRUE;
    ASSERT_EQ(RFID_GetReadPointStatus(m_handle, 3, &enabled), RFID_API_SUCCESS);
    EXPECT_EQ(enabled, FALSE);
    uint32_t mode = 0;
    // The model's word "BiStatic" has to arrive as the number 1; the variable starts at 0, so the
    // 1 must have been written.
    ASSERT_EQ(RFID_GetAntennaMode(m_handle, &mode), RFID_API_SUCCESS);
    EXPECT_EQ(mode, 1u);
    HEALTH_STATUS health{};
    ASSERT_EQ(RFID_GetHealthStatus(m_handle, 0, &health), RFID_API_SUCCESS);
    EXPECT_EQ(health.operStatus, RFID_RM_OPER_STATUS_UP);
    EXPECT_EQ(health.llrpRunning, TRUE);
    USB_OPERATION_INFO usb{};
    ASSERT_EQ(RFID_GetUSBOperationMode(m_handle, &usb), RFID_API_SUCCESS);
    EXPECT_EQ(usb.mode, RFID_RM_USB_NETWORK);
    uint32_t debounce = 0;
    ASSERT_EQ(RFID_GetGPIDebounceTime(m_handle, &debounce), RFID_API_SUCCESS);
    EXPECT_EQ(debounce, 50u);
    SYSTEMTIME time{};
    ASSERT_EQ(RFID_GetLocalTime(m_handle, &time), RFID_API_SUCCESS);
    EXPECT_EQ(time.wYear, 2026);
    EXPECT_EQ(time.wSecond, 5);

    TIME_ZONE_LIST zones{};
    ASSERT_EQ(RFID_GetTimeZoneListW(m_handle, &zones), RFID_API_SUCCESS);
    // An assertion and not an expectation, because the next check indexes the third entry and
    // would read past a shorter list.
    ASSERT_EQ(zones.numTimeZones, 3u);
    EXPECT_STREQ(zones.pTimeZones[2], L"(GMT-05:00) Eastern Time");
    EXPECT_EQ(zones.currentTimeZone, 1u);
    TIME_ZONE_LISTA narrowZones{};
    ASSERT_EQ(RFID_GetTimeZoneListA(m_handle, &narrowZones), RFID_API_SUCCESS);
    EXPECT_STREQ(narrowZones.pTimeZones[0], "(GMT) Greenwich Mean Time");

    READER_INFOA readerInfo{};
    ASSERT_EQ(RFID_GetReaderInfoA(m_handle, &readerInfo), RFID_API_SUCCESS);
    EXPECT_STREQ(readerInfo.description, "Emulated reader");
    EXPECT_STREQ(readerInfo.contact, "lab@example.com");
    EXPECT_STREQ(readerInfo.name, "FX-Emulated");
    LLRP_CONNECTION_CONFIGA llrp{};
    ASSERT_EQ(RFID_GetLLRPConnectionConfigA(m_handle, &llrp), RFID_API_SUCCESS);
    EXPECT_EQ(llrp.port, 5084u);
    EXPECT_EQ(llrp.isClient, FALSE);

    ASSERT_EQ(RFID_Logout(m_handle), RFID_API_SUCCESS);
    // The first logout ended the handle, so a second one and any query on it are refused as an
    // invalid handle.
    EXPECT_EQ(RFID_Logout(m_handle), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_GetAntennaMode(m_handle, &mode), RFID_API_INVALID_HANDLE);
    m_handle = 0;
    // Freeing the handle is not enough: the reader must have dropped its session too, or a later
    // login without force would be refused.
    EXPECT_TRUE(Model([](RmXmlModel &model) { return model.sessions.empty(); }));
}

// Runs a table of setters against one session. For each row it checks the effect in the model and
// whether the call also made the reader save its configuration, then tries values that must be
// refused.
TEST_F(ManagementTest, SettersChangeTheReaderAndSaveItsConfiguration)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    struct Case {
        const char *name;
        std::function<RFID_STATUS(RFID_HANDLE32)> call;
        std::function<bool(const RmXmlModel &)> changed;
        // True when the call must raise the reader's save count by exactly one, false when it must
        // leave the count alone. Settings are saved; the LED, the clock and the connect action are
        // not.
        bool saves;
    };
    // The rows run in this order on the same reader and nothing is undone between them, so a new
    // row starts from what the earlier ones have set.
    const std::vector<Case> cases = {
        {"antenna mode", [](RFID_HANDLE32 h) { return RFID_SetAntennaMode(h, 1); },
         [](const RmXmlModel &m) { return m.extAntennaMode == "BiStatic"; }, true},
        {"read point", [](RFID_HANDLE32 h) { return RFID_EnableReadPoint(h, 2, FALSE); },
         [](const RmXmlModel &m) { return m.readPoints[1].adminStatus == "DOWN"; }, true},
        {"usb mode",
         [](RFID_HANDLE32 h) {
             USB_OPERATION_INFO usb{RFID_RM_USB_ACTIVE_SYNC, TRUE};
             return RFID_SetUSBOperationMode(h, &usb);
         },
         [](const RmXmlModel &m) { return m.usbMode == "Active Sync" && m.allowLLRPConnectionOverride; },
         true},
        {"debounce", [](RFID_HANDLE32 h) { return RFID_SetGPIDebounceTime(h, 120); },
         [](const RmXmlModel &m) { return m.debounceMs == 120; }, true},
        {"time zone", [](RFID_HANDLE32 h) { return RFID_SetTimeZone(h, 2); },
         [](const RmXmlModel &m) { return m.currentTimeZone == 2; }, true},
        {"reader info",
         [](RFID_HANDLE32 h) {
             READER_INFOA info{};
             std::strcpy(info.description, "Dock door 4");
             // The angle brackets, ampersand and quotes have meaning in XML. The model must end up
             // with the plain text again, so they have to be escaped on the way out and decoded
             // once on arrival.
             std::strcpy(info.location, "Hall <B> & \"east\"");
             std::strcpy(info.contact, "ops");
             std::strcpy(info.name, "door-4");
             return RFID_SetReaderInfoA(h, &info);
         },
         [](const RmXmlModel &m) {
             return m.description == "Dock door 4" && m.location == "Hall <B> & \"east\"" &&
                    m.contact == "ops" && m.name == "door-4";
         },
         true},
        {"llrp connection",
         [](RFID_HANDLE32 h) {
             LLRP_CONNECTION_CONFIG config{TRUE, 6000, L"10.0.0.9"};
             return RFID_SetLLRPConnectionConfigW(h, &config);
         },
         [](const RmXmlModel &m) {
             return m.llrpConfig.portNum == 6000 && m.llrpConfig.isClient &&
                    m.llrpConfig.serverIP == "10.0.0.9";
         },
         true},
        {"user led",
         [](RFID_HANDLE32 h) {
             LED_INFO led{RFID_RM_LED_GREEN, 1500, TRUE};
             return RFID_SetUserLED(h, &led);
         },
         [](const RmXmlModel &m) {
             return m.led.color == "Green" && m.led.durationMs == 1500 && m.led.blink;
         },
         false},
        {"local time",
         [](RFID_HANDLE32 h) {
             // SYSTEMTIME has the day of the week between month and day: year 2027, month 3,
             // weekday 0, day 14, then 15:09:26. The reader therefore has to hold
             // "2027-03-14T15:09:26"; taking the third number for the day would give day 0.
             SYSTEMTIME time{2027, 3, 0, 14, 15, 9, 26, 0};
             return RFID_SetLocalTime(h, &time);
         },
         [](const RmXmlModel &m) { return m.localTime == "2027-03-14T15:09:26"; }, false},
        {"connect out", [](RFID_HANDLE32 h) { return RFID_InitiateLLRPConnectionFromReader(h); },
         [](const RmXmlModel &m) { return m.llrpConnectActions == std::vector<bool>{true}; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, since the count keeps growing through the table. A saving row
        // that starts at 3 must end at 4, any other must end at 3.
        const uint32_t saves = Model([](RmXmlModel &model) { return model.saveCount; });
        // Stops the test at the first failing setter and prints the library's own detail, as the
        // checks after it would only repeat the failure.
        ASSERT_EQ(c.call(m_handle), RFID_API_SUCCESS) << LastDetail(m_handle);
        EXPECT_TRUE(Model([&](RmXmlModel &model) { return c.changed(model); }));
        EXPECT_EQ(Model([](RmXmlModel &model) { return model.saveCount; }), saves + (c.saves ? 1 : 0));
    }

    // Values the reader has no word for are refused before anything is sent.
    LED_INFO led{7, 0, FALSE};
    EXPECT_EQ(RFID_SetUserLED(m_handle, &led), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_SetAntennaMode(m_handle, 2), RFID_API_PARAM_ERROR);
    // Month 13, day 1: the fields are in the order of SYSTEMTIME, so only the month is out of
    // range.
    SYSTEMTIME bad{2027, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(RFID_SetLocalTime(m_handle, &bad), RFID_API_PARAM_ERROR);

    ASSERT_EQ(RFID_Restart(m_handle), RFID_API_SUCCESS);
    EXPECT_EQ(Model([](RmXmlModel &model) { return model.restartCount; }), 1u);

    // Every body went as one line.
    for (const std::string &body : m_emulator->RequestBodies()) {
        // Covers all requests the emulator has recorded in this test, the login and the saves
        // included, so a line break in any command's body is caught.
        EXPECT_EQ(body.find('\n'), std::string::npos) << body;
        EXPECT_EQ(body.find('\r'), std::string::npos) << body;
    }
}

// Replaces single replies of the emulator by prepared ones and checks which status the library
// makes of result code, custom error code and body, and what detail it leaves behind.
TEST_F(ManagementTest, ReplyCodesGiveTheirStatuses)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    struct Case {
        const char *command;
        RmInjectedReply reply;
        RFID_STATUS expected;
        const char *detail; // part of the last-error detail; nullptr: not checked
    };
    // A reply holds the result code, the custom error code and the description, then a flag for a
    // body that is not XML and one for headers only. With result code 65535 the custom code
    // decides: 499 is a timeout, 3001 still counts as success, and 116 fails a query but not
    // saveConfigChanges. Result code 7 fails although its custom code is 0.
    const Case cases[] = {
        {"getDebounceTime", {0, 0, "", false, false}, RFID_API_SUCCESS, nullptr},
        {"getDebounceTime",
         {65535, 499, "busy", false, false},
         RFID_API_COMMAND_TIMEOUT,
         "Timeout Waiting for Response"},
        {"getDebounceTime",
         {65535, 116, "Nothing changed", false, false},
         RFID_API_RM_COMMAND_FAILED,
         "Error Code: 65535, Error Description: Nothing changed"},
        {"saveConfigChanges", {65535, 116, "Nothing changed", false, false}, RFID_API_SUCCESS, nullptr},
        {"getDebounceTime", {65535, 3001, "just so you know", false, false}, RFID_API_SUCCESS, nullptr},
        {"getDebounceTime", {7, 0, "Bad \nthing", false, false}, RFID_API_RM_COMMAND_FAILED, "Error Code: 7"},
        {"getDebounceTime", {0, 0, "", true, false}, RFID_API_SUCCESS, nullptr},
        {"getDebounceTime", {0, 0, "", false, true}, RFID_API_SUCCESS, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command + std::string(" ") + std::to_string(c.reply.resultCode) + "/" +
                     std::to_string(c.reply.customErrorCode));
        m_emulator->InjectReply(c.command, c.reply);
        // A marker no reply here carries, so that a getter writing anything at all, even a zero,
        // is noticed.
        uint32_t value = 4711;
        // No public call sends saveConfigChanges alone; it follows a setter. That row therefore
        // goes through RFID_SetGPIDebounceTime, whose own command succeeds, and only the save
        // after it gets the injected reply.
        const RFID_STATUS status = std::string(c.command) == "saveConfigChanges"
                                       ? RFID_SetGPIDebounceTime(m_handle, 80)
                                       : RFID_GetGPIDebounceTime(m_handle, &value);
        EXPECT_EQ(status, c.expected);
        EXPECT_EQ(value, 4711u) << "no reply here carries the value";
        if (c.detail != nullptr) {
            EXPECT_NE(LastDetail(m_handle).find(c.detail), std::string::npos) << LastDetail(m_handle);
        }
    }
}

// A reply that is not 2xx is no answer of the reader's, whatever its body
// holds: a transport failure with the HTTP status in the detail, no session
// from a login, and nothing written by a getter. Only a 200 may come without
// a reply document.
TEST_F(ManagementTest, RepliesThatAreNot2xxAreTransportFailures)
{
    struct Case {
        const char *name;
        RmInjectedReply reply;
    };
    // The last number is the HTTP status. The first two rows carry a valid success document, so
    // only the status can make them fail. 204 is in the table although it is a 2xx, since a
    // missing document is accepted with a 200 only.
    const Case cases[] = {
        {"401 with a success document", {0, 0, "", false, false, 401}},
        {"500 with a success document", {0, 0, "", false, false, 500}},
        {"302, headers only", {0, 0, "", false, true, 302}},
        {"503, headers only", {0, 0, "", false, true, 503}},
        {"404, not XML", {0, 0, "", true, false, 404}},
        {"204, no document", {0, 0, "", false, true, 204}},
    };
    LOGIN_INFO login = Login();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string status = "HTTP status " + std::to_string(c.reply.httpStatus);
        // The injected reply serves one request. The login a few lines below gets the normal
        // answer again without any clean-up.
        m_emulator->InjectReply("doLogin", c.reply);
        // Any value but 0 will do: it shows that a failed login really writes a zero handle and
        // does not just leave the variable alone.
        RFID_HANDLE32 refused = 77;
        EXPECT_EQ(RFID_LoginW(&refused, &login, RFID_RM_READER_XML, FALSE), RFID_API_RECEIVE_FAILED);
        EXPECT_EQ(refused, 0u);
        // The trace text grows from row to row, but each row has a status of its own, so a hit
        // belongs to the current row. The text is searched because a refused login leaves no
        // handle to ask for a detail.
        EXPECT_NE(TraceText().find("Cannot get command response for doLogin (" + status), std::string::npos);

        ASSERT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_XML, FALSE), RFID_API_SUCCESS);
        m_emulator->InjectReply("getDebounceTime", c.reply);
        uint32_t value = 4711;
        EXPECT_EQ(RFID_GetGPIDebounceTime(m_handle, &value), RFID_API_RECEIVE_FAILED);
        EXPECT_EQ(value, 4711u);
        EXPECT_NE(LastDetail(m_handle).find(status), std::string::npos) << LastDetail(m_handle);
        ASSERT_EQ(RFID_Logout(m_handle), RFID_API_SUCCESS);
        m_handle = 0;
    }
}

// A 200 reply without a document (or a document without the value) leaves
// every value of the caller's record as it was: a getter writes only what
// the reader sent.
TEST_F(ManagementTest, GettersKeepWhatNoReplyCarried)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    // Fills `record` with a pattern, runs `call` on it, and tells whether the pattern is still whole.
    const auto untouched = [](auto &record, const auto &call) {
        // The whole record is filled, padding included, and every byte is compared afterwards. A
        // getter that clears its record first, or stores a default for a missing value, breaks the
        // pattern and fails.
        std::memset(&record, 0x5A, sizeof record);
        EXPECT_EQ(call(&record), RFID_API_SUCCESS);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&record);
        return std::all_of(bytes, bytes + sizeof record, [](unsigned char b) { return b == 0x5A; });
    };
    struct Case {
        const char *name;
        std::vector<const char *> commands; // each answered by an empty 200
        // Makes the call and tells whether the caller's data survived.
        std::function<bool(RFID_HANDLE32)> keeps;
    };
    // Each row must name all the commands its getter sends. One left out would get the emulator's
    // normal answer, and the value from it would overwrite the pattern.
    const std::vector<Case> cases = {
        {"debounce",
         {"getDebounceTime"},
         [&](RFID_HANDLE32 h) {
             // Left uninitialized on purpose, as in the rows below: untouched() fills it before
             // the call reads or writes it.
             uint32_t value;
             return untouched(value, [h](uint32_t *v) { return RFID_GetGPIDebounceTime(h, v); });
         }},
        {"antenna mode",
         {"getExtAntennaMode"},
         [&](RFID_HANDLE32 h) {
             uint32_t mode;
             return untouched(mode, [h](uint32_t *v) { return RFID_GetAntennaMode(h, v); });
         }},
        {"read point",
         {"getAdminStatus"},
         [&](RFID_HANDLE32 h) {
             BOOLEAN enabled;
             return untouched(enabled, [h](BOOLEAN *v) { return RFID_GetReadPointStatus(h, 1, v); });
         }},
        {"usb mode",
         {"getUSBMode"},
         [&](RFID_HANDLE32 h) {
             USB_OPERATION_INFO usb;
             return untouched(usb, [h](USB_OPERATION_INFO *v) { return RFID_GetUSBOperationMode(h, v); });
         }},
        {"local time",
         {"getLocalTime"},
         [&](RFID_HANDLE32 h) {
             SYSTEMTIME time;
             return untouched(time, [h](SYSTEMTIME *v) { return RFID_GetLocalTime(h, v); });
         }},
        {"llrp connection",
         {"getLLRPConfig"},
         [&](RFID_HANDLE32 h) {
             LLRP_CONNECTION_CONFIG config;
             return untouched(config,
                              [h](LLRP_CONNECTION_CONFIG *v) { return RFID_GetLLRPConnectionConfigW(h, v); });
         }},
        {"health",
         {"getOperStatus", "isLLRPRunning"},
         [&](RFID_HANDLE32 h) {
             // This getter combines two commands, so both are silenced; with only one of them
             // silent, the other would still fill its part of the record.
             HEALTH_STATUS health;
             return untouched(health, [h](HEALTH_STATUS *v) { return RFID_GetHealthStatus(h, 0, v); });
         }},
        {"reader info",
         {"getDescription", "getLocationDescription", "getContact", "getName"},
         [&](RFID_HANDLE32 h) {
             READER_INFO info;
             return untouched(info, [h](READER_INFO *v) { return RFID_GetReaderInfoW(h, v); });
         }},
        {"system info",
         {"getCPUUsage", "getRAMUsage", "getFlashMemoryUsage", "getTimeTicks", "getReaderVersionInfo",
          "getName", "getSerialNumber", "getLocationDescription"},
         [&](RFID_HANDLE32 h) {
             SYSTEM_INFO info;
             return untouched(info, [h](SYSTEM_INFO *v) { return RFID_GetSystemInfoW(h, v); });
         }},
        {"statistics",
         {"getIdentificationCount", "getFailedIdentificationCount", "getMemReadCount",
          "getFailedMemReadCount", "getWriteCount", "getFailedWriteCount", "getKillCount",
          "getFailedKillCount", "getLockCount", "getFailedLockCount", "getGen2OptionalOperCounts",
          "getNXPCustomOperCounts", "getFujitsuCustomOperCounts", "getImpinjCustomOperCounts"},
         [&](RFID_HANDLE32 h) {
             READER_STATS stats;
             return untouched(stats, [h](READER_STATS *v) { return RFID_GetReaderStats(h, 1, v); });
         }},
        {"current time zone",
         {"getTimeZones"},
         [](RFID_HANDLE32 h) {
             // The byte pattern does not fit here: the record starts zeroed, and only
             // currentTimeZone gets a marker and is checked. The profile list below is handled
             // alike, with its active name.
             TIME_ZONE_LIST zones{};
             zones.currentTimeZone = 0x5A5A;
             return RFID_GetTimeZoneListW(h, &zones) == RFID_API_SUCCESS && zones.currentTimeZone == 0x5A5A;
         }},
        {"active profile",
         {"getReaderProfileList"},
         [](RFID_HANDLE32 h) {
             PROFILE_LIST list{};
             std::wcscpy(list.activeProfileName, L"mine");
             return RFID_GetProfileListW(h, &list) == RFID_API_SUCCESS &&
                    std::wstring(list.activeProfileName) == L"mine";
         }},
    };
    // Two rounds over the table: first with no body at all, then with a success document that
    // lacks the value. The last flag of the reply is headers only, hence the negation.
    for (const bool asDocument : {false, true}) {
        // A success document without the value, or no document at all.
        const RmInjectedReply silent{0, 0, "", false, !asDocument};
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (asDocument ? ", document without the value" : ", empty reply"));
            // A count of 100 is far more than one getter needs, so a command stays silent even if
            // the call sends it several times.
            for (const char *command : c.commands)
                m_emulator->InjectReply(command, silent, 100);
            // An expectation, so that a failing row still reaches the loop below, which puts the
            // normal replies back.
            EXPECT_TRUE(c.keeps(m_handle));
            // A count of 0 withdraws the injected reply. Rows share commands, getName for example,
            // and what is left over would otherwise reach into the next row.
            for (const char *command : c.commands)
                m_emulator->InjectReply(command, {}, 0);
        }
    }
}

// Goes through the ways a login can fail: the reader refuses it, nobody listens, the arguments are
// bad, the family is unknown, or another session is still open. Each has its own status.
TEST_F(ManagementTest, RefusedLoginsGiveTheReadersCodeAndNoHandle)
{
    LOGIN_INFO login = Login("wrong-password");
    // A leftover value that is not a handle; the refused login must replace it by 0, which also
    // keeps TearDown from logging out a handle that never existed.
    m_handle = 77;
    EXPECT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_XML, FALSE), RFID_API_RM_COMMAND_FAILED);
    EXPECT_EQ(m_handle, 0u);
    const std::string trace = TraceText();
    EXPECT_NE(trace.find("Error Code: 65535, Error Description: Invalid user name or password"),
              std::string::npos)
        << trace;
    // TearDown looks only for the two password constants, so this other password has to be
    // searched for here.
    EXPECT_EQ(trace.find("wrong-password"), std::string::npos);

    // Nobody listens there: the transport's failure.
    LOGIN_INFO nowhere = Login();
    // Only the host is replaced. The rest of the record is a good login, so the failure can come
    // from nothing but the connection.
    CopyWide("127.0.0.1:1", nowhere.hostName);
    EXPECT_EQ(RFID_LoginW(&m_handle, &nowhere, RFID_RM_READER_XML, FALSE), RFID_API_SEND_FAILED);

    // Bad calls, and a family that does not exist.
    EXPECT_EQ(RFID_LoginW(nullptr, &login, RFID_RM_READER_XML, FALSE), RFID_API_INVALID_HANDLE);
    EXPECT_EQ(RFID_LoginW(&m_handle, nullptr, RFID_RM_READER_XML, FALSE), RFID_API_PARAM_ERROR);
    EXPECT_EQ(RFID_LoginA(&m_handle, nullptr, RFID_RM_READER_CGI, FALSE), RFID_API_PARAM_ERROR);
    // An unknown reader family is reported as a failure to create the handler, not as a bad
    // parameter.
    EXPECT_EQ(RFID_LoginW(&m_handle, &login, 9, FALSE), RFID_API_CANNOT_ALLOC_MEM);
    EXPECT_EQ(m_handle, 0u);

    // The narrow login, forcing the session over one still open.
    LOGIN_INFOA narrow{};
    std::snprintf(narrow.hostName, MAX_PATH, "127.0.0.1:%u", static_cast<unsigned>(m_emulator->Port()));
    std::strcpy(narrow.userName, "admin");
    std::strcpy(narrow.password, kPassword);
    RFID_HANDLE32 first = 0;
    // Kept apart from m_handle because two sessions are needed at once: this one makes the reader
    // refuse the second login until forceLogin is set.
    ASSERT_EQ(RFID_LoginA(&first, &narrow, RFID_RM_READER_XML, FALSE), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_LoginA(&m_handle, &narrow, RFID_RM_READER_XML, FALSE), RFID_API_RM_COMMAND_FAILED);
    narrow.forceLogin = TRUE;
    ASSERT_EQ(RFID_LoginA(&m_handle, &narrow, RFID_RM_READER_XML, FALSE), RFID_API_SUCCESS);
    EXPECT_NE(first, m_handle);
    // TearDown knows only m_handle, so this handle is released here. The result is not checked, as
    // the forced login has taken over the reader's session.
    RFID_Logout(first);
}

// Pins down which check answers first when a call has more than one thing wrong, and the exact
// detail text for each. Callers may compare these texts, so rewording one breaks this test.
TEST_F(ManagementTest, CallChecksComeInTheirOrder)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_GetReaderStats(m_handle, 1, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "lpReaderStats is NULL");
    EXPECT_EQ(RFID_GetSystemInfoA(m_handle, nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "lpSystemInfo is NULL");
    EXPECT_EQ(RFID_ExportProfileToReaderW(m_handle, nullptr, L"/tmp", FALSE), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "pProfileName is NULL");
    EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, nullptr), RFID_API_PARAM_ERROR);
    // Both the handle and the pointer are bad here; the invalid handle wins, so handles are
    // checked before parameters.
    EXPECT_EQ(RFID_GetReaderStats(0, 1, nullptr), RFID_API_INVALID_HANDLE);

    // A name and a path of 130 characters each: too long together with the
    // separator in the wide form, just fitting in the narrow one.
    const std::wstring name(126, L'n');
    // 126 characters plus ".xml" make 130. With a path of 130 and one separator the whole is 261
    // characters.
    const std::wstring wideName = name + L".xml";
    const std::wstring widePath(130, L'p');
    EXPECT_EQ(RFID_ExportProfileToReaderW(m_handle, wideName.c_str(), widePath.c_str(), FALSE),
              RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "pProfilePath and pProfileName exceeded MAX_PATH");
    const std::string narrowName = std::string(126, 'n') + ".xml";
    const std::string narrowPath(130, 'p');
    // The same lengths pass the narrow form's length check. The call then fails one step later, at
    // the search for the file, which the different detail text proves.
    EXPECT_EQ(RFID_ExportProfileToReaderA(m_handle, narrowName.c_str(), narrowPath.c_str(), FALSE),
              RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "Config file not found in given path");

    // The radio updates belong to the terminal's own engine.
    EXPECT_EQ(RFID_UpdateRadioFirmwareW(m_handle, L"radio.bin"), RFID_API_FEATURE_NOT_SUPPORTED);
    EXPECT_EQ(RFID_UpdateRadioConfigA(m_handle, "radio.cfg"), RFID_API_FEATURE_NOT_SUPPORTED);
    UPDATE_STATUS_INFOA status{};
    // The refused radio updates must not have started a monitor.
    EXPECT_EQ(RFID_GetUpdateStatusA(m_handle, &status), RFID_API_NO_UPDATE_IN_PROGRESS);
}

// Takes one profile through its whole life: exported and activated, listed in three record forms,
// fetched back, deactivated and deleted.
TEST_F(ManagementTest, ProfilesGoToTheReaderAndComeBackUnchanged)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    TempFolder files;
    // The line breaks, quotes and the &amp; entity are there to catch a transfer that reformats or
    // decodes the file; the copy fetched back must equal this text exactly.
    const std::string profile =
        "<profile name=\"dock\">\n  <power dbm=\"30\"/>\n  <note>a &amp; b</note>\n</profile>\n";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the export reads it.
    std::ofstream(files.path() / "dock.xml", std::ios::binary) << profile;
    const std::wstring folder = files.path().wstring();

    // The final TRUE also makes the profile the active one. The reader lists it as "dock", without
    // the .xml of the file name.
    ASSERT_EQ(RFID_ExportProfileToReaderW(m_handle, L"dock.xml", folder.c_str(), TRUE), RFID_API_SUCCESS)
        << LastDetail(m_handle);
    PROFILE_LIST list{};
    ASSERT_EQ(RFID_GetProfileListW(m_handle, &list), RFID_API_SUCCESS);
    ASSERT_EQ(list.numProfiles, 2u);
    EXPECT_STREQ(list.activeProfileName, L"dock");
    EXPECT_STREQ(list.pProfileNames[1], L"dock");
    // The same list in one record, for components that cannot follow pointers.
    FLAT_PROFILE_LIST flat{};
    ASSERT_EQ(rfid_GetProfileList(m_handle, &flat), RFID_API_SUCCESS);
    EXPECT_EQ(flat.numProfiles, 2u);
    // The names come in one string separated by colons, and the active index counts from 0: index
    // 1 is "dock".
    EXPECT_STREQ(flat.profileNames, L"Default:dock");
    EXPECT_EQ(flat.activeProfileIndex, 1u);

    // A folder of its own, since importing next to the original would overwrite the very file the
    // result is compared with.
    const std::filesystem::path back = files.path() / "back";
    std::filesystem::create_directory(back);
    ASSERT_EQ(RFID_ImportProfileFromReaderA(m_handle, "dock.xml", back.string().c_str()), RFID_API_SUCCESS)
        << LastDetail(m_handle);
    EXPECT_EQ(ReadFile(back / "dock.xml"), profile);

    // The extension is dropped whatever its case: "Default.XML" activates "Default".
    ASSERT_EQ(RFID_SetActiveProfileW(m_handle, L"Default.XML"), RFID_API_SUCCESS);
    PROFILE_LISTA narrowList{};
    ASSERT_EQ(RFID_GetProfileListA(m_handle, &narrowList), RFID_API_SUCCESS);
    EXPECT_STREQ(narrowList.activeProfileName, "Default");
    ASSERT_EQ(RFID_DeleteProfileA(m_handle, "dock"), RFID_API_SUCCESS);
    EXPECT_EQ(Model([](RmXmlModel &model) { return model.profiles.count("dock"); }), 0u);
    EXPECT_EQ(RFID_ImportProfileFromReaderW(m_handle, L"dock.xml", folder.c_str()),
              RFID_API_RM_COMMAND_FAILED);
}

// Follows one update from its start through its end to the moment its status is forgotten, then
// starts another and logs out in the middle. The test steps the monitor itself, so no check
// depends on timing.
TEST_F(ManagementTest, UpdateFromAnFtpLocationIsMonitoredUntilItEnds)
{
    m_emulator.reset();
    RmXmlEmulatorOptions options;
    // The emulated update advances by 5 percent, so the 20 passes below bring it to exactly 100.
    // Changing one of the two numbers means changing the other.
    options.progressStep = 5;
    ASSERT_TRUE(StartReader(options));
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    UPDATE_STATUS_INFO status{};
    status.percentComplete = 99;
    EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_EQ(status.percentComplete, 99u); // untouched

    FTP_LOGIN_INFO source{};
    // The scheme is in capitals on purpose: it must still be taken for an FTP location and not for
    // a local folder, and reach the reader unchanged.
    CopyWide("FTP://updates.example/images/fw-3.2.bin", source.hostName);
    CopyWide("fw", source.userName);
    CopyWide(kFtpPassword, source.password);
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS) << LastDetail(m_handle);
    EXPECT_EQ(Model([](RmXmlModel &model) { return model.update.url; }),
              "FTP://updates.example/images/fw-3.2.bin");
    EXPECT_TRUE(Model([](RmXmlModel &model) { return model.update.passwordGiven; }));
    EXPECT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_UPDATE_IN_PROGRESS);

    // Fetched only now, because the monitor that the pacer belongs to is started by the update.
    auto pacer = m_pacers.Latest();
    ASSERT_NE(pacer, nullptr);
    uint32_t last = 0;
    for (int pass = 1; pass <= 20; ++pass) {
        pacer->Step();
        // Step() only lets the pass begin. Waiting until the monitor pauses again makes sure its
        // result is in before the status is read.
        pacer->WaitUntilWaiting();
        ASSERT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_SUCCESS);
        EXPECT_GE(status.percentComplete, last);
        last = status.percentComplete;
    }
    EXPECT_EQ(last, 100u);
    EXPECT_NE(std::wstring(status.statusText).find(L"fw-3.2.bin"), std::wstring::npos);

    // Complete: the last status stays readable for ten more passes, then 602.
    for (uint32_t pass = 0; pass < rfidlink::rm::kUpdatePassesAfterEnd; ++pass) {
        pacer->Step();
        pacer->WaitUntilWaiting();
        ASSERT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_SUCCESS);
        EXPECT_EQ(status.percentComplete, 100u);
    }
    pacer->Step();
    // After this last pass the monitor does not pause again, so the test waits for its end;
    // WaitUntilWaiting would be the wrong thing to wait for.
    pacer->WaitUntilEnded();
    EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_NO_UPDATE_IN_PROGRESS);

    // A new update while the monitor runs, then logout: the monitor ends first.
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS);
    // The second update has not been stepped at all, so its monitor is still waiting in the pacer
    // when the logout has to stop it.
    ASSERT_EQ(RFID_Logout(m_handle), RFID_API_SUCCESS);
    m_handle = 0;
    EXPECT_EQ(pacer->Ended(), 2u); // once by itself, once stopped by the logout
}

// A reader that holds back its answer to the monitor's progress query:
// logout stops the monitor without waiting for that answer, however long
// the transfer time-out is.
TEST_F(ManagementTest, LogoutDuringAnUpdateDoesNotWaitForAHeldProgressQuery)
{
    // One canned success reply with a session ID. It serves the login, the update command and the
    // logout alike, so the peer needs no logic beyond spotting the progress query.
    const std::string ok =
        "<rm:reply xmlns:rm=\"urn:epcglobal:rm:xsd:1\" xmlns:quonrm=\"urn:quonrfid:rm:xsd:1\">"
        "<rm:resultCode>0</rm:resultCode><quonrm:readerDevice><quonrm:doLogin>"
        "<quonrm:sessionID>S1</quonrm:sessionID></quonrm:doLogin></quonrm:readerDevice>"
        "</rm:reply>";
    std::optional<RawHttpPeer> reader(std::in_place, [&](const std::string &request) {
        if (request.find("getFirmwareUpdateProgress") != std::string::npos)
            return RawHttpPeer::Answer{true, {}};
        return RawHttpPeer::Answer{false, RawHttpPeer::Reply("200 OK", ok)};
    });
    ASSERT_NE(reader->Port(), 0);
    RmHandlerSettings settings;
    // Long enough that a logout waiting for the time-out cannot be mistaken for a slow one: the
    // guard below gives up after 60 seconds.
    settings.http.transferTimeout = std::chrono::hours(1);
    settings.trace.folder = m_traces.path().string();
    rfidlink::rm::SetRmHandlerSettings(settings);
    LOGIN_INFO login = Login();
    // Login() fills in the port of the fixture's emulator, which still runs; the host has to be
    // pointed at the peer instead.
    CopyWide("127.0.0.1:" + std::to_string(reader->Port()), login.hostName);
    ASSERT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_XML, FALSE), RFID_API_SUCCESS);
    FTP_LOGIN_INFO source{};
    CopyWide("ftp://updates.example/images/fw-3.2.bin", source.hostName);
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS) << LastDetail(m_handle);
    // The number of requests before the monitor's first pass, so that the next one to arrive can
    // be recognized as the progress query.
    const std::size_t before = reader->Requests().size();

    auto pacer = m_pacers.Latest();
    ASSERT_NE(pacer, nullptr);
    pacer->Step();
    // The logout may start only once the query has reached the peer. Earlier, it would stop an
    // idle monitor and prove nothing.
    ASSERT_TRUE(reader->WaitForRequests(before + 1, 60s));
    auto loggedOut = std::async(std::launch::async, [handle = m_handle] { return RFID_Logout(handle); });
    // Only a guard: a logout that waited for the query would wait for the hour.
    if (loggedOut.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the logout waited for the progress query";
        // Without this the get() below would block for up to the hour. The peer sits in an
        // optional so that it can be destroyed at this point.
        reader.reset(); // the query's connection closes and the poll ends
    }
    EXPECT_EQ(loggedOut.get(), RFID_API_SUCCESS);
    m_handle = 0;
    if (reader) {
        EXPECT_EQ(reader->HeldRequests(), 1u); // never answered
        const std::vector<std::string> requests = reader->Requests();
        // The logout command must be the last request: the monitor was stopped before it and sent
        // nothing afterwards.
        EXPECT_NE(requests.back().find("doLogout"), std::string::npos) << requests.back();
    }
    EXPECT_EQ(pacer->Ended(), 1u);
}

// Updates from a local folder through a real FTP server. Response.txt names the files the reader
// wants; they must all be present before anything starts, and arrive unchanged.
TEST_F(ManagementTest, UpdateFromAFolderUploadsWhatTheReaderAsksFor)
{
    FtpServer ftp;
    ASSERT_TRUE(ftp.Ok()) << ftp.Error();
    m_emulator.reset();
    m_ftpPort = ftp.Port();
    RmXmlEmulatorOptions options;
    // The emulator looks for the uploaded files in the server's own root folder, so it sees what
    // the library has put there.
    options.ftpRoot = ftp.Root();
    options.userName = FtpServer::kUser;
    ASSERT_TRUE(StartReader(options));
    // The reader's FTP login is its management login.
    Model([](RmXmlModel &model) { model.password = FtpServer::kPassword; });
    LOGIN_INFO login = Login(FtpServer::kPassword, FtpServer::kUser);
    ASSERT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_XML, FALSE), RFID_API_SUCCESS);

    TempFolder source;
    std::ofstream(source.path() / "Response.txt") << "os.bin\nboot.img\n";
    // Each file holds its own name, so swapped files show, followed by NUL, CR and LF, which a
    // text-mode transfer could alter. The length 3 is needed because the literal starts with a
    // NUL. boot.img is left out for the first attempt.
    for (const char *name : {"FlashUpdateUtility.dll", "OSUpdVeltra.exe", "os.bin"})
        std::ofstream(source.path() / name, std::ios::binary) << name << std::string("\0\r\n", 3);
    FTP_LOGIN_INFO folder{};
    CopyWide(source.path().string(), folder.hostName);
    // boot.img is missing: the update stops there, before it starts.
    EXPECT_EQ(RFID_UpdateSoftwareW(m_handle, &folder), RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "boot.img file not found in the source path");
    // The reader was never told to begin, although the other files had been found.
    EXPECT_EQ(Model([](RmXmlModel &model) { return model.responseFile.osUpdateCount; }), 0u);

    std::ofstream(source.path() / "boot.img") << "boot";
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &folder), RFID_API_SUCCESS) << LastDetail(m_handle);
    EXPECT_EQ(Model([](RmXmlModel &model) { return model.responseFile.osUpdateCount; }), 1u);
    for (const char *name :
         {"Response.txt", "FlashUpdateUtility.dll", "OSUpdVeltra.exe", "os.bin", "boot.img"})
        EXPECT_EQ(ReadFile(ftp.Root() / name), ReadFile(source.path() / name)) << name;
    const std::string trace = TraceText();
    // The server's password is neither of the two that TearDown searches for, so it is checked
    // here.
    EXPECT_EQ(trace.find(FtpServer::kPassword), std::string::npos);
}

// A line break in a text bound for an FTP command would end the command
// there and start one of its own on the logged-in session: refused before
// anything is sent, whether the library or the reader would send it.
TEST_F(ManagementTest, TextsBoundForFtpCommandsMustNotBreakThem)
{
    FtpServer ftp;
    ASSERT_TRUE(ftp.Ok()) << ftp.Error();
    m_emulator.reset();
    m_ftpPort = ftp.Port();
    RmXmlEmulatorOptions options;
    options.ftpRoot = ftp.Root();
    options.userName = FtpServer::kUser;
    ASSERT_TRUE(StartReader(options));
    // Sent as it is, this password would become two FTP commands, and the second would delete the
    // file "victim".
    const std::string injected = std::string(FtpServer::kPassword) + "\r\nDELE victim";
    // The reader must accept the same password, or the login would already fail and the upload
    // would never be tried.
    Model([&](RmXmlModel &model) { model.password = injected; });
    LOGIN_INFO login = Login(injected.c_str(), FtpServer::kUser);
    ASSERT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_XML, FALSE), RFID_API_SUCCESS);

    // The witness: it disappears if the second command is ever carried out.
    std::ofstream(ftp.Root() / "victim") << "still here";
    TempFolder source;
    std::ofstream(source.path() / "Response.txt") << "os.bin\n";
    FTP_LOGIN_INFO folder{};
    CopyWide(source.path().string(), folder.hostName);
    EXPECT_EQ(RFID_UpdateSoftwareW(m_handle, &folder), RFID_API_PARAM_ERROR);
    EXPECT_NE(LastDetail(m_handle).find("password holds a control character"), std::string::npos)
        << LastDetail(m_handle);
    EXPECT_EQ(ReadFile(ftp.Root() / "victim"), "still here");
    EXPECT_FALSE(std::filesystem::exists(ftp.Root() / "Response.txt"));

    // The reader fetches an update with the account it is given.
    for (const char *field : {"location", "user", "password"}) {
        SCOPED_TRACE(field);
        FTP_LOGIN_INFO location{};
        CopyWide("ftp://updates.example/images/fw-3.2.bin", location.hostName);
        CopyWide("fw", location.userName);
        CopyWide(kFtpPassword, location.password);
        // Picks the one field to spoil in this round; the other two stay valid, so the refusal can
        // only be due to this one.
        WCHAR *bad = std::string(field) == "location" ? location.hostName
                     : std::string(field) == "user"   ? location.userName
                                                      : location.password;
        // Index 2 exists in all three texts' fields. For the user "fw" it is the terminator, so
        // the name becomes "fw" plus a carriage return, still terminated because CopyWide filled
        // the rest with zeros.
        bad[2] = L'\r';
        EXPECT_EQ(RFID_UpdateSoftwareW(m_handle, &location), RFID_API_PARAM_ERROR);
    }
    // The status alone does not prove that nothing was sent. The emulator's count per command
    // does: neither update command has arrived.
    const auto counts = m_emulator->CommandCounts();
    EXPECT_EQ(counts.count("setFirmwareUpdateParams"), 0u);
    EXPECT_EQ(counts.count("processResponseFile"), 0u);
}

// Logs in over HTTPS twice against the same server, first with an unrelated CA named in
// RFIDLINK_CA_FILE and then with the right one. The second login succeeding shows that the
// variable is read again and not kept from the first.
TEST_F(ManagementTest, SecureLoginTrustsOnlyTheNamedCa)
{
    rfidlink::testing::TestCertificates certificates;
    ASSERT_TRUE(certificates.Ok()) << certificates.Error();
    m_emulator.reset();
    RmXmlEmulatorOptions options;
    options.secure = true;
    options.certFile = certificates.File("server.pem");
    options.keyFile = certificates.File("server.key");
    ASSERT_TRUE(StartReader(options));

    ::setenv("RFIDLINK_CA_FILE", certificates.File("other.pem").c_str(), 1);
    // The certificate is rejected during the handshake, before a request goes out, so the status
    // is a failure to send and not a refusal by the reader.
    EXPECT_EQ(LogIn(true), RFID_API_SEND_FAILED);
    EXPECT_NE(TraceText().find("Cannot send request"), std::string::npos);
    EXPECT_NE(TraceText().find("certificate"), std::string::npos) << TraceText();

    ::setenv("RFIDLINK_CA_FILE", certificates.File("ca.pem").c_str(), 1);
    ASSERT_EQ(LogIn(true), RFID_API_SUCCESS);
    uint32_t debounce = 0;
    // A query after the login shows that the session's later requests work over HTTPS as well.
    EXPECT_EQ(RFID_GetGPIDebounceTime(m_handle, &debounce), RFID_API_SUCCESS);
    ::unsetenv("RFIDLINK_CA_FILE");
}

} // namespace
