// CErrorManager: what an error leaves in the last-error record and the trace.
#include "log/error_manager.h"

#include "log/trace_lines.h"
#include "platform/clock.h"
#include "platform/temp_folder.h"

#include <rfidlink/status.h>

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

using namespace rfidlink::log;

// Tuples compare element by element from the left, so listing year down to millisecond makes <= on
// two results mean earlier or the same time. The day of the week stays out, as it would upset that
// order.
auto Comparable(const SYSTEMTIME &t)
{
    return std::make_tuple(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

class ErrorManagerTest : public ::testing::Test {
protected:
    ErrorManagerTest() : m_errors(TraceOptions{kTraceFileLimit, m_folder.path().string()}) {}

    // Reads the record into memory filled with 0xA5 first, so a field or trailing character that
    // GetLastErrorInfo does not write shows up as garbage and cannot pass for a zero.
    ERROR_INFO Last() const
    {
        ERROR_INFO info;
        std::memset(&info, 0xA5, sizeof info);
        m_errors.GetLastErrorInfo(info);
        return info;
    }
    // The name is fixed, so a test has to pass L"reader" to InitTrace for its lines to be found.
    // The file is read while m_errors is still alive, so a line must have reached it when the
    // logging call returns. A file that does not exist gives empty lists.
    TraceFile Trace() const { return ReadTraceFile(m_folder.path() / "reader_0.txt"); }

    // Member order matters here: m_folder has to exist before m_errors, whose trace options take
    // its path, and m_errors is destroyed before the folder it writes to.
    TempFolder m_folder;
    CErrorManager m_errors;
};

TEST_F(ErrorManagerTest, ANewRecordIsAllZero)
{
    const ERROR_INFO info = Last();
    const ERROR_INFO zero{};
    EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0);
}

TEST_F(ErrorManagerTest, SetErrorRecordsTimeCodeTextAndDetailAndWritesAnErrLine)
{
    m_errors.InitTrace(L"reader", kTraceError);
    const SYSTEMTIME before = rfidlink::platform::LocalTime();
    // The site's line number is checked below, so the call has to start directly under this line
    // with the macro on its first line. Anything put between them makes that check fail.
    const int line = __LINE__ + 1;
    EXPECT_EQ(m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("RFID_GetAntennaConfig"), "%s is NULL",
                                "pReceiveSensitivityIndex"),
              RFID_API_SUCCESS);
    const SYSTEMTIME after = rfidlink::platform::LocalTime();

    const ERROR_INFO info = Last();
    EXPECT_EQ(info.statusCode, RFID_API_PARAM_ERROR);
    EXPECT_STREQ(info.statusDesc, L"Invalid parameter given");
    EXPECT_STREQ(info.vendorMessage, L"pReceiveSensitivityIndex is NULL");
    EXPECT_LE(Comparable(before), Comparable(info.timeStamp));
    EXPECT_LE(Comparable(info.timeStamp), Comparable(after));

    const TraceFile trace = Trace();
    ASSERT_EQ(trace.raw.size(), 1u);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].tag, "ERR");
    EXPECT_EQ(trace.lines[0].function, "RFID_GetAntennaConfig");
    EXPECT_EQ(trace.lines[0].line, line);
    EXPECT_EQ(trace.lines[0].message, "Invalid parameter given. pReceiveSensitivityIndex is NULL");
}

TEST_F(ErrorManagerTest, AReaderTextInTheDetailIsKeptInTheRecordAndEscapedInItsErrLine)
{
    m_errors.InitTrace(L"reader", kTraceError);
    m_errors.SetError(RFID_API_SET_CONFIG_FAILED, RFIDLINK_SITE("CLlrpFW::setReaderConfig"), "%s",
                      "bad\n01-01-2024, 00:00:00.00000 (Begin   )\tERR\t\x1b[31m");

    // The record keeps the real line feed, tabs and escape byte; escaping happens only on the way
    // to the trace, so a caller gets the detail unchanged.
    EXPECT_STREQ(Last().vendorMessage, L"bad\n01-01-2024, 00:00:00.00000 (Begin   )\tERR\t\x1b[31m");
    const TraceFile trace = Trace();
    ASSERT_EQ(trace.raw.size(), 1u);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(
        trace.lines[0].message,
        "Unable to set the configuration. bad\\n01-01-2024, 00:00:00.00000 (Begin   )\\tERR\\t\\x1b[31m");
}

TEST_F(ErrorManagerTest, OnlyTheLatestErrorIsKept)
{
    m_errors.InitTrace(L"reader", kTraceError);
    m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, RFIDLINK_SITE("RFID_ConnectW"),
                      "Port out of range: should be greater than 1024");
    m_errors.SetError(RFID_API_NO_TAGS_READ, RFIDLINK_SITE("RFID_GetReadTag"));

    const ERROR_INFO info = Last();
    EXPECT_EQ(info.statusCode, RFID_API_NO_TAGS_READ);
    EXPECT_STREQ(info.statusDesc, L"No Tags read");
    EXPECT_STREQ(info.vendorMessage, L"");
    // Nothing of the longer first detail survives behind the terminator.
    for (std::size_t i = 0; i < MAX_PATH; ++i)
        ASSERT_EQ(info.vendorMessage[i], L'\0') << i;

    const TraceFile trace = Trace();
    ASSERT_EQ(trace.lines.size(), 2u);
    EXPECT_EQ(trace.lines[1].message, "No Tags read. ");
}

TEST_F(ErrorManagerTest, AStatusWithoutTextKeepsItsCodeAndWarns)
{
    // The warning bit is needed as well, since the lookup of a status without text reports itself
    // at that level.
    m_errors.InitTrace(L"reader", kTraceError | kTraceWarning);
    m_errors.SetError(RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS, RFIDLINK_SITE("RFID_PerformPortal"),
                      "busy");

    const ERROR_INFO info = Last();
    EXPECT_EQ(info.statusCode, RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS);
    EXPECT_STREQ(info.statusDesc, L"");
    EXPECT_STREQ(info.vendorMessage, L"busy");

    const TraceFile trace = Trace();
    ASSERT_EQ(trace.lines.size(), 2u);
    // The description is looked up before the error line is written, so the warning comes first.
    // The error line then starts with the separator, because the text in front of it is empty.
    EXPECT_EQ(trace.lines[0].tag, "WRN");
    EXPECT_EQ(trace.lines[0].function, "CErrorManager::getErrorDescription");
    EXPECT_EQ(trace.lines[0].message, "RFID_GetLastErrorInfo - Invalid Error-code: 424");
    EXPECT_EQ(trace.lines[1].tag, "ERR");
    EXPECT_EQ(trace.lines[1].message, ". busy");

    // The old content shows that a failed lookup empties the buffer. The same buffer then takes a
    // text that exists, whose leading space is part of the stored wording.
    wchar_t text[MAX_PATH] = L"leftover";
    EXPECT_EQ(m_errors.getErrorDescription(9999, text), RFID_API_INVALID_ERROR_CODE);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(m_errors.getErrorDescription(RFID_API_TAG_KILL_FAILED, text), RFID_API_SUCCESS);
    EXPECT_STREQ(text, L" Tag Kill failed");
}

TEST_F(ErrorManagerTest, SetFatalWritesItsLineOnlyWhenAsked)
{
    // With every level on, a missing line can only be due to FatalTrace::Silent and not to the
    // mask.
    m_errors.InitTrace(L"reader", RFID_TRACE_LEVEL_ALL);
    m_errors.SetFatal(RFID_API_NO_TAGS_READ, RFIDLINK_SITE("CEventManager::GetTag"), FatalTrace::Silent,
                      "No Tags available");
    ERROR_INFO info = Last();
    EXPECT_EQ(info.statusCode, RFID_API_NO_TAGS_READ);
    EXPECT_STREQ(info.vendorMessage, L"No Tags available");
    EXPECT_TRUE(Trace().raw.empty());

    m_errors.SetFatal(RFID_API_INVALID_INDEX, RFIDLINK_SITE("CRfidGlobalData::DeletePrefilter"),
                      FatalTrace::Write, "Invalid Index:%d", 3);
    info = Last();
    EXPECT_EQ(info.statusCode, RFID_API_INVALID_INDEX);
    EXPECT_STREQ(info.vendorMessage, L"Invalid Index:3");
    const TraceFile trace = Trace();
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0].tag, "FTL");
    EXPECT_EQ(trace.lines[0].message, "Invalid index specified. Invalid Index:3");
}

TEST_F(ErrorManagerTest, ErrorsAreRecordedWithTracingOff)
{
    m_errors.InitTrace(L"reader", 0);
    m_errors.SetError(RFID_API_NO_CONNECTION, RFIDLINK_SITE("RFID_Reconnect"), "no %s", "peer");
    EXPECT_EQ(Last().statusCode, RFID_API_NO_CONNECTION);
    EXPECT_STREQ(Last().vendorMessage, L"no peer");
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "reader_0.txt"));
}

TEST_F(ErrorManagerTest, DetailsAreFormattedAsUtf8AndCutToTheRecord)
{
    const std::string longAscii(400, 'a');
    // Both run past the formatting buffer, ending inside a character.
    std::string longTwoByte;
    for (int i = 0; i < 600; ++i)
        longTwoByte += "\xc3\xa9";
    // The two leading letters shift the four-byte characters, giving 2 + 400 * 4 = 1602 bytes, so
    // that a cut at a multiple of four falls in the middle of one.
    std::string longFourByte = "ab";
    for (int i = 0; i < 400; ++i)
        longFourByte += "\xf0\x9f\x98\x80";
    struct Case {
        const char *what;
        std::string argument;
        std::wstring expected;
    };
    // The record takes 259 characters and a terminator, so behind the letters ab there is room for
    // 257 more. This counts U+1F600 as one wchar_t. 0xFF and the unfinished 0xC3 each become
    // U+FFFD; that literal is split because b would be read as another hex digit.
    const Case cases[] = {
        {"utf-8", "M\xc3\xbcller \xe2\x82\xac", L"M\u00fcller \u20ac"},
        {"invalid bytes",
         "a\xff"
         "b\xc3",
         L"a\ufffdb\ufffd"},
        {"cut to 259", longAscii, std::wstring(MAX_PATH - 1, L'a')},
        {"cut at a whole two-byte character", longTwoByte, std::wstring(MAX_PATH - 1, L'\u00e9')},
        {"cut at a whole four-byte character", longFourByte,
         L"ab" + std::wstring(MAX_PATH - 3, L'\U0001F600')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("RFID_Format"), "%s", c.argument.c_str());
        EXPECT_EQ(std::wstring(Last().vendorMessage), c.expected);
    }
    m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("RFID_Format"), "%ls=%u", L"Zo\u00eb", 5u);
    EXPECT_STREQ(Last().vendorMessage, L"Zo\u00eb=5");
    // A wide argument that is no text cannot be formatted: the format itself is kept.
    const wchar_t notText[] = {0xD800, 0};
    // 0xD800 is a lone surrogate, so converting the argument fails; the unexpanded format at least
    // still tells which message it was.
    m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("RFID_Format"), "name %ls", notText);
    EXPECT_STREQ(Last().vendorMessage, L"name %ls");
}

TEST_F(ErrorManagerTest, NarrowRecordHasTheSameTimeCodeAndUtf8Texts)
{
    m_errors.SetError(RFID_API_TAG_KILL_FAILED, RFIDLINK_SITE("RFID_KillTag"), "%ls", L"Zo\u00eb");
    const ERROR_INFO wide = Last();
    ERROR_INFOA narrow;
    std::memset(&narrow, 0x5A, sizeof narrow);
    ToNarrow(wide, narrow);
    EXPECT_EQ(Comparable(narrow.timeStamp), Comparable(wide.timeStamp));
    EXPECT_EQ(narrow.statusCode, RFID_API_TAG_KILL_FAILED);
    EXPECT_STREQ(narrow.statusDesc, " Tag Kill failed");
    EXPECT_STREQ(narrow.vendorMessage, "Zo\xc3\xab");

    // 259 two-byte characters do not fit 260 bytes: the text ends at a whole character.
    ERROR_INFO full{};
    std::wmemset(full.vendorMessage, L'\u00e9', MAX_PATH - 1);
    full.statusDesc[0] = 0xD800; // not a character
    ToNarrow(full, narrow);
    // The 259 characters would take 518 bytes. Of the 260 available one is for the terminator, and
    // 129 whole characters fill 258 of the remaining 259.
    EXPECT_EQ(std::strlen(narrow.vendorMessage), 258u);
    EXPECT_EQ(std::string(narrow.vendorMessage, 2), "\xc3\xa9");
    EXPECT_STREQ(narrow.statusDesc, "\xef\xbf\xbd");
}

} // namespace
