// Reader management of the CGI family through the public calls, against the
// emulated reader's management pages and a real FTP server: login, the page
// queries, the configuration changes with LLRP switched off and on around
// them, the reply codes, the profiles, the update progress, the refused
// operations, and the secrets kept out of every trace file and log.
#include "platform/temp_folder.h"
#include "rm/handler_settings.h"
#include "rm/update_monitor.h"
#include "sim/rm/rm_cgi_emulator.h"
#include "support/ftp_server.h"
#include "support/manual_update_pacer.h"
#include "support/raw_http_peer.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using rfidlink::rm::RmHandlerSettings;
using rfidlink::rm::testing::FtpServer;
using rfidlink::rm::testing::ManualUpdatePacers;
using rfidlink::sim::rm::CgiDownloadPage;
using rfidlink::sim::rm::CgiModel;
using rfidlink::sim::rm::CgiRebootingPage;
using rfidlink::sim::rm::CgiUpToDatePage;
using rfidlink::sim::rm::RmCgiEmulator;
using rfidlink::testing::RawHttpPeer;
using namespace std::chrono_literals;

// The passwords hold characters with a meaning of their own in a query string (&, =, ?, #), so a
// value sent without URL encoding would be split or cut and would not match the account. TearDown
// also looks for the encoded beginnings, so a password changed here needs its encoded form changed
// there.
constexpr const char *kUser = "operator";
constexpr const char *kPassword = "cgi-Login&pswd=1!";
constexpr const char *kAdminPassword = "adm1n-Secret?x";
constexpr const char *kFtpPassword = "ftp-Secret#9&user=z";

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, not an error, so a comparison with expected contents still fails for a missing
// file.
std::string ReadFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Widens byte by byte, which is right for ASCII only. At most MAX_PATH - 1 characters are written
// and a longer text gets no terminator from wcsncpy, so the field must be MAX_PATH long and zeroed
// beforehand. A shorter text is padded with zeros, so nothing of an earlier value remains.
void CopyWide(const std::string &text, WCHAR *field)
{
    const std::wstring wide(text.begin(), text.end());
    std::wcsncpy(field, wide.c_str(), MAX_PATH - 1);
}

// A failed query is recorded as a test failure but does not stop the caller, which then gets the
// empty text of the zeroed structure.
std::string LastDetail(RFID_HANDLE32 handle)
{
    ERROR_INFOA info{};
    EXPECT_EQ(RFID_GetLastErrorInfoA(handle, &info), RFID_API_SUCCESS);
    return info.vendorMessage;
}

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// An emulated reader with an operator and an administrator account, every
// session traced in full into a folder of the test's own, and every update
// monitor driven by the test.
class ManagementCgiTest : public ::testing::Test {
protected:
    // The emulator must run before a login can be built, since Login asks it for its port. The
    // settings are in place before the test body starts, so a login in any test finds them.
    void SetUp() override
    {
        ASSERT_TRUE(m_emulator.Start());
        m_emulator.WithModel([](CgiModel &model) {
            // The operator is the default login, the administrator is the account the update
            // monitor's progress queries use, and the FTP account serves the tests whose profile
            // transfers log in to the FTP server with the session's own name and password.
            model.accounts = {
                {kUser, kPassword}, {"admin", kAdminPassword}, {FtpServer::kUser, FtpServer::kPassword}};
        });
        // Port 21 is the standard FTP port and stands here only as a default; a test that runs an
        // FtpServer calls UseFtpPort again with that server's port before it logs in.
        UseFtpPort(21);
    }

    // The order matters: the logout needs the emulator still answering, and the traces are read
    // only after both have finished, so that what the logout itself wrote is searched too.
    void TearDown() override
    {
        if (m_handle != 0)
            RFID_Logout(m_handle);
        m_emulator.Stop();
        // These settings outlive the fixture object, so they are taken back here; otherwise the
        // next test could start with this test's folder and port.
        rfidlink::rm::SetRmHandlerSettings(std::nullopt);
        // No secret ever reaches a trace file or the emulator's log.
        std::string logged;
        for (const std::string &line : m_emulator.LogLines())
            logged += line + "\n";
        for (const auto &entry : std::filesystem::directory_iterator(m_traces.path()))
            logged += ReadFile(entry.path());
        for (const char *secret : {kPassword, kAdminPassword, kFtpPassword, FtpServer::kPassword})
            EXPECT_FALSE(Contains(logged, secret)) << secret;
        // An encoded password no longer contains the plain one (& becomes %26, ? becomes %3F, #
        // becomes %23), so the search above would miss a logged query string. A prefix that
        // reaches past the first encoded character is enough to find it.
        for (const char *encoded : {"cgi-Login%26pswd", "adm1n-Secret%3Fx", "ftp-Secret%239"})
            EXPECT_FALSE(Contains(logged, encoded)) << encoded;
    }

    // Builds the settings from their defaults and replaces the former ones whole, so a value a
    // test had set by other means is lost. The tests call it before LogIn, so that the session is
    // opened with the new port.
    void UseFtpPort(uint16_t port)
    {
        RmHandlerSettings settings;
        // Tests look in the trace for info lines and operation names, and TearDown looks there for
        // secrets, so everything is traced from the start of a session.
        settings.initialTraceLevel = RFID_TRACE_LEVEL_ALL;
        settings.trace.folder = m_traces.path().string();
        settings.ftpPort = port;
        settings.adminUser = "admin";
        settings.adminPassword = kAdminPassword;
        rfidlink::rm::SetRmHandlerSettings(settings);
    }

    // Fills in the address of the fixture's emulator. A test that talks to another peer takes this
    // structure and overwrites hostName, keeping the account.
    LOGIN_INFO Login(const char *user = kUser, const char *password = kPassword) const
    {
        LOGIN_INFO login{};
        CopyWide("127.0.0.1:" + std::to_string(m_emulator.Port()), login.hostName);
        CopyWide(user, login.userName);
        CopyWide(password, login.password);
        return login;
    }

    // Writes the new handle straight into m_handle, so TearDown logs the session out even when the
    // test stops at a failed ASSERT.
    RFID_STATUS LogIn(const char *user = kUser, const char *password = kPassword)
    {
        LOGIN_INFO login = Login(user, password);
        // The last argument chooses between plain HTTP, as here, and HTTPS, which
        // SecureLoginTrustsOnlyTheNamedCa asks for with TRUE.
        return RFID_LoginW(&m_handle, &login, RFID_RM_READER_CGI, FALSE);
    }

    // Passes on what the lambda returns, so one call can change the model, read a single value
    // from it or, as NamesSentBackGoWholeOrNotAtAll does, take a copy of all of it.
    template <class F> auto Model(F &&f) { return m_emulator.WithModel(std::forward<F>(f)); }

    // The names of the pages requested since the last call.
    std::vector<std::string> NewPages()
    {
        // m_pagesSeen marks how much of the emulator's growing list was handed out. With five
        // names in the list and the mark at 3, the last two are returned and the mark moves to 5.
        // Tests also call this just to drop the pages of earlier steps, such as the login, before
        // the step they check.
        std::vector<std::string> all = m_emulator.PageNames();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(m_pagesSeen), all.end());
        m_pagesSeen = all.size();
        return fresh;
    }

    // Joins the files of every session of the test, in no fixed order. A text written once is
    // found by each later search too, so a match shows only that it was traced at some time in
    // this test.
    std::string TraceText() const
    {
        std::string all;
        for (const auto &entry : std::filesystem::directory_iterator(m_traces.path()))
            all += ReadFile(entry.path());
        return all;
    }

    // Members are destroyed in reverse order, so the emulator and the pacers are gone before the
    // folder that the traces are written to.
    TempFolder m_traces;
    ManualUpdatePacers m_pacers;
    RmCgiEmulator m_emulator;
    std::size_t m_pagesSeen = 0;
    // Zero means that no session is open. A test that logs out by itself must set this back to
    // zero, or TearDown would log out the same handle again.
    RFID_HANDLE32 m_handle = 0;
};

TEST_F(ManagementCgiTest, QueriesReadTheReadersPages)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    // The password went URL-encoded and arrived whole.
    EXPECT_TRUE(Contains(m_emulator.Requests().front(), "pswd=cgi-Login%26pswd%3D1%21"));

    SYSTEM_INFO info{};
    ASSERT_EQ(RFID_GetSystemInfoW(m_handle, &info), RFID_API_SUCCESS) << LastDetail(m_handle);
    // One comparison covers five values, because the text is joined from the software version and
    // the versions of four components.
    EXPECT_STREQ(info.softwareVersion,
                 L"4.2.17 (Platform 1.9.3, ReaderConfig 1.0.2, FPGA 2.1.7, DSP 3.0.12)");
    EXPECT_STREQ(info.upTime, L"2 Days 3  Hours 4  Minutes 5  Seconds");
    EXPECT_STREQ(info.readerName, L"Not Applicable");
    EXPECT_EQ(info.ram.used, 23456u);
    EXPECT_EQ(info.ram.total, 65536u);
    // The free memory must equal the total less the used: 65536 - 23456 = 42080.
    EXPECT_EQ(info.ram.free, 65536u - 23456u);
    // A value the page leaves off reads "Not Applicable".
    Model([](CgiModel &model) {
        model.dspVersion.clear();
        model.upTime.clear();
    });
    // The query is repeated through the narrow variant, so the conversion of the texts is checked
    // together with the missing values.
    SYSTEM_INFOA narrow{};
    ASSERT_EQ(RFID_GetSystemInfoA(m_handle, &narrow), RFID_API_SUCCESS);
    EXPECT_STREQ(narrow.softwareVersion,
                 "4.2.17 (Platform 1.9.3, ReaderConfig 1.0.2, FPGA 2.1.7, DSP Not Applicable)");
    EXPECT_STREQ(narrow.upTime, "Not Applicable");

    // Starts at 7, which is neither mode, so a call that reports success without writing its
    // result is noticed.
    uint32_t mode = 7;
    ASSERT_EQ(RFID_GetAntennaMode(m_handle, &mode), RFID_API_SUCCESS);
    EXPECT_EQ(mode, 0u);
    // Mode 0 stands for the single-port setting and mode 1 for its absence, so switching the
    // model's flag off must turn the answer from 0 to 1.
    Model([](CgiModel &model) { model.singlePort = false; });
    ASSERT_EQ(RFID_GetAntennaMode(m_handle, &mode), RFID_API_SUCCESS);
    EXPECT_EQ(mode, 1u);

    BOOLEAN enabled = FALSE;
    ASSERT_EQ(RFID_GetReadPointStatus(m_handle, 1, &enabled), RFID_API_SUCCESS);
    EXPECT_EQ(enabled, TRUE);
    // Read point numbers start at 1, so 3 is readPoints[2] of the model. The variable still holds
    // TRUE from the query before, which shows that FALSE was really written.
    ASSERT_EQ(RFID_GetReadPointStatus(m_handle, 3, &enabled), RFID_API_SUCCESS);
    EXPECT_EQ(enabled, FALSE);
    // A number the reader does not have is told apart from a disabled read point: it gives a
    // status of its own and a detail that names the number.
    EXPECT_EQ(RFID_GetReadPointStatus(m_handle, 9, &enabled), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(LastDetail(m_handle), "AntennaID - 9 is out of range");

    ASSERT_EQ(RFID_Restart(m_handle), RFID_API_SUCCESS);
    EXPECT_EQ(Model([](CgiModel &model) { return model.restartCount; }), 1u);
    ASSERT_EQ(RFID_Logout(m_handle), RFID_API_SUCCESS);
    m_handle = 0;
    EXPECT_EQ(Model([](CgiModel &model) { return model.logoutCount; }), 1u);
}

TEST_F(ManagementCgiTest, ChangesSwitchLlrpOffAndOnAroundThem)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    // Drops the login's page, so that the list compared below holds the pages of the change alone.
    NewPages();
    // The first three pages only read: the antenna setting, the reader's name and whether LLRP
    // runs. Then come three steps, each followed by its own save: LLRP off, the change, LLRP on.
    ASSERT_EQ(RFID_SetAntennaMode(m_handle, 1), RFID_API_SUCCESS) << LastDetail(m_handle);
    // The reader's name is read before LLRP is touched.
    EXPECT_EQ(NewPages(), (std::vector<std::string>{"editReaderPage", "emitDevTree", "commPage",
                                                    "activateLlrp", "saveConfigFile", "modReader",
                                                    "saveConfigFile", "activateLlrp", "saveConfigFile"}));
    EXPECT_FALSE(Model([](CgiModel &model) { return model.singlePort; }));
    EXPECT_TRUE(Model([](CgiModel &model) { return model.llrpRunning; }));
    EXPECT_TRUE(Contains(TraceText(), "Changes committed successfully"));

    // LLRP stopped: left alone.
    Model([](CgiModel &model) { model.llrpRunning = false; });
    // With LLRP stopped, both switches and their saves drop out, leaving the three reads, the
    // change and one save. Switching it on afterwards would start a service that was off before.
    ASSERT_EQ(RFID_SetAntennaMode(m_handle, 0), RFID_API_SUCCESS);
    EXPECT_EQ(NewPages(), (std::vector<std::string>{"editReaderPage", "emitDevTree", "commPage", "modReader",
                                                    "saveConfigFile"}));
    EXPECT_TRUE(Model([](CgiModel &model) { return model.singlePort && !model.llrpRunning; }));

    // A reader without the setting: refused, nothing changed.
    Model([](CgiModel &model) {
        model.hasSinglePort = false;
        model.llrpRunning = true;
    });
    EXPECT_EQ(RFID_SetAntennaMode(m_handle, 1), RFID_API_FEATURE_NOT_SUPPORTED);
    // The missing setting shows on the first page already, so neither the name nor the state of
    // LLRP is asked for.
    EXPECT_EQ(NewPages(), (std::vector<std::string>{"editReaderPage"}));
    EXPECT_TRUE(Model([](CgiModel &model) { return model.singlePort && model.llrpRunning; }));
    // Only modes 0 and 1 exist. A 2 is refused from the argument alone, without a request to the
    // reader.
    EXPECT_EQ(RFID_SetAntennaMode(m_handle, 2), RFID_API_PARAM_ERROR);
    EXPECT_TRUE(NewPages().empty());

    // Read points: named by their page, then changed between the LLRP switches.
    ASSERT_EQ(RFID_EnableReadPoint(m_handle, 3, TRUE), RFID_API_SUCCESS) << LastDetail(m_handle);
    ASSERT_EQ(RFID_EnableReadPoint(m_handle, 2, FALSE), RFID_API_SUCCESS);
    // Read points 3 and 2 are entries 2 and 1 of the model. The name is checked as well, because
    // the change sends it back and must not alter it.
    EXPECT_TRUE(Model([](CgiModel &model) {
        return model.readPoints[2].enabled && !model.readPoints[1].enabled &&
               model.readPoints[1].name == "Door B";
    }));
    // The pages of both read point changes are in this list. The first nine belong to read point
    // 3; the test compares those and leaves the second change to the check of the model above.
    const std::vector<std::string> pages = NewPages();
    EXPECT_EQ(std::vector<std::string>(pages.begin(), pages.begin() + 9),
              (std::vector<std::string>{"emitDevTree", "readPointPage", "commPage", "activateLlrp",
                                        "saveConfigFile", "modReadPoint", "saveConfigFile", "activateLlrp",
                                        "saveConfigFile"}));
    EXPECT_EQ(RFID_EnableReadPoint(m_handle, 7, TRUE), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(LastDetail(m_handle), "AntennaID - 7 is out of range");
    // The device tree tells which read points exist, so a wrong number costs this one query and
    // never gets as far as LLRP.
    EXPECT_EQ(NewPages(), (std::vector<std::string>{"emitDevTree"}));
}

TEST_F(ManagementCgiTest, AFailingStepEndsTheChangeWithItsText)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    // Names the page that fails, how it fails, and the text and status the caller must then see.
    struct Case {
        const char *page;
        const char *injected; // nullptr: a page with an unknown code
        const char *detail;
        RFID_STATUS expected;
    };
    // Each case breaks one page of the sequence. The save page occurs three times in a full
    // change, and its text shows that the first one, after LLRP is switched off, is the one that
    // fails. An injected answer must be used up by its own case, or the one for activateLlrp would
    // end the modReader case too early.
    const Case cases[] = {
        {"activateLlrp", nullptr, "LLRP cannot be deactivated", RFID_API_UNKNOWN_ERROR},
        {"modReader", nullptr, "Antenna mode cannot be changed", RFID_API_UNKNOWN_ERROR},
        {"saveConfigFile", nullptr, "LLRP deactivation cannot be committed", RFID_API_UNKNOWN_ERROR},
        {"emitDevTree", "<html><body>no tree</body></html>", "The reader's name cannot be read",
         RFID_API_RM_COMMAND_FAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        // A case that fails after the switch-off leaves LLRP off, since nothing follows the
        // failing page. Unless it runs again, the next change would skip activateLlrp and its save
        // and fail with another text or not at all.
        Model([](CgiModel &model) { model.llrpRunning = true; });
        if (c.injected != nullptr)
            m_emulator.InjectPage(c.page, c.injected);
        else
            m_emulator.InjectCode(c.page, 555);
        NewPages();
        EXPECT_EQ(RFID_SetAntennaMode(m_handle, 1), c.expected);
        EXPECT_EQ(LastDetail(m_handle), c.detail);
        const std::vector<std::string> pages = NewPages();
        // Shows that the change stops where it failed, without trying to switch LLRP back on.
        EXPECT_EQ(pages.back(), c.page); // nothing after the failing page
    }
}

// A name read from a page goes back to the reader whole in the change that
// names it, or the change is refused before LLRP is touched: a cut or
// altered name would name another reader or read point, or none.
TEST_F(ManagementCgiTest, NamesSentBackGoWholeOrNotAtAll)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    // The limit is 128 bytes and is itself allowed, so this is the longest name that still goes
    // back. It counts bytes, not characters: a letter beyond ASCII takes two or more in UTF-8.
    const std::string longest(128, 'n');
    const std::string tooLong(10000, 'n');
    struct Case {
        const char *label;
        // Applied to a fresh model, so a case states only what differs from the default reader.
        std::function<void(CgiModel &)> setUp;
        bool antennaMode;   // false: EnableReadPoint of read point 2
        const char *detail; // nullptr: the change is made
    };
    const Case cases[] = {
        {"reader name of 10000", [&](CgiModel &m) { m.readerName = tooLong; }, true,
         "The reader's name is 10000 bytes long; at most 128 can be sent back"},
        {"reader name with a tab", [](CgiModel &m) { m.readerName = "ZQ\tDock"; }, true,
         "The reader's name holds control characters and cannot be sent back"},
        {"reader name of 128", [&](CgiModel &m) { m.readerName = longest; }, true, nullptr},
        {"reader name beyond ASCII",
         [](CgiModel &m) {
             // The literal is split before the d because a hex escape takes in every hex digit
             // that follows; joined, the d would become part of the last escape.
             m.readerName = "Tor S\xC3\xBC"
                            "d";
         },
         true, nullptr},
        {"read point name of 10000", [&](CgiModel &m) { m.readPoints[1].name = tooLong; }, false,
         "The read point's name is 10000 bytes long; at most 128 can be sent back"},
        {"read point class of 200", [](CgiModel &m) { m.readPoints[1].className = std::string(200, 'c'); },
         false, "The read point's class is 200 bytes long; at most 128 can be sent back"},
        {"read point name of 128", [&](CgiModel &m) { m.readPoints[1].name = longest; }, false, nullptr},
        {"read point name beyond ASCII", [](CgiModel &m) { m.readPoints[1].name = "T\xC3\xBCr B"; }, false,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The fresh model undoes the switches and the save count of the case before, while the
        // login made above is used throughout. The copy is taken after the case's own setup and so
        // holds the names that must still be there after the change.
        const CgiModel before = Model([&](CgiModel &model) {
            model = CgiModel{};
            model.accounts = {{kUser, kPassword}};
            c.setUp(model);
            return model;
        });
        NewPages();
        const RFID_STATUS status =
            c.antennaMode ? RFID_SetAntennaMode(m_handle, 1) : RFID_EnableReadPoint(m_handle, 2, FALSE);
        if (c.detail == nullptr) {
            EXPECT_EQ(status, RFID_API_SUCCESS) << LastDetail(m_handle);
            // The reader found what the change named, by the name it has.
            EXPECT_TRUE(Model([&](CgiModel &model) {
                // Comparing the names with the copy catches a change that reached the reader but
                // renamed something, for instance by sending a cut or wrongly encoded name.
                return model.readerName == before.readerName &&
                       model.readPoints[1].name == before.readPoints[1].name &&
                       (c.antennaMode ? !model.singlePort : !model.readPoints[1].enabled);
            }));
            continue;
        }
        EXPECT_EQ(status, RFID_API_RM_COMMAND_FAILED);
        EXPECT_EQ(LastDetail(m_handle), c.detail);
        // The list ends with the page the name was read from. The page that tells whether LLRP
        // runs is not asked for, so the refusal comes before any step that changes the reader.
        EXPECT_EQ(NewPages(), c.antennaMode ? (std::vector<std::string>{"editReaderPage", "emitDevTree"})
                                            : (std::vector<std::string>{"emitDevTree", "readPointPage"}));
        EXPECT_TRUE(Model([](CgiModel &model) {
            return model.llrpRunning && model.singlePort && model.readPoints[1].enabled &&
                   model.saveCount == 0;
        }));
    }
    // Only a name that goes back is refused: a long one is still read.
    BOOLEAN enabled = FALSE;
    Model([&](CgiModel &model) { model.readPoints[1] = {"ZqAntenna", tooLong, true}; });
    EXPECT_EQ(RFID_GetReadPointStatus(m_handle, 2, &enabled), RFID_API_SUCCESS);
    EXPECT_EQ(enabled, TRUE);
}

TEST_F(ManagementCgiTest, ReplyCodesGiveTheirStatuses)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    // One reply code of the reader with the status it must become.
    struct Case {
        long code;
        RFID_STATUS expected;
        const char *text; // the last-error detail, or for a success the trace's info line
    };
    const Case cases[] = {
        {0, RFID_API_SUCCESS, nullptr},
        {3009, RFID_API_SUCCESS, " Changes committed successfully"},
        {119, RFID_API_SUCCESS, " Reader Reinitialising"},
        {17, RFID_API_INVALID_LOGIN, "Invalid UserName/Password"},
        {404, RFID_API_RM_COMMAND_FAILED, "Reader Type could be incorrect"},
        {113, RFID_API_RM_COMMAND_FAILED,
         "Files or Path do not exist or are inaccessible or incorrect username/password"},
        {555, RFID_API_UNKNOWN_ERROR, "Invalid response received,Errocode=555"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // A restart requests the shutdown page, which makes it a simple carrier: one request, one
        // code, and no other page that could affect the result.
        m_emulator.InjectCode("shutdown", c.code);
        EXPECT_EQ(RFID_Restart(m_handle), c.expected);
        if (c.text == nullptr)
            continue;
        // A success leaves no last error, so its text can only be looked for in the trace. Each
        // success text belongs to a single case, so an earlier case cannot satisfy the search.
        if (c.expected == RFID_API_SUCCESS)
            EXPECT_TRUE(Contains(TraceText(), c.text));
        else
            EXPECT_TRUE(Contains(LastDetail(m_handle), c.text)) << LastDetail(m_handle);
    }
    // An injected answer takes the place of the page's own work, so even the codes that count as
    // success restart nothing.
    EXPECT_EQ(Model([](CgiModel &model) { return model.restartCount; }), 0u);
}

TEST_F(ManagementCgiTest, RefusedLoginsLeaveNoHandle)
{
    // Any value but zero will do: it shows that a refused login clears the caller's handle and
    // does not leave it as it was.
    m_handle = 77;
    EXPECT_EQ(LogIn(kUser, "wrong-password"), RFID_API_INVALID_LOGIN);
    EXPECT_EQ(m_handle, 0u);
    // Without a handle there is no last error to ask for, so the reason for a refused login is
    // read from the trace.
    EXPECT_TRUE(Contains(TraceText(), "Invalid UserName/Password"));
    EXPECT_FALSE(Contains(TraceText(), "wrong-password"));

    // Another kind of device answers: no main page.
    m_emulator.InjectPage("login", "<html><body>Printer status</body></html>");
    EXPECT_EQ(LogIn(), RFID_API_RM_COMMAND_FAILED);
    EXPECT_TRUE(Contains(TraceText(), "Reader Type could be incorrect"));

    LOGIN_INFO nowhere = Login();
    // Nothing is expected to listen on port 1, so the connection itself fails and the status is
    // about sending, not about the reader's answer.
    CopyWide("127.0.0.1:1", nowhere.hostName);
    EXPECT_EQ(RFID_LoginW(&m_handle, &nowhere, RFID_RM_READER_CGI, FALSE), RFID_API_SEND_FAILED);
    // The path is followed directly by the reason in brackets, so the query string with the
    // password is left out. The reason itself depends on the system and is not compared.
    EXPECT_TRUE(Contains(TraceText(), "Cannot send request /cgi-bin/loginProxy ("));
    EXPECT_EQ(m_handle, 0u);
}

TEST_F(ManagementCgiTest, OperationsOfOtherFamiliesAreRefused)
{
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    struct Case {
        const char *operation;
        // Each call passes valid pointers and plausible values, so the refusal can only be about
        // the reader's family and not about a bad argument.
        std::function<RFID_STATUS(RFID_HANDLE32)> call;
    };
    const std::vector<Case> cases = {
        {"GetReaderStats",
         [](RFID_HANDLE32 h) {
             READER_STATS s{};
             return RFID_GetReaderStats(h, 1, &s);
         }},
        {"ClearReaderStats", [](RFID_HANDLE32 h) { return RFID_ClearReaderStats(h); }},
        {"GetHealthStatus",
         [](RFID_HANDLE32 h) {
             HEALTH_STATUS s{};
             return RFID_GetHealthStatus(h, 0, &s);
         }},
        {"GetProfileList",
         [](RFID_HANDLE32 h) {
             PROFILE_LIST l{};
             return RFID_GetProfileListW(h, &l);
         }},
        {"SetActiveProfile", [](RFID_HANDLE32 h) { return RFID_SetActiveProfileW(h, L"dock"); }},
        {"DeleteProfile", [](RFID_HANDLE32 h) { return RFID_DeleteProfileW(h, L"dock"); }},
        {"UpdateRadioFirmware", [](RFID_HANDLE32 h) { return RFID_UpdateRadioFirmwareW(h, L"radio.bin"); }},
        {"UpdateRadioConfig", [](RFID_HANDLE32 h) { return RFID_UpdateRadioConfigW(h, L"radio.cfg"); }},
        {"GetUSBOperationMode",
         [](RFID_HANDLE32 h) {
             USB_OPERATION_INFO u{};
             return RFID_GetUSBOperationMode(h, &u);
         }},
        {"SetUSBOperationMode",
         [](RFID_HANDLE32 h) {
             USB_OPERATION_INFO u{};
             return RFID_SetUSBOperationMode(h, &u);
         }},
        {"GetGPIDebounceTime",
         [](RFID_HANDLE32 h) {
             uint32_t t = 0;
             return RFID_GetGPIDebounceTime(h, &t);
         }},
        {"SetGPIDebounceTime", [](RFID_HANDLE32 h) { return RFID_SetGPIDebounceTime(h, 50); }},
        {"SetUserLED",
         [](RFID_HANDLE32 h) {
             LED_INFO l{RFID_RM_LED_GREEN, 100, FALSE};
             return RFID_SetUserLED(h, &l);
         }},
        {"GetLocalTime",
         [](RFID_HANDLE32 h) {
             SYSTEMTIME t{};
             return RFID_GetLocalTime(h, &t);
         }},
        {"SetLocalTime",
         [](RFID_HANDLE32 h) {
             // In a SYSTEMTIME the day of the week comes third, before the day of the month; the 0
             // there means Sunday.
             SYSTEMTIME t{2027, 3, 0, 14, 15, 9, 26, 0};
             return RFID_SetLocalTime(h, &t);
         }},
        {"GetTimeZoneList",
         [](RFID_HANDLE32 h) {
             TIME_ZONE_LIST l{};
             return RFID_GetTimeZoneListW(h, &l);
         }},
        {"SetTimeZone", [](RFID_HANDLE32 h) { return RFID_SetTimeZone(h, 1); }},
        {"SetReaderInfo",
         [](RFID_HANDLE32 h) {
             READER_INFO i{};
             return RFID_SetReaderInfoW(h, &i);
         }},
        {"GetReaderInfo",
         [](RFID_HANDLE32 h) {
             READER_INFO i{};
             return RFID_GetReaderInfoW(h, &i);
         }},
        {"SetLLRPConnectionConfig",
         [](RFID_HANDLE32 h) {
             LLRP_CONNECTION_CONFIG c{FALSE, 5084, L""};
             return RFID_SetLLRPConnectionConfigW(h, &c);
         }},
        {"GetLLRPConnectionConfig",
         [](RFID_HANDLE32 h) {
             LLRP_CONNECTION_CONFIG c{};
             return RFID_GetLLRPConnectionConfigW(h, &c);
         }},
        {"InitiateLLRPConnectionFromReader",
         [](RFID_HANDLE32 h) { return RFID_InitiateLLRPConnectionFromReader(h); }},
        {"DisconnectLLRPConnectionFromReader",
         [](RFID_HANDLE32 h) { return RFID_DisconnectLLRPConnectionFromReader(h); }},
    };
    NewPages();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.call(m_handle), RFID_API_FEATURE_NOT_SUPPORTED);
        // A refused operation is still traced under its own name, which shows that the call went
        // to the right operation and not merely to one that also refuses.
        EXPECT_TRUE(Contains(TraceText(), std::string("CProxyCommandHandlerZQ::") + c.operation));
    }
    // Checked once after the loop, so it covers all the operations: none of them sent the reader a
    // request.
    EXPECT_TRUE(NewPages().empty());
}

TEST_F(ManagementCgiTest, ProfilesGoThroughTheReadersFtpServer)
{
    FtpServer ftp;
    ASSERT_TRUE(ftp.Ok()) << ftp.Error();
    // Must come before the login, because SetUp has put port 21 into the settings.
    UseFtpPort(ftp.Port());
    // The transfers use the account of the session, so the login is made with the one the FTP
    // server accepts; the operator would be turned away there.
    ASSERT_EQ(LogIn(FtpServer::kUser, FtpServer::kPassword), RFID_API_SUCCESS);
    std::filesystem::create_directory(ftp.Root() / "ReaderConfig");

    TempFolder files;
    // Mixes both kinds of line end, so a transfer in text mode, which may convert them, would
    // change the contents and fail the comparison.
    const std::string profile = "<config>\n  <power dbm=\"30\"/>\r\n</config>\n";
    std::ofstream(files.path() / "dock.xml", std::ios::binary) << profile;
    ASSERT_EQ(RFID_ExportProfileToReaderW(m_handle, L"dock.xml", files.path().wstring().c_str(), TRUE),
              RFID_API_SUCCESS)
        << LastDetail(m_handle);
    // The reader keeps its profile under one fixed name, whatever the caller's file is called:
    // dock.xml arrives as AdvReaderConfig.xml.
    EXPECT_EQ(ReadFile(ftp.Root() / "ReaderConfig" / "AdvReaderConfig.xml"), profile);

    // The import goes to another folder and under another name, so the file that was exported
    // cannot pass for the one fetched back.
    const std::filesystem::path back = files.path() / "back";
    std::filesystem::create_directory(back);
    ASSERT_EQ(RFID_ImportProfileFromReaderA(m_handle, "copy.xml", back.string().c_str()), RFID_API_SUCCESS)
        << LastDetail(m_handle);
    EXPECT_EQ(ReadFile(back / "copy.xml"), profile);
    // A profile imported again over the caller's copy keeps the copy's permissions.
    std::filesystem::permissions(back / "copy.xml", std::filesystem::perms(0644));
    ASSERT_EQ(RFID_ImportProfileFromReaderA(m_handle, "copy.xml", back.string().c_str()), RFID_API_SUCCESS)
        << LastDetail(m_handle);
    EXPECT_EQ(std::filesystem::status(back / "copy.xml").permissions(), std::filesystem::perms(0644));

    EXPECT_EQ(RFID_ExportProfileToReaderW(m_handle, L"missing.xml", files.path().wstring().c_str(), FALSE),
              RFID_API_PARAM_ERROR);
    EXPECT_EQ(LastDetail(m_handle), "Config file not found in given path");
    // With the reader's copy gone the download itself must fail. That is reported as a failure of
    // the reader, while the missing local file above counts as a wrong parameter.
    std::filesystem::remove(ftp.Root() / "ReaderConfig" / "AdvReaderConfig.xml");
    EXPECT_EQ(RFID_ImportProfileFromReaderA(m_handle, "gone.xml", back.string().c_str()),
              RFID_API_RM_COMMAND_FAILED);
    EXPECT_TRUE(Contains(LastDetail(m_handle), "Config File download failed"));
    // A failed download must leave no empty or partial file that the caller could take for a
    // profile.
    EXPECT_FALSE(std::filesystem::exists(back / "gone.xml"));
}

// A line break in a text bound for an FTP command would end the command
// there and start one of its own on the logged-in session: refused before
// anything is sent, whether the library or the reader would send it.
TEST_F(ManagementCgiTest, TextsBoundForFtpCommandsMustNotBreakThem)
{
    FtpServer ftp;
    ASSERT_TRUE(ftp.Ok()) << ftp.Error();
    UseFtpPort(ftp.Port());
    std::filesystem::create_directory(ftp.Root() / "ReaderConfig");
    std::ofstream(ftp.Root() / "ReaderConfig" / "AdvReaderConfig.xml") << "<config/>";
    // This file is what the smuggled command would delete, so its survival shows that the command
    // never ran.
    std::ofstream(ftp.Root() / "victim") << "still here";
    // FTP commands end at a line break, so a password command built from this text would be
    // followed by a DELE command of its own.
    const std::string injected = std::string(FtpServer::kPassword) + "\r\nDELE victim";
    // The emulated reader must know the same odd password, or the login would already fail. Over
    // HTTP the line break is URL-encoded and arrives as plain data, so only the FTP transfer has a
    // reason to refuse it.
    Model([&](CgiModel &model) { model.accounts[FtpServer::kUser] = injected; });
    ASSERT_EQ(LogIn(FtpServer::kUser, injected.c_str()), RFID_API_SUCCESS);

    TempFolder files;
    std::ofstream(files.path() / "dock.xml") << "<config/>";
    EXPECT_EQ(RFID_ExportProfileToReaderW(m_handle, L"dock.xml", files.path().wstring().c_str(), TRUE),
              RFID_API_PARAM_ERROR);
    EXPECT_TRUE(Contains(LastDetail(m_handle), "password holds a control character")) << LastDetail(m_handle);
    EXPECT_EQ(RFID_ImportProfileFromReaderA(m_handle, "copy.xml", files.path().string().c_str()),
              RFID_API_PARAM_ERROR);
    EXPECT_FALSE(std::filesystem::exists(files.path() / "copy.xml"));
    EXPECT_EQ(ReadFile(ftp.Root() / "victim"), "still here");
    // The stored profile differs in no byte from what was put there, but the export would have
    // sent the same text; the status and the detail above are what show the refusal.
    EXPECT_EQ(ReadFile(ftp.Root() / "ReaderConfig" / "AdvReaderConfig.xml"), "<config/>");

    // The reader fetches an update with the account it is given.
    for (const char *field : {"server", "user", "password"}) {
        SCOPED_TRACE(field);
        FTP_LOGIN_INFO source{};
        CopyWide("ftp://updates.example/zq/4.3", source.hostName);
        CopyWide("fw", source.userName);
        CopyWide(kFtpPassword, source.password);
        // Points into the structure filled afresh in this round, so just one field is bad each
        // time and each of the three has to be checked for itself.
        WCHAR *bad = std::string(field) == "server" ? source.hostName
                     : std::string(field) == "user" ? source.userName
                                                    : source.password;
        // Index 2 lies inside the server and the password. The user name is only two characters
        // long, so there the line break takes the terminator's place and the zeros after it end
        // the text.
        bad[2] = L'\n';
        EXPECT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_PARAM_ERROR);
    }
    // Looks through the pages since the start of the test, so it covers all three attempts at
    // once.
    for (const std::string &page : m_emulator.PageNames())
        EXPECT_NE(page, "OSUpdate");
}

TEST_F(ManagementCgiTest, UpdateProgressIsReadFromTheStatusPages)
{
    // Sizes 3000 and 1000: 3000 * 50 / 4000 = 37 %, (3000 * 100 + 1000 * 60) / 4000 = 90 %.
    Model([](CgiModel &model) {
        // The reader answers the monitor's queries with these pages in turn, one for each pass
        // below.
        model.update.statusPages = {
            CgiDownloadPage({{"rootfs.img", 3000, 50}, {"app.tgz", 1000, std::nullopt}}),
            CgiDownloadPage({{"rootfs.img", 3000, 100}, {"app.tgz", 1000, 60}}), CgiRebootingPage(),
            CgiUpToDatePage()};
    });
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    UPDATE_STATUS_INFO status{};
    EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_NO_UPDATE_IN_PROGRESS);

    FTP_LOGIN_INFO source{};
    CopyWide("ftp://updates.example/zq/4.3", source.hostName);
    CopyWide("fw user", source.userName);
    CopyWide(kFtpPassword, source.password);
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS) << LastDetail(m_handle);
    // The space in the user name and the & and # in the password must come out of the request as
    // they went in, which they do only if each value was encoded by itself.
    EXPECT_TRUE(Model([](CgiModel &model) {
        return model.update.server == "ftp://updates.example/zq/4.3" && model.update.user == "fw user" &&
               model.update.password == kFtpPassword;
    }));

    // Fetched after the update has been started, since it is the start that sets a monitor going.
    auto pacer = m_pacers.Latest();
    ASSERT_NE(pacer, nullptr);
    struct Pass {
        RFID_STATUS result;
        uint32_t percent;
        const wchar_t *text;
    };
    // The rebooting page gives no percentage, so the 90 of the pass before is kept. The last pass
    // reports 100 together with a status that says no update is running any more.
    const Pass passes[] = {
        {RFID_API_SUCCESS, 37, L"rootfs.img"},
        {RFID_API_SUCCESS, 90, L"app.tgz"},
        {RFID_API_SUCCESS, 90, L"Rebooting"},
        {RFID_API_NO_UPDATE_IN_PROGRESS, 100, L"All files are up to date"},
    };
    for (const Pass &pass : passes) {
        SCOPED_TRACE(pass.percent);
        // Step lets the monitor make one pass, and the wait returns once that pass is over and the
        // next has not begun. Without the wait the query could still see the state before the
        // pass.
        pacer->Step();
        pacer->WaitUntilWaiting();
        EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, &status), pass.result);
        EXPECT_EQ(status.percentComplete, pass.percent);
        EXPECT_STREQ(status.statusText, pass.text);
    }
    // The final state stays readable for a number of passes before the monitor ends by itself. The
    // loop has already read the end page, so one pass beyond that number is enough.
    pacer->Step(rfidlink::rm::kUpdatePassesAfterEnd + 1);
    pacer->WaitUntilEnded();

    // An update the reader does not run: its login leads to the main page.
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS);
    // The pacer holds the monitor until the next Step, so the flag can be cleared after the start
    // was accepted and still before the first progress query.
    Model([](CgiModel &model) { model.update.active = false; });
    pacer = m_pacers.Latest();
    pacer->Step();
    pacer->WaitUntilWaiting();
    EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_NO_UPDATE_IN_PROGRESS);
    EXPECT_STREQ(status.statusText, L"No update in progress");
    // The administrator's logins carried the administrator's password.
    EXPECT_TRUE(Contains(m_emulator.Requests().back(), "name=admin&oper=login&pswd=adm1n-Secret%3Fx"));
}

// An update page as the reader writes it step by step: a "Writing" line per
// step, so a file may have several.
std::string WritingPage(const std::vector<std::pair<std::string, uint64_t>> &files,
                        const std::vector<std::pair<std::string, uint32_t>> &writes)
{
    std::string text = "<html><body>\n<h2>Downloading</h2>\n<pre>\n";
    // The sizes come first, once for each file, because they are the weights of the total. The
    // percentages follow in the order written, and a name may occur there more than once.
    for (const auto &[name, size] : files)
        text += "Allocating " + name + " " + std::to_string(size) + " bytes\n";
    text += "Updating Flash Memory:\n";
    for (const auto &[name, percent] : writes)
        text += "Writing " + name + " " + std::to_string(percent) + "%\n";
    return text + "</pre>\n</body></html>\n";
}

// Each file counts with its last percentage, however many lines it has.
TEST_F(ManagementCgiTest, UpdateProgressTakesEachFilesLastPercentage)
{
    // Only 64 characters are shown, but files must be matched by their full names. If the first 64
    // decided, the second file's 100 % would count for the first one: 3000 * 100 / 4000 = 75 in
    // place of 25.
    const std::string alike(70, 'f'); // names alike beyond what is shown of them
    struct Case {
        const char *label;
        std::string page;
        uint32_t percent;
        std::wstring text;
    };
    // The first case tells the last percentage from a sum of all lines: 10 + 20 + 40 + 60 + 80 =
    // 210 would give 3000 * 210 / 4000 = 157. The second does so with two files, where a line of
    // the first must not be lost when the second begins.
    const Case cases[] = {
        // 3000 * 80 / 4000: the second file has not started.
        {"one file written in steps",
         WritingPage({{"rootfs.img", 3000}, {"app.tgz", 1000}}, {{"rootfs.img", 10},
                                                                 {"rootfs.img", 20},
                                                                 {"rootfs.img", 40},
                                                                 {"rootfs.img", 60},
                                                                 {"rootfs.img", 80}}),
         60, L"rootfs.img"},
        // (3000 * 100 + 1000 * 60) / 4000
        {"both files in steps",
         WritingPage({{"rootfs.img", 3000}, {"app.tgz", 1000}},
                     {{"rootfs.img", 50}, {"rootfs.img", 100}, {"app.tgz", 30}, {"app.tgz", 60}}),
         90, L"app.tgz"},
        // 1000 * 100 / 4000: the names differ only after their first 64 characters.
        {"names alike at first",
         WritingPage({{alike + "1", 3000}, {alike + "2", 1000}}, {{alike + "2", 100}}), 25,
         std::wstring(64, L'f')},
    };
    ASSERT_EQ(LogIn(), RFID_API_SUCCESS);
    FTP_LOGIN_INFO source{};
    CopyWide("ftp://updates.example/zq/4.3", source.hostName);
    // WaitUntilEnded is given a total, not a count for this update, so the number goes up by one
    // with each case.
    uint32_t runs = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The first page is the one under test and the second brings the update to its end, so
        // that the next case can start one of its own.
        Model([&](CgiModel &model) { model.update.statusPages = {c.page, CgiUpToDatePage()}; });
        ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS) << LastDetail(m_handle);
        const auto pacer = m_pacers.Latest();
        ASSERT_NE(pacer, nullptr);
        pacer->Step();
        pacer->WaitUntilWaiting();
        UPDATE_STATUS_INFO status{};
        EXPECT_EQ(RFID_GetUpdateStatusW(m_handle, &status), RFID_API_SUCCESS) << LastDetail(m_handle);
        EXPECT_EQ(status.percentComplete, c.percent);
        EXPECT_EQ(std::wstring(status.statusText), c.text);
        // To the end page, then past the time the end stays shown.
        pacer->Step(rfidlink::rm::kUpdatePassesAfterEnd + 2);
        // The next case replaces the status pages, so it must not begin while this monitor could
        // still ask for one.
        pacer->WaitUntilEnded(++runs);
    }
}

// A reader that holds back the page the monitor's progress query asks for:
// logout stops the monitor without waiting for it, however long the transfer
// time-out is.
TEST_F(ManagementCgiTest, LogoutDuringAnUpdateDoesNotWaitForAHeldProgressQuery)
{
    // Kept in an optional so that the failure branch below can destroy it early. The first part of
    // an answer says whether the request is held without a reply; other requests get the link to
    // the main page that a login looks for.
    std::optional<RawHttpPeer> reader(std::in_place, [](const std::string &request) {
        // The progress query logs in with the administrator's account.
        if (request.find("name=admin") != std::string::npos)
            return RawHttpPeer::Answer{true, {}};
        return RawHttpPeer::Answer{false, RawHttpPeer::Reply("200 OK", "<a href=\"/cgi-bin/mainPage\">")};
    });
    ASSERT_NE(reader->Port(), 0);
    RmHandlerSettings settings;
    // An hour makes the two outcomes impossible to confuse: a logout that waits for the query
    // cannot finish within the guard of 60 seconds.
    settings.http.transferTimeout = std::chrono::hours(1);
    settings.trace.folder = m_traces.path().string();
    rfidlink::rm::SetRmHandlerSettings(settings);
    LOGIN_INFO login = Login();
    CopyWide("127.0.0.1:" + std::to_string(reader->Port()), login.hostName);
    ASSERT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_CGI, FALSE), RFID_API_SUCCESS);
    FTP_LOGIN_INFO source{};
    CopyWide("ftp://updates.example/zq/4.3", source.hostName);
    ASSERT_EQ(RFID_UpdateSoftwareW(m_handle, &source), RFID_API_SUCCESS) << LastDetail(m_handle);
    // Taken while the pacer still holds the monitor, so the progress query cannot be among the
    // requests counted.
    const std::size_t before = reader->Requests().size();

    auto pacer = m_pacers.Latest();
    ASSERT_NE(pacer, nullptr);
    pacer->Step();
    // The logout may start only when the query has arrived and is being held; earlier, it could
    // stop a monitor that was not waiting for anything and would show nothing.
    ASSERT_TRUE(reader->WaitForRequests(before + 1, 60s));
    // Runs on a thread of its own so that the test can put a limit on it. The handle is copied, so
    // the thread does not touch the fixture.
    auto loggedOut = std::async(std::launch::async, [handle = m_handle] { return RFID_Logout(handle); });
    // Only a guard: a logout that waited for the query would wait for the hour.
    if (loggedOut.wait_for(60s) != std::future_status::ready) {
        ADD_FAILURE() << "the logout waited for the progress query";
        // A failure noted here does not end the test, and get() below would block for as long as
        // the query is held, so the peer has to go first.
        reader.reset(); // the query's connection closes and the poll ends
    }
    EXPECT_EQ(loggedOut.get(), RFID_API_SUCCESS);
    m_handle = 0;
    if (reader) {
        EXPECT_EQ(reader->HeldRequests(), 1u); // never answered
        // The logout must also reach the reader: giving up the held query does not mean leaving
        // the session open there.
        EXPECT_TRUE(Contains(reader->Requests().back(), "oper=logout")) << reader->Requests().back();
    }
    // Read without waiting, so the monitor must already have ended when the logout returns.
    EXPECT_EQ(pacer->Ended(), 1u);
}

// The reader's pages over HTTPS: the login trusts only the certificate
// authority it is given.
TEST_F(ManagementCgiTest, SecureLoginTrustsOnlyTheNamedCa)
{
    rfidlink::testing::TestCertificates certificates;
    ASSERT_TRUE(certificates.Ok()) << certificates.Error();
    rfidlink::sim::rm::RmCgiEmulatorOptions options;
    options.secure = true;
    options.certFile = certificates.File("server.pem");
    options.keyFile = certificates.File("server.key");
    // A second emulator beside the fixture's, which speaks plain HTTP. It has its own model and
    // page list, so it needs its own account and is asked itself which pages it saw.
    RmCgiEmulator secure(options);
    ASSERT_TRUE(secure.Start());
    secure.WithModel([](CgiModel &model) { model.accounts = {{kUser, kPassword}}; });
    LOGIN_INFO login = Login();
    CopyWide("127.0.0.1:" + std::to_string(secure.Port()), login.hostName);

    ::setenv("RFIDLINK_CA_FILE", certificates.File("other.pem").c_str(), 1);
    // This authority did not issue the server's certificate, so the login must fail although the
    // address and the account are right.
    EXPECT_NE(RFID_LoginW(&m_handle, &login, RFID_RM_READER_CGI, TRUE), RFID_API_SUCCESS);
    EXPECT_EQ(m_handle, 0u);
    // The check belongs to the TLS handshake, which comes before any HTTP request, so the name and
    // password are not sent to such a server.
    EXPECT_TRUE(secure.PageNames().empty()) << "no page reached an untrusted server";

    ::setenv("RFIDLINK_CA_FILE", certificates.File("ca.pem").c_str(), 1);
    // The same login succeeds with nothing but the CA file changed, which shows that the variable
    // is read again for a new login and that the certificate alone caused the refusal.
    ASSERT_EQ(RFID_LoginW(&m_handle, &login, RFID_RM_READER_CGI, TRUE), RFID_API_SUCCESS);
    EXPECT_FALSE(secure.PageNames().empty());
    ::unsetenv("RFIDLINK_CA_FILE");
    // Before this reader stops, so that it has no open connection to wait for.
    EXPECT_EQ(RFID_Logout(m_handle), RFID_API_SUCCESS);
    m_handle = 0;
}

} // namespace
