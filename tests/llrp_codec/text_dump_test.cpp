// The text dump of a message, as trace lines show it.
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rfidlink::llrp {
namespace {

// Compares ToText output with the exact text expected for built and decoded messages. Each nesting
// level adds two spaces of indentation, and a parent's fields are printed before its children.
// Enumerations appear as a name with the number in brackets, and text is quoted with special
// characters escaped, so one field stays on one line.
TEST(TextDump, ShowsEveryFieldWithEnumerationNamesAndNesting)
{
    Message msg(Msg::ADD_ACCESSSPEC_RESPONSE, 42);
    Element &status = msg.Add(Param::LLRPStatus);
    status.Set(Field::StatusCode, StatusCode::M_FieldError)
        .SetText(Field::ErrorDescription, "bad word count");
    status.Add(Param::FieldError).Set(Field::FieldNum, 5).Set(Field::ErrorCode, StatusCode::M_FieldError);
    EXPECT_EQ(ToText(msg), "ADD_ACCESSSPEC_RESPONSE id=42 version=1\n"
                           "  LLRPStatus\n"
                           "    StatusCode=M_FieldError(101)\n"
                           "    ErrorDescription=\"bad word count\"\n"
                           "    FieldError\n"
                           "      FieldNum=5\n"
                           "      ErrorCode=M_FieldError(101)\n");
}

TEST(TextDump, EscapesControlCharactersInTextFromTheReader)
{
    Message msg(Msg::ERROR_MESSAGE, 1);
    msg.Add(Param::LLRPStatus).SetText(Field::ErrorDescription, "line\nERR \"forged\" \\ \x01");
    std::string text = ToText(msg);
    EXPECT_NE(text.find("ErrorDescription=\"line\\x0AERR \\x22forged\\x22 \\x5C \\x01\"\n"),
              std::string::npos)
        << text;
    // The four line ends belong to the message, LLRPStatus, StatusCode and ErrorDescription. An
    // unescaped newline in the text would make five.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
}

TEST(TextDump, ShowsArraysBitsAndSignedValues)
{
    Message report;
    std::vector<uint8_t> bytes;
    for (auto &frame : testing::GoldenFrames())
        if (frame.name == "golden.ro_access_report")
            bytes = frame.bytes;
    ASSERT_TRUE(Decode(bytes, report).ok());
    std::string text = ToText(report);
    // Bytes print as one run of hex digits, 16-bit words as a bracketed list, and bit strings with
    // their bit count first, here 64 bits as 16 digits.
    EXPECT_NE(text.find("    EPC_96\n      EPC=300833B2DDD9014000000001\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      PeakRSSI=-55\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      ReadData=[0x1111, 0x2222]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("      EPC=64 bits E280116060000204\n"), std::string::npos) << text;
}

} // namespace
} // namespace rfidlink::llrp
