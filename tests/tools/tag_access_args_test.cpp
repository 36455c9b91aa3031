// The access commands read hex, passwords and word counts as users type them
// and refuse mistakes with a message, before any reader is involved.
#include "tag_access_args.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace rfidlink::tool;

// Checks the parsers of the access commands table by table: hex data, passwords and word counts,
// then the names of banks, lock fields and lock actions. The first three return a value or an
// error text, and a refused input must give a message containing the option name passed in. The
// name parsers return a bare optional with no message.
TEST(TagAccessArgs, HexBytes)
{
    struct Case {
        const char *text;
        bool valid;
        std::vector<uint8_t> bytes;
        const char *errorHas;
    };
    // Positions in the messages count from 1: the G of "12G4" is at 3 and the x of "0x12" at 2.
    // "12 34" has five characters, yet it must be reported for its space and not just for its odd
    // length.
    const Case cases[] = {
        {"00", true, {0x00}, ""},
        {"E2801160", true, {0xE2, 0x80, 0x11, 0x60}, ""},
        {"abCD", true, {0xAB, 0xCD}, ""},
        {"", false, {}, "empty"},
        {"ABC", false, {}, "odd number"},
        {"0", false, {}, "odd number"},
        {"12G4", false, {}, "position 3"},
        {"0x12", false, {}, "position 2"},
        {"12 34", false, {}, "not a hex digit"},
        {"-1", false, {}, "not a hex digit"},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseHexBytes(c.text, "--data");
        ASSERT_EQ(parsed.value.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(*parsed.value, c.bytes) << c.text;
        } else {
            EXPECT_NE(parsed.error.find("--data"), std::string::npos) << parsed.error;
            EXPECT_NE(parsed.error.find(c.errorHas), std::string::npos) << parsed.error;
        }
    }
    // Empty data is refused by default; passing true as the third argument lets it through.
    EXPECT_TRUE(ParseHexBytes("", "--data", true).value.has_value());
}

TEST(TagAccessArgs, PasswordsAndNeverEchoThem)
{
    struct Case {
        const char *text;
        bool valid;
        uint32_t value;
    };
    // Fewer than eight digits are read as a plain number, so "abc" is 0xABC; nine digits do not
    // fit in 32 bits.
    const Case cases[] = {
        {"0", true, 0},
        {"12345678", true, 0x12345678},
        {"deadBEEF", true, 0xDEADBEEF},
        {"abc", true, 0xABC},
        {"", false, 0},
        {"123456789", false, 0},
        {"s3cr3tpw", false, 0},
        {"0x1234", false, 0},
        {"12 4", false, 0},
    };
    for (const Case &c : cases) {
        const auto parsed = ParsePassword(c.text, "--password");
        ASSERT_EQ(parsed.value.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(*parsed.value, c.value) << c.text;
        } else {
            EXPECT_NE(parsed.error.find("--password"), std::string::npos) << parsed.error;
            // Searching for an empty string succeeds in any text, so the empty row has to skip the
            // check that the input is not echoed.
            if (*c.text != '\0') {
                EXPECT_EQ(parsed.error.find(c.text), std::string::npos) << parsed.error;
            }
        }
    }
}

TEST(TagAccessArgs, WordsBecomeBytes)
{
    struct Case {
        const char *text;
        bool valid;
        uint16_t bytes;
    };
    // A word is two bytes, so the count doubles: 32767 gives 65534, which fits uint16_t, while
    // 32768 would give 65536, which does not.
    const Case cases[] = {
        {"0", true, 0},
        {"2", true, 4},
        {"32767", true, 65534},
        {"32768", false, 0},
        {"", false, 0},
        {"-1", false, 0},
        {"+1", false, 0},
        {"1.5", false, 0},
        {"0x10", false, 0},
        {"2w", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case &c : cases) {
        const auto parsed = ParseWordsAsBytes(c.text, "--offset");
        ASSERT_EQ(parsed.value.has_value(), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(*parsed.value, c.bytes) << c.text;
        else
            EXPECT_NE(parsed.error.find("--offset"), std::string::npos) << parsed.error;
    }
}

TEST(TagAccessArgs, NamesOfBanksAndLocks)
{
    // Parsing each printed name must give the same bank back, which keeps the two functions in
    // step.
    for (MEMORY_BANK bank : {MEMORY_BANK_RESERVED, MEMORY_BANK_EPC, MEMORY_BANK_TID, MEMORY_BANK_USER})
        EXPECT_EQ(ParseBank(BankName(bank)), bank);
    EXPECT_FALSE(ParseBank("USER").has_value());
    EXPECT_FALSE(ParseBank("").has_value());
    EXPECT_EQ(ParseLockField("kill"), LOCK_FIELD_KILL_PASSWORD);
    EXPECT_EQ(ParseLockField("access"), LOCK_FIELD_ACCESS_PASSWORD);
    EXPECT_EQ(ParseLockField("user"), LOCK_FIELD_USER_MEMORY);
    EXPECT_FALSE(ParseLockField("reserved").has_value());
    EXPECT_EQ(ParseLockAction("read-write"), LOCK_PRIVILEGE_READ_WRITE);
    EXPECT_EQ(ParseLockAction("permalock"), LOCK_PRIVILEGE_PERMA_LOCK);
    EXPECT_EQ(ParseLockAction("permaunlock"), LOCK_PRIVILEGE_PERMA_UNLOCK);
    EXPECT_EQ(ParseLockAction("unlock"), LOCK_PRIVILEGE_UNLOCK);
    EXPECT_FALSE(ParseLockAction("lock").has_value());
    // 0x00 and 0x0F check that a byte below 0x10 keeps its leading zero digit.
    const uint8_t bytes[] = {0x00, 0xAB, 0x0F};
    EXPECT_EQ(HexString(bytes, 3), "00AB0F");
}

} // namespace
