// FTP put and get against a real pyftpdlib server on the loopback interface:
// byte-exact round trips, overwriting, failed logins and missing files that
// leave the local file alone, the local file's permissions, refused remote
// names, and the size bound.
#include "rm/ftp_transfer.h"

#include "platform/temp_folder.h"
#include "support/ftp_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

using rfidlink::rm::FtpEndpoint;
using rfidlink::rm::FtpFailure;
using rfidlink::rm::FtpGet;
using rfidlink::rm::FtpPut;
using rfidlink::rm::testing::FtpServer;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Binary mode and truncation make the file hold exactly these bytes. A file that exists keeps its
// permissions, as it is reopened and not replaced.
void WriteFile(const fs::path &path, const std::string &content)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that is missing or can't be opened reads as an empty string, so a comparison with
// non-empty content fails for it too.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte value, with CR LF pairs and NULs that a text-mode transfer would change.
std::string BinaryContent()
{
    // The s suffix takes the literal's full length; as a plain C string it would end at the first
    // NUL.
    std::string content = "line one\r\nline two\n\r\0\0end\r\n"s;
    // 4096 bytes are 16 rounds of the 256 byte values.
    for (int i = 0; i < 4096; ++i)
        content += static_cast<char>(i & 0xFF);
    return content;
}

// The files in `folder` and below.
std::size_t FileCount(const fs::path &folder)
{
    std::size_t count = 0;
    for (const auto &entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            ++count;
    }
    return count;
}

class FtpTransferTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs against a server
    // that did not start.
    void SetUp() override { ASSERT_TRUE(m_server.Ok()) << m_server.Error(); }

    FtpServer m_server;
    TempFolder m_local;
};

TEST_F(FtpTransferTest, PutThenGetIsByteIdentical)
{
    const std::string content = BinaryContent();
    WriteFile(m_local.path() / "profile.xml", content);
    FtpFailure failure;
    ASSERT_EQ(FtpPut(m_server.Endpoint(), m_local.path() / "profile.xml", "profile.xml", &failure), 0)
        << failure.text;
    // Looks at the server's own file, so a put that alters bytes can't be hidden by a get that
    // alters them back.
    EXPECT_EQ(ReadFile(m_server.Root() / "profile.xml"), content);

    ASSERT_EQ(FtpGet(m_server.Endpoint(), "profile.xml", m_local.path() / "back.xml", &failure), 0)
        << failure.text;
    EXPECT_EQ(ReadFile(m_local.path() / "back.xml"), content);
    EXPECT_EQ(FileCount(m_local.path()), 2u); // no temporary file left behind
}

// Backslashes count as separators and leading separators are dropped, so the three spellings reach
// one file. The file name holds %, # and a space, which have a meaning in a URL or need escaping
// there, and must arrive unchanged.
TEST_F(FtpTransferTest, RemoteNamesArePathsInTheLoginFolder)
{
    fs::create_directories(m_server.Root() / "update" / "sub dir");
    WriteFile(m_server.Root() / "update" / "sub dir" / "a%b #1.bin", "payload");
    const fs::path local = m_local.path() / "got.bin";
    for (const char *name :
         {"update\\sub dir\\a%b #1.bin", "/update/sub dir/a%b #1.bin", "\\\\update/sub dir\\a%b #1.bin"}) {
        SCOPED_TRACE(name);
        // Each spelling has to fetch the file anew; a leftover from the round before would let a
        // get that wrote nothing pass.
        fs::remove(local);
        ASSERT_EQ(FtpGet(m_server.Endpoint(), name, local), 0);
        EXPECT_EQ(ReadFile(local), "payload");
    }
    WriteFile(m_local.path() / "up.bin", "uploaded");
    ASSERT_EQ(FtpPut(m_server.Endpoint(), m_local.path() / "up.bin", "update\\sub dir\\up.bin"), 0);
    EXPECT_EQ(ReadFile(m_server.Root() / "update" / "sub dir" / "up.bin"), "uploaded");
}

TEST_F(FtpTransferTest, GetOverwritesAnExistingFile)
{
    WriteFile(m_server.Root() / "config.txt", "new");
    const fs::path local = m_local.path() / "config.txt";
    // Longer than the new content, so a tail left over from the old file would show.
    WriteFile(local, "an older and longer content");
    ASSERT_EQ(FtpGet(m_server.Endpoint(), "config.txt", local), 0);
    EXPECT_EQ(ReadFile(local), "new");
}

// The umask of the process while it lives.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one, which the destructor puts back, also when
    // an ASSERT leaves the scope early. The mask belongs to the whole process, so it affects files
    // created by other threads meanwhile.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask &) = delete;
    ScopedUmask &operator=(const ScopedUmask &) = delete;

private:
    mode_t m_previous;
};

// lstat reports a symbolic link as itself, so a link that was not replaced fails the S_ISREG
// check. If the call fails the zeroed struct gives mode 0. EXPECT is used because ASSERT can't
// return from a function with a result.
mode_t ModeOf(const fs::path &path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

// A get keeps an existing file's permissions, and gives a new file those of
// the umask; a symbolic link is replaced, not followed.
TEST_F(FtpTransferTest, GetKeepsTheLocalFilesPermissions)
{
    WriteFile(m_server.Root() / "config.txt", "new");
    const fs::path elsewhere = m_local.path() / "elsewhere.txt";
    struct Case {
        const char *name;
        int existing; // -1: no file; -2: a link to a 0600 file
        mode_t umask;
        mode_t expected;
    };
    // The masks are chosen so that a kept mode differs from a newly made one where it matters:
    // 0666 under 022 would come out as 0644 if created afresh, yet 0666 is expected. For a new
    // file the mask decides: 0666 without the bits of 027 is 0640. Of 04755 the permission bits
    // stay and the setuid bit goes, which leaves 0755.
    const Case cases[] = {
        {"0644 kept", 0644, 077, 0644},      {"0640 kept", 0640, 022, 0640},
        {"0600 kept", 0600, 022, 0600},      {"bits the umask takes off kept", 0666, 022, 0666},
        {"read-only kept", 0444, 022, 0444}, {"setuid dropped", 04755, 022, 0755},
        {"new under 022", -1, 022, 0644},    {"new under 027", -1, 027, 0640},
        {"link replaced", -2, 022, 0644},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path local = m_local.path() / "config.txt";
        // Clears what the case before left. Removing a link takes the link itself and not its
        // target, so the target is removed separately.
        fs::remove(local);
        fs::remove(elsewhere);
        if (c.existing >= 0) {
            WriteFile(local, "old");
            // chmod is not subject to the umask, so the file gets exactly the bits of the case.
            ASSERT_EQ(::chmod(local.c_str(), static_cast<mode_t>(c.existing)), 0);
        } else if (c.existing == -2) {
            WriteFile(elsewhere, "not to be touched");
            ASSERT_EQ(::chmod(elsewhere.c_str(), 0600), 0);
            fs::create_symlink(elsewhere, local);
        }
        {
            // The mask covers the get alone; the files the test sets up are written under the
            // process's usual one.
            const ScopedUmask mask(c.umask);
            FtpFailure failure;
            ASSERT_EQ(FtpGet(m_server.Endpoint(), "config.txt", local, &failure), 0) << failure.text;
        }
        EXPECT_TRUE(S_ISREG(ModeOf(local)));
        // 07777 cuts off the file type but keeps setuid, setgid and sticky, so a setuid bit that
        // survived would show.
        EXPECT_EQ(ModeOf(local) & 07777, c.expected) << std::oct << (ModeOf(local) & 07777);
        EXPECT_EQ(ReadFile(local), "new");
        // Had the get written through the link, the target's content would now be "new".
        if (c.existing == -2) {
            EXPECT_EQ(ReadFile(elsewhere), "not to be touched");
            EXPECT_EQ(ModeOf(elsewhere) & 07777, 0600u);
        }
    }
}

// Failed gets leave no file and an existing one as it was.
TEST_F(FtpTransferTest, FailedGetLeavesTheLocalFileAlone)
{
    // One byte more than the 4095 of the bound case below, and exactly the 4096 of the last get.
    WriteFile(m_server.Root() / "big.bin", std::string(4096, 'x'));
    struct Case {
        const char *name;
        FtpEndpoint endpoint;
        const char *remote;
        std::uint64_t maxBytes;
        int curlCode;
    };
    FtpEndpoint wrongPassword = m_server.Endpoint();
    wrongPassword.password = "wrong";
    FtpEndpoint wrongUser = m_server.Endpoint();
    wrongUser.userName = "nobody";
    const Case cases[] = {
        {"wrong password", wrongPassword, "big.bin", rfidlink::rm::kMaxFtpGetBytes, CURLE_LOGIN_DENIED},
        {"unknown user", wrongUser, "big.bin", rfidlink::rm::kMaxFtpGetBytes, CURLE_LOGIN_DENIED},
        {"missing remote file", m_server.Endpoint(), "missing.bin", rfidlink::rm::kMaxFtpGetBytes,
         CURLE_REMOTE_FILE_NOT_FOUND},
        {"larger than the bound", m_server.Endpoint(), "big.bin", 4095, CURLE_FILESIZE_EXCEEDED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path existing = m_local.path() / "existing.bin";
        WriteFile(existing, "keep me");
        FtpFailure failure;
        EXPECT_EQ(FtpGet(c.endpoint, c.remote, existing, &failure, c.maxBytes), -1);
        EXPECT_EQ(ReadFile(existing), "keep me");
        EXPECT_EQ(failure.curlCode, c.curlCode) << failure.text;
        // The failure text may end up in front of a user or in a log, so neither the server's real
        // password nor the wrong one tried may appear in it.
        EXPECT_EQ(failure.text.find(FtpServer::kPassword), std::string::npos) << failure.text;
        EXPECT_EQ(failure.text.find("wrong"), std::string::npos) << failure.text;

        // The same failure with no local file to begin with. The null pointer shows that the
        // failure details are optional.
        const fs::path fresh = m_local.path() / "fresh.bin";
        EXPECT_EQ(FtpGet(c.endpoint, c.remote, fresh, nullptr, c.maxBytes), -1);
        EXPECT_FALSE(fs::exists(fresh));
        // The one file is existing.bin; a partial or temporary download would raise the count.
        EXPECT_EQ(FileCount(m_local.path()), 1u);
    }
    // The bound is inclusive: 4096 bytes pass a limit of 4096, while 4095 refused them above.
    EXPECT_EQ(FtpGet(m_server.Endpoint(), "big.bin", m_local.path() / "exact.bin", nullptr, 4096), 0);
}

// Four separate causes: a refused login, a local file that does not exist, a local path that is a
// folder, and a remote folder that does not exist. The count at the end shows that not even an
// empty file was created on the server.
TEST_F(FtpTransferTest, FailedPutsReturnMinusOne)
{
    WriteFile(m_local.path() / "file.bin", "data");
    FtpEndpoint wrongPassword = m_server.Endpoint();
    wrongPassword.password = "wrong";
    EXPECT_EQ(FtpPut(wrongPassword, m_local.path() / "file.bin", "file.bin"), -1);
    EXPECT_EQ(FtpPut(m_server.Endpoint(), m_local.path() / "missing.bin", "file.bin"), -1);
    EXPECT_EQ(FtpPut(m_server.Endpoint(), m_local.path(), "file.bin"), -1); // a folder
    EXPECT_EQ(FtpPut(m_server.Endpoint(), m_local.path() / "file.bin", "no/such/folder.bin"), -1);
    EXPECT_EQ(FileCount(m_server.Root()), 0u);
}

TEST_F(FtpTransferTest, HostileRemoteNamesAreRefused)
{
    fs::create_directories(m_server.Root() / "dir");
    // "dir/./file" and "dir//file" would name this file if they were tidied up, so a get that
    // fails shows that the name was refused and not just that nothing was found.
    WriteFile(m_server.Root() / "dir" / "file", "inside");
    WriteFile(m_local.path() / "file.bin", "data");
    // Empty names and names of separators alone, dot segments with either separator, empty
    // segments, trailing separators, and control characters including DEL (0x7f).
    const char *names[] = {
        "",           "/",         "\\\\", "..",    "../escape",   "dir/../file", "dir\\..\\file", "./file",
        "dir/./file", "dir//file", "dir/", "dir\\", "a\r\nDELE x", "bad\x7f",     "tab\tname",     "dir/..",
    };
    for (const char *name : names) {
        SCOPED_TRACE(name);
        FtpFailure failure;
        EXPECT_EQ(FtpPut(m_server.Endpoint(), m_local.path() / "file.bin", name, &failure), -1);
        EXPECT_EQ(failure.curlCode, 0) << failure.text; // refused before anything was sent
        EXPECT_EQ(FtpGet(m_server.Endpoint(), name, m_local.path() / "got.bin"), -1);
    }
    // Still just dir/file: no put landed and nothing was deleted. On the local side file.bin is
    // alone, so no got.bin came into being.
    EXPECT_EQ(FileCount(m_server.Root()), 1u);
    EXPECT_EQ(FileCount(m_local.path()), 1u);
}

// A line break in a login text would end USER or PASS there and start a
// command of its own on the logged-in session; a NUL would cut the text.
TEST_F(FtpTransferTest, LoginTextsThatWouldBreakACommandAreRefused)
{
    WriteFile(m_server.Root() / "victim", "still here");
    WriteFile(m_local.path() / "file.bin", "data");
    const std::string injected = "\r\nDELE victim";
    struct Case {
        const char *name;
        std::string userName;
        std::string password;
    };
    // CR and LF are tried alone as well as together, since either might be taken as a line end.
    // The s suffix on the NUL cases carries the text behind the NUL into the string; a plain
    // literal would stop before it.
    const Case cases[] = {
        {"password CR LF", FtpServer::kUser, FtpServer::kPassword + injected},
        {"password LF", FtpServer::kUser, FtpServer::kPassword + "\nDELE victim"s},
        {"password CR", FtpServer::kUser, FtpServer::kPassword + "\rDELE victim"s},
        {"password NUL", FtpServer::kUser, FtpServer::kPassword + "\0tail"s},
        {"user CR LF", FtpServer::kUser + injected, FtpServer::kPassword},
        {"user NUL", FtpServer::kUser + "\0tail"s, FtpServer::kPassword},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FtpEndpoint endpoint = m_server.Endpoint();
        endpoint.userName = c.userName;
        endpoint.password = c.password;
        FtpFailure failure;
        EXPECT_EQ(FtpPut(endpoint, m_local.path() / "file.bin", "file.bin", &failure), -1);
        EXPECT_EQ(failure.curlCode, 0) << failure.text; // refused before anything was sent
        // The refusal must not quote the login text it refuses, neither the injected command nor
        // the password in front of it.
        EXPECT_EQ(failure.text.find("DELE"), std::string::npos) << failure.text;
        EXPECT_EQ(failure.text.find(FtpServer::kPassword), std::string::npos) << failure.text;
        EXPECT_EQ(FtpGet(endpoint, "victim", m_local.path() / "got.bin", &failure), -1);
        EXPECT_EQ(failure.curlCode, 0) << failure.text;
        // Checked after each case, so SCOPED_TRACE names the login text that let the DELE through.
        EXPECT_EQ(ReadFile(m_server.Root() / "victim"), "still here");
    }
    EXPECT_EQ(FileCount(m_server.Root()), 1u);
    EXPECT_EQ(FileCount(m_local.path()), 1u);
}

// Needs no fixture, as no server is to be running.
TEST(FtpTransfer, NoServerIsAFailure)
{
    FtpEndpoint endpoint;
    endpoint.host = "127.0.0.1";
    endpoint.port = 1; // nothing listens on a privileged port here
    endpoint.userName = "user";
    endpoint.password = "secret";
    TempFolder local;
    FtpFailure failure;
    EXPECT_EQ(FtpGet(endpoint, "file", local.path() / "file", &failure), -1);
    // Not 0, unlike the refused names and login texts: here the transfer was attempted and libcurl
    // reported the error.
    EXPECT_NE(failure.curlCode, 0);
    EXPECT_EQ(failure.text.find("secret"), std::string::npos);
    EXPECT_FALSE(fs::exists(local.path() / "file"));
}

} // namespace
