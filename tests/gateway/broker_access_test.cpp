// Getting into the broker: a login the broker refuses leaves the gateway
// down with the broker's reason and nothing taken out of the spool; a TLS
// broker is taken only with the CA that signed its certificate.
#include "gateway.h"
#include "gateway/gateway_waits.h"
#include "gateway/manual_clock.h"
#include "gateway/mosquitto_broker.h"
#include "gateway/temp_dir.h"
#include "listen_socket.h"
#include "sim/reader_emulator.h"
#include "support/test_certificates.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace rfidlink::gateway {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;
using testing::MosquittoBroker;

// The result has no broker yet: each test fills in mqtt.brokers, and any login or CA, before it
// builds the Gateway. The spool file sits in the test's own TempDir, so no test finds messages
// left by another.
GatewayConfig BaseConfig(const testing::TempDir &dir, uint16_t readerPort)
{
    GatewayConfig config;
    config.name = "gw1";
    // The waits are whole seconds on the test's ManualClock, so a retry comes due when a test
    // advances that clock and costs no real time.
    config.backoff = {1000ms, 4000ms, 30000ms};
    config.mqtt.clientId = "gw1-access";
    config.spool = {dir.File("spool.db"), 64ull << 20};
    ReaderSettings reader;
    reader.name = "r1";
    reader.host = "127.0.0.1";
    reader.port = readerPort;
    config.readers = {reader};
    return config;
}

// Waits for the outcome of the first attempt (the test clock allows no second).
MqttSinkStatus FirstOutcome(const Gateway &gateway)
{
    // The text "not connected yet" is what the status says before any attempt has ended, so a
    // change of it marks a failed attempt just as up marks a good one. EXPECT is used because
    // ASSERT cannot return from a function that has a result; after a timeout the caller still
    // gets the last status.
    EXPECT_TRUE(testing::Eventually([&] {
        const MqttSinkStatus status = gateway.Broker();
        return status.up || status.reason != "not connected yet";
    }));
    return gateway.Broker();
}

struct LoginCase {
    // Becomes the suffix of the test name, so it may hold letters, digits and underscores only,
    // and must differ between the cases.
    const char *what;
    std::string password;
    bool accepted;
};

class GatewayBrokerLogin : public ::testing::TestWithParam<LoginCase> {};

TEST_P(GatewayBrokerLogin, IsTakenOnlyWithTheRightPassword)
{
    // Declared first and so destroyed last: the password file and the spool stay in place until
    // the broker and the gateway are gone.
    testing::TempDir dir;
    const std::string passwords = dir.File("mosquitto.passwd");
    // Creates the file (-c) with the password taken from the command line (-b). If the tool is
    // missing or fails, the test ends here and not later with a misleading refusal.
    ASSERT_EQ(std::system(("mosquitto_passwd -b -c " + passwords + " gateway right-secret").c_str()), 0);
    MosquittoBroker broker({passwords, "", ""});
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    sim::ReaderEmulator reader;
    reader.Tags().Set(sim::TagPopulation::Generate(2, 1, 5));
    ASSERT_TRUE(reader.Start());

    GatewayConfig config = BaseConfig(dir, reader.Port());
    config.mqtt.brokers = {{false, "127.0.0.1", broker.Port()}};
    config.mqtt.username = "gateway";
    config.mqtt.password = GetParam().password;
    ManualClock clock;
    Gateway gateway(config, clock);
    ASSERT_TRUE(gateway.Start(why)) << why;
    const MqttSinkStatus status = FirstOutcome(gateway);
    EXPECT_EQ(status.up, GetParam().accepted) << status.reason;
    if (GetParam().accepted) {
        EXPECT_TRUE(testing::Eventually([&] { return gateway.Acked() >= 2; })) << gateway.Broker().reason;
    } else {
        // Looks for one word, so the rest of the broker's wording may vary.
        EXPECT_NE(status.reason.find("refused"), std::string::npos) << status.reason;
        // Reads keep arriving and wait in the spool.
        ASSERT_TRUE(testing::Eventually([&] { return gateway.Spooled().messages >= 2; }));
        // Checked after two messages are known to be in the spool; earlier, a zero would hold
        // simply because no read had arrived.
        EXPECT_EQ(gateway.Acked(), 0u);
    }
    gateway.Stop(0ms);
}

INSTANTIATE_TEST_SUITE_P(Table, GatewayBrokerLogin,
                         ::testing::Values(LoginCase{"right", "right-secret", true},
                                           LoginCase{"wrong", "wrong-secret", false}),
                         [](const auto &param) { return std::string(param.param.what); });

TEST(GatewayBrokerList, MovesToTheNextBrokerWhenOneFails)
{
    testing::TempDir dir;
    MosquittoBroker down, up;
    std::string why;
    ASSERT_TRUE(down.Start(&why)) << why;
    ASSERT_TRUE(up.Start(&why)) << why;
    // The port is taken from a broker that really ran, and is read before the stop. With nobody
    // listening there any more, the connection attempt fails.
    const uint16_t deadPort = down.Port();
    down.Stop(); // listed first, and gone
    sim::ReaderEmulator reader;
    reader.Tags().Set(sim::TagPopulation::Generate(2, 1, 7));
    ASSERT_TRUE(reader.Start());

    GatewayConfig config = BaseConfig(dir, reader.Port());
    config.mqtt.brokers = {{false, "127.0.0.1", deadPort}, {false, "127.0.0.1", up.Port()}};
    ManualClock clock;
    Gateway gateway(config, clock);
    ASSERT_TRUE(gateway.Start(why)) << why;
    const MqttSinkStatus first = FirstOutcome(gateway);
    EXPECT_FALSE(first.up);
    // The index has already moved from 0 to 1 when the failure is reported, although the clock has
    // not yet allowed the second attempt. The reason still speaks of entry 0, which the search for
    // its port confirms.
    EXPECT_EQ(first.broker, 1u) << "the next one is tried next";
    EXPECT_NE(first.reason.find(std::to_string(deadPort)), std::string::npos) << first.reason;
    // With jitter the first wait lies between half of the initial back-off and all of it, here 500
    // to 1000 ms, so a step of 1000 ms is enough whatever was drawn.
    clock.Advance(config.backoff.initial);
    ASSERT_TRUE(testing::Eventually([&] { return gateway.Broker().up; })) << gateway.Broker().reason;
    EXPECT_EQ(gateway.Broker().broker, 1u);
    EXPECT_TRUE(testing::Eventually([&] { return gateway.Acked() >= 2; }));
    gateway.Stop(0ms);
}

TEST(GatewayBrokerList, GivesUpOnABrokerThatNeverAnswersAfterTheConnectLimit)
{
    testing::TempDir dir;
    // Takes the connection (the kernel does) and never says a word.
    ListenSocket silent;
    uint16_t port = 0;
    std::string why;
    // Tries ports upward until one can be bound. The start depends on the process id, which keeps
    // test processes running side by side apart: id 41234 gives 30000 + 1234 = 31234. The loop
    // ends on port, since candidate has already moved on by then.
    for (uint16_t candidate = 30000 + static_cast<uint16_t>(::getpid() % 20000); port == 0; ++candidate)
        if (silent.Listen("127.0.0.1", candidate, why))
            port = candidate;
    sim::ReaderEmulator reader;
    ASSERT_TRUE(reader.Start());
    GatewayConfig config = BaseConfig(dir, reader.Port());
    config.mqtt.brokers = {{false, "127.0.0.1", port}};
    ManualClock clock;
    Gateway gateway(config, clock);
    ASSERT_TRUE(gateway.Start(why)) << why;
    // Nothing is decided while the clock stands.
    ASSERT_TRUE(testing::Eventually([&] { return gateway.Broker().connecting; }));
    EXPECT_EQ(gateway.Broker().reason, "not connected yet");
    // Must follow the wait for connecting: if the clock jumped before the attempt began, the limit
    // would count from the later time, and as the clock does not move again it would never be
    // reached.
    clock.Advance(10s);
    ASSERT_TRUE(testing::Eventually([&] { return gateway.Broker().reason.ends_with("no answer"); }))
        << gateway.Broker().reason;
    EXPECT_FALSE(gateway.Broker().up);
    gateway.Stop(0ms);
}

struct TlsCase {
    const char *what;
    // A bare file name, resolved against the folder of the generated certificates. Both CA files
    // come from there, so the refused case differs in the signer and not in a missing file.
    const char *caFile;
    bool accepted;
};

class GatewayBrokerTls : public ::testing::TestWithParam<TlsCase> {};

TEST_P(GatewayBrokerTls, IsTakenOnlyWithTheCaThatSignedItsCertificate)
{
    rfidlink::testing::TestCertificates certificates;
    ASSERT_TRUE(certificates.Ok()) << certificates.Error();
    testing::TempDir dir;
    MosquittoBroker broker({"", certificates.File("server.pem"), certificates.File("server.key")});
    std::string why;
    ASSERT_TRUE(broker.Start(&why)) << why;
    sim::ReaderEmulator reader;
    reader.Tags().Set(sim::TagPopulation::Generate(2, 1, 6));
    ASSERT_TRUE(reader.Start());

    GatewayConfig config = BaseConfig(dir, reader.Port());
    config.mqtt.brokers = {{true, "127.0.0.1", broker.Port()}};
    config.mqtt.caFile = certificates.File(GetParam().caFile);
    ManualClock clock;
    Gateway gateway(config, clock);
    ASSERT_TRUE(gateway.Start(why)) << why;
    const MqttSinkStatus status = FirstOutcome(gateway);
    // A refused broker is judged by up alone; the reason is printed on a mismatch but its text is
    // not checked.
    EXPECT_EQ(status.up, GetParam().accepted) << status.reason;
    if (GetParam().accepted) {
        EXPECT_TRUE(testing::Eventually([&] { return gateway.Acked() >= 2; })) << gateway.Broker().reason;
    }
    gateway.Stop(0ms);
}

INSTANTIATE_TEST_SUITE_P(Table, GatewayBrokerTls,
                         ::testing::Values(TlsCase{"signing_ca", "ca.pem", true},
                                           TlsCase{"other_ca", "other.pem", false}),
                         [](const auto &param) { return std::string(param.param.what); });

} // namespace
} // namespace rfidlink::gateway
