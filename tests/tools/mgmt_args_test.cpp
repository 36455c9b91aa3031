// `mgmt` reads families, local times, update sources and profile files as
// users type them, and refuses mistakes before any login.
#include "mgmt_args.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rfidlink::tool;

// Checks the mgmt argument parsers one by one, each with input it must accept and input it must
// refuse. A refused Parsed result tests false, and several tests also pin down the wording of its
// error. Family names are case-sensitive, so XML is refused, while the ftp scheme is accepted in
// either case. The tests share no state, so their order does not matter.
TEST(MgmtArgs, ReaderFamilies)
{
    EXPECT_EQ(ParseReaderFamily("cgi"), RFID_RM_READER_CGI);
    EXPECT_EQ(ParseReaderFamily("xml"), RFID_RM_READER_XML);
    EXPECT_EQ(ParseReaderFamily("handheld"), RFID_RM_READER_HANDHELD);
    EXPECT_FALSE(ParseReaderFamily("XML"));
    EXPECT_FALSE(ParseReaderFamily(""));
}

TEST(MgmtArgs, LocalTimesReadBackAsTyped)
{
    for (const char *text : {"2026-01-02T03:04:05", "2024-02-29T23:59:59", "1970-01-01T00:00:00"}) {
        const Parsed<SYSTEMTIME> time = ParseLocalTime(text);
        ASSERT_TRUE(time) << text << ": " << time.error;
        EXPECT_EQ(FormatLocalTime(*time.value), text);
        // The weekday is not worked out: 2026-01-02 is a Friday, yet the field stays 0, which
        // means Sunday in a SYSTEMTIME.
        EXPECT_EQ(time.value->wDayOfWeek, 0);
        EXPECT_EQ(time.value->wMilliseconds, 0);
    }
    // Six different numbers reveal swapped fields, which the round trip above would hide if
    // parsing and formatting swapped them alike.
    const Parsed<SYSTEMTIME> time = ParseLocalTime("2030-05-06T07:08:09");
    ASSERT_TRUE(time);
    EXPECT_EQ(time.value->wYear, 2030);
    EXPECT_EQ(time.value->wMonth, 5);
    EXPECT_EQ(time.value->wDay, 6);
    EXPECT_EQ(time.value->wHour, 7);
    EXPECT_EQ(time.value->wMinute, 8);
    EXPECT_EQ(time.value->wSecond, 9);
}

TEST(MgmtArgs, BadLocalTimesAreRefused)
{
    // Among these, 2025 is no leap year, April has 30 days, and +026 has the right length but a
    // sign in place of a digit.
    for (const char *text :
         {"", "2026-01-02", "2026-01-02 03:04:05", "2026-13-01T00:00:00", "2025-02-29T00:00:00",
          "2026-04-31T00:00:00", "2026-01-02T24:00:00", "2026-01-02T03:60:00", "2026-01-02T03:04:60",
          "+026-01-02T03:04:05", "2026-01-02T03:04:05Z"}) {
        const Parsed<SYSTEMTIME> time = ParseLocalTime(text);
        EXPECT_FALSE(time) << text;
        EXPECT_NE(time.error.find("expected YYYY-MM-DDTHH:MM:SS"), std::string::npos) << time.error;
    }
}

TEST(MgmtArgs, FtpSources)
{
    EXPECT_TRUE(IsFtpSource("ftp://host/image"));
    EXPECT_TRUE(IsFtpSource("FTP://host/image"));
    EXPECT_FALSE(IsFtpSource("/srv/update"));
    EXPECT_FALSE(IsFtpSource("ftp:"));
    EXPECT_FALSE(IsFtpSource("sftp://host/image"));
}

TEST(MgmtArgs, FieldsFitTheLibrarysRecords)
{
    // MAX_PATH is 260 here: 259 bytes pass, and 260 are refused with 259 named as the limit.
    EXPECT_TRUE(ParseField(std::string(MAX_PATH - 1, 'a'), "the host"));
    const Parsed<std::string> tooLong = ParseField(std::string(MAX_PATH, 'a'), "the host");
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error, "the host is longer than 259 bytes");
    EXPECT_EQ(ParseField("", "the host").error, "the host is empty");
}

TEST(MgmtArgs, ProfileFilesSplitIntoFolderAndName)
{
    struct Case {
        const char *path, *folder, *name;
    };
    for (const Case &c : {Case{"/tmp/p/Small.xml", "/tmp/p", "Small.xml"},
                          Case{"Small.xml", ".", "Small.xml"}, Case{"dir/Small.xml", "dir", "Small.xml"}}) {
        const Parsed<ProfileFile> file = ParseProfileFile(c.path);
        ASSERT_TRUE(file) << c.path << ": " << file.error;
        EXPECT_EQ(file.value->folder, c.folder);
        EXPECT_EQ(file.value->name, c.name);
    }
    // What follows the last slash, or the whole text without one, is empty or "..", so no file is
    // named.
    for (const char *path : {"", "/tmp/p/", "..", "/tmp/.."})
        EXPECT_FALSE(ParseProfileFile(path)) << path;
    EXPECT_FALSE(ParseProfileFile("/" + std::string(MAX_PATH, 'a') + ".xml"));
}

} // namespace
