// Tag reports from the emulator into the caller's tag records: one record
// per tag, the fields the tag storage settings ask for, times from the UTC
// or the uptime clock, tag IDs within their buffers, the vendor location,
// portal and tag event parameters, the report modes of an inventory and the
// trace of each tag.
#include "llrp/codec/encoder.h"
#include "llrp/report_fixture.h"
#include "llrp/tag_report_fields.h"
#include "llrp/vendor_types.h"
#include "sim/reader_emulator.h"

#include <functional>
#include <thread>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

namespace VP = vendor::VendorParam;
namespace VF = vendor::VendorField;

constexpr uint64_t kFirstSeenUtc = 1700000000123456u; // 2023-11-14 22:13:20.123 UTC
constexpr uint64_t kLastSeenUtc = 1700000001456789u;  // 2023-11-14 22:13:21.456 UTC
// The uptime stamps differ from the UTC ones in value, so a record filled from the wrong clock
// cannot pass for a right one.
constexpr uint64_t kFirstSeenUptime = 123456789u;
constexpr uint64_t kLastSeenUptime = 987654321u;

// A tag with every optional report field and both clocks' stamps.
Element &AddFullTag(Message &report, const std::vector<uint8_t> &epc)
{
    // The values set here are the ones that the field mask and trace tests expect, so a change has
    // to be made in those places too. The returned reference is to the element inside the report,
    // which lets a caller add more parameters to the same tag.
    Element &tag = report.Add(Param::TagReportData);
    tag.Add(Param::EPC_96).SetBytes(Field::EPC, epc);
    tag.Add(Param::ROSpecID).Set(Field::ROSpecID, kROSpecId);
    tag.Add(Param::AntennaID).Set(Field::AntennaID, uint16_t{3});
    tag.Add(Param::PeakRSSI).Set(Field::PeakRSSI, int8_t{-55});
    tag.Add(Param::ChannelIndex).Set(Field::ChannelIndex, uint16_t{7});
    tag.Add(Param::FirstSeenTimestampUTC).Set(Field::Microseconds, kFirstSeenUtc);
    tag.Add(Param::FirstSeenTimestampUptime).Set(Field::Microseconds, kFirstSeenUptime);
    tag.Add(Param::LastSeenTimestampUTC).Set(Field::Microseconds, kLastSeenUtc);
    tag.Add(Param::LastSeenTimestampUptime).Set(Field::Microseconds, kLastSeenUptime);
    tag.Add(Param::TagSeenCount).Set(Field::TagCount, uint16_t{4});
    tag.Add(Param::C1G2_PC).Set(Field::PC_Bits, uint16_t{0x3000});
    tag.Add(Param::C1G2_CRC).Set(Field::CRC, uint16_t{0xBEEF});
    // Two words, so that a record shows how they are joined: 0x0001 is the low half and 0x0002 the
    // high half of 0x00020001.
    const std::vector<uint16_t> xpc{0x0001, 0x0002};
    tag.Add(VP::QuonC1G2ExtendedPC).SetU16s(VF::XPC, xpc);
    return tag;
}

bool SameTime(const SYSTEMTIME &a, const SYSTEMTIME &b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
           a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond &&
           a.wMilliseconds == b.wMilliseconds;
}

// Stands for a time that was not set. Its month and day are 0, which no calendar date has, so it
// cannot equal a converted stamp.
constexpr SYSTEMTIME kZeroTime{};

TEST_F(TagReportTest, AReportOfThreeTagsQueuesThreeRecordsInOrderAndSignalsOnce)
{
    Connect();
    Message report(Msg::RO_ACCESS_REPORT, 0);
    for (uint8_t i = 1; i <= 3; ++i)
        AddFullTag(report, Epc96(i));
    SendAndWait(report);
    // The line about the signal can reach the trace after the event itself, so its count is polled
    // instead of being read once.
    EXPECT_TRUE(Eventually([&] { return CountLines("INF", "1 signaled") == 1; }));
    EXPECT_EQ(CountLines("INF", "Tags reported = 3, Tags Queued = 3"), 1u);

    Taken tags(Events());
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 3u);
    for (uint8_t i = 0; i < 3; ++i) {
        EXPECT_EQ(EpcOfRecord(tags[i]), Epc96(static_cast<uint8_t>(i + 1)));
        EXPECT_EQ(tags[i].accessOperation, ACCESS_OPERATION_NONE);
        EXPECT_EQ(tags[i].memoryBank, MEMORY_BANK_EPC);
        EXPECT_EQ(tags[i].tagEvent, TAG_EVENT_NONE);
        // A tag that came without the vendor parameters leaves these pointers null, so users of a
        // record have to test them before reading through them.
        EXPECT_EQ(tags[i].location, nullptr);
        EXPECT_EQ(tags[i].portalEvents, nullptr);
    }
    // A wait of 0 ms only looks at the event. Had each of the three tags set it, a signal could
    // still be pending here after the one that SendAndWait took.
    EXPECT_FALSE(m_tagRead.WaitFor(0ms));
}

TEST_F(TagReportTest, TheTagFieldMaskChoosesTheFieldsCopied)
{
    Connect();
    struct Case {
        const char *name;
        uint16_t mask;
    };
    // Each bit is tried alone, so a field copied under another field's bit fails in two rows:
    // where it is missing and where it is not wanted. The last two rows then combine bits.
    const Case cases[] = {
        {"none", 0},
        {"antenna", TAG_FIELD_ANTENNA_ID},
        {"first seen", TAG_FIELD_FIRST_SEEN_TIME_STAMP},
        {"last seen", TAG_FIELD_LAST_SEEN_TIME_STAMP},
        {"peak RSSI", TAG_FIELD_PEAK_RSSI},
        {"seen count", TAG_FIELD_TAG_SEEN_COUNT},
        {"PC", TAG_FIELD_PC},
        {"XPC", TAG_FIELD_XPC},
        {"CRC", TAG_FIELD_CRC},
        {"channel", TAG_FIELD_CHANNEL_INDEX},
        {"default", 255},
        {"all", TAG_FIELD_ALL},
    };
    // Both stamps lose their microseconds: 123456 becomes 123 ms in the first and 456789 becomes
    // 456 ms in the last. The 2 after the month is Tuesday.
    const SYSTEMTIME first{2023, 11, 2, 14, 22, 13, 20, 123};
    const SYSTEMTIME last{2023, 11, 2, 14, 22, 13, 21, 456};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetStorage(c.mask);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        AddFullTag(report, kEpc96);
        SendAndWait(report);
        // The records are taken within each pass, which leaves the queue empty for the next one.
        // Otherwise the count of exactly one record would fail from the second pass on.
        Taken tags(Events());
        tags.TakeAll();
        ASSERT_EQ(tags.size(), 1u);
        const TAG_DATA &tag = tags[0];
        // The expected values follow from the same mask as the settings. With TAG_FIELD_PC alone,
        // pc must be 0x3000 and the other optional fields must stay 0.
        auto has = [&](uint16_t bit) { return (c.mask & bit) != 0; };
        // The tag ID has no bit in the mask and is there even with a mask of 0.
        EXPECT_EQ(EpcOfRecord(tag), kEpc96);
        EXPECT_EQ(tag.antennaId, has(TAG_FIELD_ANTENNA_ID) ? 3 : 0);
        EXPECT_TRUE(
            SameTime(tag.firstSeen.utcTime, has(TAG_FIELD_FIRST_SEEN_TIME_STAMP) ? first : kZeroTime));
        EXPECT_TRUE(SameTime(tag.lastSeen.utcTime, has(TAG_FIELD_LAST_SEEN_TIME_STAMP) ? last : kZeroTime));
        EXPECT_EQ(tag.peakRssi, has(TAG_FIELD_PEAK_RSSI) ? -55 : 0);
        EXPECT_EQ(tag.tagSeenCount, has(TAG_FIELD_TAG_SEEN_COUNT) ? 4 : 0);
        EXPECT_EQ(tag.pc, has(TAG_FIELD_PC) ? 0x3000 : 0);
        EXPECT_EQ(tag.xpc, has(TAG_FIELD_XPC) ? 0x00020001u : 0u);
        EXPECT_EQ(tag.crc, has(TAG_FIELD_CRC) ? 0xBEEF : 0);
        EXPECT_EQ(tag.channelIndex, has(TAG_FIELD_CHANNEL_INDEX) ? 7 : 0);
    }
}

TEST_F(TagReportTest, AReaderWithoutUtcClockGivesTheUptimeMicroseconds)
{
    // The argument says whether the reader has a UTC clock. The tag below carries both kinds of
    // stamp, so what the session learned from the connection has to decide between them, not which
    // stamp happens to be present.
    Connect(false);
    SetStorage(TAG_FIELD_ALL);
    Message report(Msg::RO_ACCESS_REPORT, 0);
    AddFullTag(report, kEpc96);
    SendAndWait(report);
    Taken tags(Events());
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].firstSeen.uptimeMicroseconds, kFirstSeenUptime);
    EXPECT_EQ(tags[0].lastSeen.uptimeMicroseconds, kLastSeenUptime);
}

TEST_F(TagReportTest, AStampOfTheOtherClockLeavesTheTimeUnset)
{
    struct Case {
        bool utcClock;
        Param first;
    };
    // Each reader sends only the stamp of the clock it does not have.
    for (const Case c :
         {Case{true, Param::FirstSeenTimestampUptime}, Case{false, Param::FirstSeenTimestampUTC}}) {
        SCOPED_TRACE(c.utcClock);
        // The second pass needs a reader with the other clock. The session is ended before its
        // emulator goes away, and since Session() builds a new object only while m_session is
        // null, the reset is also what lets the new pass start with a fresh session.
        CloseSession();
        m_reader.reset();
        Connect(c.utcClock);
        SetStorage(TAG_FIELD_ALL);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        // The same large value is sent under either parameter. As it is not 0, a stamp taken from
        // the wrong clock would show in one of the two checks below.
        AddBareTag(report, kEpc96).Add(c.first).Set(Field::Microseconds, kFirstSeenUtc);
        SendAndWait(report);
        Taken tags(Events());
        tags.TakeAll();
        ASSERT_EQ(tags.size(), 1u);
        // Both forms of the time are checked, because a stamp of the wrong clock must be neither
        // stored raw nor converted.
        EXPECT_EQ(tags[0].firstSeen.uptimeMicroseconds, 0u);
        EXPECT_TRUE(SameTime(tags[0].firstSeen.utcTime, kZeroTime));
    }
}

TEST_F(TagReportTest, TagIdsAreBoundedByTheRecordsBuffer)
{
    Connect();
    // The first size is the room for the tag ID in bytes, as the check of epcCapacity below
    // confirms. It is kept small so that ordinary tag IDs already exceed it.
    m_global.TagMemoryManager()->SetTagSizes(8, 64);
    // The expected length is the bit count rounded up to bytes and then held to 8. So 4 bits give
    // 1 byte, 60 bits give 8, and 496 bits are 62 bytes of which the first 8 are kept.
    struct Case {
        uint32_t bits;
        uint32_t expectedLength;
    };
    // 496 bits is the longest Gen2 tag ID; 2000 bits is none a tag can have.
    const Case cases[] = {{0, 0}, {4, 1}, {60, 8}, {64, 8}, {496, 8}, {2000, 8}};
    // Low nibbles clear, so that the padding of a partial last byte changes nothing.
    std::vector<uint8_t> bytes(2000 / 8);
    // The bytes run from 0x10 to 0xF0 and repeat after 15. None is 0 and the first eight all
    // differ, so a byte that is missing or out of place is noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i % 15 + 1) << 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bits);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        // EPCData is used because it carries its own bit count, while EPC_96 has a fixed length of
        // 96 bits.
        report.Add(Param::TagReportData).Add(Param::EPCData).SetBits(Field::EPC, bytes, c.bits);
        SendAndWait(report);
        Taken tags(Events());
        tags.TakeAll();
        // Even the tag with 0 bits gives a record, one with an empty tag ID.
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(tags[0].epcCapacity, 8u);
        // This has to stop the test on a mismatch, since the loop below uses the expected length
        // as its limit for reading the record's buffer.
        ASSERT_EQ(tags[0].epcLength, c.expectedLength);
        for (uint32_t i = 0; i < c.expectedLength; ++i)
            EXPECT_EQ(tags[0].epc[i], bytes[i]);
    }
    // Of the six tags only the one with 0 bits brings the warning. Cutting a tag ID that is too
    // long does not.
    EXPECT_EQ(CountLines("WRN", "Received tag with No EPC-Data"), 1u);
}

TEST_F(TagReportTest, LocationPortalEventsAndTheLastTagEventAreAttached)
{
    Connect();
    Message report(Msg::RO_ACCESS_REPORT, 0);
    Element &tag = AddBareTag(report, kEpc96);
    tag.Add(VP::QuonLocationResult).Set(VF::RelativeDistance, int16_t{-12});
    Element &events = tag.Add(VP::QuonTagEventList);
    // Its stamp of 1 microsecond lies in 1970, so a record that took its event from the first
    // entry would differ in both the type and the time.
    events.Add(VP::QuonTagEventEntry)
        .Set(VF::EventType, llrp_vendor::QuonTagEventType::New_Tag_Visible)
        .Set(VF::Microseconds, uint64_t{1});
    // The last entry of the list is the one the record keeps, with its own time.
    events.Add(VP::QuonTagEventEntry)
        .Set(VF::EventType, llrp_vendor::QuonTagEventType::Tag_Not_Visible)
        .Set(VF::Microseconds, kFirstSeenUtc);
    // More crossings than a record keeps.
    Element &portal = tag.Add(VP::QuonPortalDirectionalityEventList);
    // Each crossing can be told from the others: entry i comes i milliseconds after the first, has
    // i as its source and i + 50 as its confidence. Entry 1 is therefore expected at 124 ms with
    // source 1 and confidence 51.
    for (std::size_t i = 0; i < kMaxPortalEventsPerTag + 5; ++i)
        portal.Add(VP::QuonPortalDirectionalityEventEntry)
            .Set(VF::Microseconds, kFirstSeenUtc + i * 1000)
            .Set(VF::SourceID, static_cast<uint16_t>(i))
            .Set(VF::Confidence, static_cast<uint8_t>(i + 50));
    SendAndWait(report);

    Taken tags(Events());
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 1u);
    const TAG_DATA &record = tags[0];
    ASSERT_NE(record.location, nullptr);
    // A negative distance has to keep its sign on the way into the record.
    EXPECT_EQ(record.location->relativeDistance, -12);
    EXPECT_EQ(record.tagEvent, TAG_EVENT_TAG_NOT_VISIBLE);
    EXPECT_TRUE(SameTime(record.tagEventTime, SYSTEMTIME{2023, 11, 2, 14, 22, 13, 20, 123}));
    ASSERT_NE(record.portalEvents, nullptr);
    // The five crossings beyond the limit are not counted either. The check comes before the
    // entries are indexed, so that a shorter list ends the test.
    ASSERT_EQ(record.portalEvents->count, kMaxPortalEventsPerTag);
    const PORTAL_EVENT_ENTRY &second = record.portalEvents->entries[1];
    EXPECT_TRUE(SameTime(second.eventTime, SYSTEMTIME{2023, 11, 2, 14, 22, 13, 20, 124}));
    EXPECT_EQ(second.sourceId, 1);
    EXPECT_EQ(second.confidence, 51);
    // The last entry kept has the source kMaxPortalEventsPerTag - 1, which shows that the first
    // crossings are kept and the later ones dropped, not the other way round.
    EXPECT_EQ(record.portalEvents->entries[kMaxPortalEventsPerTag - 1].sourceId, kMaxPortalEventsPerTag - 1);
}

TEST_F(TagReportTest, AnEmptyTagEventListLeavesNoEvent)
{
    Connect();
    Message report(Msg::RO_ACCESS_REPORT, 0);
    // The list is present but has no entries, so code that goes straight to the last entry would
    // have nothing to read.
    AddBareTag(report, kEpc96).Add(VP::QuonTagEventList);
    SendAndWait(report);
    Taken tags(Events());
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].tagEvent, TAG_EVENT_NONE);
    EXPECT_TRUE(SameTime(tags[0].tagEventTime, kZeroTime));
}

TEST_F(TagReportTest, AFilteredInventoryQueuesOnlyTagsOfItsAccessSpec)
{
    Connect();
    StartOperation(Operation::Inventory, ReportMode::FilteredInventory);
    Message report(Msg::RO_ACCESS_REPORT, 0);
    // Of the three tags, the first has no AccessSpecID and the second has 0. Both count as not
    // belonging to an AccessSpec, and only the third, with 5, passes the filter.
    AddBareTag(report, Epc96(1));
    AddBareTag(report, Epc96(2)).Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{0});
    AddBareTag(report, Epc96(3)).Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{5});
    SendAndWait(report);
    // Tags that the filter drops still count as reported, hence 3 against 1.
    EXPECT_EQ(CountLines("INF", "Tags reported = 3, Tags Queued = 1"), 1u);
    Taken tags(Events());
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(EpcOfRecord(tags[0]), Epc96(3));

    // A report that comes after the inventory ended is filtered the same way.
    StartOperation(Operation::None, ReportMode::FilteredInventory);
    // The operation is None by now but the report mode is still FilteredInventory, and it is the
    // mode that decides. Tag 4 is dropped for its missing AccessSpecID.
    Message late(Msg::RO_ACCESS_REPORT, 0);
    AddBareTag(late, Epc96(4));
    AddBareTag(late, Epc96(5)).Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{5});
    SendAndWait(late);
    // TakeAll adds to the records already held, so tag 3 stays at index 0 and tag 5 comes in at
    // index 1.
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(EpcOfRecord(tags[1]), Epc96(5));
}

TEST_F(TagReportTest, AFilteredInventoryDropsTagsWhoseOperationFailedUnlessResultsAreReported)
{
    Connect();
    StartOperation(Operation::Inventory, ReportMode::FilteredInventory);
    // The result is captured by value because the inner function runs long after this call has
    // returned.
    auto readResult = [](C1G2ReadResultType result) {
        return [result](Element &tag) {
            tag.Add(Param::C1G2ReadOpSpecResult).Set(Field::Result, result).Set(Field::OpSpecID, uint16_t{1});
        };
    };
    // The type is captured by reference, so it has to name an object that outlives the table of
    // cases, as the definitions in the VP namespace do.
    auto vendorResult = [](const TypeDef &type, llrp_vendor::QuonAccessResult result) {
        return [&type, result](Element &tag) {
            tag.Add(type).Set(VF::Result, result).Set(VF::OpSpecID, uint16_t{1});
        };
    };
    using VR = llrp_vendor::QuonAccessResult;
    struct Case {
        const char *name;
        std::function<void(Element &)> addResult;
        bool reportAccessResults;
        bool queued;
        uint32_t readFailures;
    };
    // Queuing and counting are separate. A failed read adds 1 to the read failures whether or not
    // reportAccessResults lets the tag through, while failed vendor operations leave that count at
    // 0 even when they drop the tag.
    const Case cases[] = {
        {"read succeeded", readResult(C1G2ReadResultType::Success), false, true, 0},
        {"read failed", readResult(C1G2ReadResultType::No_Response_From_Tag), false, false, 1},
        {"read failed, results reported", readResult(C1G2ReadResultType::No_Response_From_Tag), true, true,
         1},
        {"change EAS failed", vendorResult(VP::QuonNXPChangeEASOpSpecResult, VR::Nonspecific_Tag_Error),
         false, false, 0},
        {"read protect failed", vendorResult(VP::QuonNXPSetQuietOpSpecResult, VR::Insufficient_Power), false,
         false, 0},
        // A permalock's outcome is its Status words, not a failure of the tag.
        {"block permalock failed",
         vendorResult(VP::QuonC1G2BlockPermalockOpSpecResult, VR::No_Response_From_Tag), false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The counts add up over the life of the session data, so each row starts them from 0
        // again.
        m_global.ResetPrivateStats();
        // Starting from the defaults in each row keeps the flag of the row before from carrying
        // over.
        TAG_STORAGE_SETTINGS settings = events::CEventManager::DefaultTagStorageSettings();
        settings.reportAccessResults = c.reportAccessResults;
        Events().SetTagStorageSettings(settings);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        Element &tag = AddBareTag(report, kEpc96);
        // Without a nonzero AccessSpecID the filter would drop the tag in every row, and the
        // outcome of the operation would not be what is tested.
        tag.Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{5});
        c.addResult(tag);
        // Rows that queue nothing give no tag event to wait for, so the test waits until the
        // report has been processed.
        SendAndWaitProcessed(report);
        Taken tags(Events());
        tags.TakeAll();
        EXPECT_EQ(tags.size(), c.queued ? 1u : 0u);
        EXPECT_EQ(Stats().readFailures, c.readFailures);
    }
}

TEST_F(TagReportTest, AnAccessSequenceLogsEachResultAndCountsTheLlrpOnes)
{
    Connect();
    using VR = llrp_vendor::QuonAccessResult;
    // Both modes have to give the same counts, but only AccessSequence writes a line for each
    // result. The trace holds both passes, so the single lines checked at the end also show that
    // MultipleTagAccess wrote none.
    for (const ReportMode mode : {ReportMode::MultipleTagAccess, ReportMode::AccessSequence}) {
        SCOPED_TRACE(static_cast<uint32_t>(mode));
        // Without this the second mode would find the counts of the first and see 2 where 1 is
        // expected.
        m_global.ResetPrivateStats();
        StartOperation(Operation::Access, mode);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        Element &tag = AddBareTag(report, kEpc96);
        tag.Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{5});
        tag.Add(Param::C1G2ReadOpSpecResult)
            .Set(Field::Result, C1G2ReadResultType::Nonspecific_Tag_Error)
            .Set(Field::OpSpecID, uint16_t{1});
        tag.Add(Param::C1G2WriteOpSpecResult)
            .Set(Field::Result, C1G2WriteResultType::Success)
            .Set(Field::OpSpecID, uint16_t{2})
            .Set(Field::NumWordsWritten, uint16_t{1});
        tag.Add(VP::QuonNXPChangeEASOpSpecResult).Set(VF::Result, VR::Success).Set(VF::OpSpecID, uint16_t{3});
        // This failure is logged but is neither a read nor a write, so the read failures stay at
        // 1, from the read result alone.
        tag.Add(VP::QuonC1G2BlockPermalockOpSpecResult)
            .Set(VF::Result, VR::No_Response_From_Tag)
            .Set(VF::OpSpecID, uint16_t{4});
        SendAndWaitProcessed(report);
        EXPECT_EQ(Stats().readFailures, 1u);
        EXPECT_EQ(Stats().writeSuccesses, 1u);
    }
    // Only the sequence writes them, once.
    for (const char *line :
         {"Read Failed", "Write Succeeded", "ChangeEAS Succeeded", "BlockPermalock Failed"})
        EXPECT_EQ(CountLines("INF", line), 1u) << line;
}

TEST_F(TagReportTest, ATagReportWhileIdleIsStillQueued)
{
    Connect();
    // With neither an operation nor a report mode the tag is noted in the trace but kept. The same
    // mode during an access operation queues nothing, as AReportWithoutAModeOfItsOwnQueuesNothing
    // shows, so the mode alone does not settle it.
    StartOperation(Operation::None, ReportMode::None);
    Message report(Msg::RO_ACCESS_REPORT, 0);
    AddBareTag(report, kEpc96);
    SendAndWait(report);
    EXPECT_EQ(CountLines("INF", "Tag Report arrived when Reader State is IDLE"), 1u);
    Taken tags(Events());
    tags.TakeAll();
    EXPECT_EQ(tags.size(), 1u);
}

TEST_F(TagReportTest, AReportWithoutAModeOfItsOwnQueuesNothing)
{
    Connect();
    struct Case {
        const char *name;
        ReportMode mode;
        bool accessSpec;
    };
    // An access tag without results has nothing to record; an operation
    // without a report mode has no tags to give.
    const Case cases[] = {
        {"no mode", ReportMode::None, false},
        {"single access", ReportMode::SingleTagAccess, true},
        {"multiple access", ReportMode::MultipleTagAccess, true},
        {"access sequence", ReportMode::AccessSequence, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new operation is started in each pass on the same connection, so the rows differ only
        // in the mode and in whether the tag has an AccessSpecID.
        StartOperation(Operation::Access, c.mode);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        Element &tag = AddBareTag(report, kEpc96);
        if (c.accessSpec)
            tag.Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{5});
        SendAndWaitProcessed(report);
        // The queue's size is read directly. As it has to be 0 after each row, no records need to
        // be taken between passes.
        EXPECT_EQ(Events().TagQueueSize(), 0u);
    }
    // The count covers the whole trace: one line from each of the four rows.
    EXPECT_EQ(CountLines("INF", "Tags reported = 1, Tags Queued = 0"), 4u);
    // None of the four reports may set the event, so an application is not woken for an empty
    // queue.
    EXPECT_FALSE(m_tagRead.WaitFor(0ms));
}

TEST_F(TagReportTest, AFullTagQueueCutsTheReportShort)
{
    Connect();
    // The second argument limits the queue to two records, half of what the report brings.
    SetStorage(255, 2);
    Message report(Msg::RO_ACCESS_REPORT, 0);
    for (uint8_t i = 1; i <= 4; ++i)
        AddBareTag(report, Epc96(i));
    SendAndWait(report);
    // The line says 2 reported, not 4: once the queue is full, the rest of the report is left and
    // its tags are not counted.
    EXPECT_TRUE(Eventually([&] { return CountLines("INF", "Tags reported = 2, Tags Queued = 2") == 1; }));
    Taken tags(Events());
    tags.TakeAll();
    ASSERT_EQ(tags.size(), 2u);
    // The records kept are those of the first two tags, so a full queue loses the later tags and
    // does not push out earlier ones.
    EXPECT_EQ(EpcOfRecord(tags[1]), Epc96(2));
}

TEST_F(TagReportTest, EachTagIsTracedInFourLines)
{
    Connect();
    struct Case {
        const char *name;
        bool full;
        bool accessSpec;
        std::vector<std::string> lines;
    };
    // The double backslash makes two characters, a backslash and a t, so the message is compared
    // with those and not with a tab. The XPC shows 1 for the words 1 and 2, unlike the record's
    // 0x00020001. Missing values differ by field: a missing ROSpecID or XPC is written as 0, a
    // missing antenna or channel as a question mark.
    const Case cases[] = {
        {"every field",
         true,
         false,
         {"TAG on RoSpec-7: 3008-33B2-DDD9-0140-0000-0001", "  PC: 3000 \\tCRC: BEEF\\tXPC:    1",
          "  antenna:    3 \\tdBm:  -55", "  channel:    7 \\tSeen Count:  4"}},
        {"the tag ID only",
         false,
         true,
         {"TAG on RoSpec-0 AccSpec-9: 3008-33B2-DDD9-0140-0000-0001",
          "  ---pc bits not available--- \\t---CRC bits not available---\\tXPC:    0",
          "  antenna: ? \\tdBm: ?", "  channel: ? \\tSeen Count: ?"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Message report(Msg::RO_ACCESS_REPORT, 0);
        // Both functions return a reference into the report, so the AccessSpecID added below goes
        // into the tag that is sent.
        Element &tag = c.full ? AddFullTag(report, kEpc96) : AddBareTag(report, kEpc96);
        if (c.accessSpec) {
            // In this mode a tag is queued only with a nonzero AccessSpecID, which the next line
            // gives it. Without that, no record would come.
            StartOperation(Operation::Inventory, ReportMode::FilteredInventory);
            tag.Add(Param::AccessSpecID).Set(Field::AccessSpecID, uint32_t{9});
        }
        SendAndWait(report);
        Taken tags(Events());
        tags.TakeAll();
        // The trace is read once and not polled, so the four lines have to be in the file by the
        // time SendAndWait returns. It still holds the lines of the first case during the second,
        // which is why the two cases expect different texts.
        const TraceFile file = Trace();
        for (const std::string &line : c.lines)
            EXPECT_EQ(std::count_if(file.lines.begin(), file.lines.end(),
                                    [&](const TraceLine &l) {
                                        // The line must also have the verbose level and come from
                                        // the named function, so renaming that function means
                                        // changing this text.
                                        return l.tag == "VER" && l.message == line &&
                                               l.function.find("LogTagDataFromTagReport") !=
                                                   std::string::npos;
                                    }),
                      1)
                << line;
    }
}

} // namespace
} // namespace rfidlink::llrp::testing
