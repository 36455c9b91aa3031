// The reader core on a scripted session: preparation after connect, the
// operation state machine, the antenna and GPIO checks with their texts,
// the access-sequence state, the handheld test, and the operations that are
// not available yet.
#include "scripted_session.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace rfidlink::core {
namespace {

using namespace scripted;

// The last preparation step is scripted to fail. Connect returns that step's status, yet the host,
// port, version and capability data must already be in place, so a failure here does not roll the
// stored settings back.
TEST_F(ReaderCoreTest, ConnectStoresTheSettingsAndPreparesAFreshConnection)
{
    CGenericReader reader;
    m_script.caps.portalDirectionalitySupported = true;
    // The status fields of m_script are the answers the scripted session gives; this one belongs
    // to the "portal off" step.
    m_script.portal = RFID_API_SET_CONFIG_FAILED;
    EXPECT_EQ(reader.Connect(L"reader-7", 5085, 1), RFID_API_SET_CONFIG_FAILED);
    const std::vector<std::string> calls{"open reader-7:5085", "singulation", "portal off"};
    // Comparing the whole list checks the order as well as the presence of the calls.
    EXPECT_EQ(m_script.calls, calls);
    EXPECT_STREQ(reader.Data().HostName(), "reader-7");
    EXPECT_EQ(reader.Data().port, 5085u);
    EXPECT_EQ(reader.Data().Version(), 1u);
    EXPECT_EQ(reader.Data().EventManager()->Version(), 1u);
    EXPECT_TRUE(reader.Data().PrivateStatsAvailable());
    EXPECT_EQ(reader.Data().Singulation().AntennaCount(), 4u);
    // The event for a single access operation must exist once the connection has been made, before
    // any such operation is started.
    EXPECT_NE(reader.SessionData().m_CurrentAccessOpInfo.singleAccessOpEvent.load(), nullptr);
}

// The call list ends after the open: neither the singulation step nor the portal step may follow a
// connection that did not come up.
TEST_F(ReaderCoreTest, AFailedOpenIsReturnedWithoutPreparing)
{
    CGenericReader reader;
    m_script.open = RFID_API_OPEN_CONNECTION_FAILED;
    EXPECT_EQ(reader.Connect(L"reader", 5084, 0), RFID_API_OPEN_CONNECTION_FAILED);
    EXPECT_EQ(m_script.calls, std::vector<std::string>{"open reader:5084"});
}

// Sets Reconnect against Connect. Reconnect opens with the stored host and port and leaves the
// access sequence initialized, while a second Connect drops it.
TEST_F(ReaderCoreTest, ReconnectKeepsTheAccessSequenceAndClearsTheCurrentAccessOperation)
{
    CGenericReader &reader = Reader();
    ASSERT_EQ(reader.InitializeAccessSequence(), RFID_API_SUCCESS);
    // Stale values are planted so that the reset is visible: index 3 must become
    // kNoAccessOperation and the failed read must become success.
    reader.SessionData().m_CurrentAccessOpInfo.opIndex = 3;
    reader.SessionData().m_CurrentAccessOpInfo.resultCode = RFID_API_TAG_READ_FAILED;

    EXPECT_EQ(reader.Reconnect(), RFID_API_SUCCESS);
    // The list holds only this open because Reader() hands over its connected reader with an empty
    // call list. The other tests that compare whole lists count on that too.
    EXPECT_EQ(m_script.calls, std::vector<std::string>{"open reader:5084"}); // no fresh preparation
    EXPECT_TRUE(reader.AccessSequenceInitialized());
    EXPECT_EQ(reader.SessionData().m_CurrentAccessOpInfo.opIndex.load(), kNoAccessOperation);
    EXPECT_EQ(reader.SessionData().m_CurrentAccessOpInfo.resultCode.load(), RFID_API_SUCCESS);

    // A fresh connect starts the access sequence over.
    EXPECT_EQ(reader.Connect(L"reader", 5084, 0), RFID_API_SUCCESS);
    EXPECT_FALSE(reader.AccessSequenceInitialized());
}

TEST_F(ReaderCoreTest, DestructionClosesTheSessionBeforeAnythingElseGoes)
{
    // Called only for its effect; the reader it sets up is destroyed through m_reader on the next
    // line.
    Reader();
    m_reader.reset();
    EXPECT_EQ(m_script.calls, (std::vector<std::string>{"close", "destroyed"}));
}

// Walks through the values of currentOperation: 0 means idle, and 1 to 5 each have their own
// refusal status. The state is written directly, so no operation has to be started on the session.
TEST_F(ReaderCoreTest, CanOperationStartRefusesWhileAnyOperationRuns)
{
    const std::vector<std::tuple<uint32_t, RFID_STATUS, const wchar_t *>> cases{
        {1, RFID_API_INVENTORY_IN_PROGRESS,
         L"Cannot perform operation as an Inventory operation is in progress"},
        {2, RFID_API_ACCESS_IN_PROGRESS, L"Cannot perform operation as an Access operation is in progress"},
        {3, RFID_API_LOCATING_IN_PROGRESS, L"Tag Locating in progress, cannot perform requested operation"},
        {4, RFID_API_EAS_SCAN_IN_PROGRESS,
         L"NXP EAS SCAN Operation in progress, cannot perform requested operation"},
        {5, RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS, L""},
    };
    CGenericReader &reader = Reader();
    EXPECT_EQ(reader.CanOperationStart(), RFID_API_SUCCESS);
    // Operation 5 is the odd one: its status is recorded like the others, but its description is
    // empty. For all five the vendor message stays empty, as the refusal comes from the library's
    // own state.
    for (const auto &[operation, status, text] : cases) {
        reader.SessionData().currentOperation = operation;
        EXPECT_EQ(reader.CanOperationStart(), status) << operation;
        const ERROR_INFO info = LastError();
        EXPECT_EQ(info.statusCode, status);
        EXPECT_STREQ(info.statusDesc, text);
        EXPECT_STREQ(info.vendorMessage, L"");
    }
}

// The type passed to StopOperation chooses the status, since currentOperation is 0 throughout.
// Type 3, for example, gives RFID_API_NO_LOCATING_IN_PROGRESS. These are the counterparts of the
// statuses that CanOperationStart returns.
TEST_F(ReaderCoreTest, StopWithNothingRunningGivesEachTypeItsStatus)
{
    const std::vector<std::pair<uint32_t, RFID_STATUS>> cases{
        {1, RFID_API_NO_INVENTORY_IN_PROGRESS},
        {2, RFID_API_NO_ACCESS_IN_PROGRESS},
        {3, RFID_API_NO_LOCATING_IN_PROGRESS},
        {4, RFID_API_NO_EAS_SCAN_IN_PROGRESS},
        {5, RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS},
    };
    CGenericReader &reader = Reader();
    for (const auto &[type, status] : cases) {
        EXPECT_EQ(reader.StopOperation(type), status) << type;
        EXPECT_EQ(LastError().statusCode, status);
    }
    EXPECT_TRUE(m_script.calls.empty()); // nothing was sent
}

// Follows a normal stop from the planted state: trigger ports go off first, then the ROSpec is
// disabled, then deleted. The stored id 17 has to appear in both ROSpec calls.
TEST_F(ReaderCoreTest, StopDisablesAndDeletesTheROSpecAndClearsTheOperation)
{
    CGenericReader &reader = Reader();
    reader.SessionData().roSpecId = 17;
    reader.SessionData().currentOperation = 1;
    // The scripted answer to the delete call.
    m_script.remove = RFID_API_SUCCESS;
    EXPECT_EQ(reader.StopOperation(1), RFID_API_SUCCESS);
    EXPECT_EQ(m_script.calls, (std::vector<std::string>{"trigger ports off", "disable 17", "delete 17"}));
    EXPECT_EQ(reader.SessionData().currentOperation.load(), 0u);
    // The flag stays raised after the stop has finished; only currentOperation goes back to 0.
    EXPECT_TRUE(reader.SessionData().stopRequested.load());
    // The reader's stop event did not come before the delete returned.
    EXPECT_EQ(TraceMessages("WRN"), std::vector<std::string>{"RoSpec-Stop Event not received from Reader"});
}

// With currentOperation at 0 a stop would normally be refused as nothing runs. The triggeredStart
// flag is what lets it through, because a periodic operation still has its ROSpec on the reader
// between two runs.
TEST_F(ReaderCoreTest, StopOfATriggeredOperationBetweenItsRunsReturnsTheDeleteStatus)
{
    CGenericReader &reader = Reader();
    reader.SessionData().triggeredStart = true; // periodic, between two periods: state 0
    m_script.remove = RFID_API_SET_CONFIG_FAILED;
    EXPECT_EQ(reader.StopOperation(1), RFID_API_SET_CONFIG_FAILED);
    // The flag is lowered even though the delete failed, so the library no longer counts the
    // operation as started.
    EXPECT_FALSE(reader.SessionData().triggeredStart.load());
    // No run was active, so no stop event was due and the missing-event warning must not appear.
    EXPECT_TRUE(TraceMessages("WRN").empty());
}

// Stopping also takes back the reader setting that the operation had switched on, as the last
// call, and the status of that step becomes the result of StopOperation.
TEST_F(ReaderCoreTest, StopUndoesTheRssiFilterOrPortalDirectionalityAndReturnsThatStatus)
{
    CGenericReader &reader = Reader();
    reader.SessionData().currentOperation = 1;
    reader.SessionData().rssiFilterActive = true;
    m_script.rssi = RFID_API_SET_CONFIG_FAILED;
    EXPECT_EQ(reader.StopOperation(1), RFID_API_SET_CONFIG_FAILED);
    EXPECT_EQ(m_script.calls.back(), "rssi off");
    // The failed undo is reported, but it does not leave the operation marked as running.
    EXPECT_EQ(reader.SessionData().currentOperation.load(), 0u);

    // The same reader serves the second half, so the flags are set by hand to leave the portal
    // step as the one to undo.
    reader.SessionData().rssiFilterActive = false;
    reader.SessionData().portalDirectionalityActive = true;
    reader.SessionData().currentOperation = 5;
    m_script.portal = RFID_API_SUCCESS;
    EXPECT_EQ(reader.StopOperation(5), RFID_API_SUCCESS);
    // Only the last call is compared, because the list still holds the calls of the first stop.
    EXPECT_EQ(m_script.calls.back(), "portal off");
}

// The scripted reader has four antennas, three output ports and two input ports, and numbering
// starts at 1. The cases take 0 or a value past the end, such as output port 4 or input port 3.
TEST_F(ReaderCoreTest, AntennaAndPortChecksNameTheValueAndTheCount)
{
    CGenericReader &reader = Reader();
    EXPECT_TRUE(reader.IsValidAntenna(4));
    EXPECT_TRUE(reader.IsValidAntenna(1));
    struct Case {
        RFID_STATUS status;
        const wchar_t *detail;
    };
    // Each case is a lambda so that the call runs inside the loop and its error can be read before
    // the next call replaces it. IsValidAntenna returns a bool, so its cases turn a refusal into
    // 3, the status number it leaves in the last error. The texts differ in detail: SetGPOState
    // writes "port: 4" with a space, GetGPOState "port:4" without one.
    const std::vector<std::pair<std::function<RFID_STATUS()>, Case>> cases{
        {[&] { return reader.IsValidAntenna(0) ? 0u : 3u; }, {3, L"AntennaID: 0 is out of range [1-4]"}},
        {[&] { return reader.IsValidAntenna(5) ? 0u : 3u; }, {3, L"AntennaID: 5 is out of range [1-4]"}},
        {[&] { return reader.SetGPOState(0, TRUE); }, {3, L"port: 0 is out of range [1-3]"}},
        {[&] { return reader.SetGPOState(4, TRUE); }, {3, L"port: 4 is out of range [1-3]"}},
        {[&] {
             BOOLEAN state;
             return reader.GetGPOState(4, &state);
         },
         {3, L"port:4 is out of range [1-3]"}},
        {[&] {
             BOOLEAN enable;
             return reader.GetGPIState(3, &enable, nullptr);
         },
         {3, L"port:3 is out of range [1-2]"}},
        {[&] { return reader.EnableGPIPort(0, TRUE); }, {3, L"port:0 is out of range [1-2]"}},
        {[&] {
             SINGULATION_CONTROL control;
             return reader.GetSingulationControl(9, &control);
         },
         {3, L"AntennaID: 9 is out of range [1-4]"}},
    };
    for (const auto &[call, expected] : cases) {
        // PrintToString is needed because a wide string cannot be streamed as text into a narrow
        // gtest message.
        EXPECT_EQ(call(), expected.status) << ::testing::PrintToString(expected.detail);
        const ERROR_INFO info = LastError();
        EXPECT_EQ(info.statusCode, expected.status);
        EXPECT_STREQ(info.vendorMessage, expected.detail);
    }
    EXPECT_TRUE(m_script.calls.empty()); // refused before the reader is asked
}

// Goes through the sequence's two states. Before InitializeAccessSequence the other calls are
// refused, and a second initialize is refused until the sequence has been deinitialized.
TEST_F(ReaderCoreTest, AccessSequenceStateRefusesOutOfOrderCalls)
{
    CGenericReader &reader = Reader();
    uint32_t index = 0;
    ACCESS_SEQUENCE_OPERATION operation{};
    EXPECT_EQ(reader.DeinitializeAccessSequence(), RFID_API_SEQUENCE_NOT_INITIALIZED);
    EXPECT_EQ(reader.AddOperationToAccessSequence(&operation, &index), RFID_API_SEQUENCE_NOT_INITIALIZED);
    EXPECT_EQ(reader.DeleteOperationFromAccessSequence(0), RFID_API_SEQUENCE_NOT_INITIALIZED);
    EXPECT_EQ(reader.InitializeAccessSequence(), RFID_API_SUCCESS);
    EXPECT_EQ(reader.InitializeAccessSequence(), RFID_API_SEQUENCE_IN_USE);
    const ERROR_INFO info = LastError();
    EXPECT_EQ(info.statusCode, RFID_API_SEQUENCE_IN_USE);
    EXPECT_STREQ(info.statusDesc, L"Access Sequence is already initialized and in use");
    EXPECT_STREQ(info.vendorMessage, L"");
    // The sequence is empty here, since the only add was refused above. Deleting index 0 succeeds
    // all the same: the state is what is checked, not whether the operation exists.
    EXPECT_EQ(reader.DeleteOperationFromAccessSequence(0), RFID_API_SUCCESS);
    EXPECT_EQ(reader.DeinitializeAccessSequence(), RFID_API_SUCCESS);
    EXPECT_FALSE(reader.AccessSequenceInitialized());
}

// The version given to Connect decides which fields of the caller's record count. With truncate
// set to 1, a version 0 caller gets 0 stored and a version 1 caller gets 1.
TEST_F(ReaderCoreTest, PrefilterOfAVersionZeroCallerIsStoredWithoutTheNewerField)
{
    for (uint32_t version : {0u, 1u}) {
        // A reader of its own for each version, because the version is fixed by the Connect call.
        CGenericReader reader;
        ASSERT_EQ(reader.Connect(L"reader", 5084, version), RFID_API_SUCCESS);
        uint8_t pattern[2] = {0x30, 0x00};
        PRE_FILTER filter{};
        filter.memoryBank = MEMORY_BANK_EPC;
        filter.pTagPattern = pattern;
        filter.tagPatternBitCount = 16;
        filter.bitOffset = 32;
        filter.truncate = 1;
        uint32_t index = 0;
        ASSERT_EQ(reader.AddPreFilter(1, &filter, &index), RFID_API_SUCCESS) << version;
        PRE_FILTER stored{};
        ASSERT_EQ(reader.GetPreFilter(1, index, &stored), RFID_API_SUCCESS);
        EXPECT_EQ(stored.truncate, version == 0 ? 0u : 1u);
        // Dropping the field must happen on a copy, as the record belongs to the caller.
        EXPECT_EQ(filter.truncate, 1u); // the caller's record is left alone
        uint32_t count = 0;
        EXPECT_EQ(reader.GetNumPreFilter(1, &count), RFID_API_SUCCESS);
        EXPECT_EQ(count, 1u);
        // The index returned by AddPreFilter is also the key for reading and deleting the filter.
        EXPECT_EQ(reader.DeletePreFilter(1, index), RFID_API_SUCCESS);
    }
}

TEST_F(ReaderCoreTest, TagRecordsPassThroughToTheTagMemoryManager)
{
    CGenericReader &reader = Reader();
    TAG_DATA *tag = nullptr;
    ASSERT_EQ(reader.AllocateTag(&tag), RFID_API_SUCCESS);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(reader.DeallocateTag(tag), RFID_API_SUCCESS);
    // A record from the stack, not from AllocateTag. The manager must recognise that it did not
    // hand it out and refuse it.
    TAG_DATA notOurs{};
    EXPECT_EQ(reader.DeallocateTag(&notOurs), RFID_API_PARAM_ERROR);
    TAG_STORAGE_SETTINGS settings{};
    EXPECT_EQ(reader.GetTagStorageSettings(&settings), RFID_API_SUCCESS);
    // The tag count in force before any settings are stored.
    EXPECT_EQ(settings.maxTagCount, 4096u);
    EXPECT_EQ(reader.GetTagStorageSettings(nullptr), RFID_API_PARAM_ERROR);
}

// The match takes exactly four characters from the start: "33901" counts as 3390 and "920017" as
// 9200. "319" is too short, "-3190" yields "-319" and "13190" yields "1319", so these are not
// handhelds.
TEST_F(ReaderCoreTest, HandheldReadersAreKnownByTheFirstFourCharactersOfTheirModel)
{
    const std::vector<std::pair<std::wstring, bool>> models{
        {L"3190", true},  {L"33901", true}, {L"9190", true}, {L"920017", true}, {L"8500", true},
        {L"7500", false}, {L"319", false},  {L"", false},    {L"-3190", false}, {L"13190", false},
    };
    for (const auto &[model, handheld] : models) {
        // The model has to be scripted before Connect, and each model gets a new reader, so no
        // result carries over from the model before.
        m_script.caps.modelName = model;
        CGenericReader reader;
        ASSERT_EQ(reader.Connect(L"reader", 5084, 0), RFID_API_SUCCESS);
        EXPECT_EQ(reader.IsHandheldReader(), handheld) << ::testing::PrintToString(model);
    }
}

// Several rows break more than one rule, so the text that comes back shows which check runs first.
// Accepted rows are remembered and compared with what the reader stores and allocates after every
// row.
TEST_F(ReaderCoreTest, TagStorageSettingsAreCheckedInOrderAndStored)
{
    CGenericReader &reader = Reader();
    constexpr uint32_t kBank = TAG_STORAGE_MAX_SIZE_MEMORY_BANK;
    constexpr uint32_t kEpc = TAG_STORAGE_MAX_SIZE_EPC;
    struct Case {
        TAG_STORAGE_SETTINGS settings;
        RFID_STATUS status;
        const wchar_t *detail; // nullptr: accepted
    };
    // With both sizes 0 the bank is named, so it is checked before the EPC size. A bank of 65537
    // is both odd and too large and gets the multiples-of-2 text, so evenness comes before the
    // upper limit. The limits themselves, 65536 and 64, are accepted. The rows near the top of the
    // 32-bit range make sure that the size checks do not wrap around.
    const std::vector<Case> cases{
        {{0, 32, 16, 0, 0, 0, {}}, RFID_API_PARAM_ERROR, L"Max Tag count should be > 0"},
        {{100, 0, 0, 0, 0, 0, {}}, RFID_API_PARAM_ERROR, L"Max size of the memory bank should be > 0"},
        {{100, 63, 16, 0, 0, 0, {}},
         RFID_API_PARAM_ERROR,
         L"Max size of the memory bank expected in multiples of 2"},
        {{100, 32, 0, 0, 0, 0, {}}, RFID_API_PARAM_ERROR, L"Max size of the EPC bank should be > 0"},
        {{100, kBank, kEpc, 0, 0, 0, {}}, RFID_API_SUCCESS, nullptr},
        {{100, kBank + 2, 16, 0, 0, 0, {}},
         RFID_API_PARAM_OUT_OF_RANGE,
         L"Max size of the memory bank should be <= 65536"},
        {{100, 0xFFFFFFFEu, 16, 0, 0, 0, {}},
         RFID_API_PARAM_OUT_OF_RANGE,
         L"Max size of the memory bank should be <= 65536"},
        {{100, kBank + 1, 16, 0, 0, 0, {}},
         RFID_API_PARAM_ERROR,
         L"Max size of the memory bank expected in multiples of 2"},
        {{100, 32, kEpc + 1, 0, 0, 0, {}},
         RFID_API_PARAM_OUT_OF_RANGE,
         L"Max size of the EPC bank should be <= 64"},
        {{100, 32, 0xFFFFFFFFu, 0, 0, 0, {}},
         RFID_API_PARAM_OUT_OF_RANGE,
         L"Max size of the EPC bank should be <= 64"},
        {{100, 32, 16, 0, 0, 0, {}}, RFID_API_SUCCESS, nullptr},
    };
    // Starts from the settings in force, since the first rows are refused and must leave exactly
    // these in place.
    TAG_STORAGE_SETTINGS accepted{};
    ASSERT_EQ(reader.GetTagStorageSettings(&accepted), RFID_API_SUCCESS);
    // Taken by value, so the setter gets the address of a writable copy and the table stays as it
    // is.
    for (Case c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.settings.maxTagCount << " tags, " << c.settings.maxSizeMemoryBank
                     << " bytes of bank, " << c.settings.maxSizeEPC << " bytes of EPC");
        EXPECT_EQ(reader.SetTagStorageSettings(&c.settings), c.status);
        if (c.detail) {
            EXPECT_STREQ(LastError().vendorMessage, c.detail);
        } else {
            // From here on, later refusals are measured against this row.
            accepted = c.settings;
        }
        // A refused record changes nothing; records allocated now have the accepted sizes.
        TAG_STORAGE_SETTINGS stored{};
        ASSERT_EQ(reader.GetTagStorageSettings(&stored), RFID_API_SUCCESS);
        EXPECT_EQ(stored.maxSizeMemoryBank, accepted.maxSizeMemoryBank);
        EXPECT_EQ(stored.maxSizeEPC, accepted.maxSizeEPC);
        TAG_DATA *tag = nullptr;
        ASSERT_EQ(reader.AllocateTag(&tag), RFID_API_SUCCESS);
        // The capacities recorded in a new tag come from the stored settings. This catches a
        // refused record that reached the allocator although the getter still shows the old
        // values.
        EXPECT_EQ(tag->memoryDataCapacity, accepted.maxSizeMemoryBank);
        EXPECT_EQ(tag->epcCapacity, accepted.maxSizeEPC);
        EXPECT_EQ(reader.DeallocateTag(tag), RFID_API_SUCCESS);
    }
    EXPECT_EQ(reader.SetTagStorageSettings(nullptr), RFID_API_PARAM_ERROR);
    EXPECT_STREQ(LastError().vendorMessage, L"pTagStorageSettings is a bad pointer");
    TAG_STORAGE_SETTINGS stored{};
    ASSERT_EQ(reader.GetTagStorageSettings(&stored), RFID_API_SUCCESS);
    // The last accepted row was 100 tags, 32 and 16 bytes, and the null pointer just refused has
    // not changed it.
    EXPECT_EQ(stored.maxTagCount, 100u);
    EXPECT_EQ(stored.maxSizeMemoryBank, 32u);
    EXPECT_EQ(stored.maxSizeEPC, 16u);
}

// Antenna 0 is accepted by SetSingulationControl and means every antenna, although IsValidAntenna
// refuses 0. An antenna past the fourth is out of range.
TEST_F(ReaderCoreTest, SingulationControlIsCheckedAndKeptPerAntenna)
{
    CGenericReader &reader = Reader();
    SINGULATION_CONTROL control{};
    control.session = 2;
    control.tagPopulation = 50;
    EXPECT_EQ(reader.SetSingulationControl(5, &control), RFID_API_PARAM_OUT_OF_RANGE);
    // A copy, so that control itself stays valid for the accepted call further down. The only
    // difference is the state-aware flag, which this reader does not support.
    SINGULATION_CONTROL stateAware = control;
    stateAware.stateAware = TRUE;
    EXPECT_EQ(reader.SetSingulationControl(1, &stateAware), RFID_API_PARAM_ERROR);
    EXPECT_STREQ(LastError().vendorMessage, L"StateAwareSingulation is not supported by Reader");

    // One call with antenna 0; the loop then reads the same session and population back from each
    // of the four antennas.
    EXPECT_EQ(reader.SetSingulationControl(0, &control), RFID_API_SUCCESS);
    for (uint16_t antenna = 1; antenna <= 4; ++antenna) {
        SINGULATION_CONTROL stored{};
        ASSERT_EQ(reader.GetSingulationControl(antenna, &stored), RFID_API_SUCCESS);
        EXPECT_EQ(stored.session, 2u);
        EXPECT_EQ(stored.tagPopulation, 50u);
    }
    EXPECT_TRUE(m_script.calls.empty()); // kept for the next ROSpec, nothing sent now
}

TEST_F(ReaderCoreTest, PrivateStatisticsAreAvailableFromTheFirstConnect)
{
    RFID_PRIVATE_STATS stats{};
    CGenericReader unconnected;
    EXPECT_EQ(unconnected.GetRfidPrivateStats(&stats), RFID_API_GET_CAP_FAILED);
    ERROR_INFO info{};
    // The refusal was recorded on the unconnected object, so the error is read from that object.
    unconnected.GetLastErrorInfo(&info);
    EXPECT_STREQ(info.vendorMessage, L"RFID Stats is not available");
    EXPECT_EQ(Reader().GetRfidPrivateStats(&stats), RFID_API_SUCCESS);
}

// Registration checks the type and the handle, switches the reader's notification where the event
// has one, and stores the handle only if that switch succeeded. A null handle is the way to
// unregister.
TEST_F(ReaderCoreTest, EventRegistrationSwitchesTheReaderNotificationsAndStoresTheHandle)
{
    CGenericReader &reader = Reader();
    RFID_EVENT_HANDLE handle = platform::EventObject::CreateHandle(false, false);
    ASSERT_NE(handle, nullptr);
    events::CEventManager &events = *reader.Data().EventManager();

    EXPECT_EQ(reader.RegisterEventNotification(13, handle), RFID_API_PARAM_ERROR);
    EXPECT_STREQ(LastError().vendorMessage, L"Registration Event type 13 is invalid");

    EXPECT_EQ(reader.RegisterEventNotification(GPI_EVENT, handle), RFID_API_SUCCESS);
    // Null takes the registration away, so the reader is told to turn antenna events off.
    EXPECT_EQ(reader.RegisterEventNotification(ANTENNA_EVENT, nullptr), RFID_API_SUCCESS);
    EXPECT_EQ(reader.RegisterEventNotification(TAG_READ_EVENT, handle), RFID_API_SUCCESS);
    // Three registrations, two calls: tag read events are stored in the library without any
    // notification being switched on the reader.
    EXPECT_EQ(m_script.calls, (std::vector<std::string>{"gpi events on", "antenna events off"}));
    EXPECT_TRUE(events.IsEventRegistered(GPI_EVENT));
    EXPECT_TRUE(events.IsEventRegistered(TAG_READ_EVENT));
    EXPECT_FALSE(events.IsEventRegistered(ANTENNA_EVENT));

    // A fixed reader has no handheld trigger: refused, nothing stored or sent.
    m_script.calls.clear();
    EXPECT_EQ(reader.RegisterEventNotification(HANDHELD_TRIGGER_EVENT, handle),
              RFID_API_FEATURE_NOT_SUPPORTED);
    EXPECT_STREQ(LastError().vendorMessage, L"Handheld trigger is supported only on Handheld Readers");
    EXPECT_FALSE(events.IsEventRegistered(HANDHELD_TRIGGER_EVENT));
    EXPECT_TRUE(m_script.calls.empty());

    // A failing switch is returned and the handle not stored.
    m_script.notification = RFID_API_SET_CONFIG_FAILED;
    // The handle is valid and the type supported, so the scripted failure of the switch is the
    // only reason for the refusal.
    EXPECT_EQ(reader.RegisterEventNotification(ANTENNA_EVENT, handle), RFID_API_SET_CONFIG_FAILED);
    EXPECT_FALSE(events.IsEventRegistered(ANTENNA_EVENT));

    // The lines show the value the caller holds, not where the library keeps the event.
    const std::string object = Hex(handle);
    // The handle is a value of its own and not the address of the event object, so the trace
    // comparison below can tell the two apart.
    EXPECT_NE(object, Hex(platform::EventObject::FromHandle(handle).get()));
    std::vector<std::string> lines = TraceMessages("INF");
    // Type 13 and the handheld trigger were refused before any line was written. The last antenna
    // registration did write one although it failed, so a line shows an attempt that passed the
    // checks, not a stored handle.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "GPI_EVENT - Object = " + object);
    EXPECT_EQ(lines[1], "ANTENNA_EVENT - Object = 0");
    EXPECT_EQ(lines[2], "TAG_READ_EVENT - Object = " + object);
    EXPECT_EQ(lines[3], "ANTENNA_EVENT - Object = " + object);

    // Registrations are taken away before the handle is closed, so the event manager is not left
    // with a handle to a closed event.
    events.SetEventHandle(GPI_EVENT, nullptr);
    events.SetEventHandle(TAG_READ_EVENT, nullptr);
    platform::EventObject::CloseHandle(handle);
}

// Tries two kinds of bad handle: one that was real and has been closed, and one that never came
// from CreateHandle. Both must be refused for every event type, with the handle's value in the
// message.
TEST_F(ReaderCoreTest, EventRegistrationRefusesEventsThatAreNotLiveEventsOfTheLibrary)
{
    CGenericReader &reader = Reader();
    events::CEventManager &events = *reader.Data().EventManager();
    const RFID_EVENT_HANDLE registered = platform::EventObject::CreateHandle(false, false);
    ASSERT_EQ(reader.RegisterEventNotification(GPI_EVENT, registered), RFID_API_SUCCESS);
    const RFID_EVENT_HANDLE closed = platform::EventObject::CreateHandle(false, false);
    ASSERT_TRUE(platform::EventObject::CloseHandle(closed));
    // Its address serves as the made-up handle. The check after the loop that it is still 0 shows
    // that the library did not write through the value.
    int notAnEvent = 0;
    const auto madeUp = reinterpret_cast<RFID_EVENT_HANDLE>(&notAnEvent);
    m_script.calls.clear();
    // The valid registration above has already left a line, so the count is taken here as the base
    // for the later comparison.
    const std::size_t infoLines = TraceMessages("INF").size();

    const std::pair<const char *, RFID_EVENT_HANDLE> refused[] = {{"closed", closed}, {"made up", madeUp}};
    for (const auto &[name, handle] : refused) {
        // Also a handheld trigger on this fixed reader: the event is refused first.
        for (RFID_EVENT_TYPE type : {GPI_EVENT, ANTENNA_EVENT, TAG_READ_EVENT, HANDHELD_TRIGGER_EVENT}) {
            SCOPED_TRACE(std::string(name) + " event, type " + std::to_string(type));
            // For the handheld trigger this status matters: RFID_API_FEATURE_NOT_SUPPORTED would
            // mean that the reader model was checked before the event.
            EXPECT_EQ(reader.RegisterEventNotification(type, handle), RFID_API_PARAM_ERROR);
            const ERROR_INFO error = LastError();
            EXPECT_EQ(error.statusCode, RFID_API_PARAM_ERROR);
            const std::string detail = "Registration Event object " + Hex(handle) + " is invalid";
            // The text is widened character by character, which is enough because it holds only
            // ASCII.
            EXPECT_EQ(std::wstring(error.vendorMessage), std::wstring(detail.begin(), detail.end()));
        }
    }
    EXPECT_EQ(notAnEvent, 0);
    // Nothing was switched on the reader, stored or traced as registered; the
    // earlier registration of GPI_EVENT is still in force.
    EXPECT_TRUE(m_script.calls.empty());
    EXPECT_EQ(TraceMessages("INF").size(), infoLines);
    // GPI_EVENT is left out, since its earlier registration must still stand.
    for (RFID_EVENT_TYPE type : {ANTENNA_EVENT, TAG_READ_EVENT, HANDHELD_TRIGGER_EVENT})
        EXPECT_FALSE(events.IsEventRegistered(type)) << type;
    events.SignalEvent(GPI_EVENT);
    // Being registered is not enough: signalling through the manager must reach the original
    // event, which proves that no refused handle took its place.
    EXPECT_TRUE(platform::EventObject::FromHandle(registered)->IsSignalled());

    events.SetEventHandle(GPI_EVENT, nullptr);
    platform::EventObject::CloseHandle(registered);
}

// The counterpart of the refusal on a fixed reader. The trigger has no switch of its own;
// registering it turns on the reader's GPI events, while the handle is stored under
// HANDHELD_TRIGGER_EVENT.
TEST_F(ReaderCoreTest, HandheldTriggerRegistersOnAHandheldThroughItsGpiNotification)
{
    // Set before Reader() is called, so that the reader connects with this model name.
    m_script.caps.modelName = L"3190";
    CGenericReader &reader = Reader();
    RFID_EVENT_HANDLE handle = platform::EventObject::CreateHandle(false, false);
    EXPECT_EQ(reader.RegisterEventNotification(HANDHELD_TRIGGER_EVENT, handle), RFID_API_SUCCESS);
    EXPECT_EQ(m_script.calls, std::vector<std::string>{"gpi events on"});
    EXPECT_TRUE(reader.Data().EventManager()->IsEventRegistered(HANDHELD_TRIGGER_EVENT));
    reader.Data().EventManager()->SetEventHandle(HANDHELD_TRIGGER_EVENT, nullptr);
    platform::EventObject::CloseHandle(handle);
}

} // namespace
} // namespace rfidlink::core
