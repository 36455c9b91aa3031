// The configuration loader: a complete file read into every setting, and a
// table of bad files, each refused with the file, the line and the key.
#include "config_loader.h"
#include "gateway/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace rfidlink::gateway {
namespace {

using testing::TempDir;

// Line numbers below are those of this text.
const std::vector<std::string> kBaseLines = {
    "[gateway]",                                 // 1
    "name = \"gw1\"",                            // 2
    "",                                          // 3
    "[mqtt]",                                    // 4
    "brokers = [\"mqtt://127.0.0.1:1883\"]",     // 5
    "qos = 1",                                   // 6
    "",                                          // 7
    "[spool]",                                   // 8
    "path = \"spool.db\"",                       // 9
    "max_bytes = 1048576",                       // 10
    "",                                          // 11
    "[[reader]]",                                // 12
    "name = \"dock1\"",                          // 13
    "host = \"127.0.0.1\"",                      // 14
    "port = 5084",                               // 15
    "antennas = [1, 2]",                         // 16
    "aliases = { 1 = \"door\", 2 = \"shelf\" }", // 17
    "",                                          // 18
    "[[reader]]",                                // 19
    "name = \"dock2\"",                          // 20
    "host = \"127.0.0.2\"",                      // 21
};

// The base text with line `line` (1-based) replaced; line 0 appends
// instead, and the text "<end>" cuts the base off before the line.
std::string Edited(std::size_t line, const std::string &text)
{
    // Works on a copy, as the base text is shared by all the cases. An empty replacement leaves a
    // blank line behind, so a key can be removed while the lines after it keep their numbers.
    std::vector<std::string> lines = kBaseLines;
    if (text == "<end>")
        lines.resize(line - 1);
    else if (line == 0)
        lines.push_back(text);
    else
        lines[line - 1] = text;
    std::ostringstream out;
    for (const std::string &l : lines)
        out << l << "\n";
    return out.str();
}

TEST(GatewayConfig, ReadsEveryKeyOfACompleteFile)
{
    TempDir dir;
    // The line break at the end is not part of the password: the value expected below is "s3cret".
    // The file is written without an explicit mode, and that default has to pass the permission
    // check that refuses mode 0644 in the table of bad files.
    dir.Write("password", "s3cret\n");
    // The loader needs this file to exist but does not look at its contents, so plain text will
    // do.
    dir.Write("ca.pem", "not parsed here\n");
    const std::string path = dir.Write("gw.toml", R"(
[gateway]
name = "site-a"
batch_max_tags = 200
connect_threads = 2
backoff_initial_ms = 250
backoff_max_ms = 8000
backoff_stable_ms = 5000

[mqtt]
brokers = ["mqtts://broker1.example:8883", "mqtt://[::1]", "mqtt://10.0.0.2:1884"]
client_id = "gw-site-a"
qos = 0
protocol = "3.1.1"
topic_prefix = "site/rfid"
username = "gateway"
password_file = "password"
ca_file = "ca.pem"
keepalive_s = 20

[spool]
path = "/var/tmp/gw-spool.db"
max_bytes = 1000000

[metrics]
listen = "127.0.0.1:9464"

[[reader]]
name = "dock1"
host = "10.0.0.10"
antennas = [1, 3]
tx_power_dbm = 27.5
session = 2
aliases = { 1 = "dock door", 3 = "staging" }

[[reader]]
name = "portal"
accept = true
port = 5085
)");
    const ConfigResult result = LoadConfigFile(path);
    // Has to be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(result.config) << result.error.Text();
    const GatewayConfig &c = *result.config;
    EXPECT_EQ(c.name, "site-a");
    EXPECT_EQ(c.batchMaxTags, 200u);
    EXPECT_EQ(c.connectThreads, 2u);
    EXPECT_EQ(c.backoff.initial.count(), 250);
    EXPECT_EQ(c.backoff.max.count(), 8000);
    EXPECT_EQ(c.backoff.stable.count(), 5000);
    ASSERT_EQ(c.mqtt.brokers.size(), 3u);
    // The scheme decides this flag: mqtts sets it, mqtt leaves it off.
    EXPECT_TRUE(c.mqtt.brokers[0].tls);
    EXPECT_EQ(c.mqtt.brokers[0].host, "broker1.example");
    EXPECT_EQ(c.mqtt.brokers[0].port, 8883);
    // The brackets only separate an IPv6 address from a port and are stripped from the host. No
    // port is given in this entry, so the next check expects the default for plain mqtt, 1883.
    EXPECT_EQ(c.mqtt.brokers[1].host, "::1");
    EXPECT_EQ(c.mqtt.brokers[1].port, 1883);
    EXPECT_FALSE(c.mqtt.brokers[2].tls);
    EXPECT_EQ(c.mqtt.brokers[2].port, 1884);
    EXPECT_EQ(c.mqtt.clientId, "gw-site-a");
    EXPECT_EQ(c.mqtt.qos, 0);
    // Just the major version is kept: "3.1.1" becomes 3, and a file without the key gets 5.
    EXPECT_EQ(c.mqtt.protocol, 3);
    EXPECT_EQ(c.mqtt.topicPrefix, "site/rfid");
    EXPECT_EQ(c.mqtt.username, "gateway");
    EXPECT_EQ(c.mqtt.password, "s3cret");
    // A relative name is resolved against the folder of the configuration file, whereas the
    // absolute spool path below is kept unchanged.
    EXPECT_EQ(c.mqtt.caFile, dir.File("ca.pem"));
    EXPECT_EQ(c.mqtt.keepalive.count(), 20);
    EXPECT_EQ(c.spool.path, "/var/tmp/gw-spool.db");
    EXPECT_EQ(c.spool.maxBytes, 1000000u);
    EXPECT_EQ(c.metrics.host, "127.0.0.1");
    EXPECT_EQ(c.metrics.port, 9464);
    ASSERT_EQ(c.readers.size(), 2u);
    const ReaderSettings &dock = c.readers[0];
    EXPECT_EQ(dock.name, "dock1");
    EXPECT_EQ(dock.host, "10.0.0.10");
    // The first reader names no port, so this is the default.
    EXPECT_EQ(dock.port, 5084);
    EXPECT_FALSE(dock.accept);
    EXPECT_EQ(dock.antennas, (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(dock.txPowerDbm, 27.5);
    EXPECT_EQ(dock.session, 2u);
    EXPECT_EQ(dock.aliases.at(3), "staging");
    const ReaderSettings &portal = c.readers[1];
    EXPECT_TRUE(portal.accept);
    EXPECT_EQ(portal.port, 5085);
    // A reader that is accepted rather than dialled needs no host; the address then defaults to
    // every IPv4 interface.
    EXPECT_EQ(portal.host, "0.0.0.0");
    // A missing antenna list stays empty and is not filled with numbers, so code that uses the
    // settings must handle the empty list.
    EXPECT_TRUE(portal.antennas.empty());
}

TEST(GatewayConfig, FillsDefaultsAndTakesRelativePathsFromTheFilesFolder)
{
    TempDir dir;
    const ConfigResult result = LoadConfigFile(dir.Write("gw.toml", Edited(0, "")));
    ASSERT_TRUE(result.config) << result.error.Text();
    const GatewayConfig &c = *result.config;
    // Built from a fixed prefix and the gateway's name, "gw1" in the base text.
    EXPECT_EQ(c.mqtt.clientId, "rfidlink-gateway-gw1");
    EXPECT_EQ(c.mqtt.topicPrefix, "rfid");
    EXPECT_EQ(c.mqtt.protocol, 5);
    EXPECT_EQ(c.spool.path, dir.File("spool.db"));
    // An empty host is how the settings show that the file has no metrics section.
    EXPECT_TRUE(c.metrics.host.empty());
    EXPECT_EQ(c.readers[1].port, 5084);
    // The alias keys are text in the file and are turned into antenna numbers, so the lookup is by
    // 1 and not by "1".
    EXPECT_EQ(c.readers[0].aliases.at(1), "door");
}

struct BadCase {
    const char *what;
    std::size_t line; // replaced line of the base text; 0 appends
    std::string text;
    // Full path of the setting, with list positions counted from 0: the second reader's name is
    // reader[1].name. Empty for a syntax error, where no key can be named.
    std::string key;
    uint32_t reportedLine;
};

class GatewayBadConfig : public ::testing::TestWithParam<BadCase> {};

TEST_P(GatewayBadConfig, IsRefusedWithFileLineAndKey)
{
    const BadCase &c = GetParam();
    TempDir dir;
    // Both files are written for every case, though few refer to them. The names "none" and
    // "none.pem" in the table must not be created here, as those cases rely on the files being
    // absent.
    dir.Write("world-readable", "pw\n", 0644);
    // Holds nothing but a line break, so the password is empty once that is stripped.
    dir.Write("empty-password", "\n");
    const std::string path = dir.Write("gw.toml", Edited(c.line, c.text));
    const ConfigResult result = LoadConfigFile(path);
    ASSERT_FALSE(result.config) << c.what;
    EXPECT_EQ(result.error.file, path);
    EXPECT_EQ(result.error.key, c.key) << result.error.Text();
    EXPECT_EQ(result.error.line, c.reportedLine) << result.error.Text();
    // Builds the expected start of the message, leaving out the parts the case lacks. An unknown
    // key gives "<path>:22: reader[1].colour: ", the file without readers "<path>: reader: ", and
    // the syntax error "<path>:6: ".
    std::string where = path;
    if (c.reportedLine != 0)
        where += ":" + std::to_string(c.reportedLine);
    where += ": ";
    if (!c.key.empty())
        where += c.key + ": ";
    // A result of 0 from rfind with position 0 means that the text starts with the prefix. What
    // follows it is free to change without breaking the table.
    EXPECT_EQ(result.error.Text().rfind(where, 0), 0u) << result.error.Text();
}

// clang-format off
const BadCase kBadCases[] = {
    {"unknown key", 0, "colour = \"red\"", "reader[1].colour", 22},
    {"unknown section", 3, "[gatewey]", "gatewey", 3},
    {"missing name", 2, "", "gateway.name", 1},
    {"name not a topic level", 2, "name = \"gw/1\"", "gateway.name", 2},
    {"name of wrong type", 2, "name = 7", "gateway.name", 2},
    {"no brokers", 5, "", "mqtt.brokers", 4},
    {"empty broker list", 5, "brokers = []", "mqtt.brokers", 5},
    {"broker scheme", 5, "brokers = [\"tcp://host:1883\"]", "mqtt.brokers[0]", 5},
    {"broker port", 5, "brokers = [\"mqtt://host:0\"]", "mqtt.brokers[0]", 5},
    {"broker user info", 5, "brokers = [\"mqtt://u@host\"]", "mqtt.brokers[0]", 5},
    {"tls without ca_file", 5, "brokers = [\"mqtts://host\"]", "mqtt.brokers", 5},
    {"qos 2", 6, "qos = 2", "mqtt.qos", 6},
    {"protocol", 6, "protocol = \"4\"", "mqtt.protocol", 6},
    {"wildcard prefix", 6, "topic_prefix = \"rfid/#\"", "mqtt.topic_prefix", 6},
    {"empty prefix level", 6, "topic_prefix = \"a//b\"", "mqtt.topic_prefix", 6},
    {"password in the file", 6, "password = \"pw\"", "mqtt.password", 6},
    {"password file without user", 6, "password_file = \"world-readable\"", "mqtt.password_file", 6},
    {"world-readable password", 6, "username = \"u\"\npassword_file = \"world-readable\"", "mqtt.password_file", 7},
    {"missing password file", 6, "username = \"u\"\npassword_file = \"none\"", "mqtt.password_file", 7},
    {"empty password", 6, "username = \"u\"\npassword_file = \"empty-password\"", "mqtt.password_file", 7},
    {"missing ca file", 6, "ca_file = \"none.pem\"", "mqtt.ca_file", 6},
    {"missing spool", 9, "", "spool.path", 8},
    {"tiny spool", 10, "max_bytes = 10", "spool.max_bytes", 10},
    {"metrics listen", 0, "[metrics]\nlisten = \"9464\"", "metrics.listen", 23},
    {"backoff order", 2, "name = \"g\"\nbackoff_initial_ms = 500\nbackoff_max_ms = 100", "gateway.backoff_max_ms", 4},
    {"reader without host", 14, "", "reader[0].host", 12},
    {"reader port", 15, "port = 80", "reader[0].port", 15},
    {"accept without port", 15, "accept = true", "reader[0].port", 12},
    {"antenna 0", 16, "antennas = [1, 0]", "reader[0].antennas[1]", 16},
    {"antenna twice", 16, "antennas = [2, 2]", "reader[0].antennas[1]", 16},
    {"alias not an antenna", 17, "aliases = { one = \"door\" }", "reader[0].aliases.one", 17},
    {"alias of an unlisted antenna", 17, "aliases = { 4 = \"door\" }", "reader[0].aliases.4", 17},
    {"session 4", 17, "session = 4", "reader[0].session", 17},
    {"tx power", 17, "tx_power_dbm = \"high\"", "reader[0].tx_power_dbm", 17},
    {"reader name twice", 20, "name = \"dock1\"", "reader[1].name", 20},
    {"same endpoint twice", 21, "host = \"127.0.0.1\"", "reader[1].port", 19},
    {"no readers", 12, "<end>", "reader", 0},
    {"syntax error", 6, "qos = = 1", "", 6},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, GatewayBadConfig, ::testing::ValuesIn(kBadCases));

} // namespace
} // namespace rfidlink::gateway
