// CPrefilterStore through CRfidGlobalData: limits, shared filter actions,
// indexes, deletion and the statuses and details of every refusal.
#include "events/rfid_global_data.h"

#include "events_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace rfidlink::events;

// Adds, reads and deletes prefilters through a CRfidGlobalData and compares the returned status,
// the last detail in the recorder and the filters that remain. Limits are set first and the stores
// prepared after them, because an add before PrepareStores is refused. Antenna 0 stands for every
// antenna in adds and deletes but is refused in reads, and index 0 stands for every prefilter in a
// delete. Indexes come from a counter shared with the access sequence, so an expected number
// depends on what the same object has stored before. The table-driven tests reuse one store and
// empty it at the start of each round.
class PrefilterStoreTest : public ::testing::Test {
protected:
    PrefilterStoreTest() : m_data(m_recorder.errors())
    {
        // Four antennas, two prefilters on each, eight operations in a sequence, and state-aware
        // singulation supported. With a limit of two, a second add already fills an antenna.
        m_data.limits = StoreLimits{4, 2, 8, true};
        m_data.PrepareStores(4);
    }

    // The record points at m_pattern instead of holding a copy, so a test can change the bytes
    // after an add and see whether the store noticed. The 12 bits need both bytes: eight from the
    // first and four from the second.
    PRE_FILTER Filter(FILTER_ACTION action = FILTER_ACTION_DEFAULT, MEMORY_BANK bank = MEMORY_BANK_EPC)
    {
        PRE_FILTER filter{};
        filter.memoryBank = bank;
        filter.pTagPattern = m_pattern;
        filter.tagPatternBitCount = 12;
        filter.bitOffset = 32;
        filter.filterAction = action;
        return filter;
    }
    // Only antennas 1 to 4 can be counted; any other number fails the expectation here and yields
    // the initial 0.
    uint32_t Count(uint16_t antenna)
    {
        uint32_t count = 0;
        EXPECT_EQ(m_data.GetNumPreFilter(antenna, &count), RFID_API_SUCCESS);
        return count;
    }

    // Declared before m_data so that the error manager exists when m_data receives its pointer and
    // is destroyed after it.
    Recorder m_recorder;
    CRfidGlobalData m_data;
    uint8_t m_pattern[2] = {0xAB, 0xC0};
};

// One add on an empty store. A null detail also selects the success checks in the loop.
struct AddCase {
    uint16_t antenna;
    MEMORY_BANK bank;
    FILTER_ACTION action;
    bool stateAwareSupported;
    RFID_STATUS status;
    const char *detail; // nullptr on success
};

// Rows that break several rules at once fix the precedence. Antenna 9 with the reserved bank
// reports the antenna, and the same pair with an unsupported or invalid action reports the action.
// The bank failure therefore shows only when antenna and action are both acceptable.
const AddCase kAddCases[] = {
    {9, MEMORY_BANK_EPC, FILTER_ACTION_DEFAULT, true, RFID_API_PARAM_OUT_OF_RANGE,
     "AntennaID: 9 is out of range [0-4]"},
    {9, MEMORY_BANK_RESERVED, FILTER_ACTION_DEFAULT, true, RFID_API_PARAM_OUT_OF_RANGE,
     "AntennaID: 9 is out of range [0-4]"},
    {1, MEMORY_BANK_RESERVED, FILTER_ACTION_DEFAULT, true, RFID_API_PARAM_ERROR,
     "Prefilter cannot be set on MEMORY_BANK_RESERVED"},
    {9, MEMORY_BANK_RESERVED, FILTER_ACTION_STATE_AWARE, false, RFID_API_PARAM_ERROR,
     "STATE_AWARE filterAction is not supported by Reader"},
    {1, MEMORY_BANK_EPC, 3, true, RFID_API_PARAM_ERROR, "Invalid filterAction"},
    {9, MEMORY_BANK_RESERVED, 7, true, RFID_API_PARAM_ERROR, "Invalid filterAction"},
    {1, MEMORY_BANK_EPC, FILTER_ACTION_STATE_AWARE, true, RFID_API_SUCCESS, nullptr},
    {4, MEMORY_BANK_USER, FILTER_ACTION_STATE_UNAWARE, false, RFID_API_SUCCESS, nullptr},
    {0, MEMORY_BANK_TID, FILTER_ACTION_DEFAULT, false, RFID_API_SUCCESS, nullptr},
};

TEST_F(PrefilterStoreTest, AddChecksInOrderWithTheLastFailureWinning)
{
    for (const AddCase &c : kAddCases) {
        SCOPED_TRACE(c.detail ? c.detail : "success");
        // The status is ignored on purpose: on an empty or partly filled store this call returns
        // an error, although the store is empty afterwards either way.
        m_data.DeletePreFilter(0, 0);
        m_data.limits.stateAwareSingulationSupported = c.stateAwareSupported;
        const PRE_FILTER filter = Filter(c.action, c.bank);
        uint32_t index = 0;
        const uint32_t lastIndex = index;
        EXPECT_EQ(m_data.AddPrefilter(c.antenna, filter, &index), c.status);
        if (c.detail != nullptr) {
            EXPECT_EQ(m_recorder.LastStatus(), c.status);
            EXPECT_EQ(m_recorder.LastDetail(), Wide(c.detail));
            EXPECT_EQ(index, lastIndex);
        } else {
            EXPECT_NE(index, 0u);
            const PRE_FILTER *stored = nullptr;
            // Reads refuse antenna 0, so an add to every antenna is looked up on antenna 4, the
            // last one it has to reach.
            const uint16_t probe = c.antenna == 0 ? 4 : c.antenna;
            ASSERT_EQ(m_data.GetPreFilter(probe, index, &stored), RFID_API_SUCCESS);
            EXPECT_EQ(stored->memoryBank, c.bank);
        }
    }
}

// Room is checked on all antennas before the first insert. Antenna 3 holds 2 of 2, so the add to
// antenna 0 leaves antennas 1 and 2 at zero and the caller's index as it was.
TEST_F(PrefilterStoreTest, AFullAntennaStopsAnAddToEveryAntennaBeforeAnythingIsAdded)
{
    uint32_t index = 0;
    ASSERT_EQ(m_data.AddPrefilter(3, Filter(), &index), RFID_API_SUCCESS);
    ASSERT_EQ(m_data.AddPrefilter(3, Filter(), &index), RFID_API_SUCCESS);
    const uint32_t last = index;
    EXPECT_EQ(m_data.AddPrefilter(0, Filter(), &index), RFID_API_FILTER_LIMIT_REACHED);
    EXPECT_EQ(m_recorder.LastDetail(), L"2 filters set out of max 2 for antenna 3");
    EXPECT_EQ(Count(1), 0u);
    EXPECT_EQ(Count(2), 0u);
    EXPECT_EQ(index, last);
    EXPECT_EQ(m_data.AddPrefilter(3, Filter(), &index), RFID_API_FILTER_LIMIT_REACHED);
}

// Unlike a full antenna, a conflicting action is found during the walk, so an add to every antenna
// can fail halfway. Antennas 1 and 2 keep the new filter, 3 refuses it and 4 is never reached.
TEST_F(PrefilterStoreTest, AnAntennaWithAnotherActionRefusesAndTheWalkStopsThere)
{
    uint32_t aware = 0;
    ASSERT_EQ(m_data.AddPrefilter(3, Filter(FILTER_ACTION_STATE_AWARE), &aware), RFID_API_SUCCESS);
    uint32_t index = 0;
    EXPECT_EQ(m_data.AddPrefilter(0, Filter(FILTER_ACTION_STATE_UNAWARE), &index), RFID_API_PARAM_ERROR);
    EXPECT_EQ(m_recorder.LastDetail(), L"All prefilters set on an Antenna should have the same filterAction. "
                                       L"Antenna 3 is already set to filter action 1");
    // The index is handed out despite the error status. It is the only way for the caller to find
    // the copies left on antennas 1 and 2.
    EXPECT_EQ(index, aware + 1);
    const PRE_FILTER *stored = nullptr;
    EXPECT_EQ(m_data.GetPreFilter(1, index, &stored), RFID_API_SUCCESS);
    EXPECT_EQ(m_data.GetPreFilter(2, index, &stored), RFID_API_SUCCESS);
    EXPECT_EQ(Count(3), 1u);
    EXPECT_EQ(Count(4), 0u);
}

// A default action does not bind the antenna, so a state-aware filter may follow it and then sets
// the antenna's action. Deleting with index 0 clears that action along with both filters.
TEST_F(PrefilterStoreTest, ADefaultActionLetsTheNextActionDecideTheAntenna)
{
    uint32_t index = 0;
    ASSERT_EQ(m_data.AddPrefilter(1, Filter(FILTER_ACTION_DEFAULT), &index), RFID_API_SUCCESS);
    ASSERT_EQ(m_data.AddPrefilter(1, Filter(FILTER_ACTION_STATE_AWARE), &index), RFID_API_SUCCESS);
    EXPECT_EQ(m_data.Prefilters().AntennaFilterAction(1), FILTER_ACTION_STATE_AWARE);
    m_data.DeletePreFilter(1, 0);
    // An emptied antenna accepts any action again.
    EXPECT_EQ(m_data.AddPrefilter(1, Filter(FILTER_ACTION_STATE_UNAWARE), &index), RFID_API_SUCCESS);
}

// The shared pattern is 0xAB at the first add, 0x11 at the second and 0x99 when the filters are
// listed. Seeing 0xAB and 0x11 proves that each add copied the bytes and not just the pointer.
TEST_F(PrefilterStoreTest, TheStoreKeepsItsOwnPatternAndListsInIndexOrder)
{
    uint32_t first = 0, second = 0;
    ASSERT_EQ(m_data.AddPrefilter(2, Filter(), &first), RFID_API_SUCCESS);
    m_pattern[0] = 0x11;
    ASSERT_EQ(m_data.AddPrefilter(2, Filter(), &second), RFID_API_SUCCESS);
    m_pattern[0] = 0x99;
    std::vector<std::pair<uint32_t, uint8_t>> seen;
    m_data.Prefilters().ForEachPrefilter(2, [&](uint32_t index, const PRE_FILTER &filter) {
        seen.emplace_back(index, filter.pTagPattern[0]);
    });
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uint8_t>>{{first, 0xAB}, {second, 0x11}}));
    EXPECT_TRUE(m_data.Prefilters().HasPrefilters(2));
    EXPECT_FALSE(m_data.Prefilters().HasPrefilters(1));
}

// Zero is skipped at the wrap because a delete reads index 0 as all.
TEST(IndexCounterTest, IndexesRunFrom1To9999AndStartAgain)
{
    IndexCounter counter;
    EXPECT_EQ(counter.Next(), 1u);
    for (uint32_t i = 2; i <= 9999; ++i)
        counter.Next();
    EXPECT_EQ(counter.Last(), 9999u);
    EXPECT_EQ(counter.Next(), 1u); // the 10000th
}

// The prefilter holding index 1 sits on antenna 1 and the new one goes to antenna 2, so the search
// for a free index has to look beyond the antenna being filled.
TEST_F(PrefilterStoreTest, AfterTheCounterWrapsAnIndexStillInUseIsPassedOver)
{
    uint32_t kept = 0;
    ASSERT_EQ(m_data.AddPrefilter(1, Filter(), &kept), RFID_API_SUCCESS);
    ASSERT_EQ(kept, 1u);
    ACCESS_SEQUENCE_OPERATION op{ACCESS_OPERATION_NONE, nullptr};
    m_data.limits.maxNumOperationsInAccessSequence = 1;
    // These 9998 operations take indexes 2 to 9999 from the shared counter. Each is deleted at
    // once, since the sequence limit is 1 and index 2 must be free again after the wrap.
    for (uint32_t i = 2; i <= 9999; ++i) {
        uint32_t index = 0;
        ASSERT_EQ(m_data.AddOperationToAccessSequence(op, &index), RFID_API_SUCCESS);
        m_data.DeleteOperationFromAccessSequence(0);
    }
    uint32_t index = 0;
    ASSERT_EQ(m_data.AddPrefilter(2, Filter(), &index), RFID_API_SUCCESS);
    EXPECT_EQ(index, 2u);
    const PRE_FILTER *stored = nullptr;
    EXPECT_EQ(m_data.GetPreFilter(1, 1, &stored), RFID_API_SUCCESS);
    EXPECT_EQ(m_data.GetPreFilter(2, 2, &stored), RFID_API_SUCCESS);
}

// The field traced tells whether the refusal also writes an ERR line; the last error is recorded
// in either case.
struct DeleteCase {
    const char *name;
    std::vector<uint16_t> antennasWithFilters; // one prefilter each, index given by the order
    uint16_t antenna;
    uint32_t index;
    RFID_STATUS status;
    const char *detail; // nullptr on success
    bool traced;
    std::vector<uint32_t> countsAfter; // antennas 1 to 4
};

// The first row is the surprising one: deleting everything reports an invalid index because
// antennas 2 to 4 were empty, yet antenna 1 has been emptied. Success needs a filter on every
// antenna, and a store with none at all has its own status.
const DeleteCase kDeleteCases[] = {
    {"all on every antenna, only antenna 1 holds some",
     {1, 1},
     0,
     0,
     RFID_API_INVALID_INDEX,
     "Invalid Index:0",
     false,
     {0, 0, 0, 0}},
    {"all on every antenna, none anywhere",
     {},
     0,
     0,
     RFID_API_NO_FILTER_CRITERIA,
     "No filters added yet",
     false,
     {0, 0, 0, 0}},
    {"all on every antenna, every antenna holds some",
     {1, 2, 3, 4},
     0,
     0,
     RFID_API_SUCCESS,
     nullptr,
     false,
     {0, 0, 0, 0}},
    {"all on an empty antenna", {1}, 2, 0, RFID_API_INVALID_INDEX, "Invalid Index:0", false, {1, 0, 0, 0}},
    {"one by index", {1, 1}, 1, 2, RFID_API_SUCCESS, nullptr, false, {1, 0, 0, 0}},
    {"an unknown index", {1}, 1, 42, RFID_API_INVALID_INDEX, "Invalid Index:42", false, {1, 0, 0, 0}},
    {"an antenna out of range",
     {1},
     9,
     1,
     RFID_API_PARAM_OUT_OF_RANGE,
     "AntennaID:9 out of range [0-4]",
     true,
     {1, 0, 0, 0}},
};

TEST_F(PrefilterStoreTest, DeleteAnswersAndWhatRemains)
{
    for (const DeleteCase &c : kDeleteCases) {
        SCOPED_TRACE(c.name);
        m_data.DeletePreFilter(0, 0);
        std::vector<uint32_t> indexes;
        for (uint16_t antenna : c.antennasWithFilters) {
            uint32_t index = 0;
            ASSERT_EQ(m_data.AddPrefilter(antenna, Filter(), &index), RFID_API_SUCCESS);
            indexes.push_back(index);
        }
        // Case indexes 1 and 2 name the first and second prefilter added.
        uint32_t index = c.index;
        // Earlier rounds have used up the low numbers, so the table's 1 and 2 are translated to
        // the indexes just handed out. The values 0 and 42 pass through unchanged.
        if ((index == 1 || index == 2) && indexes.size() >= index)
            index = indexes[index - 1];
        // Counted after the setup, so that only lines written by the delete under test make a
        // difference.
        const std::size_t errLines = m_recorder.CountTag("ERR");
        EXPECT_EQ(m_data.DeletePreFilter(c.antenna, index), c.status);
        if (c.detail != nullptr) {
            EXPECT_EQ(m_recorder.LastStatus(), c.status);
            EXPECT_EQ(m_recorder.LastDetail(), Wide(c.detail));
        }
        EXPECT_EQ(m_recorder.CountTag("ERR") > errLines, c.traced);
        for (uint16_t antenna = 1; antenna <= 4; ++antenna)
            EXPECT_EQ(Count(antenna), c.countsAfter[antenna - 1]) << "antenna " << antenna;
    }
}

TEST_F(PrefilterStoreTest, ReadsRefuseAntennaZeroAndUnknownIndexes)
{
    const PRE_FILTER *stored = nullptr;
    uint32_t count = 0;
    EXPECT_EQ(m_data.GetPreFilter(0, 1, &stored), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(m_recorder.LastDetail(), L"AntennaID:0 is out of range [1-4]");
    EXPECT_EQ(m_data.GetNumPreFilter(5, &count), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(m_recorder.LastDetail(), L"AntennaID:5 is out of range [1-4]");
    EXPECT_EQ(m_data.GetPreFilter(1, 77, &stored), RFID_API_INVALID_INDEX);
    EXPECT_EQ(m_recorder.LastDetail(), L"FilterIndex:77 is not valid");
}

// Setting limits alone prepares nothing. The delete returns the same status as on a prepared store
// without filters, and only the detail tells the two apart. The count is refused for antenna 1
// even though the limits allow four antennas.
TEST(PrefilterStoreLifecycleTest, BeforePreparationNothingIsStoredOrIndexed)
{
    Recorder recorder;
    CRfidGlobalData data(recorder.errors());
    data.limits = StoreLimits{4, 2, 8, true};
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    uint32_t index = 0;
    EXPECT_EQ(data.AddPrefilter(1, filter, &index), RFID_API_NO_FILTER_CRITERIA);
    EXPECT_EQ(data.DeletePreFilter(0, 0), RFID_API_NO_FILTER_CRITERIA);
    EXPECT_EQ(recorder.LastDetail(), L"Filters not initialized");
    uint32_t count = 0;
    EXPECT_EQ(data.GetNumPreFilter(1, &count), RFID_API_PARAM_OUT_OF_RANGE);
    EXPECT_EQ(index, 0u);
}

TEST(PrefilterStoreLifecycleTest, AReconnectKeepsThePrefilters)
{
    CRfidGlobalData data(nullptr);
    data.limits = StoreLimits{2, 4, 4, false};
    data.PrepareStores(2);
    uint8_t pattern = 0xFF;
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    filter.pTagPattern = &pattern;
    filter.tagPatternBitCount = 8;
    uint32_t index = 0;
    ASSERT_EQ(data.AddPrefilter(0, filter, &index), RFID_API_SUCCESS);
    // A second PrepareStores with the same antenna count must leave existing filters in place; the
    // one on antenna 2 came from the add to antenna 0.
    data.PrepareStores(2);
    uint32_t count = 0;
    EXPECT_EQ(data.GetNumPreFilter(2, &count), RFID_API_SUCCESS);
    EXPECT_EQ(count, 1u);
}

} // namespace
