// Reading with the older function set against the emulated reader: on-demand
// inventories into tag lists, continuous reading collected through the
// named read event, the tag filters with their callbacks and counts, and
// closing the handle while a continuous read runs.
#include "legacy/legacy_reader_fixture.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rfidlink::legacy::testing {
namespace {

using TagKey = std::pair<std::vector<uint8_t>, uint8_t>; // ID and antenna

// Reduces a list to its distinct pairs of ID and antenna, so comparisons do not depend on the
// order of the entries. Repeated entries collapse here, which is why the tests also check the
// count: 20 entries giving 20 keys means that none was listed twice.
std::set<TagKey> Keys(TagListBuffer &buffer)
{
    std::set<TagKey> keys;
    for (uint32_t i = 0; i < buffer.list().count; ++i)
        keys.insert({std::vector<uint8_t>(buffer.at(i).id, buffer.at(i).id + buffer.at(i).idLength),
                     buffer.at(i).antenna});
    return keys;
}

using LegacyReadingTest = LegacyReaderTest;

TEST_F(LegacyReadingTest, AnOnDemandInventoryListsEveryTagOnEveryAntennaOnce)
{
    // Taken before the read because the sequence checks below compare differences: the fixture's
    // own set-up calls may already have moved these numbers.
    const RFID_CAPS_BLOCK before = Caps();
    TagListBuffer buffer;
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    // Five tags from the fixture, each heard on antennas 1 to 4, make 5 x 4 = 20 pairs. The same
    // tag on another antenna is an entry of its own.
    std::set<TagKey> expected;
    for (std::size_t tag = 0; tag < 5; ++tag) {
        for (uint8_t antenna = 1; antenna <= 4; ++antenna)
            expected.insert({Epc(tag), antenna});
    }
    EXPECT_EQ(Keys(buffer), expected);
    EXPECT_EQ(buffer.list().count, 20u);
    EXPECT_EQ(buffer.list().added, 20u);
    EXPECT_EQ(buffer.list().newTags, 20u);
    // A tag may be sighted several times in one inventory, so the total is checked against the sum
    // of the entries' own counts rather than against 20.
    uint32_t seen = 0;
    for (uint32_t i = 0; i < buffer.list().count; ++i) {
        EXPECT_EQ(buffer.at(i).tagType, 4u);
        EXPECT_GE(buffer.at(i).seenCount, 1u);
        seen += buffer.at(i).seenCount;
    }
    EXPECT_EQ(buffer.list().totalReads, seen);

    const RFID_CAPS_BLOCK after = Caps();
    // Exactly one step between the two snapshots: the inventory counts as a command, and the
    // RFID_GetCaps calls that take the snapshots must not.
    EXPECT_EQ(after.commandSequence, before.commandSequence + 1);
    EXPECT_GT(after.tagListSequence, before.tagListSequence);
    EXPECT_EQ(after.lastStatus, RFID_SUCCESS);
    const RFID_STATS_BLOCK stats = Stats();
    EXPECT_GE(stats.readAttempts, 1u);
    EXPECT_GE(stats.readSuccess, 1u);
    EXPECT_GE(stats.tagTypeReadTotal[4], 20u);

    // The system-wide tag block holds the same tags.
    TagListBuffer shared;
    // The count goes in as the room the caller offers and comes back as the number of entries
    // copied. The buffer starts out zeroed, so without this line the call would be offered no
    // entries at all.
    shared.list().count = RFID_TAG_LIST_DEFAULT_CAPACITY;
    ASSERT_EQ(RFID_GetTagList(m_handle, &shared.list()), RFID_SUCCESS);
    EXPECT_EQ(Keys(shared), expected);

    // A smaller list gets as many as it has room for and keeps its capacity,
    // so that a later read into it stays inside it.
    TagListBuffer small(5);
    small.list().count = 5;
    ASSERT_EQ(RFID_GetTagList(m_handle, &small.list()), RFID_SUCCESS);
    EXPECT_EQ(small.list().count, 5u);
    // If the copy replaced this with another list's capacity, the next inventory could write past
    // the five entries that were allocated.
    EXPECT_EQ(small.list().capacity, 5u);
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &small.list(), TRUE), RFID_SUCCESS);
    EXPECT_EQ(small.list().count, 5u);

    // Reading again without clearing: the same entries count their new sightings.
    ASSERT_EQ(RFID_ReadTagInventoryScroll(m_handle, &buffer.list(), FALSE), RFID_SUCCESS);
    // The small list had its own buffer, so this one still holds the 20 entries of the first read.
    // With FALSE they stay, added and newTags describe just this read and are 0, while totalReads
    // goes on from the earlier sum.
    EXPECT_EQ(buffer.list().count, 20u);
    EXPECT_EQ(buffer.list().added, 0u);
    EXPECT_EQ(buffer.list().newTags, 0u);
    EXPECT_GT(buffer.list().totalReads, seen);
}

TEST_F(LegacyReadingTest, RefusalsOfTheInventoryCalls)
{
    TagListBuffer buffer;
    const uint8_t params[7] = {};
    // Each call has one wrong argument: here a length of 6 with a good list, next the right length
    // of 7 with no list. A refusal can then be put down to that argument alone.
    EXPECT_EQ(RFID_ReadTagInventoryArray(m_handle, &buffer.list(), TRUE, 6, params), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_ReadTagInventoryArray(m_handle, nullptr, TRUE, 7, params), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_ReadTagInventory(0x1234, &buffer.list(), TRUE), RFID_INVALID_HANDLE);
    EXPECT_EQ(RFID_GetTagList(m_handle, nullptr), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_GetTagList(0x1234, &buffer.list()), RFID_INVALID_HANDLE);
    TAG_ENTRY entry{};
    EXPECT_EQ(RFID_GetTagIDEX(m_handle, &entry), RFID_PARAM_ERROR); // no header
    EXPECT_EQ(RFID_GetTagID(m_handle, nullptr), RFID_PARAM_ERROR);
    // Room for the fixed part of the list and four entries. The capacity agrees with this
    // allocation and only the size in the header is one byte short, so the refusal must come from
    // the check of the header against the capacity.
    std::vector<std::byte> exBytes(offsetof(TAG_LIST_EX, tags) + 4 * sizeof(TAG_ENTRY));
    auto &ex = *reinterpret_cast<TAG_LIST_EX *>(exBytes.data());
    ex.capacity = 4;
    ex.header = {RFID_LEGACY_SIGNATURE, 0, static_cast<uint32_t>(exBytes.size()) - 1};
    EXPECT_EQ(RFID_ReadTagInventoryEX(m_handle, &ex, TRUE), RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_EraseTag(), RFID_UNKNOWN_CMD_CODE);

    // A second handle that never opens a reader. It is valid, so the inventory must be refused for
    // the missing reader and not as an invalid handle.
    RFID_HANDLE32 closed = 0;
    ASSERT_EQ(RFID_Open(&closed), RFID_SUCCESS);
    // This closes the reader but not the handle: m_handle stays valid, and TearDown still closes
    // it.
    ASSERT_EQ(RFID_CloseReader(m_handle), RFID_SUCCESS);
    EXPECT_EQ(RFID_ReadTagInventory(closed, &buffer.list(), TRUE), RFID_PORT_OPEN_ERROR);
    EXPECT_EQ(RFID_Close(&closed), RFID_SUCCESS);
}

TEST_F(LegacyReadingTest, AnExtendedListAndSingleTagsCarryWholeEntries)
{
    // Room for 30 entries where 20 are expected, so a count of 20 is the true number of entries
    // and not a list cut at its capacity.
    std::vector<std::byte> bytes(offsetof(TAG_LIST_EX, tags) + 30 * sizeof(TAG_ENTRY));
    auto &ex = *reinterpret_cast<TAG_LIST_EX *>(bytes.data());
    ex.capacity = 30;
    ex.header = {RFID_LEGACY_SIGNATURE, 0, static_cast<uint32_t>(bytes.size())};
    ASSERT_EQ(RFID_ReadTagInventoryEX(m_handle, &ex, TRUE), RFID_SUCCESS);
    ASSERT_EQ(ex.count, 20u);
    // Points into the byte buffer, which is never resized, so the same pointer also shows the
    // entries of the second read into this list below.
    const TAG_ENTRY *entries = ex.tags;
    for (uint32_t i = 0; i < ex.count; ++i) {
        EXPECT_EQ(entries[i].header.size, sizeof(TAG_ENTRY));
        // The generated IDs are 96 bits long, which is 12 bytes.
        EXPECT_EQ(entries[i].idLength, 12u);
        EXPECT_NE(entries[i].pc, 0u);
        EXPECT_NE(entries[i].firstSeen.wYear, 0u);
    }

    TAG_ENTRY entry{};
    entry.header = {RFID_LEGACY_SIGNATURE, 0, sizeof(TAG_ENTRY)};
    ASSERT_EQ(RFID_GetTagIDEX(m_handle, &entry), RFID_SUCCESS);
    EXPECT_EQ(entry.idLength, 12u);
    TAG_ID id{};
    ASSERT_EQ(RFID_GetTagID(m_handle, &id), RFID_SUCCESS);
    EXPECT_EQ(id.idLength, 12u);

    // Another memory bank is read with an access sequence of one read: its data follows the ID.
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_MEM_BANK, MEMORY_BANK_TID, 1), RFID_SUCCESS);
    // Reading starts at word 0 and takes 2 words of 16 bits, hence the 4 bytes of data expected
    // for each entry. They lie behind the 12 bytes of the ID, at offsets 12 to 15.
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_WORD_POINTER, 0, 2), RFID_SUCCESS);
    ASSERT_EQ(SetValue(RFID_READCAP_G2_MEM_BANK_WORD_LEN, 2, 1), RFID_SUCCESS);
    ASSERT_EQ(RFID_ReadTagInventoryEX(m_handle, &ex, TRUE), RFID_SUCCESS);
    // At least one entry is enough here, since the checks that follow apply to each entry that
    // came back. An empty list would pass the loop without testing anything.
    ASSERT_GT(ex.count, 0u);
    for (uint32_t i = 0; i < ex.count; ++i) {
        ASSERT_EQ(entries[i].idLength, 12u);
        EXPECT_EQ(entries[i].memoryBank, MEMORY_BANK_TID);
        ASSERT_EQ(entries[i].dataLength, 4u);
        EXPECT_EQ(std::vector<uint8_t>(entries[i].data + 12, entries[i].data + 16),
                  (std::vector<uint8_t>{0xE2, 0x80, 0x11, 0x60}));
    }
    // Back to the EPC bank, so that the check on an empty field runs as a plain inventory without
    // the extra read.
    ASSERT_EQ(SetValue(RFID_TAGCAP_G2_MEM_BANK, MEMORY_BANK_EPC, 1), RFID_SUCCESS);

    // Without tags in the field there is no tag to give.
    m_emulator.Tags().Clear();
    EXPECT_EQ(RFID_GetTagIDEX(m_handle, &entry), RFID_NO_TAG_FOUND);
    // The entry still has the ID of the earlier successful call, so its status field has to tell
    // that this call found nothing.
    EXPECT_EQ(entry.status, RFID_NO_TAG_FOUND);
}

// The population is larger than either list under test, so that the room in the list, and not the
// number of tags, limits the result.
class LegacyCapacityTest : public LegacyReaderTest {
protected:
    LegacyCapacityTest() : LegacyReaderTest(sim::TagPopulation::Generate(230, 1)) {}
};

TEST_F(LegacyCapacityTest, AListOfCapacityZeroTakesTheDefaultNumberOfTags)
{
    // Capacity 0 stands for the default number, and the buffer is allocated to match. Capacity 7
    // shows that an explicit value is taken as it is.
    for (const uint32_t capacity : {0u, 7u}) {
        SCOPED_TRACE(capacity);
        TagListBuffer buffer(capacity);
        ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
        const uint32_t room = capacity == 0 ? RFID_TAG_LIST_DEFAULT_CAPACITY : capacity;
        EXPECT_EQ(buffer.list().count, room);
        EXPECT_EQ(buffer.list().added, room);
        // As many distinct keys as entries: the list was filled with different tags and not with
        // repeats of a few.
        EXPECT_EQ(Keys(buffer).size(), room);
    }
}

// The tags the callbacks of the filter tests were called with, by filter name.
std::mutex g_calledLock;
// Global because the filter callbacks are plain functions without an argument for the caller's own
// data. Entries stay until TakeCalls fetches them, so a test whose callbacks fire must take them
// or the next test will see them.
std::map<std::wstring, std::set<std::vector<uint8_t>>> g_called;

// IDs go into a set, so a tag reported once for each of four antennas still appears once under its
// filter's name.
void Called(const TAG_ID *tag, const WCHAR *name, uint32_t, uint32_t, const uint8_t *, uint32_t)
{
    std::lock_guard lock(g_calledLock);
    g_called[name].insert({tag->id, tag->id + tag->idLength});
}

// The suffix records which kind of callback ran: a filter named "second" shows up as "second+ex".
// In a TAG_ENTRY the ID lies at the start of the data.
void CalledEx(const TAG_ENTRY *tag, const WCHAR *name, uint32_t, uint32_t, const uint8_t *, uint32_t)
{
    std::lock_guard lock(g_calledLock);
    g_called[std::wstring(name) + L"+ex"].insert({tag->data, tag->data + tag->idLength});
}

// Hands over the calls collected so far and leaves the map empty in one step under the lock, so a
// call arriving meanwhile is kept for the next fetch.
std::map<std::wstring, std::set<std::vector<uint8_t>>> TakeCalls()
{
    std::lock_guard lock(g_calledLock);
    return std::exchange(g_called, {});
}

TEST_F(LegacyReadingTest, AMatchDropFilterKeepsItsTagsOutOfListsButCountsThem)
{
    const std::vector<uint8_t> dropped = Epc(2);
    // 96 bits from bit 0 cover the whole ID, so this matches tag 2 alone. Four of the five tags
    // remain on four antennas, giving the 16 entries below.
    ASSERT_EQ(RFID_TagFilterAdd(m_handle, L"drop", 96, 0, dropped.data(), RFID_FILTER_MATCH_DROP, Called),
              RFID_SUCCESS);
    const uint32_t countedBefore = Stats().tagTypeReadTotal[4];
    TagListBuffer buffer;
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    EXPECT_EQ(buffer.list().count, 16u);
    for (const TagKey &key : Keys(buffer))
        EXPECT_NE(key.first, dropped);
    // The statistics rise by at least 5 x 4 = 20 although 16 entries were listed, so tags are
    // counted whether or not a filter drops them. The difference is used because the block is
    // system-wide and already has earlier counts.
    EXPECT_GE(Stats().tagTypeReadTotal[4] - countedBefore, 20u);
    EXPECT_TRUE(TakeCalls().empty()); // drops call nobody

    // This removal identifies the filter by its bits, offset, pattern and mode instead of its
    // name, so the values must be the same as when it was added.
    ASSERT_EQ(RFID_TagFilterRemove(m_handle, 96, 0, dropped.data(), RFID_FILTER_MATCH_DROP), RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterRemove(m_handle, 96, 0, dropped.data(), RFID_FILTER_MATCH_DROP),
              RFID_FILTER_NOT_FOUND);
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    EXPECT_EQ(buffer.list().count, 20u);
}

TEST_F(LegacyReadingTest, NoMatchPassFiltersPassWithTheCallbacksOfTheFirstFilterThatFails)
{
    // The last two bits of tag 0's ID (a pattern that starts inside a byte), and all of its ID.
    const std::vector<uint8_t> epc = Epc(0);
    // Bits 94 and 95 are the lowest two of byte 11, as 94 = 11 x 8 + 6. The pattern keeps them at
    // the same place within its byte as in the ID and does not shift them to the top: a last byte
    // of 0x36 gives 0x02.
    const uint8_t lastBits[1] = {static_cast<uint8_t>(epc[11] & 0x03)};
    ASSERT_EQ(RFID_TagFilterAdd(m_handle, L"first", 2, 94, lastBits, RFID_FILTER_NO_MATCH_PASS, Called),
              RFID_SUCCESS);
    ASSERT_EQ(
        RFID_TagFilterAddEX(m_handle, L"second", 96, 0, epc.data(), RFID_FILTER_NO_MATCH_PASS, CalledEx),
        RFID_SUCCESS);
    TagListBuffer buffer;
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    EXPECT_EQ(buffer.list().count, 20u);
    // Tag 0 matches both: it passes undecided, without callbacks. A tag that fails the first filter
    // passes with its callback; one that matches it passes with the second's.
    std::map<std::wstring, std::set<std::vector<uint8_t>>> expected;
    // Tags 1 to 4 all differ from tag 0's full ID, so each fails the second filter. One that also
    // fails the first must be reported under "first" only, which makes the order in which the
    // filters were added significant. If tag 0 ends in binary 10, another tag ending in 10 goes to
    // "second+ex" and one ending in 01 to "first".
    for (std::size_t tag = 1; tag < 5; ++tag) {
        const std::vector<uint8_t> other = Epc(tag);
        const bool matchesFirst = (other[11] & 0x03) == (epc[11] & 0x03);
        expected[matchesFirst ? L"second+ex" : L"first"].insert(other);
    }
    // If all four tags fell on the same side, one of the two paths would go untested, so the
    // population itself is checked first.
    ASSERT_EQ(expected.size(), 2u) << "the generated tags differ in those bits";
    EXPECT_EQ(TakeCalls(), expected);
}

TEST_F(LegacyReadingTest, FilterNamesAndSettingsAreUnique)
{
    const uint8_t pattern[2] = {0x12, 0x34};
    const std::wstring tooLong(128, L'n');
    // 128 characters are refused outright, whereas the 100 of the long name further down are
    // accepted and cut.
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, tooLong.c_str(), 16, 0, pattern, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_BUFFER_TOO_SMALL);
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, L"a", 16, 0, nullptr, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_PARAM_ERROR);
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, L"a", 16, 0, pattern, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_SUCCESS);
    // Same name with other settings is refused, and the next call, with no name but the settings
    // of "a", is refused too: either one alone makes a duplicate.
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, L"a", 8, 0, pattern, RFID_FILTER_MATCH_DROP, nullptr),
              RFID_FILTER_EXISTS);
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, nullptr, 16, 0, pattern, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_FILTER_EXISTS);
    // More bits than a filter's pattern holds.
    const std::vector<uint8_t> wide(32, 0xAA);
    // 200 bits need 25 bytes and the source has 32, so it is the filter's own limit that refuses
    // this and not a short source.
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, L"wide", 200, 0, wide.data(), RFID_FILTER_MATCH_PASS, nullptr),
              RFID_PARAM_ERROR);
    // A long name is kept cut to the name field, and found the same way.
    const std::wstring longName(100, L'x');
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, longName.c_str(), 8, 0, pattern, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterRemoveByName(m_handle, longName.c_str()), RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterRemoveByName(m_handle, L""), RFID_FILTER_NOT_FOUND);
    EXPECT_EQ(RFID_TagFilterRemoveByName(m_handle, L"a"), RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterRemoveByName(m_handle, L"a"), RFID_FILTER_NOT_FOUND);
    // These are the settings "a" had, so this also shows that removing a filter makes its settings
    // available again.
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, L"b", 16, 0, pattern, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterListFlush(m_handle), RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterRemoveByName(m_handle, L"b"), RFID_FILTER_NOT_FOUND);
    EXPECT_EQ(RFID_TagFilterListFlush(0x1234), RFID_INVALID_HANDLE);

    // Filters go with the reader's closing.
    EXPECT_EQ(RFID_TagFilterAdd(m_handle, L"c", 16, 0, pattern, RFID_FILTER_MATCH_PASS, nullptr),
              RFID_SUCCESS);
    ASSERT_EQ(RFID_CloseReader(m_handle), RFID_SUCCESS);
    // The reader opens again without its address and port being set anew: the handle keeps those
    // over the closing, unlike the filters.
    ASSERT_EQ(RFID_OpenReader(m_handle, 3), RFID_SUCCESS);
    EXPECT_EQ(RFID_TagFilterRemoveByName(m_handle, L"c"), RFID_FILTER_NOT_FOUND);
}

// The application's named read event of RFID_READCAP_EVENTNAME.
RFID_STATUS NameReadEvent(RFID_HANDLE32 handle, const std::wstring &name)
{
    // The capability takes 16-bit units while wchar_t is wider here, so each character is
    // narrowed, which suits the plain ASCII names used in these tests. The call gets the number of
    // units and the size in bytes: "abc" gives 3 and 6.
    std::vector<uint16_t> units(name.begin(), name.end());
    return RFID_SetCapCurrValue(handle, RFID_READCAP_EVENTNAME, static_cast<uint32_t>(units.size()),
                                static_cast<uint32_t>(units.size() * 2), units.data());
}

TEST_F(LegacyReadingTest, ContinuousReadingDeliversTagsUntilStopped)
{
    // The process number keeps test runs going on at the same time from sharing one named event.
    const std::wstring name = L"legacy-read-" + std::to_wstring(::getpid());
    ASSERT_EQ(NameReadEvent(m_handle, name), RFID_SUCCESS);
    RFID_NAMED_EVENT event = RFID_OpenNamedEvent(name.c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 1), RFID_SUCCESS);
    EXPECT_EQ(NameReadEvent(m_handle, L"other"), RFID_PARAM_ERROR); // not while reading

    // Tags come in while the application waits on its event.
    std::set<std::vector<uint8_t>> seen;
    TAG_ENTRY entry{};
    entry.header = {RFID_LEGACY_SIGNATURE, 0, sizeof(TAG_ENTRY)};
    // Runs until five different IDs were seen, since continuous reading may deliver the same tag
    // repeatedly. A wake-up that finds no tag is accepted and waited out again; other statuses
    // fail the test.
    while (seen.size() < 5) {
        ASSERT_EQ(RFID_WaitForNamedEvent(event, 20000), RFID_WAIT_OBJECT_0);
        const RFID_STATUS status = RFID_GetTagIDEX(m_handle, &entry);
        ASSERT_TRUE(status == RFID_SUCCESS || status == RFID_NO_TAG_FOUND) << status;
        if (status == RFID_SUCCESS)
            seen.insert({entry.data, entry.data + entry.idLength});
    }
    ASSERT_EQ(RFID_WaitForNamedEvent(event, 20000), RFID_WAIT_OBJECT_0);
    TagListBuffer buffer;
    // While reading runs, this collects what has arrived so far, so the count is only known to be
    // above zero and not to be 20.
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    EXPECT_GT(buffer.list().count, 0u);

    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 0), RFID_SUCCESS);
    // Stopped: inventories are on-demand reads again. Each sets the event for the new tags it
    // found; an event still set from before tells that tags are waiting, and the read that sees it
    // answers that none was found (and resets it).
    ASSERT_TRUE(RFID_ResetNamedEvent(event));
    ASSERT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_SUCCESS);
    EXPECT_EQ(buffer.list().count, 20u);
    // A timeout of 0 just polls, and the successful wait leaves the event set. That is why the
    // next inventory finds it set, answers that no tag was found and resets it, and the poll after
    // that times out.
    EXPECT_EQ(RFID_WaitForNamedEvent(event, 0), RFID_WAIT_OBJECT_0);
    EXPECT_EQ(RFID_ReadTagInventory(m_handle, &buffer.list(), TRUE), RFID_NO_TAG_FOUND);
    EXPECT_EQ(RFID_WaitForNamedEvent(event, 0), RFID_WAIT_TIMEOUT);
    RFID_CloseNamedEvent(event);
}

TEST_F(LegacyReadingTest, ClosingDuringAContinuousReadEndsItsThreadsAndTheInventory)
{
    const std::wstring name = L"legacy-close-" + std::to_wstring(::getpid());
    ASSERT_EQ(NameReadEvent(m_handle, name), RFID_SUCCESS);
    RFID_NAMED_EVENT event = RFID_OpenNamedEvent(name.c_str());
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 1), RFID_SUCCESS);
    // Waits for the first tags, so that the close meets a read that is really running and not one
    // still starting up.
    ASSERT_EQ(RFID_WaitForNamedEvent(event, 20000), RFID_WAIT_OBJECT_0);
    // Closes without first setting the read mode back to 0, so the close itself has to end the
    // reading. It also zeroes m_handle, which keeps TearDown from closing the handle a second
    // time.
    ASSERT_EQ(RFID_Close(&m_handle), RFID_SUCCESS);
    EXPECT_EQ(m_handle, 0u);
    EXPECT_TRUE(m_emulator.WaitUntilIdle(std::chrono::seconds(20)));
    // Stopping the ROSpec and deleting it both end the inventory on the reader, so either message
    // is accepted.
    EXPECT_GE(m_emulator.CountReceived(llrp::Msg::STOP_ROSPEC) +
                  m_emulator.CountReceived(llrp::Msg::DELETE_ROSPEC),
              1u);
    // The application opened this event itself, so it is closed separately, after the reader's
    // handle is already gone.
    RFID_CloseNamedEvent(event);
}

} // namespace
} // namespace rfidlink::legacy::testing
