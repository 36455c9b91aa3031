// The parts of `inventory` that hold no reader: the reconnect back-off, the
// seen times, and the counts per reader, EPC and antenna.
#include "backoff.h"
#include "power_table.h"
#include "tag_tally.h"

#include <gtest/gtest.h>

namespace rfidlink::tool {
namespace {

using std::chrono::milliseconds;

// Values built in the test stand in for everything a reader would send. The back-offs get fixed
// seeds, so a run can be repeated, and their pauses are checked against ranges, not exact numbers.
// Hand-made sights go into a TagTally through Add and are read back both as lines and as a
// summary, which must agree. Texts, times and a five-entry power table check the conversions at
// their edges.
TEST(Backoff, DoublesToItsCapWithJitterAndStartsAgainAfterReset)
{
    Backoff backoff(BackoffSettings{milliseconds(100), milliseconds(1000)}, 42);
    // From 100 with a cap of 1000: 800 would double to 1600, is cut to 1000 and stays there.
    const int64_t steps[] = {100, 200, 400, 800, 1000, 1000, 1000};
    // The second round passes only if Reset took effect; without it the first pause would be at
    // least 500, above the expected 100.
    for (int round = 0; round < 2; ++round) {
        for (int64_t step : steps) {
            const int64_t pause = backoff.Next().count();
            EXPECT_GE(pause, step - step / 2) << step;
            EXPECT_LE(pause, step) << step;
        }
        backoff.Reset();
    }
    // Two tools that lost their readers together do not come back together.
    Backoff a(BackoffSettings{milliseconds(1000), milliseconds(1000)}, 1);
    Backoff b(BackoffSettings{milliseconds(1000), milliseconds(1000)}, 2);
    int same = 0;
    for (int i = 0; i < 20; ++i)
        same += a.Next() == b.Next() ? 1 : 0;
    // First and cap are equal, so only jitter separates the two: each draws from 500 to 1000, 501
    // values, and chance matches are rare.
    EXPECT_LT(same, 5);
}

TEST(Backoff, SettingsOfTheEnvironment)
{
    const struct {
        const char *text;
        // 0 can mark a refusal because a valid FIRST starts at 1.
        int64_t first, most; // 0: refused
    } cases[] = {{"50,200", 50, 200}, {"1,1", 1, 1}, {"200,50", 0, 0}, {"0,10", 0, 0},      {"10", 0, 0},
                 {"10,x", 0, 0},      {"", 0, 0},    {"-5,10", 0, 0},  {"1,3600001", 0, 0}, {"5, 10", 0, 0}};
    for (const auto &c : cases) {
        const std::optional<BackoffSettings> settings = ParseBackoff(c.text);
        ASSERT_EQ(settings.has_value(), c.first != 0) << c.text;
        if (settings) {
            EXPECT_EQ(settings->first.count(), c.first) << c.text;
            EXPECT_EQ(settings->most.count(), c.most) << c.text;
        }
    }
}

TEST(SeenTime, UtcAndUptimeAsWritten)
{
    TAG_TIME time{};
    // SYSTEMTIME has the day of the week before the day: 4 is Thursday, 29 the date.
    time.utcTime = SYSTEMTIME{2024, 2, 4, 29, 23, 59, 58, 7};
    const SeenAt utc = SeenAtFrom(time, true);
    EXPECT_EQ(SeenText(utc), "2024-02-29T23:59:58.007Z");
    time.utcTime.wSecond = 59;
    EXPECT_LT(utc, SeenAtFrom(time, true));
    TAG_TIME uptime{};
    uptime.uptimeMicroseconds = 1234567;
    EXPECT_EQ(SeenText(SeenAtFrom(uptime, false)), "uptime+1234567us");
}

TEST(TagTally, CountsPerReaderEpcAndAntenna)
{
    auto sight = [](const char *epc, uint16_t antenna, int rssi, int64_t first, int64_t last,
                    uint32_t count) {
        return TagSight{epc, antenna, rssi, SeenAt{true, first}, SeenAt{true, last}, count};
    };
    TagTally tally;
    EXPECT_TRUE(tally.Add("r1", sight("AA", 1, -60, 100, 110, 2)));
    EXPECT_TRUE(tally.Add("r1", sight("AA", 2, -50, 105, 105, 1))); // another antenna: a first sight too
    // Merges into the first line: count 2 + 3 = 5, first 100 to 90, last 110 to 200, RSSI -60 to
    // -40.
    EXPECT_FALSE(tally.Add("r1", sight("AA", 1, -40, 90, 200, 3)));
    EXPECT_TRUE(tally.Add("r2", sight("AA", 1, -70, 100, 100, 1))); // another reader
    const std::vector<TagLine> lines = tally.Lines(LineKind::Total);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].reader, "r1");
    EXPECT_EQ(lines[0].tag.antenna, 1);
    EXPECT_EQ(lines[0].count, 5u);
    EXPECT_EQ(lines[0].tag.rssi, -40); // the peak
    EXPECT_EQ(lines[0].tag.first.value, 90);
    EXPECT_EQ(lines[0].tag.last.value, 200);
    EXPECT_EQ(lines[2].reader, "r2");
    const TallySummary summary = tally.Summary();
    // The same EPC on two readers is one tag, while its reads add up: 5 + 1 + 1 = 7.
    EXPECT_EQ(summary.uniqueTags, 1u);
    EXPECT_EQ(summary.reads, 7u);
    // Antenna 1 of r1 and antenna 1 of r2 are separate entries.
    ASSERT_EQ(summary.antennas.size(), 3u);
    EXPECT_EQ(summary.antennas[0].reads, 5u);
}

} // namespace
} // namespace rfidlink::tool

namespace rfidlink::tool {
namespace {

TEST(Power, DbmAsWrittenAndTheNearestEntryOfTheTable)
{
    const struct {
        const char *text;
        std::optional<int32_t> centiDbm;
    } texts[] = {{"30", 3000},         {"29.5", 2950},           {"30dBm", 3000},
                 {"30 dBm", 3000},     {"-3.25", -325},          {"0.05", 5},
                 {"100", 10000},       {"100.01", std::nullopt}, {"", std::nullopt},
                 {"3.", std::nullopt}, {"3.125", std::nullopt},  {"x", std::nullopt},
                 {"+3", std::nullopt}, {"1e2", std::nullopt}};
    for (const auto &t : texts)
        EXPECT_EQ(ParseDbm(t.text), t.centiDbm) << t.text;
    EXPECT_EQ(DbmText(2970), "29.70 dBm");
    // The whole part of -5 / 100 is 0, which has no sign, so the minus must be written separately.
    EXPECT_EQ(DbmText(-5), "-0.05 dBm");

    const int16_t table[] = {1000, 1500, 2000, 2500, 3000};
    const struct {
        int32_t asked;
        uint16_t index;
    } picks[] = {{3000, 4}, {9999, 4}, {-500, 0}, {2200, 2}, {1750, 1} /* a tie: the lower */, {1751, 2}};
    // Requests outside the table go to its nearest end: 9999 gives index 4, -500 gives index 0.
    for (const auto &p : picks) {
        const std::optional<PowerEntry> entry = NearestPower(table, p.asked);
        ASSERT_TRUE(entry) << p.asked;
        EXPECT_EQ(entry->index, p.index) << p.asked;
        EXPECT_EQ(entry->centiDbm, table[p.index]) << p.asked;
    }
    EXPECT_FALSE(NearestPower({}, 3000));
}

} // namespace
} // namespace rfidlink::tool
