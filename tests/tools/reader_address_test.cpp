// The tool reads reader addresses as users write them.
#include "reader_address.h"

#include <gtest/gtest.h>

using rfidlink::tool::ParseReaderAddress;

// Runs a table of address texts through ParseReaderAddress and compares host and port; a text
// without a port gives port 0, and an explicit "host:0" is refused rather than read as having
// none.
TEST(ReaderAddress, ParsesTheFormsUsersWrite)
{
    struct Case {
        const char *text;
        bool valid;
        const char *host;
        uint32_t port;
    };
    const Case cases[] = {
        {"reader1", true, "reader1", 0},   {"10.0.0.5:5084", true, "10.0.0.5", 5084},
        {"[::1]:5085", true, "::1", 5085}, {"[fe80::1]", true, "fe80::1", 0},
        {"::1", true, "::1", 0},           {"", false, "", 0},
        {":5084", false, "", 0},           {"host:", false, "", 0},
        {"host:0", false, "", 0},          {"host:65536", false, "", 0},
        {"host:12x", false, "", 0},        {"[::1", false, "", 0},
        {"[::1]5084", false, "", 0},
    };
    for (const Case &c : cases) {
        const auto address = ParseReaderAddress(c.text);
        // A mismatch has to end the test here, because the checks below dereference the optional;
        // the streamed text names the row.
        ASSERT_EQ(address.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(address->host, c.host) << c.text;
            EXPECT_EQ(address->port, c.port) << c.text;
        }
    }
}
