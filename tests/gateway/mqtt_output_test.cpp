// The gateway end to end: emulated readers, the gateway in this process on
// a test clock, and a real mosquitto. Reads of every reader arrive on their
// topic with the documented payload and gapless seq; statuses are retained;
// a broker killed -9 and started again mid-stream costs no seq.
#include "gateway.h"
#include "gateway/gateway_waits.h"
#include "gateway/json_schema_check.h"
#include "gateway/manual_clock.h"
#include "gateway/mosquitto_broker.h"
#include "gateway/mqtt_consumer.h"
#include "gateway/temp_dir.h"
#include "sim/reader_emulator.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace rfidlink::gateway {
namespace {

using namespace std::chrono_literals;
using testing::EpcsOf;
using testing::ManualClock;
using testing::MosquittoBroker;
using testing::MqttConsumer;
using testing::ReceivedMqtt;

// Runs whole gateways against emulated readers and a real broker, and judges them by the messages,
// metrics and spool counts that come out. The fixture starts the broker and two readers; a test
// usually subscribes, starts its gateway, waits for a condition and stops the gateway before
// comparing totals. The main measure is seq, which counts from 1 for each reader, so the seqs
// received can be held against LastReadsSeq. Back-offs follow the manual clock, so tests call
// Advance to let a lost connection return.
GatewayConfig ConfigFor(const testing::TempDir &dir, uint16_t brokerPort,
                        const std::vector<ReaderSettings> &readers)
{
    GatewayConfig config;
    config.name = "gw1";
    config.batchMaxTags = 8;
    config.connectThreads = 2;
    // The Advance calls in the tests are sized to these values: 1000 ms for a lost reader, and
    // 4001 ms, just past the second value, for a lost broker. Change them together.
    config.backoff = {1000ms, 4000ms, 30000ms};
    config.mqtt.brokers = {{false, "127.0.0.1", brokerPort}};
    config.mqtt.clientId = "gw1-test";
    // The bound is 64 MiB, roomy enough for the ordinary tests; the test of the bound lowers it.
    // The path is the same for every call with one folder, so a second gateway must be given its
    // own.
    config.spool = {dir.File("spool.db"), 64ull << 20};
    config.readers = readers;
    return config;
}

ReaderSettings ReaderAt(const std::string &name, uint16_t port)
{
    ReaderSettings reader;
    reader.name = name;
    reader.host = "127.0.0.1";
    reader.port = port;
    // Only antenna 1 has an alias. The payload test relies on this to see both forms of location:
    // "door" for antenna 1 and a name such as "dock_2" for antenna 2.
    reader.aliases = {{1, "door"}};
    return reader;
}

// The seqs of each reader's reads messages among `messages`.
std::map<std::string, std::set<uint64_t>> SeqsByReader(const std::vector<ReceivedMqtt> &messages)
{
    // Sets fold a message that was delivered twice, as QoS 1 permits, so the size is the number of
    // distinct seqs.
    std::map<std::string, std::set<uint64_t>> seqs;
    for (const ReceivedMqtt &m : messages) {
        // The length is checked first, because the subtraction would wrap around on a shorter
        // topic and make substr throw.
        if (m.topic.size() < 6 || m.topic.substr(m.topic.size() - 6) != "/reads")
            continue;
        const nlohmann::json body = nlohmann::json::parse(m.payload, nullptr, false);
        if (body.is_object() && body.contains("reader") && body.contains("seq"))
            seqs[body["reader"].get<std::string>()].insert(body["seq"].get<uint64_t>());
    }
    return seqs;
}

bool Gapless(const std::set<uint64_t> &seqs, uint64_t last)
{
    // The seqs are distinct, so the right count together with the right ends leaves no room for a
    // hole. With last = 3, {1,2,3} passes, while {1,2,4} has three entries but ends at 4. An empty
    // set passes only when last is 0.
    return seqs.size() == last && (seqs.empty() || (*seqs.begin() == 1 && *seqs.rbegin() == last));
}

// Tests keep their Gateway as a local variable, so it is destroyed before the clock, readers and
// broker it uses.
class GatewayMqtt : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        ASSERT_TRUE(m_broker.Start(&why)) << why;
        for (int i = 0; i < 2; ++i) {
            m_readers.push_back(std::make_unique<sim::ReaderEmulator>());
            m_tags.push_back(sim::TagPopulation::Generate(4, 2, 100 + i));
            m_readers.back()->Tags().Set(m_tags.back());
            ASSERT_TRUE(m_readers.back()->Start());
        }
    }
    std::vector<ReaderSettings> Readers() const
    {
        // Index 0 is "dock" and index 1 is "shelf" throughout, in m_readers as in m_tags. Call
        // this after SetUp, when the emulators have been started and their ports can be asked for.
        return {ReaderAt("dock", m_readers[0]->Port()), ReaderAt("shelf", m_readers[1]->Port())};
    }

    testing::TempDir m_dir;
    MosquittoBroker m_broker;
    ManualClock m_clock;
    std::vector<std::unique_ptr<sim::ReaderEmulator>> m_readers;
    std::vector<std::vector<sim::Gen2Tag>> m_tags;
};

TEST_F(GatewayMqtt, ReadsOfEveryReaderArriveOnTheirTopicWithTheDocumentedPayload)
{
    MqttConsumer consumer;
    // Subscribed before the gateway starts, so that seq 1 and the first statuses are seen as they
    // are published.
    ASSERT_TRUE(consumer.Subscribe(m_broker.Port(), "rfid/#", 1));
    Gateway gateway(ConfigFor(m_dir, m_broker.Port(), Readers()), m_clock);
    std::string why;
    ASSERT_TRUE(gateway.Start(why)) << why;
    ASSERT_TRUE(consumer.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
        const auto seqs = SeqsByReader(messages);
        // count() goes before at(), which would throw while a reader has sent nothing yet.
        return seqs.count("dock") && seqs.at("dock").size() >= 3 && seqs.count("shelf") &&
               seqs.at("shelf").size() >= 3;
    })) << m_broker.Log();
    // A reader's own events go on its events topic, numbered the same way.
    ASSERT_TRUE(m_readers[0]->SetAntennaConnected(2, false));
    ASSERT_TRUE(consumer.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
        for (const ReceivedMqtt &m : messages)
            if (m.topic == "rfid/gw1/dock/events")
                return true;
        return false;
    }));
    // Allows up to ten seconds to hand the spool over. Afterwards no new seqs are given out, so
    // LastReadsSeq is a fixed target for the comparison below.
    gateway.Stop(10s);
    EXPECT_EQ(gateway.Spooled().messages, 0u);

    const std::map<std::string, std::set<std::string>> epcs = {{"dock", EpcsOf(m_tags[0])},
                                                               {"shelf", EpcsOf(m_tags[1])}};
    // An empty spool speaks for the broker, not for this consumer, which may still be receiving;
    // hence one more wait.
    ASSERT_TRUE(consumer.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
        const auto seqs = SeqsByReader(messages);
        return Gapless(seqs.at("dock"), gateway.LastReadsSeq("dock")) &&
               Gapless(seqs.at("shelf"), gateway.LastReadsSeq("shelf"));
    }));
    const nlohmann::json readsSchema = testing::LoadSchema("reads.schema.json");
    const nlohmann::json eventsSchema = testing::LoadSchema("events.schema.json");
    const nlohmann::json statusSchema = testing::LoadSchema("status.schema.json");
    std::set<std::string> statusTopics;
    for (const ReceivedMqtt &m : consumer.Messages()) {
        const nlohmann::json body = nlohmann::json::parse(m.payload);
        // The topic's ending picks the schema. Status is the fallback, so a message on an
        // unexpected topic is held to that schema too.
        const nlohmann::json &schema = m.topic.ends_with("/reads")    ? readsSchema
                                       : m.topic.ends_with("/events") ? eventsSchema
                                                                      : statusSchema;
        // Comparing with an empty list, rather than testing for emptiness, prints the faults when
        // it fails.
        EXPECT_EQ(testing::SchemaFaults(schema, body), std::vector<std::string>{})
            << m.topic << " " << m.payload;
        if (m.topic == "rfid/gw1/status" || m.topic.ends_with("/status")) {
            statusTopics.insert(m.topic);
            EXPECT_EQ(body["gateway"], "gw1");
            EXPECT_TRUE(body["status"] == "online" || body["status"] == "offline") << m.payload;
            continue;
        }
        const std::string reader = body["reader"];
        if (m.topic == "rfid/gw1/dock/events") {
            // Events have a numbering of their own: the first is 1 although several reads messages
            // went before it.
            EXPECT_EQ(body["seq"], 1);
            ASSERT_EQ(body["events"].size(), 1u) << m.payload;
            EXPECT_EQ(body["events"][0]["type"], "antenna");
            EXPECT_EQ(body["events"][0]["antenna"], 2);
            EXPECT_EQ(body["events"][0]["connected"], false);
            EXPECT_TRUE(body["events"][0]["time"].is_string());
            continue;
        }
        // The reader named in the payload has to rebuild the topic, which catches a message
        // published under another reader's name.
        ASSERT_EQ(m.topic, "rfid/gw1/" + reader + "/reads");
        EXPECT_EQ(body["gateway"], "gw1");
        // The four are gateway, reader, seq and tags. An exact count also catches a field that was
        // added without being documented.
        EXPECT_EQ(body.size(), 4u) << m.payload;
        ASSERT_TRUE(body["tags"].is_array());
        EXPECT_FALSE(body["tags"].empty());
        for (const nlohmann::json &tag : body["tags"]) {
            // The seven are the fields checked below: epc, antenna, location, rssi, first_seen,
            // last_seen and count.
            EXPECT_EQ(tag.size(), 7u) << tag.dump();
            // Looked up among this reader's own population, so a tag credited to the wrong reader
            // fails.
            EXPECT_TRUE(epcs.at(reader).count(tag["epc"].get<std::string>())) << tag.dump();
            const int antenna = tag["antenna"];
            EXPECT_EQ(tag["location"], antenna == 1 ? "door" : reader + "_" + std::to_string(antenna));
            EXPECT_TRUE(tag["rssi"].is_number_integer());
            EXPECT_TRUE(tag["first_seen"].is_string());
            EXPECT_TRUE(tag["last_seen"].is_string());
            EXPECT_GE(tag["count"].get<int>(), 1);
        }
    }
    EXPECT_EQ(statusTopics,
              (std::set<std::string>{"rfid/gw1/status", "rfid/gw1/dock/status", "rfid/gw1/shelf/status"}));
    // The states stay with the broker: a late subscriber is told the gateway went offline.
    MqttConsumer late;
    ASSERT_TRUE(late.Subscribe(m_broker.Port(), "rfid/gw1/#"));
    ASSERT_TRUE(late.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
        std::size_t offline = 0;
        for (const ReceivedMqtt &m : messages)
            offline += m.retained && nlohmann::json::parse(m.payload)["status"] == "offline";
        // One for the gateway itself and one for each of the two readers. Only messages flagged as
        // retained count, since those come from the broker's store.
        return offline == 3;
    }));
}

TEST(GatewaySchemas, RefuseMessagesThatStrayFromTheDocumentedShape)
{
    const nlohmann::json reads = testing::LoadSchema("reads.schema.json");
    ASSERT_TRUE(reads.is_object());
    const nlohmann::json good =
        nlohmann::json::parse(ReadsPayload("gw1", "dock", 1,
                                           {{"3074257bf7194e4000001a85", 1, "door", -52,
                                             std::string("2027-01-04T12:00:00.125Z"), uint64_t{17}, 3}}));
    EXPECT_EQ(testing::SchemaFaults(reads, good), std::vector<std::string>{});
    // Four separate edits to a valid message: a field removed, one added, a seq of 0 and an epc
    // with a letter that is not hexadecimal. Each is expected to give one fault, so a total of 4
    // also shows that checking goes on after the first.
    nlohmann::json bad = good;
    bad["tags"][0].erase("count");
    bad["tags"][0]["colour"] = "red";
    bad["seq"] = 0;
    bad["tags"][0]["epc"] = "3074G";
    EXPECT_EQ(testing::SchemaFaults(reads, bad).size(), 4u)
        << ::testing::PrintToString(testing::SchemaFaults(reads, bad));
    const nlohmann::json status = testing::LoadSchema("status.schema.json");
    EXPECT_EQ(testing::SchemaFaults(status,
                                    nlohmann::json::parse(ReaderStatusPayload("gw1", "dock", false, "lost"))),
              std::vector<std::string>{});
    EXPECT_EQ(
        testing::SchemaFaults(status, nlohmann::json::parse(R"({"gateway":"gw1","status":"gone"})")).size(),
        1u);
}

TEST_F(GatewayMqtt, MetricsShowTheReadersTheBrokerAndTheSpool)
{
    GatewayConfig config = ConfigFor(m_dir, m_broker.Port(), Readers());
    // The port is picked here, not by the gateway, so that the HTTP client below knows where to
    // ask.
    config.metrics = {"127.0.0.1", testing::FreeLoopbackPort()};
    Gateway gateway(config, m_clock);
    std::string why;
    ASSERT_TRUE(gateway.Start(why)) << why;
    // The page is fetched once, so everything it should show has to be true beforehand: messages
    // acknowledged and both readers online.
    ASSERT_TRUE(testing::Eventually([&] {
        const auto readers = gateway.Readers();
        return gateway.Acked() >= 4 && readers[0].online && readers[1].online;
    }));
    httplib::Client client("127.0.0.1", config.metrics.port);
    const auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    const auto metrics = client.Get("/metrics");
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->status, 200);
    const std::string &page = metrics->body;
    // The newline after a value makes the match exact, so "readers 2" is not found in "readers
    // 20". The bucket line ends in a space instead because its count varies.
    for (const char *line :
         {"rfidlink_gateway_readers 2\n", "rfidlink_gateway_readers_connected 2\n",
          "rfidlink_gateway_broker_up 1\n", "rfidlink_gateway_reader_connected{reader=\"dock\"} 1\n",
          "# TYPE rfidlink_gateway_publish_latency_seconds histogram\n",
          "rfidlink_gateway_publish_latency_seconds_bucket{le=\"+Inf\"} "})
        EXPECT_NE(page.find(line), std::string::npos) << line << " in\n" << page;
    // The totals depend on timing, so the test only rules out zero. For the dock's tags a second
    // check requires the line to be there, as a missing one would pass the first.
    EXPECT_EQ(page.find("rfidlink_gateway_messages_published_total 0\n"), std::string::npos) << page;
    EXPECT_EQ(page.find("rfidlink_gateway_reader_tags_total{reader=\"dock\"} 0\n"), std::string::npos)
        << page;
    EXPECT_NE(page.find("rfidlink_gateway_reader_tags_total{reader=\"dock\"} "), std::string::npos) << page;
    m_broker.Kill9();
    ASSERT_TRUE(testing::Eventually([&] { return !gateway.Broker().up; }));
    const auto down = client.Get("/healthz");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    // The broker is gone, so there is nobody to hand the spool to and no point in waiting.
    gateway.Stop(0ms);
}

TEST_F(GatewayMqtt, ASpoolAtItsBoundDropsTheOldestAndCountsThem)
{
    const uint16_t port = m_broker.Port();
    m_broker.Stop(); // away from the start: everything waits in the spool
    GatewayConfig config = ConfigFor(m_dir, port, {Readers()[0]});
    // 65536 bytes, small enough for the reads of one reader to overflow it soon.
    config.spool.maxBytes = 64 * 1024;
    Gateway gateway(config, m_clock);
    std::string why;
    ASSERT_TRUE(gateway.Start(why)) << why;
    ASSERT_TRUE(testing::Eventually([&] { return gateway.Spooled().dropped >= 5; }));
    // The reader is stopped so that the counts stand still; read while messages arrive, they would
    // belong to different moments and not add up.
    m_readers[0]->Stop();
    ASSERT_TRUE(testing::Eventually([&] { return !gateway.Readers()[0].online; }));
    // Every numbered message is either still spooled or counted as dropped. With 40 reads messages
    // and 1 of events, 36 kept must go with 5 dropped.
    const SpoolCounts spooled = gateway.Spooled();
    const uint64_t last = gateway.LastReadsSeq("dock");
    EXPECT_LE(spooled.bytes, config.spool.maxBytes);
    // Besides the reads, the events of the reader's stop.
    EXPECT_EQ(spooled.messages + spooled.dropped, last + gateway.LastEventsSeq("dock"));

    ASSERT_TRUE(m_broker.Start(&why)) << why;
    MqttConsumer consumer;
    ASSERT_TRUE(consumer.Subscribe(m_broker.Port(), "rfid/gw1/dock/reads", 1));
    // The consumer is subscribed before the clock moves, so it is already listening when the
    // gateway's back-off ends and the spool drains.
    m_clock.Advance(4001ms);
    ASSERT_TRUE(consumer.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
        // Indexing gives an empty set while nothing has arrived from the dock, so the predicate is
        // false instead of throwing.
        return SeqsByReader(messages)["dock"].count(last) == 1;
    }));
    // The oldest went, as many as counted; everything after them arrives.
    const std::set<uint64_t> seqs = SeqsByReader(consumer.Messages())["dock"];
    // With 40 reads messages and 5 dropped, the first to arrive is 6 and there are 35 in all. A
    // drop from the middle would leave the first seq too low.
    EXPECT_EQ(*seqs.begin(), spooled.dropped + 1);
    EXPECT_EQ(seqs.size(), last - spooled.dropped);
    gateway.Stop(10s);
}

// The states of reader "dock" among `messages`, oldest first, with their reasons.
std::vector<std::string> DockStates(const std::vector<ReceivedMqtt> &messages)
{
    std::vector<std::string> states;
    for (const ReceivedMqtt &m : messages) {
        if (m.topic != "rfid/gw1/dock/status")
            continue;
        const nlohmann::json body = nlohmann::json::parse(m.payload);
        // Gives "online" alone or, with a reason, a text such as "offline: lost".
        states.push_back(body["status"].get<std::string>() +
                         (body.contains("reason") ? ": " + body["reason"].get<std::string>() : ""));
    }
    return states;
}

TEST_F(GatewayMqtt, ALostReaderShowsOfflineWithItsReasonThenOnlineAfterItsBackoff)
{
    MqttConsumer consumer;
    ASSERT_TRUE(consumer.Subscribe(m_broker.Port(), "rfid/gw1/+/status", 1));
    Gateway gateway(ConfigFor(m_dir, m_broker.Port(), Readers()), m_clock);
    std::string why;
    ASSERT_TRUE(gateway.Start(why)) << why;
    // The counts have to match exactly. One online or one loss too many keeps the predicate false
    // until the wait runs out, so a flapping connection fails the test.
    auto sawStates = [&](std::size_t online, std::size_t lost) {
        return consumer.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
            std::size_t up = 0, down = 0;
            for (const std::string &state : DockStates(messages)) {
                up += state == "online";
                // rfind from position 0 tests for a prefix, so the reason may go on with further
                // detail.
                down += state.rfind("offline: connection lost", 0) == 0 ||
                        state.rfind("offline: reader closed", 0) == 0;
            }
            return up == online && down == lost;
        });
    };
    ASSERT_TRUE(sawStates(1, 0));
    ASSERT_TRUE(m_readers[0]->CloseSocket());
    ASSERT_TRUE(sawStates(1, 1));
    // Back only once its back-off (at most backoff_initial_ms at first) passed on the gateway's clock.
    EXPECT_FALSE(gateway.Readers()[0].online);
    m_clock.Advance(1000ms);
    ASSERT_TRUE(sawStates(2, 1)) << ::testing::PrintToString(DockStates(consumer.Messages()));
    gateway.Stop(10s);
}

// (reader, seq) of every reads message among `messages`, with repeats.
std::multiset<std::pair<std::string, uint64_t>> ReadsKeys(const std::vector<ReceivedMqtt> &messages)
{
    // Each seq enters once per call, since SeqsByReader returns sets. A key reaches a count of 2
    // when the results of two consumers are merged, and that is what the sharing test looks for.
    std::multiset<std::pair<std::string, uint64_t>> keys;
    for (const auto &[reader, seqs] : SeqsByReader(messages))
        for (const uint64_t seq : seqs)
            keys.insert({reader, seq});
    return keys;
}

TEST_F(GatewayMqtt, TwoGatewaysShareTheReadersAndTwoConsumersShareTheirMessages)
{
    // Each gateway owns half of the readers; both publish into one broker.
    GatewayConfig west = ConfigFor(m_dir, m_broker.Port(), {Readers()[0]});
    GatewayConfig east = ConfigFor(m_dir, m_broker.Port(), {Readers()[1]});
    // The client id must differ as well as the name: a broker drops the older connection when a
    // second client arrives with the same id.
    west.name = west.mqtt.clientId = "west";
    east.name = east.mqtt.clientId = "east";
    // ConfigFor gave both gateways the same spool file, so the second one gets its own.
    east.spool.path = m_dir.File("east-spool.db");
    MqttConsumer one, two;
    // A shared subscription: the broker hands each message to one member of the group "site". Both
    // consumers need the same group and filter, or each would receive everything.
    ASSERT_TRUE(one.Subscribe(m_broker.Port(), "$share/site/rfid/+/+/reads", 1));
    ASSERT_TRUE(two.Subscribe(m_broker.Port(), "$share/site/rfid/+/+/reads", 1));
    Gateway westGateway(west, m_clock), eastGateway(east, m_clock);
    std::string why;
    ASSERT_TRUE(westGateway.Start(why)) << why;
    ASSERT_TRUE(eastGateway.Start(why)) << why;
    ASSERT_TRUE(testing::Eventually(
        [&] { return westGateway.LastReadsSeq("dock") >= 10 && eastGateway.LastReadsSeq("shelf") >= 10; }));
    // Both are stopped before their last seqs are read, which makes the totals final.
    westGateway.Stop(10s);
    eastGateway.Stop(10s);
    const uint64_t dockLast = westGateway.LastReadsSeq("dock");
    const uint64_t shelfLast = eastGateway.LastReadsSeq("shelf");
    auto all = [&] {
        auto keys = ReadsKeys(one.Messages());
        // The multiset keeps a key that both consumers received, giving it a count of 2, where a
        // set would hide it.
        for (const auto &key : ReadsKeys(two.Messages()))
            keys.insert(key);
        return keys;
    };
    // Waits for at least the total; the exact comparison that follows catches any surplus.
    ASSERT_TRUE(testing::Eventually([&] { return all().size() >= dockLast + shelfLast; }));
    // Every message of every reader reached exactly one of the two.
    const auto keys = all();
    EXPECT_EQ(keys.size(), dockLast + shelfLast);
    // A count of 0 means a lost message and 2 means one that reached both consumers. The total
    // alone could hide one of each.
    for (uint64_t seq = 1; seq <= dockLast; ++seq)
        EXPECT_EQ(keys.count({"dock", seq}), 1u) << "dock " << seq;
    for (uint64_t seq = 1; seq <= shelfLast; ++seq)
        EXPECT_EQ(keys.count({"shelf", seq}), 1u) << "shelf " << seq;
    // Without these two checks the test would also pass if one consumer had received everything.
    EXPECT_FALSE(ReadsKeys(one.Messages()).empty());
    EXPECT_FALSE(ReadsKeys(two.Messages()).empty());
}

TEST_F(GatewayMqtt, BrokerKilledAndRestartedMidStreamLosesNoSeq)
{
    MqttConsumer before;
    ASSERT_TRUE(before.Subscribe(m_broker.Port(), "rfid/+/+/reads"));
    Gateway gateway(ConfigFor(m_dir, m_broker.Port(), Readers()), m_clock);
    std::string why;
    ASSERT_TRUE(gateway.Start(why)) << why;
    ASSERT_TRUE(before.WaitForMessages([&](const std::vector<ReceivedMqtt> &messages) {
        const auto seqs = SeqsByReader(messages);
        return seqs.count("dock") && seqs.at("dock").size() >= 3 && seqs.count("shelf") &&
               seqs.at("shelf").size() >= 3;
    }));

    m_broker.Kill9();
    // The outage must have been noticed before the spool is watched, so that the ten messages are
    // ones held back by it.
    ASSERT_TRUE(testing::Eventually([&] { return !gateway.Broker().up; }));
    // The readers go on: their reads wait in the spool.
    ASSERT_TRUE(testing::Eventually([&] { return gateway.Spooled().messages >= 10; }));
    ASSERT_TRUE(m_broker.Start(&why)) << why;
    // The first consumer's subscription does not outlive the killed broker, so a second takes
    // over. It subscribes before the clock moves and thus before the gateway returns.
    MqttConsumer after;
    ASSERT_TRUE(after.Subscribe(m_broker.Port(), "rfid/+/+/reads"));
    // The gateway comes back when its back-off ends on its clock.
    m_clock.Advance(4001ms);
    ASSERT_TRUE(testing::Eventually([&] { return gateway.Broker().up; })) << gateway.Broker().reason;
    gateway.Stop(10s);
    // Stop had to deliver the backlog; anything left here would make the seq comparison below
    // meaningless.
    ASSERT_EQ(gateway.Spooled().messages, 0u);

    const std::vector<ReceivedMqtt> early = before.Messages();
    // Joins what was seen before and after the kill. A message sent again because its
    // acknowledgement was lost may be in both parts, and the sets fold it.
    auto both = [&](const std::vector<ReceivedMqtt> &late) {
        std::vector<ReceivedMqtt> all = early;
        all.insert(all.end(), late.begin(), late.end());
        return SeqsByReader(all);
    };
    for (const std::string reader : {"dock", "shelf"}) {
        const uint64_t last = gateway.LastReadsSeq(reader);
        // Reads went on beyond what reached the broker before it died.
        const auto early_seqs = SeqsByReader(early);
        ASSERT_TRUE(early_seqs.count(reader));
        // Makes sure the restart mattered: if the early part already held the last seq, the check
        // for gaps would prove nothing about the outage.
        EXPECT_GT(last, *early_seqs.at(reader).rbegin());
        EXPECT_TRUE(after.WaitForMessages([&](const std::vector<ReceivedMqtt> &late) {
            return both(late)[reader].count(last) == 1;
        })) << reader;
        const std::set<uint64_t> seqs = both(after.Messages())[reader];
        // If 1 to 7 came before the kill and 6 to 20 after it, the union has 20 seqs for a last of
        // 20 and passes. Without 8 it would have 19 and fail.
        EXPECT_TRUE(Gapless(seqs, last)) << reader << ": " << seqs.size() << " of " << last;
    }
}

} // namespace
} // namespace rfidlink::gateway
