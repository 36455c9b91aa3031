// The status table against the public status codes, the exact texts, the
// description exports and the tag access failure texts.
#include "log/status_table.h"
#include "log/tag_access_errors.h"
#include "platform/string_table.h"

#include <rfidlink/error_info.h>
#include <rfidlink/status.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace {

using rfidlink::log::StatusTable;
using rfidlink::platform::ModuleStrings;

// name -> code of every status #define in the public header, read from its source.
std::map<std::string, uint32_t> PublicStatusCodes()
{
    // A header that cannot be opened leaves the text empty and the map too, which the caller has
    // to rule out before it compares.
    std::ifstream header(RFIDLINK_STATUS_HEADER);
    std::stringstream text;
    text << header.rdbuf();
    const std::string source = text.str();
    std::map<std::string, uint32_t> codes;
    // Matches only decimal values with a u suffix. A status defined in another form is not picked
    // up, so if the table lists it, the comparison reports a difference.
    const std::regex define(R"(#define\s+(RFID_API_\w+)\s+(\d+)u)");
    for (auto it = std::sregex_iterator(source.begin(), source.end(), define); it != std::sregex_iterator();
         ++it)
        codes[(*it)[1]] = static_cast<uint32_t>(std::stoul((*it)[2]));
    return codes;
}

TEST(StatusTable, ListsExactlyThePublicCodesUnderTheirNames)
{
    const auto codes = PublicStatusCodes();
    ASSERT_FALSE(codes.empty());
    std::map<std::string, uint32_t> table;
    for (const auto &status : StatusTable())
        table[std::string(status.name)] = status.code;
    // Map equality works both ways: it fails on a name missing from either side and on a name with
    // two different codes.
    EXPECT_EQ(table, codes);
}

TEST(StatusTable, EveryCodeWithTextIsInTheModuleStringsAndOnlyThose)
{
    ASSERT_TRUE(ModuleStrings().IsWellFormed());
    std::size_t withText = 0;
    for (const auto &status : StatusTable()) {
        const auto found = ModuleStrings().Find(status.code);
        // A null text marks a code that is public but has no description, and the module strings
        // must not hold one either.
        if (status.text == nullptr) {
            EXPECT_FALSE(found) << status.name;
            continue;
        }
        ++withText;
        ASSERT_TRUE(found) << status.name;
        EXPECT_EQ(*found, std::wstring_view(status.wideText)) << status.name;
        EXPECT_FALSE(found->empty()) << status.name;
        // The narrow and wide spellings of one text agree character for character.
        EXPECT_EQ(std::string(found->begin(), found->end()), status.text) << status.name;
    }
    // Each text in the table was found above, so equal counts leave no room for a string whose
    // code the table does not list with a text.
    EXPECT_EQ(ModuleStrings().Entries().size(), withText);
}

struct TextCase {
    RFID_STATUS code;
    const char *text; // nullptr: no text
};

// Texts are compared to the letter, including the leading space that some of them have, so even a
// small correction of the wording fails here. The cases without text are of two kinds: named
// statuses and bare numbers.
const TextCase kTextCases[] = {
    {RFID_API_SUCCESS, "Function succeeded"},
    {RFID_API_PARAM_ERROR, "Invalid parameter given"},
    {RFID_API_RECONNECT_FAILED, "Unable to Reconnect to reader. The Reader state might have changed. Attempt "
                                "Connect API instead of Reconnect API"},
    {RFID_API_READER_REINITIALIZING, "Reader is reinitializing after a Firmware/OEM update"},
    {RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS, nullptr},
    {RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS, nullptr},
    {RFID_API_TAG_KILL_FAILED, " Tag Kill failed"},
    {RFID_API_TAG_READ_PROTECT_FAILED, " Read Protect on the tag failed"},
    {RFID_API_SEQUENCE_LIMIT_REACHED,
     "Reached limit for maximum number of operations that can be added into Access-Sequence"},
    {RFID_API_QT_WRITE_FAILED, "Impinj QT Write failed"},
    {RFID_API_NO_UPDATE_IN_PROGRESS, "No Updation is in progress"},
    {RFID_API_INVALID_ERROR_CODE, "Invalid Error-code"},
    {9999, nullptr},
    {409, nullptr},
    {0xFFFFFFFFu, nullptr},
};

TEST(StatusTable, TextsAreExactAndDescriptionExportsAgree)
{
    for (const auto &c : kTextCases) {
        SCOPED_TRACE(c.code);
        const std::wstring wide = c.text ? std::wstring(c.text, c.text + std::strlen(c.text)) : L"";
        // Two conventions meet here: the StatusText functions give an empty string for a code
        // without text, the RFID_GetErrorDescription functions a null pointer.
        EXPECT_STREQ(rfidlink::log::StatusTextA(c.code), c.text ? c.text : "");
        EXPECT_EQ(rfidlink::log::StatusTextW(c.code), wide);

        const WCHAR *w = RFID_GetErrorDescriptionW(c.code);
        const char *a = RFID_GetErrorDescriptionA(c.code);
        WCHAR buffer[MAX_PATH];
        // The mark is there to be overwritten, so a call that reports success without copying
        // fails below.
        buffer[0] = L'?';
        const RFID_STATUS loaded = rfid_GetErrorDescription(c.code, buffer);
        if (c.text == nullptr) {
            EXPECT_EQ(w, nullptr);
            EXPECT_EQ(a, nullptr);
            EXPECT_EQ(loaded, RFID_API_PARAM_ERROR);
        } else {
            // These two stop the test before a null pointer reaches the std::wstring constructor,
            // which must not be given one.
            ASSERT_NE(w, nullptr);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(std::wstring(w), wide);
            EXPECT_STREQ(a, c.text);
            EXPECT_EQ(loaded, RFID_API_SUCCESS);
            EXPECT_EQ(std::wstring(buffer), wide);
        }
    }
}

TEST(StatusTable, DescriptionIntoNoBufferIsAParameterError)
{
    // RFID_API_SUCCESS does have a text, so the error can only come from the null buffer.
    EXPECT_EQ(rfid_GetErrorDescription(RFID_API_SUCCESS, nullptr), RFID_API_PARAM_ERROR);
}

TEST(TagAccessErrors, TextsByIndexWithOutOfRangeAsNull)
{
    // The position in this array is the index under test, so the order counts. Index 8 is the last
    // entry and reads Null itself; index 9, checked further down, lies past the end and gives the
    // same text.
    const char *const expected[] = {
        "No Error",
        "The Tag has insufficient power to perform the operation",
        "No response from tag",
        "The Tag does not support error-specific codes",
        "Non-specific reader error",
        "Zero Kill Password error",
        "Tag Memory Locked",
        "Specified Memory location does not exist or is not supported by the Tag",
        "Null",
    };
    ASSERT_EQ(std::size(expected), rfidlink::log::kTagAccessErrorCount);
    for (uint32_t i = 0; i < rfidlink::log::kTagAccessErrorCount; ++i)
        EXPECT_STREQ(rfidlink::log::TagAccessErrorText(i), expected[i]) << i;
    EXPECT_STREQ(rfidlink::log::TagAccessErrorText(9), "Null");
    EXPECT_STREQ(rfidlink::log::TagAccessErrorText(rfidlink::log::TagAccessError::MemoryLocked),
                 "Tag Memory Locked");
}

} // namespace
