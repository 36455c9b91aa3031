// Printable(): what becomes an escape and what is kept as it is.
#include "log/printable_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using rfidlink::log::Printable;

TEST(Printable, EscapesControlsAndInvalidUtf8AndKeepsEveryOtherCharacter)
{
    struct Case {
        const char *what;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain text", "Firmware 5.2.0 (build 7)", "Firmware 5.2.0 (build 7)"},
        {"line feed forging a line", "ok\n01-01-2024, 00:00:00.00000 (Begin   )\tERR\tx",
         "ok\\n01-01-2024, 00:00:00.00000 (Begin   )\\tERR\\tx"},
        {"carriage return and tab", "a\rb\tc", "a\\rb\\tc"},
        {"terminal escape sequence", "\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {"NUL, other C0 controls and DEL", std::string("a\0b\x01\x1f\x7f", 6), "a\\x00b\\x01\\x1f\\x7f"},
        {"C1 controls", "\xc2\x80 \xc2\x85 \xc2\x9b", "\\u0080 \\u0085 \\u009b"},
        {"first characters after C1 are kept", "\xc2\xa0\xc2\xa9\xc3\xbc", "\xc2\xa0\xc2\xa9\xc3\xbc"},
        {"three- and four-byte characters", "\xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd",
         "\xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd"},
        {"backslashes are kept", "C:\\Application\\x1b", "C:\\Application\\x1b"},
        {"bytes that cannot start a character", "\x80\xbf\xfe\xff", "\\x80\\xbf\\xfe\\xff"},
        {"sequence cut short at the end", "v\xe2\x82", "v\\xe2\\x82"},
        {"sequence cut short by an ASCII byte", "\xe2\x82!", "\\xe2\\x82!"},
        {"overlong forms", "\xc0\xaf \xe0\x80\xaf \xf0\x80\x80\xaf",
         "\\xc0\\xaf \\xe0\\x80\\xaf \\xf0\\x80\\x80\\xaf"},
        {"overlong C1 and line feed", "\xc1\x8a \xe0\x82\x85", "\\xc1\\x8a \\xe0\\x82\\x85"},
        {"UTF-16 surrogates", "\xed\xa0\x80\xed\xbf\xbf", "\\xed\\xa0\\x80\\xed\\xbf\\xbf"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80 \xf4\x8f\xbf\xbf", "\\xf4\\x90\\x80\\x80 \xf4\x8f\xbf\xbf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = Printable(c.in);
        EXPECT_EQ(out, c.out);
        // This check does not depend on the expected column, so a mistake in the table cannot let
        // a control byte through. C1 controls are not covered here, as their UTF-8 bytes are all
        // 0x80 or higher.
        for (const char ch : out) {
            // A plain char may be signed, and then bytes from 0x80 up would count as less than
            // 0x20.
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "control byte " << int{byte} << " left";
        }
    }
}

} // namespace
