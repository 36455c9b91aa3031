// Inventory, locating, EAS scan and portal runs through the public API
// against the emulated reader: what starts and stops them, what each
// refusal says, and what their tags carry.
#include "api/api_fixture.h"

#include "llrp/codec/llrp_ids.h"
#include "sim/sim_config.h"

#include <gtest/gtest.h>

#include <rfidlink/rfidlink.h>

#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace rfidlink::api::testing {
namespace {

using llrp::Msg;

// Runs the exported RFID_ functions against a ReaderEmulator on the loopback address and checks
// both ends: the statuses, events and tags the application gets, and the messages the emulator
// received. OperationTest fills the emulator with tags and starts it; Connect() then opens the
// handle that the events and the drain helpers need, and TearDown() closes it. A typical test
// registers its events before starting an operation, waits for them, and then drains the tag
// queue. ClearReceived() marks the point from which messages are counted. The handheld and portal
// fixtures differ just in the capabilities they give the emulator.
constexpr std::size_t kTags = 12;
// Upper bound for one wait in real time, not scaled like the emulator's durations. A wait returns
// as soon as its event is signalled, so a passing test does not spend it.
constexpr auto kWait = 10s;

// Turns EPC bytes into text that sets can hold and failures can print. Each byte gives two
// lower-case digits, high half first: 0x3A becomes "3a".
std::string Hex(const uint8_t *bytes, uint32_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Splits the emulator's 16-bit EPC words high byte first, the order in which the library delivers
// EPC bytes: 0x3012 becomes 0x30, 0x12.
std::vector<uint8_t> EpcBytes(const std::vector<uint16_t> &words)
{
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) {
        bytes.push_back(static_cast<uint8_t>(w >> 8));
        bytes.push_back(static_cast<uint8_t>(w));
    }
    return bytes;
}

// Starts from the fixed reader profile and changes a copy of it. Portal support is off unless
// asked for, which the refusal of a portal run relies on.
sim::EmulatorOptions Options(bool portal = false)
{
    sim::EmulatorOptions options;
    options.capabilities = *sim::ProfileCapabilities("fixed");
    options.capabilities.vendor->portalDirectionality = portal;
    // Durations and periods run fifty times faster than asked.
    options.timeScale = 0.02;
    options.roundInterval = 2ms;
    return options;
}

// An event object registered for one event type of a reader.
class RegisteredEvent {
public:
    // The event exists before it is registered because the members are initialized before the
    // constructor's body runs.
    RegisteredEvent(RFID_HANDLE32 handle, RFID_EVENT_TYPE type) : m_event(RFID_CreateEvent(FALSE, FALSE))
    {
        // EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor. A failed registration therefore shows here and again in the first Wait().
        EXPECT_EQ(RFID_RegisterEventNotification(handle, type, m_event), RFID_API_SUCCESS);
    }
    ~RegisteredEvent() { RFID_CloseEvent(m_event); }
    // Each object closes its own event, so a copy would close the same handle twice.
    RegisteredEvent(const RegisteredEvent &) = delete;
    RegisteredEvent &operator=(const RegisteredEvent &) = delete;

    // True only if the event was signalled. A timeout and a failed wait both give false, so
    // callers can use it directly as a condition.
    bool Wait(std::chrono::milliseconds timeout = kWait) const
    {
        return RFID_WaitForEvent(m_event, static_cast<uint32_t>(timeout.count())) == RFID_WAIT_OBJECT_0;
    }
    RFID_EVENT_HANDLE Handle() const { return m_event; }

private:
    RFID_EVENT_HANDLE m_event;
};

// The options come in through the constructor because the emulator is built with them; derived
// fixtures pass their own.
class OperationTest : public ::testing::Test {
protected:
    explicit OperationTest(sim::EmulatorOptions options = Options()) : m_reader(std::move(options))
    {
        // The tags are in place before SetUp() starts the reader, so the first inventory already
        // finds all of them.
        m_reader.Tags().Set(sim::TagPopulation::Generate(kTags, 4));
    }

    // Started here and not in the constructor so that ASSERT can be used: a fatal failure in
    // SetUp() keeps the test body from running against a reader that is not there.
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(m_reader.Start(&error)) << error;
    }
    void TearDown() override
    {
        // The handle is still 0 if the test never connected. Disconnecting here comes before the
        // members are destroyed, so the emulator is still running at that point.
        if (m_handle != 0)
            RFID_Disconnect(m_handle);
    }

    // The version goes into the connection info; 1 is the usual case and 0 is for the test of
    // dropped tag event settings. TearDown() closes just the handle stored last, so a test should
    // connect once.
    RFID_HANDLE32 Connect(uint32_t version = 1)
    {
        CONNECTION_INFO info{};
        info.version = version;
        EXPECT_EQ(RFID_ConnectW(&m_handle, L"127.0.0.1", m_reader.Port(), 0, &info), RFID_API_SUCCESS);
        return m_handle;
    }

    // Drains tags until `wanted` distinct EPCs came or the wait for the next tag lapses.
    std::multiset<std::string> DrainUntil(const RegisteredEvent &tagRead, std::size_t wanted)
    {
        std::multiset<std::string> seen;
        // Kept apart from the returned multiset, which counts repeats: three reads of one tag make
        // three entries there but a single distinct EPC.
        std::set<std::string> distinct;
        TAG_DATA *tag = RFID_AllocateTag(m_handle);
        while (distinct.size() < wanted) {
            // Empties the queue before waiting again, because the event tells that tags came, not
            // how many. The count is tested here too, so draining stops at the last EPC wanted
            // even if more tags are queued.
            while (distinct.size() < wanted && RFID_GetReadTag(m_handle, tag) == RFID_API_SUCCESS) {
                const std::string epc = Hex(tag->epc, tag->epcLength);
                seen.insert(epc);
                distinct.insert(epc);
            }
            // The count is checked again so that reaching the goal does not cost another wait. If
            // the wait lapses, the caller gets the smaller result and its own check fails instead
            // of the test hanging.
            if (distinct.size() < wanted && !tagRead.Wait())
                break;
        }
        RFID_DeallocateTag(m_handle, tag);
        return seen;
    }

    // The tags queued by now: the reader's end event comes after its last report.
    std::multiset<std::string> DrainQueued()
    {
        std::multiset<std::string> seen;
        TAG_DATA *tag = RFID_AllocateTag(m_handle);
        // Does not wait: the first status other than success, such as an empty queue, ends it.
        // Called before the stop event, it could miss tags still on their way.
        while (RFID_GetReadTag(m_handle, tag) == RFID_API_SUCCESS)
            seen.insert(Hex(tag->epc, tag->epcLength));
        RFID_DeallocateTag(m_handle, tag);
        return seen;
    }

    // Copies the words out inside the callback and converts them afterwards. The index is the
    // tag's position in the population, from 0 to kTags - 1.
    std::vector<uint8_t> EpcOfTag(std::size_t index)
    {
        std::vector<uint16_t> words;
        m_reader.Tags().Access(index, [&](sim::Gen2Tag &tag) { words = tag.Epc(); });
        return EpcBytes(words);
    }

    // The order of these members matters. The environment takes the folder's path, so the folder
    // must be built first, and as destruction runs in reverse, the emulator goes first and the
    // folder last.
    TempFolder m_traces;
    ReaderEnvironmentScope m_environment{m_traces.path()};
    sim::ReaderEmulator m_reader;
    RFID_HANDLE32 m_handle = 0;
};

// Follows one inventory through its life: a stop with nothing running, start, refused second
// start, reads, stop, and a new start on the same connection.
TEST_F(OperationTest, AnInventoryWithoutArgumentsReadsEveryVisibleTagUntilStopped)
{
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent tagRead(handle, TAG_READ_EVENT);
    RegisteredEvent started(handle, INVENTORY_START_EVENT);
    EXPECT_EQ(RFID_StopInventory(handle), RFID_API_NO_INVENTORY_IN_PROGRESS);

    ASSERT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, nullptr), RFID_API_SUCCESS);
    EXPECT_TRUE(started.Wait());
    EXPECT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, nullptr), RFID_API_INVENTORY_IN_PROGRESS);
    // The refusal names the operation that is running, not the one asked for: an EAS scan during
    // an inventory gets the inventory's status.
    EXPECT_EQ(RFID_PerformNXPEASScan(handle, nullptr, nullptr), RFID_API_INVENTORY_IN_PROGRESS);
    const std::multiset<std::string> seen = DrainUntil(tagRead, kTags);
    // Tags are read again and again until the stop, so the repeats are folded away before
    // counting.
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), kTags);

    EXPECT_EQ(RFID_StopInventory(handle), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_StopInventory(handle), RFID_API_NO_INVENTORY_IN_PROGRESS);
    // A stopped inventory leaves nothing on the reader, and another may start.
    EXPECT_GE(m_reader.CountReceived(Msg::DELETE_ROSPEC), 1u);
    EXPECT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, nullptr), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_StopInventory(handle), RFID_API_SUCCESS);
}

// The current local time in the API's own form, for the start time of a periodic trigger.
SYSTEMTIME LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME time{};
    // std::tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and
    // months from 1: tm_year 124 and tm_mon 0 become 2024 and 1. The milliseconds stay 0.
    time.wYear = static_cast<uint16_t>(local.tm_year + 1900);
    time.wMonth = static_cast<uint16_t>(local.tm_mon + 1);
    time.wDay = static_cast<uint16_t>(local.tm_mday);
    time.wDayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time.wHour = static_cast<uint16_t>(local.tm_hour);
    time.wMinute = static_cast<uint16_t>(local.tm_min);
    time.wSecond = static_cast<uint16_t>(local.tm_sec);
    return time;
}

// Each trigger runs the inventory on the reader by itself: the start and
// stop events arrive without a stop from the application.
TEST_F(OperationTest, TriggersStartAndStopTheInventoryOnTheReader)
{
    // Must outlive the table below, as the trigger of one case keeps a pointer to it.
    SYSTEMTIME now = LocalNow();
    struct Case {
        const char *name;
        TRIGGER_INFO trigger;
        bool gpiStart = false; // port 1 going high starts it
        bool gpiStop = false;  // port 2 going high stops it
        int starts = 1;        // start events to wait for
    };
    // Everything but the two types is zero, so each case fills in just the fields its triggers
    // read.
    auto trigger = [](uint32_t startType, uint32_t stopType) {
        TRIGGER_INFO t{};
        t.startTrigger.type = startType;
        t.stopTrigger.type = stopType;
        return t;
    };
    std::vector<Case> cases;
    {
        Case c{"duration", trigger(START_TRIGGER_TYPE_IMMEDIATE, STOP_TRIGGER_TYPE_DURATION)};
        // The emulator runs this at 0.02 of the time asked, so 500 lasts as long as 10 would.
        c.trigger.stopTrigger.duration = 500;
        cases.push_back(c);
    }
    {
        Case c{"tag observation",
               trigger(START_TRIGGER_TYPE_IMMEDIATE, STOP_TRIGGER_TYPE_TAG_OBSERVATION_WITH_TIMEOUT)};
        c.trigger.stopTrigger.n = 3;
        // Far more time than three observations need, so that the count ends the run and not the
        // timeout.
        c.trigger.stopTrigger.timeoutMilliseconds = 100000;
        cases.push_back(c);
    }
    {
        Case c{"N attempts",
               trigger(START_TRIGGER_TYPE_IMMEDIATE, STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT)};
        c.trigger.stopTrigger.n = 2;
        c.trigger.stopTrigger.timeoutMilliseconds = 100000;
        cases.push_back(c);
    }
    {
        Case c{"periodic", trigger(START_TRIGGER_TYPE_PERIODIC, STOP_TRIGGER_TYPE_DURATION)};
        // Scaled by 0.02, the period of 1000 becomes 20 and the duration of 250 becomes 5. Each
        // run is therefore over well before the next is due, and start and stop events alternate.
        c.trigger.startTrigger.period = 1000;
        c.trigger.stopTrigger.duration = 250;
        // Waiting for a second start shows that the trigger repeats; one start would look the same
        // as an immediate run.
        c.starts = 2;
        cases.push_back(c);
    }
    {
        Case c{"periodic from a start time",
               trigger(START_TRIGGER_TYPE_PERIODIC, STOP_TRIGGER_TYPE_DURATION)};
        c.trigger.startTrigger.period = 1000;
        c.trigger.startTrigger.startTime = &now;
        c.trigger.stopTrigger.duration = 250;
        cases.push_back(c);
    }
    {
        Case c{"GPI start and stop", trigger(START_TRIGGER_TYPE_GPI, STOP_TRIGGER_TYPE_GPI_WITH_TIMEOUT)};
        // Two different ports, so that the signal that starts the run cannot also stop it.
        c.trigger.startTrigger.gpi = {1, 1, 0};
        c.trigger.stopTrigger.gpi = {2, 1, 0};
        c.trigger.stopTrigger.timeoutMilliseconds = 0;
        c.gpiStart = c.gpiStop = true;
        cases.push_back(c);
    }

    // One connection and one pair of events serve all cases, so each case must leave the reader
    // stopped and the queue empty for the next.
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent started(handle, INVENTORY_START_EVENT);
    RegisteredEvent stopped(handle, INVENTORY_STOP_EVENT);
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both ports go low before the inventory is set up, so that raising one later is a real
        // change to high.
        m_reader.SetGpi(1, false);
        m_reader.SetGpi(2, false);
        m_reader.ClearReceived();
        ASSERT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, &c.trigger), RFID_API_SUCCESS);
        const bool triggered = c.trigger.startTrigger.type != START_TRIGGER_TYPE_IMMEDIATE;
        // The reader starts a triggered ROSpec itself.
        EXPECT_EQ(m_reader.CountReceived(Msg::START_ROSPEC), triggered ? 0u : 1u);
        // Raised only after the inventory was accepted, when the trigger is there to notice it.
        if (c.gpiStart)
            m_reader.SetGpi(1, true);
        // Start and stop are awaited in turn. The stop port goes high only once the start event
        // has come, otherwise the signal could arrive before there was a run to stop.
        for (int i = 0; i < c.starts; ++i) {
            EXPECT_TRUE(started.Wait()) << "start " << i;
            if (c.gpiStop)
                m_reader.SetGpi(2, true);
            EXPECT_TRUE(stopped.Wait()) << "stop " << i;
        }
        // Triggered or not, the application's stop ends it.
        const RFID_STATUS stop = RFID_StopInventory(handle);
        // An immediate run may already have ended by itself, and then there is no inventory left
        // to stop. A triggered one stays armed after its run, which is why the check below insists
        // on success.
        EXPECT_TRUE(stop == RFID_API_SUCCESS || stop == RFID_API_NO_INVENTORY_IN_PROGRESS) << stop;
        if (triggered) {
            EXPECT_EQ(stop, RFID_API_SUCCESS);
        }
        // Drops this case's tags so that they do not pile up for the next one.
        RFID_PurgeTags(handle);
    }
}

// One refused call: what to call on the connected handle, the status it must return, and the exact
// vendor message that the last error must hold.
struct Refusal {
    const char *name;
    std::function<RFID_STATUS(RFID_HANDLE32)> call;
    RFID_STATUS status;
    const wchar_t *detail;
};

// Each case breaks one rule where it can, so that the message proves which check refused it. All
// of them share one connection, so a refusal must also leave the reader free for the next call.
TEST_F(OperationTest, RefusedStartsSayWhyAndSendNothing)
{
    // Each ID in the list is valid for a reader with antennas 1 to 4. The 5 in the expected
    // message is therefore the length of the list, not an entry.
    static uint16_t fiveAntennas[] = {1, 2, 3, 4, 1};
    static uint16_t badEntry[] = {1, 0};
    static uint16_t twoAntennas[] = {1, 2};
    static uint32_t locateTwice[] = {LOCATE_TAG, LOCATE_TAG};
    static uint32_t locateOne[] = {LOCATE_TAG};
    static uint8_t tagId[12] = {0x30};
    // Builds a call from a function that edits an all-zero trigger. The function is captured by
    // value because the returned lambda outlives this one.
    auto withTrigger = [](auto change) {
        return [change](RFID_HANDLE32 h) {
            TRIGGER_INFO trigger{};
            change(trigger);
            return RFID_PerformInventory(h, nullptr, nullptr, &trigger);
        };
    };
    auto withAntennas = [](ANTENNA_INFO info) {
        // The lambda keeps its own copy of the antenna info, and mutable lets it hand out a
        // non-const pointer to that copy.
        return [info](RFID_HANDLE32 h) mutable { return RFID_PerformInventory(h, nullptr, &info, nullptr); };
    };
    const std::vector<Refusal> refusals{
        {"more antennas than the reader has", withAntennas({fiveAntennas, 5, nullptr}),
         RFID_API_PARAM_OUT_OF_RANGE, L"AntennaID: 5 is out of range [1-4]"},
        {"no list", withAntennas({nullptr, 2, nullptr}), RFID_API_PARAM_ERROR,
         L"pAntennaList is NULL when length is non-zero"},
        {"antenna 0", withAntennas({badEntry, 2, nullptr}), RFID_API_PARAM_OUT_OF_RANGE,
         L"AntennaID: 0 is out of range [1-4]"},
        {"period 0", withTrigger([](TRIGGER_INFO &t) { t.startTrigger.type = START_TRIGGER_TYPE_PERIODIC; }),
         RFID_API_PARAM_OUT_OF_RANGE, L"Period cannot be zero"},
        {"start time in 1969", withTrigger([](TRIGGER_INFO &t) {
             // The third field is the day of the week, not the day: this is Wednesday, 31 December
             // 1969, 23:00.
             static SYSTEMTIME time{1969, 12, 3, 31, 23, 0, 0, 0};
             t.startTrigger.type = START_TRIGGER_TYPE_PERIODIC;
             // Not zero, or the refusal would be about the period instead of the start time.
             t.startTrigger.period = 100;
             t.startTrigger.startTime = &time;
         }),
         RFID_API_PARAM_OUT_OF_RANGE, L"Periodic Trigger time stamp should be later than 1/1/1970"},
        {"GPI start port 0",
         withTrigger([](TRIGGER_INFO &t) { t.startTrigger.type = START_TRIGGER_TYPE_GPI; }),
         RFID_API_PARAM_OUT_OF_RANGE, L"Start Trigger GPI port: 0 is out of range [1-4]"},
        {"GPI stop port 5", withTrigger([](TRIGGER_INFO &t) {
             t.stopTrigger.type = STOP_TRIGGER_TYPE_GPI_WITH_TIMEOUT;
             t.stopTrigger.gpi.port = 5;
         }),
         RFID_API_PARAM_OUT_OF_RANGE, L"Stop Trigger GPI port: 5 is out of range [1-4]"},
        {"handheld trigger on a fixed reader",
         withTrigger([](TRIGGER_INFO &t) { t.startTrigger.type = START_TRIGGER_TYPE_HANDHELD; }),
         RFID_API_FEATURE_NOT_SUPPORTED, L"Handheld trigger is supported only on Handheld Readers"},
        {"unknown stop trigger", withTrigger([](TRIGGER_INFO &t) { t.stopTrigger.type = 9; }),
         RFID_API_PARAM_OUT_OF_RANGE, L"Stop Trigger type: 9 is out of range [0-5]"},
        {"locating without antennas",
         [](RFID_HANDLE32 h) { return RFID_PerformTagLocationing(h, tagId, sizeof tagId, nullptr); },
         RFID_API_PARAM_ERROR, L"Tag Locationing can be performed only on single antenna"},
        {"locating on two antennas",
         [](RFID_HANDLE32 h) {
             // The list itself is valid and each entry asks for locating; having two antennas is
             // the single reason to refuse it.
             ANTENNA_INFO info{twoAntennas, 2, locateTwice};
             return RFID_PerformTagLocationing(h, tagId, sizeof tagId, &info);
         },
         RFID_API_PARAM_ERROR, L"Tag Locationing can be performed only on single antenna"},
        {"locating without a tag ID length",
         [](RFID_HANDLE32 h) {
             // The pointer is good and the length is zero; the next case turns this round, so the
             // two checks are told apart.
             ANTENNA_INFO info{twoAntennas, 1, locateOne};
             return RFID_PerformTagLocationing(h, tagId, 0, &info);
         },
         RFID_API_PARAM_ERROR, L"tagIDLength cannot be zero"},
        {"locating without a tag ID",
         [](RFID_HANDLE32 h) {
             ANTENNA_INFO info{twoAntennas, 1, locateOne};
             return RFID_PerformTagLocationing(h, nullptr, 12, &info);
         },
         RFID_API_PARAM_ERROR, L"pTagID cannot be NULL"},
        {"EAS scan asked to locate",
         [](RFID_HANDLE32 h) {
             // An EAS scan accepts antenna operations, but not this one: locating in the list is
             // refused even though the antenna is valid.
             ANTENNA_INFO info{twoAntennas, 1, locateOne};
             return RFID_PerformNXPEASScan(h, &info, nullptr);
         },
         RFID_API_PARAM_ERROR, L"RFID_PerformNXPEASScan can be used to perform only NXP_EAS_SCAN"},
        {"portal without parameters",
         [](RFID_HANDLE32 h) { return RFID_PerformPortalDirectionality(h, nullptr, nullptr); },
         RFID_API_PARAM_ERROR, L"lpPortalDirectionalityParams cannot be zero"},
        {"portal on a reader without it",
         [](RFID_HANDLE32 h) {
             // These parameters are well formed, so the refusal comes from the capability that
             // Options() leaves off.
             PORTAL_ANTENNA antenna{1, PORTAL_DIRECTION_INPUT};
             PORTAL_SOURCE source{1, 1, &antenna};
             PORTAL_DIRECTIONALITY_PARAMS params{0, 1, &source, 50};
             return RFID_PerformPortalDirectionality(h, &params, nullptr);
         },
         RFID_API_FEATURE_NOT_SUPPORTED, L"Portal directionality is not supported"},
    };
    const RFID_HANDLE32 handle = Connect();
    // Forgets what connecting sent, so the counts at the end cover the refused calls alone.
    m_reader.ClearReceived();
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.call(handle), r.status);
        // Read right after the call, since the next case overwrites the last error.
        const ERROR_INFO info = [&] {
            ERROR_INFO out{};
            RFID_GetLastErrorInfoW(handle, &out);
            return out;
        }();
        EXPECT_EQ(info.statusCode, r.status);
        EXPECT_STREQ(info.vendorMessage, r.detail);
    }
    // Checked once for all cases together: no refused call got as far as adding a ROSpec or
    // changing the reader's configuration.
    EXPECT_EQ(m_reader.CountReceived(Msg::ADD_ROSPEC), 0u);
    EXPECT_EQ(m_reader.CountReceived(Msg::SET_READER_CONFIG), 0u);
}

// A connection of version 0 still starts the inventory although its trigger carries tag event
// settings.
TEST_F(OperationTest, VersionZeroDropsTheTagEventSettingsWithoutComplaint)
{
    const RFID_HANDLE32 handle = Connect(0);
    TAG_EVENT_REPORT_INFO events{TAG_EVENT_REPORT_IMMEDIATE, 0, TAG_EVENT_REPORT_NEVER, 0,
                                 TAG_EVENT_REPORT_NEVER,     0};
    TRIGGER_INFO trigger{};
    trigger.lpTagEventReportInfo = &events;
    ASSERT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, &trigger), RFID_API_SUCCESS);
    // The library clears the pointer in the caller's own trigger. An application that reuses the
    // structure afterwards no longer has the settings in it.
    EXPECT_EQ(trigger.lpTagEventReportInfo, nullptr);
    EXPECT_EQ(RFID_StopInventory(handle), RFID_API_SUCCESS);
}

// Reads with a prefilter for tag 4 and then with a post filter for tag 7, so the second result
// cannot be left over from the first.
TEST_F(OperationTest, PrefiltersAndPostFiltersRestrictTheTagsRead)
{
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent tagRead(handle, TAG_READ_EVENT);
    std::vector<uint8_t> wanted = EpcOfTag(4);

    // A prefilter selects the one tag on every antenna; the others are never singulated.
    PRE_FILTER filter{};
    filter.memoryBank = MEMORY_BANK_EPC;
    filter.pTagPattern = wanted.data();
    // The pattern length is in bits, eight for each EPC byte.
    filter.tagPatternBitCount = static_cast<uint16_t>(wanted.size() * 8);
    // Skips the CRC and PC words, 16 bits each, so that the pattern lines up with the start of the
    // EPC.
    filter.bitOffset = 32;
    filter.filterAction = FILTER_ACTION_STATE_UNAWARE;
    // Tags that do not match are actively unselected, which keeps them out of the rounds.
    filter.filterActionParams.stateUnawareParams.stateUnawareAction =
        STATE_UNAWARE_ACTION_SELECT_ELSE_UNSELECT;
    uint32_t index = 0;
    ASSERT_EQ(RFID_AddPreFilter(handle, 0, &filter, &index), RFID_API_SUCCESS);
    TRIGGER_INFO rounds{};
    // Three rounds and then a stop by the reader itself, so the test can wait for the end and look
    // at everything that was read.
    rounds.stopTrigger.type = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
    rounds.stopTrigger.n = 3;
    rounds.stopTrigger.timeoutMilliseconds = 100000;
    RegisteredEvent stopped(handle, INVENTORY_STOP_EVENT);
    ASSERT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, &rounds), RFID_API_SUCCESS);
    ASSERT_TRUE(stopped.Wait());
    // The stop event has come, so the queue holds the complete result. It is compared as a set
    // because three rounds can read the same tag three times.
    std::multiset<std::string> seen = DrainQueued();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()),
              std::set<std::string>{Hex(wanted.data(), static_cast<uint32_t>(wanted.size()))});
    // The status is not checked: the run has ended by itself, so there may be nothing left to
    // stop.
    RFID_StopInventory(handle);
    // Needed for the second half: with the prefilter still set, tag 7 would not be selected and
    // the post filter would have nothing to match.
    ASSERT_EQ(RFID_DeletePreFilter(handle, 0, 0), RFID_API_SUCCESS);

    // A post filter on tag 7's EPC: every tag is inventoried, only the match reported.
    std::vector<uint8_t> other = EpcOfTag(7);
    // Every mask bit is set, so all bits of the EPC are compared.
    std::vector<uint8_t> mask(other.size(), 0xFF);
    TAG_PATTERN pattern{MEMORY_BANK_EPC, 32,
                        other.data(),    static_cast<uint16_t>(other.size() * 8),
                        mask.data(),     static_cast<uint16_t>(mask.size() * 8)};
    POST_FILTER post{};
    // Pattern B stays null, so A alone decides although the match rule names both.
    post.lpTagPatternA = &pattern;
    post.matchPattern = A_AND_B;
    m_reader.ClearReceived();
    ASSERT_EQ(RFID_PerformInventory(handle, &post, nullptr, &rounds), RFID_API_SUCCESS);
    // The post filter travels to the reader as one AccessSpec, which has to be both added and
    // enabled by the time the start returns.
    EXPECT_EQ(m_reader.CountReceived(Msg::ADD_ACCESSSPEC), 1u);
    EXPECT_EQ(m_reader.CountReceived(Msg::ENABLE_ACCESSSPEC), 1u);
    ASSERT_TRUE(stopped.Wait());
    seen = DrainQueued();
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()),
              std::set<std::string>{Hex(other.data(), static_cast<uint32_t>(other.size()))});
}

// Runs the two operations one after the other on one connection; locating must be stopped before
// the EAS scan may start.
TEST_F(OperationTest, LocatingAndEasScanDeliverTheirData)
{
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent tagRead(handle, TAG_READ_EVENT);
    RegisteredEvent alarm(handle, NXP_EAS_ALARM_EVENT);
    // Different tags get the distance and the EAS bit. The distance 42 is what the located records
    // must bring back.
    m_reader.Tags().Access(2, [](sim::Gen2Tag &tag) { tag.SetRelativeDistance(42); });
    m_reader.Tags().Access(5, [](sim::Gen2Tag &tag) { tag.SetEas(true); });

    std::vector<uint8_t> target = EpcOfTag(2);
    // Locating takes exactly one antenna, and its entry must ask for LOCATE_TAG.
    uint16_t antenna[] = {1};
    uint32_t locate[] = {LOCATE_TAG};
    ANTENNA_INFO one{antenna, 1, locate};
    ASSERT_EQ(RFID_PerformTagLocationing(handle, target.data(), static_cast<uint32_t>(target.size()), &one),
              RFID_API_SUCCESS);
    // Only the tag asked for is located, and its records carry its distance.
    TAG_DATA *tag = RFID_AllocateTag(handle);
    int located = 0;
    // Waits only when the queue is empty, and ends after three records or when a wait lapses. The
    // check after the loops tells the two apart.
    while (located < 3 && tagRead.Wait())
        while (located < 3 && RFID_GetReadTag(handle, tag) == RFID_API_SUCCESS) {
            EXPECT_EQ(Hex(tag->epc, tag->epcLength),
                      Hex(target.data(), static_cast<uint32_t>(target.size())));
            // ASSERT, because the next line reads through the pointer.
            ASSERT_NE(tag->location, nullptr);
            EXPECT_EQ(tag->location->relativeDistance, 42);
            ++located;
        }
    EXPECT_EQ(located, 3);
    RFID_DeallocateTag(handle, tag);
    EXPECT_EQ(RFID_StopTagLocationing(handle), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_StopTagLocationing(handle), RFID_API_NO_LOCATING_IN_PROGRESS);

    ASSERT_EQ(RFID_PerformNXPEASScan(handle, nullptr, nullptr), RFID_API_SUCCESS);
    ASSERT_TRUE(alarm.Wait());
    NXP_EAS_ALARM_DATA data{};
    EXPECT_EQ(RFID_GetEventData(handle, NXP_EAS_ALARM_EVENT, &data), RFID_API_SUCCESS);
    // No antenna list was given, so the alarm may come from any antenna; the test asks only that
    // one is named.
    EXPECT_NE(data.antennaId, 0u);
    EXPECT_EQ(RFID_StopNXPEASScan(handle), RFID_API_SUCCESS);
    EXPECT_EQ(RFID_StopNXPEASScan(handle), RFID_API_NO_EAS_SCAN_IN_PROGRESS);
}

// Queues tags with a finished run and purges them, then looks at both sides: the request the
// reader got and the queue the application reads.
TEST_F(OperationTest, PurgeEmptiesTheQueueAndTellsTheReader)
{
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent tagRead(handle, TAG_READ_EVENT);
    TRIGGER_INFO rounds{};
    rounds.stopTrigger.type = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
    rounds.stopTrigger.n = 1;
    rounds.stopTrigger.timeoutMilliseconds = 100000;
    RegisteredEvent stopped(handle, INVENTORY_STOP_EVENT);
    ASSERT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, &rounds), RFID_API_SUCCESS);
    // The stop comes first so that no late report can refill the queue after the purge. The wait
    // for a tag then proves that there was something to purge.
    ASSERT_TRUE(stopped.Wait());
    ASSERT_TRUE(tagRead.Wait());
    m_reader.ClearReceived();
    EXPECT_EQ(RFID_PurgeTags(handle), RFID_API_SUCCESS);
    std::size_t purges = 0;
    // The purge is found by its name in the message text, and exactly one such message may have
    // been sent since the clearing above.
    for (const sim::ReceivedMessage &message : m_reader.Received())
        purges += message.text.find("QUON_PURGE_TAGS") != std::string::npos ? 1 : 0;
    EXPECT_EQ(purges, 1u);
    TAG_DATA *tag = RFID_AllocateTag(handle);
    EXPECT_EQ(RFID_GetReadTag(handle, tag), RFID_API_NO_TAGS_READ);
    RFID_DeallocateTag(handle, tag);
}

// Takes over the fast timing of Options() and replaces the capabilities as a whole with the
// handheld profile.
sim::EmulatorOptions HandheldOptions()
{
    sim::EmulatorOptions options = Options();
    options.capabilities = *sim::ProfileCapabilities("handheld");
    options.timeScale = 0.02;
    return options;
}

// Runs the inherited fixture on an emulated handheld; the options must go through the base
// constructor because the emulator is built there.
class HandheldTest : public OperationTest {
protected:
    HandheldTest() : OperationTest(HandheldOptions()) {}
};

// Pulls and releases the trigger by switching GPI port 1 of the emulator: high stands for pressed,
// low for released.
TEST_F(HandheldTest, TheTriggerStartsAndStopsAnInventory)
{
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent started(handle, INVENTORY_START_EVENT);
    RegisteredEvent stopped(handle, INVENTORY_STOP_EVENT);
    RegisteredEvent tagRead(handle, TAG_READ_EVENT);
    TRIGGER_INFO trigger{};
    trigger.startTrigger.type = START_TRIGGER_TYPE_HANDHELD;
    trigger.startTrigger.handheldEvent = HANDHELD_TRIGGER_PRESSED;
    trigger.stopTrigger.type = STOP_TRIGGER_TYPE_HANDHELD_WITH_TIMEOUT;
    trigger.stopTrigger.handheldEvent = HANDHELD_TRIGGER_RELEASED;
    trigger.stopTrigger.timeoutMilliseconds = 0;
    // Reports each tag on its own, so that one arrives while the trigger is held instead of with
    // the end of the run.
    trigger.tagsPerReport = 1;
    // The trigger begins released, so that raising the port later counts as a press.
    m_reader.SetGpi(1, false);
    ASSERT_EQ(RFID_PerformInventory(handle, nullptr, nullptr, &trigger), RFID_API_SUCCESS);
    EXPECT_EQ(m_reader.CountReceived(Msg::START_ROSPEC), 0u) << "the trigger starts it";
    m_reader.SetGpi(1, true);
    EXPECT_TRUE(started.Wait());
    EXPECT_TRUE(tagRead.Wait()) << "tags are read while the trigger is held";
    m_reader.SetGpi(1, false);
    EXPECT_TRUE(stopped.Wait());
    // Succeeds although the run has already stopped: the inventory stays armed for the next press
    // until the application ends it.
    EXPECT_EQ(RFID_StopInventory(handle), RFID_API_SUCCESS);
}

// The fixed reader with portal directionality switched on, which the base fixture leaves off.
class PortalTest : public OperationTest {
protected:
    PortalTest() : OperationTest(Options(true)) {}
};

TEST_F(PortalTest, APortalRunReportsTheTagsCrossingFromInputToOutput)
{
    const RFID_HANDLE32 handle = Connect();
    RegisteredEvent tagRead(handle, TAG_READ_EVENT);
    // Hidden on antennas 2 to 4, tag 0 can at first be read only on antenna 1, the input side.
    m_reader.Tags().Access(0, [](sim::Gen2Tag &tag) {
        tag.SetHidden(2);
        tag.SetHidden(3);
        tag.SetHidden(4);
    });
    PORTAL_ANTENNA antennas[] = {{1, PORTAL_DIRECTION_INPUT}, {2, PORTAL_DIRECTION_OUTPUT}};
    // One source with the number 7, made of two antennas; the number is what the crossing event
    // must carry.
    PORTAL_SOURCE source{7, 2, antennas};
    PORTAL_DIRECTIONALITY_PARAMS params{0, 1, &source, 50};
    ASSERT_EQ(RFID_PerformPortalDirectionality(handle, &params, nullptr), RFID_API_SUCCESS);
    // Reading all the tags makes sure that tag 0 was seen at the input before it moves. Without
    // that there would be no crossing to report, so the result itself is not needed.
    DrainUntil(tagRead, kTags);
    // Moves the tag from antenna 1 to antenna 2, that is from input to output.
    m_reader.Tags().Access(0, [](sim::Gen2Tag &tag) {
        tag.SetHidden(1);
        tag.SetVisible(2, -50);
    });
    // The crossing comes with one of the next reads of the tag.
    TAG_DATA *tag = RFID_AllocateTag(handle);
    bool crossed = false;
    // The inner loop empties the queue and counts the reads, and the outer one waits for more. The
    // search ends with the crossing, after about 20000 reads, or when a wait lapses, so a crossing
    // that is never reported fails the test instead of looping forever.
    for (int reads = 0; !crossed && reads < 20000 && tagRead.Wait();)
        for (; !crossed && RFID_GetReadTag(handle, tag) == RFID_API_SUCCESS; ++reads)
            crossed = tag->portalEvents != nullptr && tag->portalEvents->count > 0 &&
                      tag->portalEvents->entries[0].sourceId == 7 && tag->antennaId == 2;
    EXPECT_TRUE(crossed);
    RFID_DeallocateTag(handle, tag);
    EXPECT_EQ(RFID_StopPortalDirectionality(handle), RFID_API_SUCCESS);
    // Stopping switched portal directionality off on the reader again.
    EXPECT_GE(m_reader.CountReceived(Msg::SET_READER_CONFIG), 2u);
}

// This reader supports portal runs, so the call gets past the capability check and is refused for
// its parameters.
TEST_F(PortalTest, ParametersTheReaderCannotTakeAreRefusedBeforeSending)
{
    const RFID_HANDLE32 handle = Connect();
    PORTAL_ANTENNA antennas[] = {{1, PORTAL_DIRECTION_INPUT}};
    PORTAL_SOURCE source{7, 1, antennas};
    // The leading 2 is the mode, the one value out of range here; the source and its antenna are
    // valid.
    PORTAL_DIRECTIONALITY_PARAMS params{2, 1, &source, 50};
    m_reader.ClearReceived();
    EXPECT_EQ(RFID_PerformPortalDirectionality(handle, &params, nullptr), RFID_API_PARAM_ERROR);
    ERROR_INFO info{};
    RFID_GetLastErrorInfoW(handle, &info);
    EXPECT_STREQ(info.vendorMessage, L"Portal directionality parameters: mode out of range");
    // Portal parameters go to the reader before the ROSpec, so a refusal that came too late would
    // show up here first.
    EXPECT_EQ(m_reader.CountReceived(Msg::SET_READER_CONFIG), 0u);
    EXPECT_EQ(m_reader.CountReceived(Msg::ADD_ROSPEC), 0u);
}

} // namespace
} // namespace rfidlink::api::testing
