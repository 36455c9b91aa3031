// The tag side of CEventManager with CTagMemoryManager: records, the queue,
// the storage settings and the buffer-fill events.
#include "events/event_manager.h"
#include "events/tag_memory_manager.h"

#include "events_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace rfidlink::events;

// Takes tag records through their whole life: CTagMemoryManager hands one out, a test fills it and
// CEventManager queues it. A take then either copies the tag into a record of the caller and
// releases the queued one, or passes the queued record itself to the caller, who gives it back
// later. Both managers go by which records are allocated, so a foreign pointer is refused or
// skipped. Results are read from return values, trace lines and event handles. Tests that do not
// call SetVersion see the base version's behaviour, which differs for settings and buffer-fill
// events.
class TagQueueTest : public ::testing::Test {
protected:
    TagQueueTest() : m_tags(m_recorder.errors()), m_events(m_tags, m_recorder.errors(), m_wide) {}

    // A record as the LLRP session makes one: allocated, filled, queued.
    TAG_DATA *Queue(uint8_t firstEpcByte, uint32_t epcLength = 12)
    {
        // The loop stops at the record's capacity, but epcLength is stored as given, so a caller
        // that wants a consistent record raises the tag sizes first, as the 100-byte and 128-byte
        // tests do.
        TAG_DATA *tag = m_tags.AllocateTagMemory();
        EXPECT_NE(tag, nullptr);
        for (uint32_t i = 0; i < epcLength && i < tag->epcCapacity; ++i)
            tag->epc[i] = static_cast<uint8_t>(firstEpcByte + i);
        tag->epcLength = epcLength;
        // Repeats the first EPC byte, so a test can tell by antennaId alone which tag it received.
        tag->antennaId = firstEpcByte;
        tag->accessOperation = ACCESS_OPERATION_NONE;
        tag->memoryBank = MEMORY_BANK_EPC;
        tag->tagEvent = TAG_EVENT_NONE;
        // From here the queue holds the record. The returned pointer stays usable only until the
        // tag is delivered or purged.
        m_events.QueueTagData(tag);
        return tag;
    }
    void QueueMany(uint32_t count)
    {
        // Tags are numbered from 0 in queue order, so after QueueMany(5) the third tag taken has
        // antennaId 2.
        for (uint32_t i = 0; i < count; ++i)
            Queue(static_cast<uint8_t>(i));
    }
    void SetLimit(uint32_t maxTagCount)
    {
        // Starts from the defaults so that nothing but the limit changes. A local copy is needed
        // because SetTagStorageSettings may write into the record it is given.
        TAG_STORAGE_SETTINGS settings = CEventManager::DefaultTagStorageSettings();
        settings.maxTagCount = maxTagCount;
        m_events.SetTagStorageSettings(settings);
    }

    // Declaration order matters: m_tags is built with the error manager inside m_recorder, and
    // m_events with m_tags, the recorder and m_wide. Destruction runs backwards, so the event
    // manager goes while the memory manager behind its queued records still exists.
    Recorder m_recorder;
    std::atomic<bool> m_wide{true};
    CTagMemoryManager m_tags;
    CEventManager m_events;
};

TEST_F(TagQueueTest, DefaultsAndANewRecord)
{
    const TAG_STORAGE_SETTINGS settings = m_events.TagStorageSettings();
    EXPECT_EQ(settings.maxTagCount, 4096u);
    EXPECT_EQ(settings.maxSizeMemoryBank, 64u);
    EXPECT_EQ(settings.maxSizeEPC, 64u);
    EXPECT_EQ(settings.tagFieldMask, 255u);
    EXPECT_EQ(settings.reportAccessResults, 0);
    EXPECT_EQ(settings.discardOnStop, 0);

    TAG_DATA *tag = m_tags.AllocateTagMemory();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->epcCapacity, 64u);
    EXPECT_EQ(tag->memoryDataCapacity, 64u);
    EXPECT_EQ(tag->epcLength, 0u);
    EXPECT_NE(tag->epc, nullptr);
    EXPECT_NE(tag->memoryData, nullptr);
    // The optional blocks are absent until one of the Attach calls adds them.
    EXPECT_EQ(tag->accessResult, nullptr);
    EXPECT_EQ(tag->location, nullptr);
    EXPECT_TRUE(m_tags.IsTagAllocated(tag));
}

TEST_F(TagQueueTest, BaseVersionSettingsGetEveryFieldAndNoFlagsInTheCallersRecordToo)
{
    TAG_STORAGE_SETTINGS settings = CEventManager::DefaultTagStorageSettings();
    settings.tagFieldMask = TAG_FIELD_ANTENNA_ID;
    settings.reportAccessResults = 1;
    settings.discardOnStop = 1;
    settings.reserved[11] = 0x42;
    m_events.SetTagStorageSettings(settings);
    // The base version overwrites the caller's choices in the caller's own record: the mask
    // becomes 511 and both flags return to 0.
    EXPECT_EQ(settings.tagFieldMask, 511u);
    EXPECT_EQ(settings.reportAccessResults, 0);
    EXPECT_EQ(settings.discardOnStop, 0);
    TAG_STORAGE_SETTINGS stored{};
    m_events.GetTagStorageSettings(stored);
    // Comparing the whole record shows that the reserved bytes are stored as well, among them the
    // 0x42 set above.
    EXPECT_EQ(std::memcmp(&stored, &settings, sizeof stored), 0);

    // From version 1 on, the mask and the flag are kept as the caller set them.
    m_events.SetVersion(1);
    settings.tagFieldMask = TAG_FIELD_ANTENNA_ID;
    settings.discardOnStop = 1;
    m_events.SetTagStorageSettings(settings);
    m_events.GetTagStorageSettings(stored);
    EXPECT_EQ(stored.tagFieldMask, TAG_FIELD_ANTENNA_ID);
    EXPECT_EQ(stored.discardOnStop, 1);
    EXPECT_EQ(stored.reserved[11], 0x42);
}

TEST_F(TagQueueTest, GetTagDataRefusesARecordTheManagerDidNotAllocate)
{
    Queue(0x30);
    // A record on the stack was not handed out by the manager. Refusing it must not cost the
    // queued tag, so the queue size is still 1 after both refused calls.
    TAG_DATA own{};
    EXPECT_EQ(m_events.GetTagData(&own), RFID_API_PARAM_ERROR);
    EXPECT_EQ(m_recorder.LastDetail(),
              L"Invalid memory location, Call RFID_AllocateTag and use the allocated memory");
    EXPECT_EQ(m_events.GetTagData(nullptr), RFID_API_PARAM_ERROR);
    EXPECT_EQ(m_events.TagQueueSize(), 1u);

    TAG_DATA *mine = m_tags.AllocateTagMemory();
    EXPECT_EQ(m_events.GetTagData(mine), RFID_API_SUCCESS);
    EXPECT_EQ(mine->epc[0], 0x30);
}

TEST_F(TagQueueTest, AnEmptyQueueAnswersNoTagsWithoutATraceLine)
{
    TAG_DATA *mine = m_tags.AllocateTagMemory();
    // The answer goes into the last-error record but adds no trace line, so an application that
    // polls an empty queue does not fill the trace.
    const std::size_t lines = m_recorder.LineCount();
    EXPECT_EQ(m_events.GetTagData(mine), RFID_API_NO_TAGS_READ);
    EXPECT_EQ(m_recorder.LastStatus(), RFID_API_NO_TAGS_READ);
    EXPECT_EQ(m_recorder.LastDetail(), L"No Tags available");
    EXPECT_EQ(m_recorder.LineCount(), lines);
}

TEST_F(TagQueueTest, GetTagDataCopiesTheOldestTagAndReleasesIt)
{
    TAG_DATA *queued = m_tags.AllocateTagMemory();
    queued->epc[0] = 0xE2;
    queued->epcLength = 1;
    queued->pc = 0x3000;
    queued->xpc = 0x00020001;
    queued->crc = 0xBEEF;
    queued->antennaId = 3;
    queued->firstSeen.uptimeMicroseconds = 123456789;
    queued->lastSeen.utcTime.wYear = 2026;
    queued->peakRssi = -61;
    queued->channelIndex = 7;
    queued->tagSeenCount = 4;
    queued->accessOperation = ACCESS_OPERATION_READ;
    queued->accessStatus = 3;
    queued->memoryBank = MEMORY_BANK_USER;
    queued->memoryData[0] = 0x12;
    queued->memoryData[1] = 0x34;
    queued->memoryDataLength = 2;
    queued->memoryDataOffset = 8;
    queued->tagEvent = TAG_EVENT_NEW_TAG_VISIBLE;
    queued->tagEventTime.wHour = 5;
    // The attached blocks belong to the record. Delivery has to bring their contents across to the
    // caller's record.
    m_tags.AttachLocation(queued)->relativeDistance = -12;
    m_tags.AttachAccessResult(queued)->resultValue = 0x0404;
    m_events.QueueTagData(queued);
    // A second tag without blocks, taken last to show that the blocks of the first do not linger
    // in the caller's record.
    Queue(0x01);

    TAG_DATA *mine = m_tags.AllocateTagMemory();
    mine->memoryData[5] = 0xFF; // left from an earlier tag: cleared
    ASSERT_EQ(m_events.GetTagData(mine), RFID_API_SUCCESS);
    EXPECT_FALSE(m_tags.IsTagAllocated(queued));
    EXPECT_EQ(m_recorder.Count("INF", "Success"), 1u);
    EXPECT_EQ(mine->epcLength, 1u);
    EXPECT_EQ(mine->epc[0], 0xE2);
    EXPECT_EQ(mine->pc, 0x3000);
    EXPECT_EQ(mine->xpc, 0x00020001u);
    EXPECT_EQ(mine->crc, 0xBEEF);
    EXPECT_EQ(mine->antennaId, 3);
    EXPECT_EQ(mine->firstSeen.uptimeMicroseconds, 123456789u);
    EXPECT_EQ(mine->lastSeen.utcTime.wYear, 2026);
    EXPECT_EQ(mine->peakRssi, -61);
    EXPECT_EQ(mine->channelIndex, 7);
    EXPECT_EQ(mine->tagSeenCount, 4);
    EXPECT_EQ(mine->accessOperation, ACCESS_OPERATION_READ);
    EXPECT_EQ(mine->accessStatus, 3u);
    EXPECT_EQ(mine->memoryBank, MEMORY_BANK_USER);
    EXPECT_EQ(mine->memoryDataLength, 2u);
    EXPECT_EQ(mine->memoryData[1], 0x34);
    // The tag brought two bytes of memory data, yet byte 5 is zero: delivery clears the rest of
    // the buffer, so old data cannot be mistaken for the new tag's.
    EXPECT_EQ(mine->memoryData[5], 0);
    EXPECT_EQ(mine->memoryDataOffset, 8u);
    EXPECT_EQ(mine->tagEvent, TAG_EVENT_NEW_TAG_VISIBLE);
    EXPECT_EQ(mine->tagEventTime.wHour, 5);
    ASSERT_NE(mine->location, nullptr);
    EXPECT_EQ(mine->location->relativeDistance, -12);
    ASSERT_NE(mine->accessResult, nullptr);
    EXPECT_EQ(mine->accessResult->resultValue, 0x0404);

    // The next tag has no blocks: the earlier ones are released, not kept.
    ASSERT_EQ(m_events.GetTagData(mine), RFID_API_SUCCESS);
    EXPECT_EQ(mine->location, nullptr);
    EXPECT_EQ(mine->accessResult, nullptr);
    EXPECT_EQ(mine->accessOperation, ACCESS_OPERATION_NONE);
    EXPECT_EQ(mine->epc[0], 0x01);
    // Both queued records were released on delivery; the caller's own is the one left.
    EXPECT_EQ(m_tags.Count(), 1u);
}

TEST_F(TagQueueTest, TheTagIdIsCutToTheCallersCapacity)
{
    TAG_DATA *small = m_tags.AllocateTagMemory(); // 64 bytes
    // New sizes apply to records allocated afterwards. The record in small keeps its 64 bytes,
    // while the queued one can hold all 100.
    m_tags.SetTagSizes(128, 64);
    Queue(0x10, 100);
    ASSERT_EQ(m_events.GetTagData(small), RFID_API_SUCCESS);
    EXPECT_EQ(small->epcLength, 64u);
    // Index 63 is the last byte that fits; bytes 64 to 99 of the queued id are dropped.
    EXPECT_EQ(small->epc[63], 0x10 + 63);
}

TEST_F(TagQueueTest, ACallerThatTamperedWithItsRecordCannotMakeTheCopyOverrun)
{
    TAG_DATA *mine = m_tags.AllocateTagMemory();
    uint8_t elsewhere[4] = {};
    // The caller overwrites the buffer pointer, both capacities and a block pointer. A copy that
    // trusted them would write 128 bytes into a 4-byte array, and a release of the old location
    // would free stack memory.
    mine->epc = elsewhere;
    mine->epcCapacity = 100000;
    mine->memoryDataCapacity = 100000;
    mine->location = reinterpret_cast<LOCATION_INFO *>(elsewhere);
    m_tags.SetTagSizes(128, 128);
    Queue(0x20, 128);
    ASSERT_EQ(m_events.GetTagData(mine), RFID_API_SUCCESS);
    // The cut is at the 64 bytes the record was allocated with, not at the 100000 written into it,
    // and epc no longer points at the foreign array.
    EXPECT_EQ(mine->epcLength, 64u);
    EXPECT_NE(mine->epc, elsewhere);
    EXPECT_EQ(elsewhere[0], 0);
    // FreeTagMemory returns the number of records still allocated, so 0 also shows that the queued
    // record was released.
    EXPECT_EQ(m_tags.FreeTagMemory(mine), 0);
}

TEST_F(TagQueueTest, BulkTakenRecordsBelongToTheCallerUntilGivenBack)
{
    QueueMany(5);
    TAG_DATA *taken[8] = {};
    uint32_t count = 0;
    ASSERT_EQ(m_events.GetReadTags(3, taken, &count), RFID_API_SUCCESS);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(m_events.TagQueueSize(), 2u);
    EXPECT_EQ(taken[0]->antennaId, 0);
    EXPECT_EQ(taken[2]->antennaId, 2);

    // Such a record may receive the next tag too.
    ASSERT_EQ(m_events.GetTagData(taken[0]), RFID_API_SUCCESS);
    // Tag 3 replaces tag 0 in the same record, and the queue shrinks from two tags to one.
    EXPECT_EQ(taken[0]->antennaId, 3);

    // Asks for eight with one tag left: the call succeeds and count tells how many entries were
    // filled, here just taken[3].
    ASSERT_EQ(m_events.GetReadTags(8, taken + 3, &count), RFID_API_SUCCESS);
    EXPECT_EQ(count, 1u);
    TAG_DATA own{};
    // The foreign record and the null entry are skipped without failing the call, and the four
    // real records around them are released.
    TAG_DATA *giveBack[] = {taken[0], &own, taken[1], taken[2], taken[3], nullptr};
    EXPECT_EQ(m_events.DeallocateTags(giveBack, 6), RFID_API_SUCCESS);
    EXPECT_EQ(m_tags.Count(), 0u);
    EXPECT_EQ(m_events.DeallocateTags(nullptr, 0), RFID_API_SUCCESS);
    EXPECT_EQ(m_events.GetReadTags(1, nullptr, &count), RFID_API_PARAM_ERROR);
}

TEST_F(TagQueueTest, ARecordIsReleasedOnceOnly)
{
    TAG_DATA *first = m_tags.AllocateTagMemory();
    TAG_DATA *second = m_tags.AllocateTagMemory();
    // The result is the number of records left, or -1 for a null pointer or a record that is not
    // allocated. A second release therefore changes nothing.
    EXPECT_EQ(m_tags.FreeTagMemory(second), 1);
    EXPECT_EQ(m_tags.FreeTagMemory(second), -1);
    EXPECT_EQ(m_tags.FreeTagMemory(first), 0);
    EXPECT_EQ(m_tags.FreeTagMemory(nullptr), -1);
}

TEST_F(TagQueueTest, PurgeDropsEveryQueuedTag)
{
    QueueMany(10);
    TAG_DATA *mine = m_tags.AllocateTagMemory();
    m_events.PurgeTags();
    EXPECT_EQ(m_events.TagQueueSize(), 0u);
    // Purging releases the queued records and leaves alone the one the caller holds.
    EXPECT_EQ(m_tags.Count(), 1u);
    EXPECT_EQ(m_events.GetTagData(mine), RFID_API_NO_TAGS_READ);
}

TEST_F(TagQueueTest, AQueueBeyondItsLimitIsToleratedWithAWarning)
{
    SetLimit(2);
    QueueMany(3);
    // The size is tested before each append: the tags that find 0 and 1 queued pass silently, and
    // the third finds 2 and warns. It is queued all the same, so a record handed over is not lost.
    EXPECT_EQ(m_recorder.Count("WRN", "Unexpected: m_tagQueueSize >= m_TagStorageSettings.maxTagCount"), 1u);
    EXPECT_EQ(m_events.TagQueueSize(), 3u);
    EXPECT_FALSE(m_events.HasRoomForTag());
}

// A report's records reach the queue in one hand-over, however many there
// are: the order is kept across the pieces it is handed over in, a record a
// caller holds is queued in its place, and what is not listed or already
// queued is left out.
TEST_F(TagQueueTest, ABatchKeepsItsOrderAcrossItsPiecesAndSkipsWhatIsNotNew)
{
    constexpr uint8_t kRecords = 150; // more than one piece of the hand-over
    std::vector<TAG_DATA *> batch;
    for (uint8_t i = 0; i < kRecords; ++i) {
        TAG_DATA *tag = m_tags.AllocateTagMemory();
        tag->antennaId = i;
        batch.push_back(tag);
    }
    // Record 70 is one a caller took its first tag into (held from then on).
    ASSERT_EQ(m_events.GetTagData(batch[70]), RFID_API_NO_TAGS_READ);
    batch[70]->antennaId = 70;
    TAG_DATA own{};
    // The foreign record goes in first and the duplicate second, which moves the foreign one to
    // index 101. The duplicate at index 20 comes after its original at 10, so the original's place
    // counts. Of the 152 entries 150 are queued.
    batch.insert(batch.begin() + 100, &own);
    batch.insert(batch.begin() + 20, batch[10]); // the same record twice
    m_events.QueueTagBatch(batch);
    ASSERT_EQ(m_events.TagQueueSize(), kRecords);

    TAG_DATA *taken[kRecords] = {};
    uint32_t count = 0;
    ASSERT_EQ(m_events.GetReadTags(kRecords, taken, &count), RFID_API_SUCCESS);
    ASSERT_EQ(count, kRecords);
    for (uint8_t i = 0; i < kRecords; ++i)
        EXPECT_EQ(taken[i]->antennaId, i);
    EXPECT_EQ(m_events.DeallocateTags(taken, count), RFID_API_SUCCESS);
    EXPECT_EQ(m_tags.Count(), 0u);
}

// One WRN line for each tag appended at or beyond the limit, as if the
// report's tags had been queued one by one; the count of the queue a batch
// starts from is the real one, also right after the caller drained it.
TEST_F(TagQueueTest, ABatchBeyondTheLimitWarnsForEachTagAtOrPastIt)
{
    struct Case {
        uint32_t queuedBefore;
        uint32_t batch;
        std::size_t lines;
    };
    // With a limit of 10, a tag warns when it finds 10 or more queued. For {8, 5} the five tags
    // find 8, 9, 10, 11 and 12, which gives three lines; for {0, 11} just the last one finds 10.
    const Case cases[] = {{0, 10, 0}, {0, 11, 1}, {8, 5, 3}, {10, 2, 2}, {12, 1, 1}};
    constexpr const char *kWarning = "Unexpected: m_tagQueueSize >= m_TagStorageSettings.maxTagCount";
    SetLimit(10);
    TAG_DATA *mine = m_tags.AllocateTagMemory();
    for (const Case &c : cases) {
        // The previous case's queue, drained: nothing of it may count.
        QueueMany(10);
        while (m_events.GetTagData(mine) == RFID_API_SUCCESS) {
        }
        QueueMany(c.queuedBefore);
        std::vector<TAG_DATA *> batch;
        for (uint32_t i = 0; i < c.batch; ++i)
            batch.push_back(m_tags.AllocateTagMemory());
        // Taken after the setup, since earlier cases leave lines in the same trace and queuing 12
        // tags one by one already warns twice.
        const std::size_t before = m_recorder.Count("WRN", kWarning);
        m_events.QueueTagBatch(batch);
        EXPECT_EQ(m_recorder.Count("WRN", kWarning) - before, c.lines)
            << c.queuedBefore << " queued, " << c.batch << " more";
        m_events.PurgeTags();
    }
}

// A record that comes back is renewed before it carries the next tag:
// whatever the library or its caller wrote into it is gone, its buffers are
// its own again and zero throughout.
TEST_F(TagQueueTest, ARecordThatCameBackCarriesTheNextTagAsANewRecord)
{
    auto everyByteIsZero = [](const uint8_t *bytes, std::size_t count) {
        return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
    };
    // A record comes back in two ways: released by the library on delivery, or returned by a
    // caller who may have written anything into it.
    for (const bool givenBackByCaller : {false, true}) {
        SCOPED_TRACE(givenBackByCaller ? "given back by its caller" : "delivered");
        TAG_DATA *queued = Queue(0x40, 20);
        std::fill_n(queued->memoryData, 6, uint8_t{0x5A});
        queued->memoryDataLength = 6;
        uint8_t elsewhere[64] = {};
        if (givenBackByCaller) {
            TAG_DATA *taken[1] = {};
            uint32_t count = 0;
            ASSERT_EQ(m_events.GetReadTags(1, taken, &count), RFID_API_SUCCESS);
            // Bytes 40 and 50 lie beyond the tag's lengths of 20 and 6, so clearing just the used
            // part would leave them behind. They are written before epc is redirected, while it
            // still points at the record's own buffer.
            taken[0]->epc[40] = 0xAB;
            taken[0]->memoryData[50] = 0xCD;
            taken[0]->epc = elsewhere;
            taken[0]->epcCapacity = sizeof elsewhere;
            taken[0]->tagSeenCount = 5;
            m_tags.AttachLocation(taken[0]);
            ASSERT_EQ(m_events.DeallocateTags(taken, 1), RFID_API_SUCCESS);
        } else {
            TAG_DATA *mine = m_tags.AllocateTagMemory();
            ASSERT_EQ(m_events.GetTagData(mine), RFID_API_SUCCESS);
            ASSERT_EQ(m_tags.FreeTagMemory(mine), 0);
        }
        for (int i = 0; i < 2; ++i) { // the record that came back is among the next two
            TAG_DATA *renewed = m_tags.AllocateTagMemory();
            ASSERT_NE(renewed, nullptr);
            EXPECT_NE(renewed->epc, elsewhere);
            EXPECT_EQ(renewed->epcCapacity, 64u);
            EXPECT_TRUE(everyByteIsZero(renewed->epc, 64));
            EXPECT_TRUE(everyByteIsZero(renewed->memoryData, 64));
            EXPECT_EQ(renewed->epcLength, 0u);
            EXPECT_EQ(renewed->memoryDataLength, 0u);
            EXPECT_EQ(renewed->tagSeenCount, 0);
            EXPECT_EQ(renewed->location, nullptr);
        }
        // Nothing was written through the pointer the caller had left in the record.
        EXPECT_EQ(elsewhere[0], 0);
    }
}

// A memory resource that counts what it is asked for.
class CountingResource : public std::pmr::memory_resource {
public:
    std::size_t allocations = 0;

private:
    void *do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        ++allocations;
        // Forwards to the ordinary heap, so the managers work as usual while the calls are
        // counted.
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override
    {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        // Equal only to itself: memory taken through one resource is to be returned through that
        // same one.
        return this == &other;
    }
};

// Records come back for reuse: once a stream runs, its tags take nothing
// from the heap, whether the caller takes them one by one or in bulk.
TEST(TagMemoryTest, AStreamOfTagsAllocatesNoRecordOnceItRuns)
{
    // Declared before the manager that draws on it, so it is still there when the manager is
    // destroyed and returns its memory.
    CountingResource resource;
    std::atomic<bool> wide{true};
    CTagMemoryManager tags(nullptr, &resource);
    CEventManager events(tags, nullptr, wide);
    TAG_DATA *mine = tags.AllocateTagMemory();
    auto report = [&](uint32_t size) {
        std::vector<TAG_DATA *> records;
        for (uint32_t i = 0; i < size; ++i)
            records.push_back(tags.AllocateTagMemory());
        events.QueueTagBatch(records);
    };
    auto stream = [&](int reports) {
        for (int i = 0; i < reports; ++i) {
            report(100);
            while (events.GetTagData(mine) == RFID_API_SUCCESS) {
            }
            report(100);
            // Larger than a report of 100, so one bulk take empties the queue.
            TAG_DATA *taken[256];
            uint32_t count = 0;
            events.GetReadTags(256, taken, &count);
            events.DeallocateTags(taken, count);
        }
    };
    // The first rounds build up the stock of records. After them 50 rounds of 200 tags, 10000 in
    // all, must add no allocation.
    stream(2);
    const std::size_t warm = resource.allocations;
    stream(50);
    EXPECT_EQ(resource.allocations, warm);
    EXPECT_EQ(tags.Count(), 1u);
}

// Buffer-fill events: the warning at 90 percent and the full event at the limit.
class BufferFillTest : public TagQueueTest {
protected:
    // Both handles are registered up front, so a check that signals the wrong event shows up in
    // the result of Check.
    BufferFillTest()
    {
        m_events.SetEventHandle(BUFFER_FULL_WARNING_EVENT, m_warning.handle());
        m_events.SetEventHandle(BUFFER_FULL_EVENT, m_full.handle());
    }
    // Runs one check; returns which events it signalled ("", "W", "F", "WF").
    std::string Check(bool expectRoom)
    {
        // HasRoomForTag does the work being tested: besides answering whether a tag fits, it
        // signals the fill events. Queuing alone does not bring them about.
        EXPECT_EQ(m_events.HasRoomForTag(), expectRoom);
        std::string signalled;
        if (m_warning.signalled())
            signalled += 'W';
        if (m_full.signalled())
            signalled += 'F';
        // The handles are manual-reset and would stay set; resetting them lets the next Check
        // report its own signals alone.
        m_warning.reset();
        m_full.reset();
        return signalled;
    }
    TAG_DATA *Take()
    {
        // Takes into a new record each time, which stays allocated until the manager goes. It does
        // not count as queued.
        TAG_DATA *mine = m_tags.AllocateTagMemory();
        EXPECT_EQ(m_events.GetTagData(mine), RFID_API_SUCCESS);
        return mine;
    }

    AppEvent m_warning, m_full;
};

TEST_F(BufferFillTest, WarningAtNinetyPercentThenFullAtTheLimit)
{
    m_events.SetVersion(1);
    SetLimit(10);
    QueueMany(8);
    EXPECT_EQ(Check(true), "");
    Queue(8); // 9 queued: the threshold
    EXPECT_EQ(Check(true), "W");
    // Still 9 queued, but the warning has been given and is not repeated until a take clears it.
    EXPECT_EQ(Check(true), "");
    Queue(9); // 10 queued
    // The full event, unlike the warning, comes with every check made while exactly 10 tags are
    // queued.
    EXPECT_EQ(Check(false), "F");
    EXPECT_EQ(Check(false), "F");
    Take(); // 9 queued, warning cleared
    EXPECT_EQ(Check(true), "W");
}

TEST_F(BufferFillTest, AFullQueueWithoutAWarningYetSignalsOnlyTheWarning)
{
    m_events.SetVersion(1);
    SetLimit(10);
    QueueMany(10);
    // No check ran between 0 and 10 tags, so the warning is still due and takes precedence; the
    // full event follows on the next check.
    EXPECT_EQ(Check(false), "W");
    EXPECT_EQ(Check(false), "F");
}

TEST_F(BufferFillTest, AQueueThatJumpedPastTheLimitGetsNoFullEvent)
{
    m_events.SetVersion(1);
    SetLimit(10);
    QueueMany(11);
    EXPECT_EQ(Check(false), "W");
    // The full event depends on the count being equal to the limit. At 11 there is no room either,
    // but nothing is signalled once the warning is out.
    EXPECT_EQ(Check(false), "");
}

TEST_F(BufferFillTest, BulkTakingDoesNotClearTheWarning)
{
    m_events.SetVersion(1);
    SetLimit(10);
    QueueMany(9);
    EXPECT_EQ(Check(true), "W");
    TAG_DATA *taken[1];
    uint32_t count = 0;
    // Leaves 8 queued, and the next tag brings the queue back to 9. After a GetTagData this would
    // warn again; after a bulk take the warning still counts as given.
    m_events.GetReadTags(1, taken, &count);
    Queue(0);
    EXPECT_EQ(Check(true), "");
}

// The queue's count as the session sees it follows the caller's takes: a
// queue that was full and has been drained signals nothing and has room.
TEST_F(BufferFillTest, ADrainedQueueIsSeenEmptyAgain)
{
    m_events.SetVersion(1);
    SetLimit(10);
    QueueMany(10);
    EXPECT_EQ(Check(false), "W");
    TAG_DATA *mine = m_tags.AllocateTagMemory();
    while (m_events.GetTagData(mine) == RFID_API_SUCCESS) {
    }
    EXPECT_EQ(Check(true), "");
    // The argument counts on top of the queue: 0 + 9 is below the limit of 10, while 0 + 10
    // reaches it.
    EXPECT_TRUE(m_events.HasRoomForTag(9));
    EXPECT_FALSE(m_events.HasRoomForTag(10));
}

TEST_F(BufferFillTest, TheBaseVersionRepeatsTheWarningWhileFullAndNeverSignalsFull)
{
    SetLimit(10);
    QueueMany(9);
    // Nine of ten tags signal nothing here: the base version warns at the limit itself, not at 90
    // percent.
    EXPECT_EQ(Check(true), "");
    Queue(9);
    EXPECT_EQ(Check(false), "W");
    EXPECT_EQ(Check(false), "W");
    Take();
    EXPECT_EQ(Check(true), "");
}

// A buffer source that runs out after a number of allocations.
class FailingResource : public std::pmr::memory_resource {
public:
    // High enough by default that setting up a manager does not run out; a test lowers it just
    // before the allocation that should fail.
    int allocationsLeft = 1 << 30;

private:
    void *do_allocate(std::size_t bytes, std::size_t alignment) override
    {
        // Compares the old value and then decrements: 1 lets one allocation through, 0 lets none.
        // The counter keeps falling below zero after failures, so a test sets it anew to allow
        // more.
        if (allocationsLeft-- <= 0)
            throw std::bad_alloc();
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void *p, std::size_t bytes, std::size_t alignment) override
    {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource &other) const noexcept override
    {
        return this == &other;
    }
};

TEST(TagMemoryTest, AllocationFailureKeepsNothingAndRecordsStatus4)
{
    Recorder recorder;
    FailingResource buffers;
    CTagMemoryManager tags(recorder.errors(), &buffers);
    tags.SetTagSizes(64, 64);
    // Set after the manager is built and the sizes are chosen, so that the record's allocation is
    // the one to fail.
    buffers.allocationsLeft = 0; // the record's one block
    EXPECT_EQ(tags.AllocateTagMemory(), nullptr);
    EXPECT_EQ(tags.Count(), 0u);
    EXPECT_EQ(recorder.LastStatus(), RFID_API_CANNOT_ALLOC_MEM);
    // Searching at position 0 alone makes this a test for the prefix; the text after it is left
    // open.
    EXPECT_EQ(recorder.LastDetail().rfind(L"Memory allocation failure: ", 0), 0u);

    // A single allocation is enough for a whole record, and the earlier failure does not stop the
    // manager from serving later requests.
    buffers.allocationsLeft = 1;
    EXPECT_NE(tags.AllocateTagMemory(), nullptr);
}

TEST(TagMemoryTest, RecordsStillHeldGoWithTheManagers)
{
    Recorder recorder;
    std::atomic<bool> wide{true};
    // Held by pointers so that the test can choose when each manager goes. The event manager
    // refers to the memory manager and has to go first.
    auto tags = std::make_unique<CTagMemoryManager>(recorder.errors());
    auto events = std::make_unique<CEventManager>(*tags, recorder.errors(), wide);
    for (int i = 0; i < 3; ++i) {
        TAG_DATA *tag = tags->AllocateTagMemory();
        tags->AttachPortalEvents(tag, 2)->entries[1].sourceId = 7;
        tags->AttachLocation(tag);
        events->QueueTagData(tag);
    }
    TAG_DATA *held = tags->AllocateTagMemory();
    ASSERT_NE(held, nullptr);
    events.reset();
    // The event manager released its three queued records with their blocks; the record that was
    // never queued is left to the memory manager.
    EXPECT_EQ(tags->Count(), 1u);
    tags.reset(); // the leak checker sees whether anything stayed behind
}

TEST(TagMemoryTest, DeliveryIntoAnUnlistedRecordReleasesNothing)
{
    CTagMemoryManager tags(nullptr);
    TAG_DATA *queued = tags.AllocateTagMemory();
    TAG_DATA own{};
    // A refused delivery keeps the source allocated, so the tag is not lost, and leaves the
    // foreign target untouched. A record is also refused as its own target.
    EXPECT_FALSE(tags.DeliverTag(&own, queued));
    EXPECT_TRUE(tags.IsTagAllocated(queued));
    EXPECT_FALSE(tags.DeliverTag(queued, queued));
    EXPECT_EQ(own.epc, nullptr);
}

TEST(TagMemoryTest, BlocksAttachOnlyToListedRecords)
{
    CTagMemoryManager tags(nullptr);
    TAG_DATA own{};
    EXPECT_EQ(tags.AttachLocation(&own), nullptr);
    EXPECT_EQ(tags.AttachAccessResult(&own), nullptr);
    EXPECT_EQ(tags.AttachPortalEvents(&own, 1), nullptr);
    TAG_DATA *tag = tags.AllocateTagMemory();
    // Zero entries still give a block, attached to the record, with a null entries pointer; a
    // reader of the block must not take its presence as a sign of entries.
    PORTAL_EVENTS *portal = tags.AttachPortalEvents(tag, 0);
    ASSERT_NE(portal, nullptr);
    EXPECT_EQ(portal->entries, nullptr);
    EXPECT_EQ(tag->portalEvents, portal);
}

} // namespace
