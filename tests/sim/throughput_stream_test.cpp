// Throughput mode's reports, made from the pre-encoded stream: byte for byte
// what the encoder makes of the same tags, in stream order across reports,
// and as many in one batch as the sender has room for.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "llrp/wire/frame.h"
#include "session_harness.h"
#include "sim/session_ops.h"

namespace rfidlink::sim::testing {
namespace {

// The whole frames of an outbox, a batch split into its reports.
std::vector<std::vector<uint8_t>> Frames(const Outbox &out)
{
    std::vector<std::vector<uint8_t>> frames;
    for (const std::vector<uint8_t> &entry : out.frames) {
        std::span<const uint8_t> rest(entry);
        while (!rest.empty()) {
            const FrameResult found = ExtractFrame(rest, rest.size());
            EXPECT_TRUE(found.ready());
            if (!found.ready())
                break;
            frames.emplace_back(rest.begin(), rest.begin() + found.header.length);
            rest = rest.subspan(found.header.length);
        }
    }
    return frames;
}

uint64_t NowNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(SimClock::now().time_since_epoch()).count());
}

struct StreamCase {
    const char *name;
    std::size_t tags;
    bool longEpc; // the field's second tag has a 128-bit EPC
    bool stamps;
    bool utcClock;
    uint32_t perReport;
};

class ThroughputStreamTest : public ::testing::TestWithParam<StreamCase> {};

// Every tag of a report is what the encoder writes for an observation of
// the tag at its stream position: the field's tags in turn (or made-up
// numbered IDs without any), stamped IDs carrying the position and the
// making time, antenna 1, its RSSI, seen once at the report's time.
TEST_P(ThroughputStreamTest, ReportsAreTheEncodedObservationsInStreamOrder)
{
    const StreamCase &c = GetParam();
    SessionOptions options;
    options.throughputTagsPerReport = c.perReport;
    options.throughputStamps = c.stamps;
    Capabilities caps;
    caps.utcClock = c.utcClock;
    Harness h(c.tags, options, caps);
    if (c.longEpc) {
        std::vector<Gen2Tag> tags = TagPopulation::Generate(c.tags, 1);
        Gen2Tag::Options longer;
        longer.epc = {0xE200, 1, 2, 3, 4, 5, 6, 7};
        tags[1] = Gen2Tag(longer);
        tags[1].SetVisible(1, -44);
        h.tags.Set(std::move(tags));
    }
    const std::vector<TagSighting> field = h.tags.Visible(1);
    Message add = AddRoSpec({.id = 1, .start = ROSpecStartTriggerType::Immediate});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);

    std::size_t position = 0;
    uint32_t lastId = 0;
    uint64_t lastMade = NowNs();
    for (int round = 0; round < 4; ++round) {
        Outbox out;
        out.streamBytes = 3000;
        h.session->Advance(h.now, out);
        const uint64_t after = NowNs();
        const std::vector<std::vector<uint8_t>> frames = Frames(out);
        ASSERT_FALSE(frames.empty());
        for (const std::vector<uint8_t> &frame : frames) {
            Message report;
            ASSERT_TRUE(Decode(frame, report).ok());
            ASSERT_TRUE(report.Is(Msg::RO_ACCESS_REPORT));
            if (lastId != 0) {
                EXPECT_EQ(report.Id(), lastId + 1);
            }
            lastId = report.Id();
            std::vector<const Element *> tags;
            for (const Element &tag : report.Children(Param::TagReportData))
                tags.push_back(&tag);
            ASSERT_EQ(tags.size(), c.perReport);
            const Element *seen = tags.front()->Child(c.utcClock ? Param::FirstSeenTimestampUTC
                                                                 : Param::FirstSeenTimestampUptime);
            ASSERT_NE(seen, nullptr);
            const uint64_t stampUs = seen->Get<uint64_t>(Field::Microseconds);
            Message expected(Msg::RO_ACCESS_REPORT, report.Id());
            for (std::size_t i = 0; i < c.perReport; ++i, ++position) {
                PendingTag p;
                p.antenna = 1;
                p.count = 1;
                p.firstSeenUs = p.lastSeenUs = stampUs;
                p.selector.roSpecId = false;
                const auto k = static_cast<uint32_t>(position);
                if (!field.empty()) {
                    p.epc = field[position % field.size()].epc;
                    p.peakRssi = field[position % field.size()].rssi;
                } else {
                    p.epc = {0x3000, 0, 0, 0, static_cast<uint16_t>(k >> 16), static_cast<uint16_t>(k)};
                    p.peakRssi = -50;
                }
                if (c.stamps) {
                    const std::span<const uint8_t> id = tags[i]->Child(Param::EPC_96)->Bytes(Field::EPC);
                    uint64_t made = 0;
                    for (std::size_t b = 4; b < 12; ++b)
                        made = (made << 8) | id[b];
                    EXPECT_GE(made, lastMade);
                    EXPECT_LE(made, after);
                    lastMade = made;
                    p.epc = {static_cast<uint16_t>(k >> 16),    static_cast<uint16_t>(k),
                             static_cast<uint16_t>(made >> 48), static_cast<uint16_t>(made >> 32),
                             static_cast<uint16_t>(made >> 16), static_cast<uint16_t>(made)};
                }
                AddTagReportData(expected, p, c.utcClock);
            }
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(Encode(expected, bytes).ok());
            EXPECT_EQ(frame, bytes) << "report " << report.Id() << " of " << c.name;
        }
    }
}

const StreamCase kStreams[] = {
    {"FieldTagsWrapAcrossReports", 3, false, false, true, 2},
    {"FieldTagsOnAnUptimeClock", 3, false, false, false, 5},
    {"EpcsOfTwoLengths", 3, true, false, true, 4},
    {"StampedFieldTags", 3, false, true, true, 4},
    {"EmptyFieldNumbersItsTags", 0, false, false, true, 3},
    {"EmptyFieldStamped", 0, false, true, false, 3},
};
INSTANTIATE_TEST_SUITE_P(Streams, ThroughputStreamTest, ::testing::ValuesIn(kStreams),
                         [](const auto &param) { return std::string(param.param.name); });

// The tags of the field are read again when they change: the next report
// carries the new ones.
TEST(ThroughputStream, FollowsTheFieldWhenItsTagsChange)
{
    SessionOptions options;
    options.throughputTagsPerReport = 2;
    Harness h(2, options);
    Message add = AddRoSpec({.id = 1, .start = ROSpecStartTriggerType::Immediate});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);
    auto epcOfNext = [&] {
        Outbox out;
        h.session->Advance(h.now, out);
        std::vector<Message> reports = h.Decoded(out);
        EXPECT_EQ(reports.size(), 1u);
        const Element *epc = reports.at(0).Child(Param::TagReportData)->Child(Param::EPC_96);
        const std::span<const uint8_t> bytes = epc->Bytes(Field::EPC);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };
    const std::vector<uint8_t> before = epcOfNext();
    std::vector<Gen2Tag> others = TagPopulation::Generate(2, 1, 99);
    const std::vector<uint16_t> epc = others[0].Epc();
    h.tags.Set(std::move(others));
    const std::vector<uint8_t> after = epcOfNext();
    EXPECT_NE(after, before);
    ASSERT_EQ(after.size(), 12u);
    EXPECT_EQ((after[0] << 8) | after[1], epc[0]);
}

// Unpaced, one Advance fills the room the sender has (at least one report);
// paced, each due time makes one report, whatever the room.
TEST(ThroughputStream, BatchesAsManyReportsAsTheSenderHasRoomFor)
{
    struct Case {
        uint32_t tagsPerSecond;
        std::size_t roomInReports;
        std::size_t expected;
    };
    for (const Case c : {Case{0, 0, 1}, Case{0, 5, 5}, Case{0, 1, 1}, Case{1000, 5, 1}}) {
        SessionOptions options;
        options.throughputTagsPerReport = 10;
        options.throughputTagsPerSecond = c.tagsPerSecond;
        Harness h(4, options);
        Message add = AddRoSpec({.id = 1, .start = ROSpecStartTriggerType::Immediate});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);
        Outbox one;
        h.session->Advance(h.now, one);
        ASSERT_EQ(one.frames.size(), 1u);
        const std::size_t reportBytes = one.frames[0].size();
        h.now += 1s;
        Outbox out;
        // Room for the reports asked for and most of one more.
        out.streamBytes = c.roomInReports * reportBytes + (c.roomInReports ? reportBytes - 1 : 0);
        h.session->Advance(h.now, out);
        EXPECT_EQ(out.frames.size(), 1u);
        EXPECT_EQ(Frames(out).size(), c.expected) << c.tagsPerSecond << " tags/s, room " << c.roomInReports;
    }
}

} // namespace
} // namespace rfidlink::sim::testing
