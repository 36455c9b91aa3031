// The emulator's JSON configuration: capabilities, tags and the errors a bad
// file gets.
#include <gtest/gtest.h>

#include "sim/sim_config.h"

namespace rfidlink::sim {
namespace {

// One text sets keys of both halves of the configuration, mostly to values that stand out, and the
// checks then read them back through the parsed capabilities and tags.
TEST(SimConfig, ReadsCapabilitiesAndTags)
{
    const std::string text = R"({
      "capabilities": {"model": 9100, "firmware": "1.2.3", "antennas": 2, "gpis": 1, "gpos": 3,
                       "utc_clock": false, "hopping": false, "fixed_frequencies": [865700, 866300],
                       "transmit_power": [1000, 3000],
                       "rf_modes": [{"id": 7, "m": 3, "bdr": 40000}]},
      "generate_tags": 2,
      "tags": [{"epc": "300011112222", "user": "ABCD0001", "user_words": 8, "access_password": 305419896,
                "antennas": {"2": -41}, "locks": {"user": "permalocked", "access_password": "locked"},
                "eas": true, "relative_distance": -7, "distance": 4.5, "chip": "fujitsu"}]
    })";
    std::string error;
    auto config = ParseConfig(text, error);
    // A fatal check, because everything below reaches through config; the size checks further down
    // guard their indexing in the same way.
    ASSERT_TRUE(config) << error;
    const Capabilities &caps = config->capabilities;
    EXPECT_EQ(caps.model, 9100u);
    EXPECT_EQ(caps.firmware, "1.2.3");
    EXPECT_EQ(caps.antennas, 2);
    EXPECT_EQ(caps.gpos, 3);
    EXPECT_FALSE(caps.utcClock);
    EXPECT_EQ(caps.fixedFrequencies.size(), 2u);
    ASSERT_EQ(caps.rfModes.size(), 1u);
    EXPECT_EQ(caps.rfModes[0].m, 3);
    // Two generated tags plus the one listed make three. The generated ones come first, so the
    // listed tag is at index 2.
    ASSERT_EQ(config->tags.size(), 3u);
    const Gen2Tag &tag = config->tags[2];
    EXPECT_EQ(WordsToHex(tag.Epc()), "300011112222");
    // The text gives two words, ABCD and 0001; user_words stretches the bank to eight.
    EXPECT_EQ(tag.Bank(MemoryBank::User).size(), 8u);
    EXPECT_EQ(tag.Bank(MemoryBank::User)[0], 0xABCD);
    // Only antenna 2 is named in the tag's "antennas", so antenna 1 has no reading of it at all.
    EXPECT_FALSE(tag.RssiAt(1));
    EXPECT_EQ(tag.RssiAt(2), -41);
    EXPECT_EQ(tag.Lock(LockField::User), LockState::Permalocked);
    EXPECT_EQ(tag.Lock(LockField::AccessPassword), LockState::Locked);
    // 305419896 is 0x12345678. In Gen2 reserved memory the kill password takes words 0 and 1 and
    // the access password words 2 and 3, high word first, so word 2 holds 0x1234.
    EXPECT_EQ(tag.Bank(MemoryBank::Reserved)[2], 0x1234);
    EXPECT_TRUE(tag.Eas());
    EXPECT_EQ(tag.RelativeDistance(), -7);
    EXPECT_EQ(tag.Distance(), 4.5);
    EXPECT_EQ(tag.Chip(), ChipKind::Fujitsu);
    // Generated tags: no EAS bit, no distance of their own, a generic chip.
    EXPECT_FALSE(config->tags[0].Eas());
    EXPECT_FALSE(config->tags[0].RelativeDistance());
    EXPECT_EQ(config->tags[0].Distance(), Gen2Tag::kDefaultDistanceM);
    EXPECT_EQ(config->tags[0].Chip(), ChipKind::Generic);
}

TEST(SimConfig, RejectsBadInputWithAReason)
{
    // Each input is paired with a fragment its error must contain, so the wording around it may
    // change but the message must still point at the key, the value or the kind of mistake.
    const std::pair<const char *, const char *> cases[] = {
        {"[1, 2]", "JSON object"},
        {"{", "parse"},
        {R"({"tags": [{"tid": "E280"}]})", "epc"},
        {R"({"tags": [{"epc": "30G0"}]})", "hex"},
        {R"({"tags": [{"epc": "3000", "antennas": {"9": -50}}]})", "antenna 9"},
        {R"({"tags": [{"epc": "3000", "locks": {"user": "welded"}}]})", "welded"},
        {R"({"capabilities": {"antennas": 0}})", "antennas"},
        {R"({"capabilities": {"antennas": "four"}})", "type"},
        {R"({"tags": [{"epc": "3000", "user": "00010002", "user_words": 1}]})", "user_words"},
        {R"({"tags": [{"epc": "3000", "chip": "alien"}]})", "chip"},
        {R"({"tags": [{"epc": "3000", "distance": 0}]})", "distance"},
        {R"({"tags": [{"epc": "3000", "distance": -2}]})", "distance"},
        {R"({"tags": [{"epc": "3000", "distance": 5000}]})", "distance"},
        {R"({"tags": [{"epc": "3000", "distance": "far"}]})", "type"},
    };
    for (const auto &[text, reason] : cases) {
        // Fresh for each case, so a message left by an earlier one can't satisfy the search.
        std::string error;
        EXPECT_FALSE(ParseConfig(text, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << " gave: " << error;
    }
    std::string error;
    // A file that can't be opened gets its own reason, distinct from those for bad contents.
    EXPECT_FALSE(LoadConfigFile("/nonexistent/sim.json", error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(SimConfig, ReadsAGpiScriptInTimeOrder)
{
    std::string error;
    // The 4 is the reader's number of input ports. The comment, the blank line and the leading
    // spaces yield no events and no error, leaving three.
    auto script = ParseGpiScript("# doorway sensor\n500 2 high\n\n100 1 1\n  300 1 low\n", 4, error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->size(), 3u);
    // The line for 500 is written first but must come out last.
    const std::pair<long, uint16_t> expected[] = {{100, 1}, {300, 1}, {500, 2}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*script)[i].at.count(), expected[i].first) << i;
        EXPECT_EQ((*script)[i].port, expected[i].second) << i;
    }
    // The state may be a digit or a word: "1" reads as high here, "low" as not high.
    EXPECT_TRUE((*script)[0].high);
    EXPECT_FALSE((*script)[1].high);
}

TEST(SimConfig, RefusesAMalformedGpiScript)
{
    const char *scripts[] = {
        "100 5 1\n",  // no port 5 on a reader of four
        "100 0 1\n",  // ports count from 1
        "100 1 up\n", // not a state
        "-5 1 1\n",   // before the connection
        "100 1 1 extra\n", "100 1\n",
    };
    for (const char *text : scripts) {
        std::string error;
        EXPECT_FALSE(ParseGpiScript(text, 4, error)) << text;
        EXPECT_NE(error.find("line 1"), std::string::npos) << text;
    }
}

// The ports of the readers one emulator process serves.
TEST(SimConfig, GivesEachReaderItsPort)
{
    struct Case {
        std::size_t readers;
        uint16_t first;
        const char *list;
        // Empty where the combination must be refused.
        std::optional<std::vector<uint16_t>> ports;
    };
    using Ports = std::vector<uint16_t>;
    // Without a list, ports count up from the first: 3 from 5084 gives 5084 to 5086, and 2 from
    // 65535 would pass the 16-bit limit. A first port of 0 is repeated, not counted up. A list
    // overrides the first port and sets the number of readers when that is 0; otherwise the two
    // must agree. Only 0 may appear twice in a list.
    const Case cases[] = {
        {0, 5084, "", Ports{5084}},
        {3, 5084, "", Ports{5084, 5085, 5086}},
        {3, 0, "", Ports{0, 0, 0}},
        {2, 65535, "", std::nullopt},
        {kMaxReaders + 1, 0, "", std::nullopt},
        {0, 5084, "5090,5084,0,0", Ports{5090, 5084, 0, 0}},
        {2, 0, "6000,6001", Ports{6000, 6001}},
        {3, 0, "6000,6001", std::nullopt},
        {0, 0, "6000,6000", std::nullopt},
        {0, 0, "6000,,6001", std::nullopt},
        {0, 0, "6000,", std::nullopt},
        {0, 0, "65536", std::nullopt},
        {0, 0, "60 00", std::nullopt},
        {0, 0, "-1", std::nullopt},
    };
    for (const Case &c : cases) {
        std::string error;
        const auto ports = ReaderPorts(c.readers, c.first, c.list, error);
        // Compares whole optionals, so a refusal matches only an expected refusal, and the order
        // of the ports counts.
        EXPECT_EQ(ports, c.ports) << c.readers << " readers from " << c.first << ", list \"" << c.list
                                  << "\"";
        // An error text is present exactly when no ports are returned.
        EXPECT_EQ(error.empty(), c.ports.has_value()) << error;
    }
}

} // namespace
} // namespace rfidlink::sim
