// ROSpecs against the emulator: every ADD_ROSPEC the session builds (each
// trigger, antenna lists, prefilters, singulation, report fields, vendor
// parameters) is accepted and its decoded fields are those of the inputs;
// the bytes decode and encode back unchanged; refusals map to statuses; the
// enable, start, disable and delete commands; the GPI trigger ports.
#include "llrp/codec/codec.h"
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"
#include "llrp/vendor_types.h"
#include "llrp_vendor/vendor_types.h"
#include "sim/reader_emulator.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace rfidlink::llrp::testing {
namespace {

namespace VendorField = vendor::VendorField;
namespace VendorParam = vendor::VendorParam;

// Copies the element's values into a vector so that a test can compare them with an expected list
// and print both on a mismatch. The copy also stays valid after the element is gone, which the
// span would not.
std::vector<uint16_t> U16s(const Element &element, Field field)
{
    std::span<const uint16_t> values = element.U16s(field);
    return {values.begin(), values.end()};
}

// Turns a missing child into a test failure instead of a null dereference. The lookups in these
// tests are chained, as in Get(Get(a).Child(...)).Child(...), so a missing parameter is reported
// here and the chain goes on with an empty element. Later failures in the same test may therefore
// follow from the first one reported.
const Element &Get(const Element *element)
{
    EXPECT_NE(element, nullptr);
    // Static, because the returned reference has to outlive the call.
    static const Message empty(Msg::ADD_ROSPEC);
    return element ? *element : empty;
}

// The reader's side of one test: the emulator, the ADD_ROSPEC messages it
// decoded and the GPI port commands it received.
class RoSpecTest : public SessionTest {
protected:
    // Starts an emulator with the given capabilities and opens the session to it. The hook must be
    // in the options before they are moved into the emulator. An ASSERT that fails here leaves
    // only this function, so the calling test goes on. m_added is not cleared on a second
    // Connect(), which is why LastAdded() looks at the newest entry.
    void Connect(sim::Capabilities caps = {})
    {
        sim::EmulatorOptions options;
        options.capabilities = std::move(caps);
        options.onReceived = [this](const Message &message) {
            std::lock_guard lock(m_lock);
            // The hook only borrows the message, so a clone is kept for the test to read after the
            // hook has returned.
            if (message.Is(Msg::ADD_ROSPEC))
                m_added.push_back(message.Clone());
            if (message.Is(Msg::SET_READER_CONFIG))
                for (const Element &gpi : message.Children(Param::GPIPortCurrentState))
                    m_gpiCommands.emplace_back(gpi.Get<uint16_t>(Field::GPIPortNum),
                                               gpi.Get<bool>(Field::Config));
            m_changed.notify_all();
        };
        m_reader = std::make_unique<sim::ReaderEmulator>(std::move(options));
        ASSERT_TRUE(m_reader->Start());
        ASSERT_EQ(Session().openConnection("127.0.0.1", m_reader->Port()), RFID_API_SUCCESS);
        // Commands recorded while the connection was being opened are dropped, so a test compares
        // only those sent after Connect().
        std::lock_guard lock(m_lock);
        m_gpiCommands.clear();
    }
    // The last ADD_ROSPEC, passed through the project's encoder and the
    // decoder that knows the vendor types; the bytes must survive both.
    Message LastAdded()
    {
        // Returns a freshly decoded message that the caller owns. Child() yields pointers into
        // that message, so a test must keep it in a variable for as long as it uses any element
        // found in it.
        std::lock_guard lock(m_lock);
        if (m_added.empty()) {
            // ADD_FAILURE does not end the function, so a message without children is returned,
            // and the caller's Get() reports what it lacks.
            ADD_FAILURE() << "no ADD_ROSPEC received";
            return Message(Msg::ADD_ROSPEC);
        }
        std::vector<uint8_t> frame;
        ErrorDetails error = Encode(m_added.back(), frame);
        EXPECT_TRUE(error.ok()) << error.text;
        Message decoded;
        error = Decode(frame, decoded, llrp_vendor::StandardAndVendorRegistry());
        EXPECT_TRUE(error.ok()) << error.text;
        std::vector<uint8_t> again;
        EXPECT_TRUE(Encode(decoded, again).ok());
        // Comparing the second frame with the first shows a field or parameter that the decoder
        // dropped or changed, even if no test looks at it by name.
        EXPECT_EQ(again, frame);
        return decoded;
    }
    std::size_t AddsReceived()
    {
        std::lock_guard lock(m_lock);
        return m_added.size();
    }
    // The emulator logs a message before the hook records it, so a wait for
    // what the hook records waits on the hook.
    bool WaitForGpiCommands(std::size_t count)
    {
        // The predicate is checked before the first wait, so commands that came earlier count too.
        // The result is false if fewer than count commands have arrived after five seconds. More
        // than count also ends the wait, so a test still compares the whole list afterwards.
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 5s, [&] { return m_gpiCommands.size() >= count; });
    }
    std::vector<std::pair<uint16_t, bool>> GpiCommands()
    {
        // Hands out a copy made under the lock, because the hook may append to the list while the
        // test is comparing.
        std::lock_guard lock(m_lock);
        return m_gpiCommands;
    }
    // Adds a ROSpec through the session and leaves the ID it was given in m_id, which the tests
    // then use for enable and delete. An empty tagId is passed as a null pointer with length zero,
    // meaning no tag is singled out. Each call overwrites m_id, so a test that needs an earlier ID
    // must save it first.
    RFID_STATUS Add(const ANTENNA_INFO *antennas, const TRIGGER_INFO *triggers,
                    const std::vector<uint8_t> &tagId = {}, Operation operation = Operation::Inventory)
    {
        return Session().roSpecs().addROSpec(m_id, antennas, triggers, tagId.empty() ? nullptr : tagId.data(),
                                             static_cast<uint32_t>(tagId.size()),
                                             static_cast<uint32_t>(operation));
    }
    void SetFieldMask(uint16_t mask)
    {
        m_global.SetVersion(1); // a caller of the base API always gets every field
        // Starts from the default settings so that the field mask is the only one that differs.
        TAG_STORAGE_SETTINGS settings = events::CEventManager::DefaultTagStorageSettings();
        settings.tagFieldMask = mask;
        Events().SetTagStorageSettings(settings);
    }

    // Created by Connect(). A test that needs a different reader for each case closes the session,
    // resets this pointer and connects again.
    std::unique_ptr<sim::ReaderEmulator> m_reader;
    // The ROSpec ID written by the latest Add().
    uint32_t m_id = 0;
    std::mutex m_lock; // guards the two below
    std::condition_variable m_changed;
    std::vector<Message> m_added;
    std::vector<std::pair<uint16_t, bool>> m_gpiCommands;
};

// Builds a trigger record with one tag per report. Value initialisation leaves the other fields
// zero and the pointers null, so a case fills in only the values its trigger types need.
TRIGGER_INFO Triggers(uint32_t startType, uint32_t stopType)
{
    TRIGGER_INFO info{};
    info.startTrigger.type = startType;
    info.stopTrigger.type = stopType;
    info.tagsPerReport = 1;
    return info;
}

// With neither antennas nor triggers given, the ROSpec must hold the defaults: null start and stop
// triggers, and antenna ID 0, which LLRP reads as every antenna.
TEST_F(RoSpecTest, PlainInventoryCoversAllAntennasWithTheReadersOwnSettings)
{
    Connect();
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    const Message added = LastAdded();
    const Element &spec = Get(added.Child(Param::ROSpec));
    EXPECT_EQ(spec.Get<uint32_t>(Field::ROSpecID), m_id);
    EXPECT_EQ(Session().core().currentROSpecId(), m_id);
    EXPECT_EQ(spec.Get<uint8_t>(Field::Priority), 0);
    EXPECT_EQ(spec.Get<uint8_t>(Field::CurrentState), 0);
    const Element &boundary = Get(spec.Child(Param::ROBoundarySpec));
    EXPECT_EQ(Get(boundary.Child(Param::ROSpecStartTrigger)).Get<uint8_t>(Field::ROSpecStartTriggerType), 0);
    EXPECT_EQ(Get(boundary.Child(Param::ROSpecStopTrigger)).Get<uint8_t>(Field::ROSpecStopTriggerType), 0);
    // The AISpec has a stop trigger of its own besides the one in the boundary spec. Both must be
    // null (type 0), or the inventory would end by itself.
    const Element &ai = Get(spec.Child(Param::AISpec));
    EXPECT_EQ(U16s(ai, Field::AntennaIDs), std::vector<uint16_t>{0});
    EXPECT_EQ(Get(ai.Child(Param::AISpecStopTrigger)).Get<uint8_t>(Field::AISpecStopTriggerType), 0);
    const Element &inventory = Get(ai.Child(Param::InventoryParameterSpec));
    EXPECT_EQ(inventory.Get<uint8_t>(Field::ProtocolID), 1);
    // No child means no AntennaConfiguration. The reader then runs the inventory with the settings
    // it already has.
    EXPECT_EQ(inventory.ChildCount(), 0u);
    const Element &report = Get(spec.Child(Param::ROReportSpec));
    // Report trigger 2 is LLRP's "N tags or end of ROSpec", so together with N = 1 each tag is
    // reported as it is read, and anything left over is sent when the ROSpec ends.
    EXPECT_EQ(report.Get<uint8_t>(Field::ROReportTrigger), 2);
    EXPECT_EQ(report.Get<uint16_t>(Field::N), 1);
    EXPECT_FALSE(m_data.triggeredStart.load());
    EXPECT_EQ(Session().core().tagsPerReport(), 1u);
}

// One trigger case: the trigger record and what the ROSpec must then hold.
struct TriggerCase {
    const char *name;
    TRIGGER_INFO triggers;
    bool triggeredStart;
    // Receives the ROSpec's boundary spec and the AISpec's stop trigger, because a stop condition
    // ends up in one or the other depending on its type.
    std::function<void(const Element &boundary, const Element &aiStop)> check;
};

// Each case fills a trigger record, adds the ROSpec and inspects the decoded triggers. The third
// thing checked is the session's triggeredStart flag, which must be set for the periodic, GPI and
// handheld starts and clear for the immediate ones.
TEST_F(RoSpecTest, EveryTriggerTypeIsCarriedAsTheReaderExpects)
{
    // Static, so that the lambda can use it without a capture and the pointer stored in the
    // trigger record is still valid when the ROSpec is added. The third value is the day of the
    // week and the fourth the day of the month, so this is 1 January 2027, 00:00:01.500.
    static SYSTEMTIME startTime{2027, 1, 5, 1, 0, 0, 1, 500};
    std::vector<TriggerCase> cases;
    // Makes the record from the two types, lets fill set the values that belong to them and stores
    // the case. The lambdas run at different times: fill at once, check only after the ROSpec has
    // come back from the emulator.
    auto add = [&](const char *name, uint32_t start, uint32_t stop, auto fill, bool triggered, auto check) {
        TriggerCase c{name, Triggers(start, stop), triggered, check};
        fill(c.triggers);
        cases.push_back(std::move(c));
    };
    add(
        "periodic with a start time", kStartPeriodic, kStopNone,
        [](TRIGGER_INFO &t) {
            t.startTrigger.period = 1000;
            t.startTrigger.startTime = &startTime;
        },
        true,
        [](const Element &boundary, const Element &) {
            const Element &start = Get(boundary.Child(Param::ROSpecStartTrigger));
            EXPECT_EQ(start.Get<uint8_t>(Field::ROSpecStartTriggerType), 2);
            const Element &periodic = Get(start.Child(Param::PeriodicTriggerValue));
            // The start time travels as a UTC timestamp, so the offset stays zero. 1 January 2027
            // is 1798761600 seconds after the Unix epoch; with the 1.5 seconds added that makes
            // 1798761601500000 microseconds.
            EXPECT_EQ(periodic.Get<uint32_t>(Field::Offset), 0u);
            EXPECT_EQ(periodic.Get<uint32_t>(Field::Period), 1000u);
            // 2027-01-01 00:00:01.500 UTC
            EXPECT_EQ(Get(periodic.Child(Param::UTCTimestamp)).Get<uint64_t>(Field::Microseconds),
                      1798761601500000ull);
        });
    add(
        "GPI start", kStartGPI, kStopNone,
        [](TRIGGER_INFO &t) {
            t.startTrigger.gpi.port = 2;
            t.startTrigger.gpi.gpiEvent = 1;
        },
        true,
        [](const Element &boundary, const Element &) {
            const Element &start = Get(boundary.Child(Param::ROSpecStartTrigger));
            EXPECT_EQ(start.Get<uint8_t>(Field::ROSpecStartTriggerType), 3);
            const Element &gpi = Get(start.Child(Param::GPITriggerValue));
            EXPECT_EQ(gpi.Get<uint16_t>(Field::GPIPortNum), 2);
            EXPECT_TRUE(gpi.Get<bool>(Field::GPIEvent));
            // A start trigger has no time-out to carry, so the field must be zero.
            EXPECT_EQ(gpi.Get<uint32_t>(Field::Timeout), 0u);
        });
    // LLRP has no handheld trigger. It is sent as a GPI trigger on port 1, with handheldEvent as
    // the level to wait for, so event 0 must arrive as false.
    add(
        "handheld start", kStartHandheld, kStopNone,
        [](TRIGGER_INFO &t) { t.startTrigger.handheldEvent = 0; }, true,
        [](const Element &boundary, const Element &) {
            const Element &start = Get(boundary.Child(Param::ROSpecStartTrigger));
            EXPECT_EQ(start.Get<uint8_t>(Field::ROSpecStartTriggerType), 3);
            const Element &gpi = Get(start.Child(Param::GPITriggerValue));
            EXPECT_EQ(gpi.Get<uint16_t>(Field::GPIPortNum), 1);
            EXPECT_FALSE(gpi.Get<bool>(Field::GPIEvent));
        });
    // A duration is the one stop condition here that sits in the ROSpec's boundary spec. The
    // AISpec's own stop trigger stays null.
    add(
        "duration stop", kStartImmediate, kStopDuration,
        [](TRIGGER_INFO &t) { t.stopTrigger.duration = 500; }, false,
        [](const Element &boundary, const Element &aiStop) {
            const Element &stop = Get(boundary.Child(Param::ROSpecStopTrigger));
            EXPECT_EQ(stop.Get<uint8_t>(Field::ROSpecStopTriggerType), 1);
            EXPECT_EQ(stop.Get<uint32_t>(Field::DurationTriggerValue), 500u);
            EXPECT_EQ(aiStop.Get<uint8_t>(Field::AISpecStopTriggerType), 0);
        });
    // A GPI stop is the other way round: it goes into the AISpec, whose GPI trigger carries the
    // time-out, and the ROSpec's stop trigger stays null.
    add(
        "GPI stop with time-out", kStartImmediate, kStopGPIWithTimeout,
        [](TRIGGER_INFO &t) {
            t.stopTrigger.gpi.port = 3;
            t.stopTrigger.gpi.gpiEvent = 0;
            t.stopTrigger.timeoutMilliseconds = 700;
        },
        false,
        [](const Element &boundary, const Element &aiStop) {
            EXPECT_EQ(
                Get(boundary.Child(Param::ROSpecStopTrigger)).Get<uint8_t>(Field::ROSpecStopTriggerType), 0);
            EXPECT_EQ(aiStop.Get<uint8_t>(Field::AISpecStopTriggerType), 2);
            const Element &gpi = Get(aiStop.Child(Param::GPITriggerValue));
            EXPECT_EQ(gpi.Get<uint16_t>(Field::GPIPortNum), 3);
            EXPECT_FALSE(gpi.Get<bool>(Field::GPIEvent));
            EXPECT_EQ(gpi.Get<uint32_t>(Field::Timeout), 700u);
        });
    // The handheld stop uses the same AISpec trigger as the GPI stop, again with port 1 in place
    // of a port chosen by the application.
    add(
        "handheld stop", kStartImmediate, kStopHandheldWithTimeout,
        [](TRIGGER_INFO &t) {
            t.stopTrigger.handheldEvent = 1;
            t.stopTrigger.timeoutMilliseconds = 300;
        },
        false,
        [](const Element &, const Element &aiStop) {
            EXPECT_EQ(aiStop.Get<uint8_t>(Field::AISpecStopTriggerType), 2);
            const Element &gpi = Get(aiStop.Child(Param::GPITriggerValue));
            EXPECT_EQ(gpi.Get<uint16_t>(Field::GPIPortNum), 1);
            EXPECT_TRUE(gpi.Get<bool>(Field::GPIEvent));
            EXPECT_EQ(gpi.Get<uint32_t>(Field::Timeout), 300u);
        });
    // For a tag observation n is a number of tags and goes into NumberOfTags. The N-attempts stop
    // uses the same parameter but another trigger type and another field.
    add(
        "tag observation", kStartImmediate, kStopTagObservation,
        [](TRIGGER_INFO &t) {
            t.stopTrigger.n = 5;
            t.stopTrigger.timeoutMilliseconds = 900;
        },
        false,
        [](const Element &, const Element &aiStop) {
            EXPECT_EQ(aiStop.Get<uint8_t>(Field::AISpecStopTriggerType), 3);
            const Element &obs = Get(aiStop.Child(Param::TagObservationTrigger));
            EXPECT_EQ(obs.Get<uint8_t>(Field::TriggerType), 0);
            EXPECT_EQ(obs.Get<uint16_t>(Field::NumberOfTags), 5);
            EXPECT_EQ(obs.Get<uint32_t>(Field::Timeout), 900u);
        });

    Connect();
    for (const TriggerCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Add(nullptr, &c.triggers), RFID_API_SUCCESS);
        const Message added = LastAdded();
        const Element &spec = Get(added.Child(Param::ROSpec));
        const Element &ai = Get(spec.Child(Param::AISpec));
        c.check(Get(spec.Child(Param::ROBoundarySpec)), Get(ai.Child(Param::AISpecStopTrigger)));
        EXPECT_EQ(m_data.triggeredStart.load(), c.triggeredStart);
        // Removes the ROSpec before the next case, so the reader holds one at a time and the next
        // triggeredStart value comes from its own case.
        ASSERT_EQ(Session().roSpecs().deleteROSpec(m_id), RFID_API_SUCCESS);
    }
}

// Some models count the attempts of all antennas together, so n has to be multiplied by the number
// of antennas in use to give each antenna its n attempts. The other models take n as it is.
TEST_F(RoSpecTest, NAttemptsCountOnEveryAntennaOnlyForTheFamilyThatCountsThemTogether)
{
    struct Case {
        uint32_t model;
        std::vector<uint16_t> list; // empty: every antenna, counted as the reader reports them connected
        uint16_t unplugged;         // an antenna pulled out first (0: none)
        uint16_t expected;
        std::vector<uint16_t> aiAntennas;
    };
    // All cases ask for n = 3. Model 7000 with two listed antennas gives 3 x 2 = 6, and 7100 on
    // all four gives 3 x 4 = 12. On 7400 one of the four is unplugged, which leaves 3 x 3 = 9.
    // Model 5100 stays at 3 with a list and without one.
    const Case cases[] = {
        {7000, {1, 2}, 0, 6, {1, 2}}, {5100, {1, 2}, 0, 3, {1, 2}}, {7100, {}, 0, 12, {0}},
        {7400, {}, 3, 9, {0}},        {5100, {}, 0, 3, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        sim::Capabilities caps;
        caps.model = c.model;
        Connect(caps);
        // Done after the connection is open, so the expected 9 can come only from the antenna
        // state at the time the ROSpec is built, not from a count remembered at connect.
        if (c.unplugged != 0) {
            ASSERT_TRUE(m_reader->SetAntennaConnected(c.unplugged, false));
        }
        // ANTENNA_INFO points to a list that is not const, so the case's list is copied. The copy
        // must live until Add() returns.
        std::vector<uint16_t> list = c.list;
        ANTENNA_INFO antennas{list.data(), static_cast<uint32_t>(list.size()), nullptr};
        TRIGGER_INFO triggers = Triggers(kStartImmediate, kStopNAttempts);
        triggers.stopTrigger.n = 3;
        triggers.stopTrigger.timeoutMilliseconds = 400;
        ASSERT_EQ(Add(list.empty() ? nullptr : &antennas, &triggers), RFID_API_SUCCESS);
        const Message added = LastAdded();
        const Element &ai = Get(Get(added.Child(Param::ROSpec)).Child(Param::AISpec));
        EXPECT_EQ(U16s(ai, Field::AntennaIDs), c.aiAntennas);
        const Element &obs = Get(Get(ai.Child(Param::AISpecStopTrigger)).Child(Param::TagObservationTrigger));
        // Trigger type 2 makes the number count attempts, so it is read from NumberOfAttempts
        // rather than NumberOfTags.
        EXPECT_EQ(obs.Get<uint8_t>(Field::TriggerType), 2);
        EXPECT_EQ(obs.Get<uint16_t>(Field::NumberOfAttempts), c.expected);
        EXPECT_EQ(obs.Get<uint32_t>(Field::Timeout), 400u);
        // The session is closed while its reader still runs. Only then is the emulator destroyed,
        // and the next case connects to a new one with another model.
        CloseSession();
        m_reader.reset();
    }
}

// The tag field mask picks the optional fields of a tag report. PC and CRC do not sit in the
// selector itself but in its C1G2 memory selector, so they are checked there.
TEST_F(RoSpecTest, ReportFieldsFollowTheTagFieldMask)
{
    struct Case {
        uint16_t mask;
        bool antenna, firstSeen, lastSeen, rssi, seenCount, channel, pc, crc;
    };
    // Each of the eight flags is expected on in two cases and off in the other two, so a flag that
    // is stuck at one value or swapped with another shows up.
    const Case cases[] = {
        {TAG_FIELD_PEAK_RSSI, false, false, false, true, false, false, false, false},
        {TAG_FIELD_ALL, true, true, true, true, true, true, true, true},
        {TAG_FIELD_ANTENNA_ID | TAG_FIELD_LAST_SEEN_TIME_STAMP | TAG_FIELD_CRC, true, false, true, false,
         false, false, false, true},
        {TAG_FIELD_FIRST_SEEN_TIME_STAMP | TAG_FIELD_TAG_SEEN_COUNT | TAG_FIELD_PC | TAG_FIELD_CHANNEL_INDEX,
         false, true, false, false, true, true, true, false},
    };
    Connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        SetFieldMask(c.mask);
        TRIGGER_INFO triggers = Triggers(kStartImmediate, kStopNone);
        triggers.tagsPerReport = 25;
        ASSERT_EQ(Add(nullptr, &triggers), RFID_API_SUCCESS);
        EXPECT_EQ(Session().core().tagsPerReport(), 25u);
        const Message added = LastAdded();
        const Element &report = Get(Get(added.Child(Param::ROSpec)).Child(Param::ROReportSpec));
        EXPECT_EQ(report.Get<uint16_t>(Field::N), 25);
        const Element &selector = Get(report.Child(Param::TagReportContentSelector));
        // The ROSpec and AccessSpec IDs are asked for whatever the mask says, while the spec index
        // and the inventory parameter spec ID are left out.
        EXPECT_TRUE(selector.Get<bool>(Field::EnableROSpecID));
        EXPECT_FALSE(selector.Get<bool>(Field::EnableSpecIndex));
        EXPECT_FALSE(selector.Get<bool>(Field::EnableInventoryParameterSpecID));
        EXPECT_TRUE(selector.Get<bool>(Field::EnableAccessSpecID));
        EXPECT_EQ(selector.Get<bool>(Field::EnableAntennaID), c.antenna);
        EXPECT_EQ(selector.Get<bool>(Field::EnableFirstSeenTimestamp), c.firstSeen);
        EXPECT_EQ(selector.Get<bool>(Field::EnableLastSeenTimestamp), c.lastSeen);
        EXPECT_EQ(selector.Get<bool>(Field::EnablePeakRSSI), c.rssi);
        EXPECT_EQ(selector.Get<bool>(Field::EnableTagSeenCount), c.seenCount);
        EXPECT_EQ(selector.Get<bool>(Field::EnableChannelIndex), c.channel);
        const Element &memory = Get(selector.Child(Param::C1G2EPCMemorySelector));
        EXPECT_EQ(memory.Get<bool>(Field::EnablePCBits), c.pc);
        EXPECT_EQ(memory.Get<bool>(Field::EnableCRC), c.crc);
        ASSERT_EQ(Session().roSpecs().deleteROSpec(m_id), RFID_API_SUCCESS);
    }
}

// With tag events, the reader reports when tags appear, vanish or change visibility instead of
// after a number of tags. The emulator needs the vendor capabilities here, because the request is
// carried in vendor parameters.
TEST_F(RoSpecTest, TagEventReportingAsksForEventsWithTheModeratedTimeOutsOfModeratedEvents)
{
    sim::Capabilities caps;
    caps.vendor = sim::VendorCapabilities{};
    Connect(caps);
    m_global.SetVersion(1);
    SetFieldMask(TAG_FIELD_PEAK_RSSI);
    // Three pairs of mode and time-out: new tag, tag invisible, visibility change. The three modes
    // differ and each has a time-out set, so the test can tell which time-outs are passed on.
    TAG_EVENT_REPORT_INFO events{kTagEventModerated, 1500, kTagEventImmediate, 2500, kTagEventNever, 3500};
    TRIGGER_INFO triggers = Triggers(kStartImmediate, kStopNone);
    triggers.tagsPerReport = 10;
    triggers.lpTagEventReportInfo = &events;
    ASSERT_EQ(Add(nullptr, &triggers), RFID_API_SUCCESS);
    const Message added = LastAdded();
    const Element &report = Get(Get(added.Child(Param::ROSpec)).Child(Param::ROReportSpec));
    // Event reporting overrides the ten tags per report asked for above: the report trigger is
    // none (0) and N is zero.
    EXPECT_EQ(report.Get<uint8_t>(Field::ROReportTrigger), 0);
    EXPECT_EQ(report.Get<uint16_t>(Field::N), 0);
    const Element &selector = Get(report.Child(Param::TagReportContentSelector));
    // The mask asked only for the peak RSSI. Antenna and both time stamps must be on all the same
    // when events are reported.
    EXPECT_TRUE(selector.Get<bool>(Field::EnableAntennaID));
    EXPECT_TRUE(selector.Get<bool>(Field::EnableFirstSeenTimestamp));
    EXPECT_TRUE(selector.Get<bool>(Field::EnableLastSeenTimestamp));
    EXPECT_EQ(Get(report.Child(VendorParam::QuonTagReportMode)).Get<uint8_t>(VendorField::ReportFormat), 2);
    const Element &selectorEvents = Get(report.Child(VendorParam::QuonTagEventSelector));
    // The modes arrive as 2 for moderated, 1 for immediate and 0 for never. Only the moderated
    // event keeps its time-out of 1500; the 2500 and 3500 given with the other two must be sent as
    // 0.
    EXPECT_EQ(selectorEvents.Get<uint8_t>(VendorField::ReportNewTagEvent), 2);
    EXPECT_EQ(selectorEvents.Get<uint16_t>(VendorField::NewTagEventModeratedTimeout), 1500);
    EXPECT_EQ(selectorEvents.Get<uint8_t>(VendorField::ReportTagInvisibleEvent), 1);
    EXPECT_EQ(selectorEvents.Get<uint16_t>(VendorField::TagInvisibleEventModeratedTimeout), 0);
    EXPECT_EQ(selectorEvents.Get<uint8_t>(VendorField::ReportTagVisibilityChangeEvent), 0);
    EXPECT_EQ(selectorEvents.Get<uint16_t>(VendorField::TagVisibilityChangeEventModeratedTimeout), 0);
}

// One prefilter as the application adds it.
PRE_FILTER Prefilter(uint32_t bank, const uint8_t *pattern, uint16_t bits, uint16_t offset, uint32_t action)
{
    PRE_FILTER filter{};
    filter.memoryBank = bank;
    // The field of the C structure is not const, hence the cast. The filter only points to the
    // caller's bytes, so the pattern has to stay alive while the filter is in use.
    filter.pTagPattern = const_cast<uint8_t *>(pattern);
    filter.tagPatternBitCount = bits;
    filter.bitOffset = offset;
    filter.filterAction = action;
    return filter;
}

// Prepares the prefilter and singulation stores for four antennas, from which a ROSpec takes its
// per-antenna configuration. SetUp() already connects, so the tests of this class do not call
// Connect() themselves.
class RoSpecStoreTest : public RoSpecTest {
protected:
    void SetUp() override
    {
        RoSpecTest::SetUp();
        Connect();
        // The limits are set before the stores are prepared. They allow four antennas, four
        // prefilters and state-aware singulation, so the values used in these tests are within
        // them.
        m_global.limits.numAntennas = 4;
        m_global.limits.maxNumPreFilters = 4;
        m_global.limits.stateAwareSingulationSupported = true;
        m_global.PrepareStores(4);
        // What the reader reported: nothing to send until the application changes it.
        for (uint16_t antenna = 1; antenna <= 4; ++antenna)
            m_global.Singulation().SetReaderValues(antenna, SINGULATION_CONTROL{});
    }
    // Collects the per-antenna configurations in the order in which they were sent. The pointers
    // lead into the given message, which must outlive them.
    std::vector<const Element *> Configurations(const Message &added)
    {
        const Element &ai = Get(Get(added.Child(Param::ROSpec)).Child(Param::AISpec));
        std::vector<const Element *> out;
        for (const Element &config :
             Get(ai.Child(Param::InventoryParameterSpec)).Children(Param::AntennaConfiguration))
            out.push_back(&config);
        return out;
    }
};

// Adds two prefilters to antenna 2 and one to antenna 4, one for each kind of filter action, and
// checks that each reaches its own antenna in the order of adding.
TEST_F(RoSpecStoreTest, PrefiltersBecomeTheFiltersOfTheirAntennaInIndexOrder)
{
    const uint8_t patternA[] = {0x30, 0x08, 0xFF};
    const uint8_t patternB[] = {0xE2, 0x00};
    uint32_t index = 0;
    PRE_FILTER plain = Prefilter(MEMORY_BANK_TID, patternB, 16, 0, FILTER_ACTION_DEFAULT);
    plain.truncate = 7; // not a truncate value: left unspecified
    ASSERT_EQ(m_global.AddPrefilter(2, plain, &index), RFID_API_SUCCESS);
    // Matches 20 bits of a 24-bit pattern, starting at bit 32 of the EPC bank. The last four bits
    // of patternA are set on purpose, to show whether bits past the count leak into the mask.
    PRE_FILTER aware = Prefilter(MEMORY_BANK_EPC, patternA, 20, 32, FILTER_ACTION_STATE_AWARE);
    aware.filterActionParams.stateAwareParams = {TARGET_INVENTORIED_STATE_S2,
                                                 STATE_AWARE_ACTION_NOTHING_ELSE_NEGATE};
    aware.truncate = TRUNCATE_ACTION_TRUNCATE;
    ASSERT_EQ(m_global.AddPrefilter(2, aware, &index), RFID_API_SUCCESS);
    PRE_FILTER unaware = Prefilter(MEMORY_BANK_USER, patternB, 9, 4, FILTER_ACTION_STATE_UNAWARE);
    unaware.filterActionParams.stateUnawareParams.stateUnawareAction =
        STATE_UNAWARE_ACTION_UNSELECT_ELSE_SELECT;
    ASSERT_EQ(m_global.AddPrefilter(4, unaware, &index), RFID_API_SUCCESS);

    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    const Message added = LastAdded();
    const std::vector<const Element *> configs = Configurations(added);
    // The ROSpec covers all antennas, yet only 2 and 4 have something to send. Antennas 1 and 3
    // get no configuration.
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0]->Get<uint16_t>(Field::AntennaID), 2);
    EXPECT_EQ(configs[1]->Get<uint16_t>(Field::AntennaID), 4);

    const Element &command2 = Get(configs[0]->Child(Param::C1G2InventoryCommand));
    // One state-aware filter is enough to mark the whole command of the antenna as state-aware,
    // although the other filter of antenna 2 has the default action.
    EXPECT_TRUE(command2.Get<bool>(Field::TagInventoryStateAware));
    EXPECT_EQ(command2.Child(Param::C1G2SingulationControl), nullptr);
    std::vector<const Element *> filters;
    for (const Element &filter : command2.Children(Param::C1G2Filter))
        filters.push_back(&filter);
    ASSERT_EQ(filters.size(), 2u);
    // The state-aware filter was added second, so it is at index 1.
    EXPECT_EQ(filters[1]->Get<uint8_t>(Field::T), 2);
    const Element &awareMask = Get(filters[1]->Child(Param::C1G2TagInventoryMask));
    EXPECT_EQ(awareMask.Get<uint8_t>(Field::MB), 1);
    EXPECT_EQ(awareMask.Get<uint16_t>(Field::Pointer), 32);
    EXPECT_EQ(awareMask.BitCount(Field::TagMask), 20u);
    // 20 bits take three bytes: two whole ones and the upper half of the third. The unused lower
    // half must be zero, so 0xFF becomes 0xF0.
    EXPECT_EQ(
        std::vector<uint8_t>(awareMask.Bytes(Field::TagMask).begin(), awareMask.Bytes(Field::TagMask).end()),
        (std::vector<uint8_t>{0x30, 0x08, 0xF0}));
    const Element &awareAction = Get(filters[1]->Child(Param::C1G2TagInventoryStateAwareFilterAction));
    // LLRP numbers the targets from SL = 0 and S0 = 1, which makes S2 target 3.
    EXPECT_EQ(awareAction.Get<uint8_t>(Field::Target), 3);
    EXPECT_EQ(awareAction.Get<uint8_t>(Field::Action), 7);
    // The invalid truncate value 7 must arrive as 0, unspecified, and not be passed through.
    EXPECT_EQ(filters[0]->Get<uint8_t>(Field::T), 0);
    EXPECT_EQ(Get(filters[0]->Child(Param::C1G2TagInventoryMask)).Get<uint8_t>(Field::MB), 2);
    // A default action is expressed by sending no action parameter at all, neither the state-aware
    // nor the state-unaware one.
    EXPECT_EQ(filters[0]->Child(Param::C1G2TagInventoryStateAwareFilterAction), nullptr);
    EXPECT_EQ(filters[0]->Child(Param::C1G2TagInventoryStateUnawareFilterAction), nullptr);

    const Element &command4 = Get(configs[1]->Child(Param::C1G2InventoryCommand));
    EXPECT_FALSE(command4.Get<bool>(Field::TagInventoryStateAware));
    const Element &filter4 = Get(command4.Child(Param::C1G2Filter));
    const Element &mask4 = Get(filter4.Child(Param::C1G2TagInventoryMask));
    EXPECT_EQ(mask4.Get<uint8_t>(Field::MB), 3);
    EXPECT_EQ(mask4.Get<uint16_t>(Field::Pointer), 4);
    // Nine bits need a second byte for a single bit, so this checks that the length is carried in
    // bits and not rounded to whole bytes.
    EXPECT_EQ(mask4.BitCount(Field::TagMask), 9u);
    EXPECT_EQ(Get(filter4.Child(Param::C1G2TagInventoryStateUnawareFilterAction)).Get<uint8_t>(Field::Action),
              4);
    // One of the three filters has the default action, so the line must be in the log exactly
    // once.
    EXPECT_EQ(CountLines("INF", "filterAction-Default"), 1u);
}

// The values are set for antenna 0, which stands for every antenna, but the ROSpec lists only 3
// and 1. Just those two may get a configuration.
TEST_F(RoSpecStoreTest, ChangedSingulationIsSentForEachAntennaTheApplicationSet)
{
    SINGULATION_CONTROL control{};
    control.session = 2;
    control.tagPopulation = 40;
    control.tagTransitTime = 60000;
    control.stateAware = 1;
    control.inventoryState = 1;
    control.slFlag = 0;
    ASSERT_EQ(m_global.SetSingulationControl(0, control), RFID_API_SUCCESS);
    uint16_t list[] = {3, 1};
    ANTENNA_INFO antennas{list, 2, nullptr};
    ASSERT_EQ(Add(&antennas, nullptr), RFID_API_SUCCESS);
    const Message added = LastAdded();
    const std::vector<const Element *> configs = Configurations(added);
    ASSERT_EQ(configs.size(), 2u);
    for (std::size_t i = 0; i < configs.size(); ++i) {
        // The configurations follow the order of the application's list, 3 before 1, and not the
        // antenna numbers.
        EXPECT_EQ(configs[i]->Get<uint16_t>(Field::AntennaID), list[i]);
        const Element &command = Get(configs[i]->Child(Param::C1G2InventoryCommand));
        // Here the flag comes from the singulation's stateAware setting, since no prefilter was
        // added.
        EXPECT_TRUE(command.Get<bool>(Field::TagInventoryStateAware));
        const Element &singulation = Get(command.Child(Param::C1G2SingulationControl));
        EXPECT_EQ(singulation.Get<uint8_t>(Field::Session), 2);
        EXPECT_EQ(singulation.Get<uint16_t>(Field::TagPopulation), 40);
        EXPECT_EQ(singulation.Get<uint32_t>(Field::TagTransitTime), 60000u);
        const Element &action = Get(singulation.Child(Param::C1G2TagInventoryStateAwareSingulationAction));
        EXPECT_EQ(action.Get<uint8_t>(Field::I), 1);
        EXPECT_EQ(action.Get<uint8_t>(Field::S), 0);
    }
}

TEST_F(RoSpecStoreTest, SingleAccessSinglesOutTheTagOnEveryListedAntenna)
{
    // The stores are not consulted: the tag's own prefilter replaces them.
    SINGULATION_CONTROL control{};
    // Setting singulation, even to zeros, gives the stores something that an inventory would send.
    // The missing singulation control below therefore shows that they were left out for this
    // operation.
    ASSERT_EQ(m_global.SetSingulationControl(0, control), RFID_API_SUCCESS);
    const std::vector<uint8_t> tag{0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x01};
    uint16_t list[] = {1, 2};
    ANTENNA_INFO antennas{list, 2, nullptr};
    ASSERT_EQ(Add(&antennas, nullptr, tag, Operation::None), RFID_API_SUCCESS);
    const Message added = LastAdded();
    const std::vector<const Element *> configs = Configurations(added);
    ASSERT_EQ(configs.size(), 2u);
    for (std::size_t i = 0; i < configs.size(); ++i) {
        EXPECT_EQ(configs[i]->Get<uint16_t>(Field::AntennaID), list[i]);
        const Element &command = Get(configs[i]->Child(Param::C1G2InventoryCommand));
        EXPECT_FALSE(command.Get<bool>(Field::TagInventoryStateAware));
        EXPECT_EQ(command.Child(Param::C1G2SingulationControl), nullptr);
        const Element &filter = Get(command.Child(Param::C1G2Filter));
        EXPECT_EQ(filter.Get<uint8_t>(Field::T), 0);
        EXPECT_EQ(filter.Child(Param::C1G2TagInventoryStateAwareFilterAction), nullptr);
        const Element &mask = Get(filter.Child(Param::C1G2TagInventoryMask));
        EXPECT_EQ(mask.Get<uint8_t>(Field::MB), 1);
        // In the EPC bank the first 32 bits hold the CRC and the PC word, so the match begins at
        // bit 32, where the EPC itself starts. The twelve bytes of the tag ID give a mask of 96
        // bits.
        EXPECT_EQ(mask.Get<uint16_t>(Field::Pointer), 32);
        EXPECT_EQ(mask.BitCount(Field::TagMask), 96u);
        EXPECT_EQ(std::vector<uint8_t>(mask.Bytes(Field::TagMask).begin(), mask.Bytes(Field::TagMask).end()),
                  tag);
    }
}

// EAS scan and tag locating are vendor parameters below the inventory parameter spec. They can be
// asked for in two ways: by the operation, for all antennas used, or by a qualifier on single
// antennas of a list. The emulator has vendor capabilities here, or it would refuse the ROSpec.
TEST_F(RoSpecTest, EasAndLocateAntennasGetTheirVendorParameters)
{
    struct Case {
        const char *name;
        std::vector<uint16_t> list;       // empty: no antenna list
        std::vector<uint32_t> qualifiers; // empty: none
        Operation operation;
        std::vector<uint8_t> tagId;
        std::vector<uint16_t> eas;    // empty: no QuonNXPEASAlarmSpec
        std::vector<uint16_t> locate; // empty: no QuonFindItem
        // The antennas that get an AntennaConfiguration. No prefilter or singulation is set in
        // this test, so such a configuration comes from the tag ID.
        std::vector<uint16_t> specificTagAntennas;
    };
    const std::vector<uint8_t> tag{0xAA, 0xBB, 0xCC, 0xDD};
    // An EAS scan without a list goes to antenna 0, meaning all. In the qualifier case antennas 1
    // and 2 are listed but only 1 is marked, so the alarm spec names only 1. In the last case
    // antenna 3 is marked for locating: the find item names 3 alone, while the tag is singled out
    // on 3 and on 4 after it, but not on 1.
    const Case cases[] = {
        {"EAS scan on all antennas", {}, {}, Operation::NxpEasScan, {}, {0}, {}, {}},
        {"EAS scan on listed antennas", {2, 3}, {}, Operation::NxpEasScan, {}, {2, 3}, {}, {}},
        {"EAS qualifier within an inventory",
         {1, 2},
         {NXP_EAS_SCAN, kQualifierNone},
         Operation::Inventory,
         {},
         {1},
         {},
         {}},
        {"tag locating", {2}, {LOCATE_TAG}, Operation::TagLocating, tag, {}, {2}, {2}},
        {"locate qualifier: that antenna and the later ones single out the tag",
         {1, 3, 4},
         {kQualifierNone, LOCATE_TAG, kQualifierNone},
         Operation::Inventory,
         tag,
         {},
         {3},
         {3, 4}},
    };
    sim::Capabilities caps;
    caps.vendor = sim::VendorCapabilities{};
    Connect(caps);
    m_global.SetVersion(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint16_t> list = c.list;
        std::vector<uint32_t> qualifiers = c.qualifiers;
        ANTENNA_INFO antennas{list.data(), static_cast<uint32_t>(list.size()),
                              qualifiers.empty() ? nullptr : qualifiers.data()};
        ASSERT_EQ(Add(list.empty() ? nullptr : &antennas, nullptr, c.tagId, c.operation), RFID_API_SUCCESS);
        const Message added = LastAdded();
        const Element &ai = Get(Get(added.Child(Param::ROSpec)).Child(Param::AISpec));
        const Element &inventory = Get(ai.Child(Param::InventoryParameterSpec));
        const Element *eas = inventory.Child(VendorParam::QuonNXPEASAlarmSpec);
        // An absent parameter is compared as an empty list, so one check covers both its presence
        // and its antennas.
        EXPECT_EQ(eas ? U16s(*eas, Field::AntennaIDs) : std::vector<uint16_t>{}, c.eas);
        const Element *locate = inventory.Child(VendorParam::QuonFindItem);
        EXPECT_EQ(locate ? U16s(*locate, Field::AntennaIDs) : std::vector<uint16_t>{}, c.locate);
        if (locate) {
            EXPECT_EQ(locate->Get<uint16_t>(VendorField::Mode), 0);
            EXPECT_EQ(locate->Get<uint16_t>(VendorField::ModeParam), 0);
        }
        std::vector<uint16_t> specific;
        for (const Element &config : inventory.Children(Param::AntennaConfiguration))
            specific.push_back(config.Get<uint16_t>(Field::AntennaID));
        EXPECT_EQ(specific, c.specificTagAntennas);
        ASSERT_EQ(Session().roSpecs().deleteROSpec(m_id), RFID_API_SUCCESS);
    }
}

// The missing tag ID does not stop the add: the call succeeds and the message goes out. The
// problem is visible only in the last status and in one error line of the log.
TEST_F(RoSpecTest, LocatingWithoutATagIdIsRecordedAndTheROSpecStillAdded)
{
    sim::Capabilities caps;
    caps.vendor = sim::VendorCapabilities{};
    Connect(caps);
    m_global.SetVersion(1);
    uint16_t list[] = {1};
    ANTENNA_INFO antennas{list, 1, nullptr};
    ASSERT_EQ(Add(&antennas, nullptr, {}, Operation::TagLocating), RFID_API_SUCCESS);
    EXPECT_EQ(LastStatus(), RFID_API_PARAM_ERROR);
    EXPECT_EQ(CountLines("ERR", "LOCATE_TAG cannot be performed unless on a specific TagID"), 1u);
    EXPECT_EQ(AddsReceived(), 1u);
}

TEST_F(RoSpecTest, ConsecutiveROSpecIdsDifferByTheMessagesSentBetween)
{
    Connect();
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    // Saved now, because the next Add() overwrites m_id.
    const uint32_t first = m_id;
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    // InventoryParameterSpecID, ROSpecID and the message's own ID of the second add.
    EXPECT_EQ(m_id, first + 3);
    // If the first ROSpec had ID 10, the second has 13 and its inventory parameter spec has 12.
    // The temporary message returned by LastAdded() lives until the end of the whole expression,
    // so reading the field through it is valid.
    EXPECT_EQ(Get(Get(LastAdded().Child(Param::ROSpec)).Child(Param::AISpec))
                  .Child(Param::InventoryParameterSpec)
                  ->Get<uint16_t>(Field::InventoryParameterSpecID),
              m_id - 1);
}

// A trigger port is enabled before the ROSpec is sent, so a refusal by the reader has to undo it.
// Each case uses a GPI start trigger and states which port commands must have been seen.
TEST_F(RoSpecTest, AReaderRefusalMapsToItsStatusLeavesNoTagsPerReportAndReleasesItsPorts)
{
    struct Case {
        const char *name;
        uint32_t maxRoSpecs;
        Operation operation;
        uint16_t startPort; // a GPI start trigger on this port
        RFID_STATUS expected;
        // On port 9 no command is expected, as the reader has no such port. In the other two cases
        // the port is enabled, the ROSpec is refused and the port is switched off again.
        std::vector<std::pair<uint16_t, bool>> gpiCommands;
    };
    const Case cases[] = {
        {"a GPI port the reader lacks (P_FieldError)", 8, Operation::Inventory, 9, RFID_API_PARAM_ERROR, {}},
        {"no room for a ROSpec (P_OverflowParameter)",
         0,
         Operation::Inventory,
         2,
         RFID_API_PARAM_OUT_OF_RANGE,
         {{2, true}, {2, false}}},
        {"an EAS scan on a reader without vendor extensions (P_UnsupportedParameter)",
         8,
         Operation::NxpEasScan,
         3,
         RFID_API_FEATURE_NOT_SUPPORTED,
         {{3, true}, {3, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim::Capabilities caps;
        caps.maxRoSpecs = c.maxRoSpecs;
        Connect(caps);
        TRIGGER_INFO triggers = Triggers(kStartGPI, kStopNone);
        triggers.startTrigger.gpi.port = c.startPort;
        triggers.tagsPerReport = 4;
        const uint32_t configState = Session().core().configStateValue();
        // The session's log runs on across the cases, so the count is taken before the add and the
        // check is on the difference.
        const std::size_t addedLines = CountLines("INF", "ROSpec added: ");
        // Set to a value other than zero first. Otherwise the zero expected after the refusal
        // would prove nothing.
        Session().core().setTagsPerReport(7);
        EXPECT_EQ(Add(nullptr, &triggers, {}, c.operation), c.expected);
        EXPECT_EQ(Session().core().tagsPerReport(), 0u);
        // Only the port commands changed the reader's configuration.
        EXPECT_EQ(Session().core().configStateValue(), configState + c.gpiCommands.size());
        EXPECT_EQ(CountLines("INF", "ROSpec added: "), addedLines + 1);
        // The whole sequence is compared, so the port must be switched off after it was enabled
        // and exactly once.
        EXPECT_EQ(GpiCommands(), c.gpiCommands);
        CloseSession();
        m_reader.reset();
    }
}

// These inputs do not fit the message, so building the ROSpec must fail with one and the same
// status. Nothing may reach the reader, neither an ADD_ROSPEC nor a port command.
TEST_F(RoSpecTest, ValuesTheProtocolCannotCarryAreRefusedBeforeSending)
{
    struct Case {
        const char *name;
        std::function<RFID_STATUS()> add;
    };
    // The fifth entry repeats antenna 1, so each single ID is valid and only the length of the
    // list can be refused.
    static uint16_t list[] = {1, 2, 3, 4, 1};
    // 30 February. The month is 2 and the fourth value is the day.
    static SYSTEMTIME badDate{2026, 2, 0, 30, 0, 0, 0, 0};
    const Case cases[] = {
        {"more tags per report than N holds",
         [this] {
             TRIGGER_INFO triggers = Triggers(kStartImmediate, kStopNone);
             // N is a 16-bit field, so its largest value is 65535.
             triggers.tagsPerReport = 70000;
             return Add(nullptr, &triggers);
         }},
        {"a tag ID longer than an EPC",
         [this] { return Add(nullptr, nullptr, std::vector<uint8_t>(63, 0xAB), Operation::None); }},
        {"more listed antennas than the reader has",
         [this] {
             ANTENNA_INFO antennas{list, 5, nullptr};
             return Add(&antennas, nullptr);
         }},
        {"a periodic start time that is no date",
         [this] {
             TRIGGER_INFO triggers = Triggers(kStartPeriodic, kStopNone);
             triggers.startTrigger.period = 100;
             triggers.startTrigger.startTime = &badDate;
             return Add(nullptr, &triggers);
         }},
        {"a tag event mode beyond moderated",
         [this] {
             // Event reporting is looked at with version 1. The version is put back to 0
             // afterwards so that the cases that follow run as before.
             m_global.SetVersion(1);
             // The modes end at 2, moderated, so 3 is the first one that is not valid.
             TAG_EVENT_REPORT_INFO events{3, 0, 0, 0, 0, 0};
             TRIGGER_INFO triggers = Triggers(kStartImmediate, kStopNone);
             triggers.lpTagEventReportInfo = &events;
             RFID_STATUS status = Add(nullptr, &triggers);
             m_global.SetVersion(0);
             return status;
         }},
        {"a prefilter on a memory bank beyond the user bank",
         [this] {
             m_global.limits = {4, 4, 0, true};
             m_global.PrepareStores(4);
             const uint8_t pattern[] = {0xFF};
             uint32_t index = 0;
             // The store accepts the filter. Bank 5 is refused only later, when the ROSpec is
             // built from the store.
             EXPECT_EQ(m_global.AddPrefilter(3, Prefilter(5, pattern, 8, 0, FILTER_ACTION_DEFAULT), &index),
                       RFID_API_SUCCESS);
             // A start trigger already built is forgotten with the refused ROSpec.
             TRIGGER_INFO triggers = Triggers(kStartGPI, kStopNone);
             triggers.startTrigger.gpi = {2, 1, 0};
             RFID_STATUS status = Add(nullptr, &triggers);
             // Removes the bad prefilter, so that the next case is refused because of its session
             // and not because of this filter.
             m_global.DeletePreFilter(0, 0);
             return status;
         }},
        {"a singulation session beyond S3",
         [this] {
             m_global.limits = {4, 4, 0, true};
             m_global.PrepareStores(4);
             SINGULATION_CONTROL control{};
             // Gen2 has the sessions S0 to S3, numbered 0 to 3. As with the memory bank, the store
             // takes the value and building the ROSpec refuses it.
             control.session = 4;
             EXPECT_EQ(m_global.SetSingulationControl(2, control), RFID_API_SUCCESS);
             return Add(nullptr, nullptr);
         }},
    };
    // One connection serves all cases, since a refused ROSpec leaves nothing on the reader.
    // AddsReceived() therefore has to be zero in every round.
    Connect();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Session().core().setTagsPerReport(7);
        EXPECT_EQ(c.add(), RFID_API_PARAM_OUT_OF_RANGE);
        EXPECT_EQ(Session().core().tagsPerReport(), 0u);
        // The periodic and the GPI case have a triggered start. The flag must not stay set when
        // their ROSpec is refused.
        EXPECT_FALSE(m_data.triggeredStart.load());
        EXPECT_EQ(AddsReceived(), 0u);
        EXPECT_TRUE(GpiCommands().empty());
    }
}

TEST_F(RoSpecTest, CommandsReachTheROSpecAndMapTheReadersRefusals)
{
    Connect();
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    // Kept in a variable because the adds at the end of the test change m_id.
    const uint32_t id = m_id;
    EXPECT_EQ(Session().roSpecs().startROSpec(id), RFID_API_PARAM_ERROR); // M_FieldError: still disabled
    ASSERT_EQ(Session().roSpecs().enableROSpec(id), RFID_API_SUCCESS);
    ASSERT_EQ(Session().roSpecs().startROSpec(id), RFID_API_SUCCESS);
    ASSERT_EQ(Session().roSpecs().disableROSpec(id), RFID_API_SUCCESS);
    // Only a delete that succeeds may move the configuration state. It rises by one with the first
    // delete and stays there after the second, which the reader refuses.
    const uint32_t configState = Session().core().configStateValue();
    ASSERT_EQ(Session().roSpecs().deleteROSpec(id), RFID_API_SUCCESS);
    EXPECT_EQ(Session().core().configStateValue(), configState + 1);
    EXPECT_EQ(Session().roSpecs().deleteROSpec(id), RFID_API_PARAM_ERROR); // A_Invalid: no such ROSpec
    EXPECT_EQ(Session().core().configStateValue(), configState + 1);
    EXPECT_EQ(CountLines("INF", "ROSpec enabled: " + std::to_string(id)), 1u);
    EXPECT_EQ(CountLines("INF", "ROSpec started: " + std::to_string(id)), 1u);
    EXPECT_EQ(CountLines("INF", "ROSpec " + std::to_string(id) + " is disabled"), 1u);
    // Still one line after two delete calls: the refused one must not be logged as a deletion.
    EXPECT_EQ(CountLines("INF", "ROSpec " + std::to_string(id) + " is deleted"), 1u);
    // Delete of ROSpec 0 removes every ROSpec.
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    ASSERT_EQ(Session().roSpecs().deleteROSpec(0), RFID_API_SUCCESS);
    // The reader no longer knows the newest ROSpec, so enabling it is refused.
    EXPECT_EQ(Session().roSpecs().enableROSpec(m_id), RFID_API_PARAM_ERROR);
}

// The scripted reader answers each of the five ROSpec commands with a device error. Each command
// must return the unknown-error status and write its own failure text, which names the ROSpec,
// once.
TEST_F(SessionTest, ADeviceErrorOfTheReaderIsRecordedWithTheCommandsFailureText)
{
    FakeReader reader;
    // Chooses the response type that belongs to the request. Returning nullopt leaves the request
    // to the fake reader's own handling, which the connection needs in order to open.
    reader.SetInterceptor([](const Message &request) -> std::optional<std::vector<Message>> {
        Msg answer;
        switch (request.Type()) {
        case Msg::ADD_ROSPEC:
            answer = Msg::ADD_ROSPEC_RESPONSE;
            break;
        case Msg::ENABLE_ROSPEC:
            answer = Msg::ENABLE_ROSPEC_RESPONSE;
            break;
        case Msg::START_ROSPEC:
            answer = Msg::START_ROSPEC_RESPONSE;
            break;
        case Msg::DISABLE_ROSPEC:
            answer = Msg::DISABLE_ROSPEC_RESPONSE;
            break;
        case Msg::DELETE_ROSPEC:
            if (request.Get<uint32_t>(Field::ROSpecID) == 0)
                return std::nullopt; // connect's clean-up
            answer = Msg::DELETE_ROSPEC_RESPONSE;
            break;
        default:
            return std::nullopt;
        }
        // The response repeats the request's message ID, by which LLRP pairs the two.
        Message response(answer, request.Id());
        response.Add(Param::LLRPStatus)
            .Set(Field::StatusCode, StatusCode::R_DeviceError)
            .SetText(Field::ErrorDescription, "radio fault");
        std::vector<Message> answers;
        answers.push_back(std::move(response));
        return answers;
    });
    ASSERT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    uint32_t id = 0;
    Session().core().setTagsPerReport(3);
    ASSERT_EQ(Session().roSpecs().addROSpec(id, nullptr, nullptr, nullptr, 0, 1), RFID_API_UNKNOWN_ERROR);
    EXPECT_EQ(Session().core().tagsPerReport(), 0u);
    // The ID is expected in the text although the add failed, so addROSpec() must have written it
    // before the reader answered.
    EXPECT_EQ(CountLines("ERR", "Failed to add ROSpec " + std::to_string(id)), 1u);
    struct Case {
        std::function<RFID_STATUS()> command;
        std::string text;
    };
    // The texts are put together here, after addROSpec() has set the ID. The lambdas refer to the
    // same variable. Its value must not be 0, because the interceptor lets a delete of ROSpec 0
    // through.
    const Case cases[] = {
        {[&] { return Session().roSpecs().enableROSpec(id); },
         "Failed to enable ROSpec " + std::to_string(id)},
        {[&] { return Session().roSpecs().startROSpec(id); }, "Failed to start ROSpec " + std::to_string(id)},
        {[&] { return Session().roSpecs().disableROSpec(id); },
         "Failed to disable RO Spec " + std::to_string(id)},
        {[&] { return Session().roSpecs().deleteROSpec(id); },
         "Failed to Delete RO Spec " + std::to_string(id)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.command(), RFID_API_UNKNOWN_ERROR);
        EXPECT_EQ(CountLines("ERR", c.text), 1u);
    }
}

// Building a ROSpec can ask the reader for its antennas and for the state of a GPI port. Here the
// first query is refused and the second gets an answer about another port. Both must be logged,
// and the ROSpec must still be sent without what they would have supplied.
TEST_F(SessionTest, ReaderQueriesThatFailWhileBuildingLeaveTheROSpecToBeSent)
{
    FakeReader reader;
    // Off while the connection is opened, so that the queries made then get the fake reader's
    // normal answers. Atomic, because the test sets it while the interceptor may be reading it.
    std::atomic<bool> armed{false};
    std::mutex lock; // guards the two below
    std::vector<Message> added;
    std::size_t portCommands = 0;
    reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
        if (!armed.load())
            return std::nullopt;
        std::lock_guard guard(lock);
        if (request.Is(Msg::ADD_ROSPEC))
            added.push_back(request.Clone());
        // Counts only messages that carry a port state, because SET_READER_CONFIG is used for
        // other settings too.
        if (request.Is(Msg::SET_READER_CONFIG) && request.Child(Param::GPIPortCurrentState))
            ++portCommands;
        if (!request.Is(Msg::GET_READER_CONFIG))
            return std::nullopt;
        const auto requested = request.Get<GetReaderConfigRequestedData>(Field::RequestedData);
        Message response(Msg::GET_READER_CONFIG_RESPONSE, request.Id());
        if (requested == GetReaderConfigRequestedData::AntennaProperties) {
            response.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::R_DeviceError);
        } else if (requested == GetReaderConfigRequestedData::GPIPortCurrentState) {
            // The state of another port than the one asked for.
            response.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
            // The session asks about port 2 and is told about port 3. It has to compare the
            // numbers, or it would take the state of the wrong port.
            response.Add(Param::GPIPortCurrentState)
                .Set(Field::GPIPortNum, static_cast<uint16_t>(request.Get<uint16_t>(Field::GPIPortNum) + 1))
                .Set(Field::Config, false)
                .Set(Field::State, GPIPortState::Low);
        } else {
            return std::nullopt;
        }
        std::vector<Message> answers;
        answers.push_back(std::move(response));
        return answers;
    });
    ASSERT_EQ(Session().openConnection("127.0.0.1", reader.Port()), RFID_API_SUCCESS);
    armed = true;
    TRIGGER_INFO triggers{};
    triggers.startTrigger.type = kStartGPI;
    triggers.startTrigger.gpi = {2, 1, 0};
    triggers.stopTrigger.type = kStopNAttempts;
    triggers.stopTrigger.n = 3;
    triggers.tagsPerReport = 1;
    uint32_t id = 0;
    ASSERT_EQ(Session().roSpecs().addROSpec(id, nullptr, &triggers, nullptr, 0, 1), RFID_API_SUCCESS);
    EXPECT_EQ(CountLines("WRN", "StopTrigger-N Attempts Failed to get AntennaProperties"), 1u);
    EXPECT_EQ(CountLines("ERR", "Received GPI State for GPI-Port 3, Requested: 2"), 1u);
    // Without a known state the library has not enabled the port, so there is none to give back.
    // The disable call that follows succeeds without sending anything.
    EXPECT_EQ(m_data.triggerPorts.Get().startPortState, TriggerPortState::None);
    EXPECT_EQ(Session().triggerPorts().disableTriggerGPIPorts(), RFID_API_SUCCESS);
    // Taken only after the last call into the session. The interceptor needs the same lock, so
    // holding it during a request would keep the answer from being sent.
    std::lock_guard guard(lock);
    EXPECT_EQ(portCommands, 0u); // a port of unknown state is neither enabled nor switched off
    ASSERT_EQ(added.size(), 1u);
    const Element &ai = Get(Get(added[0].Child(Param::ROSpec)).Child(Param::AISpec));
    const Element &obs = Get(Get(ai.Child(Param::AISpecStopTrigger)).Child(Param::TagObservationTrigger));
    EXPECT_EQ(obs.Get<uint16_t>(Field::NumberOfAttempts), 3); // not multiplied: the antenna count is unknown
}

// The library records which trigger ports it enabled itself, and only those are switched off
// again. Each case lists the commands expected on adding the ROSpec and those expected when the
// ports are released.
TEST_F(RoSpecTest, TriggerPortsTheLibraryEnabledAreSwitchedOffOnceWhenTheOperationEnds)
{
    struct Case {
        const char *name;
        uint32_t startType;
        uint16_t startPort;
        uint32_t stopType;
        uint16_t stopPort;
        std::vector<uint16_t> enabledBefore;
        std::vector<std::pair<uint16_t, bool>> enabledByAdd;
        std::vector<std::pair<uint16_t, bool>> switchedOff;
    };
    // One port used for both triggers is enabled once and switched off once. Port 4 was on before
    // the add, so no command is sent for it at either time. The handheld port 1 is enabled by the
    // add but must not be switched off afterwards.
    const Case cases[] = {
        {"GPI start and stop on two ports",
         kStartGPI,
         2,
         kStopGPIWithTimeout,
         3,
         {},
         {{2, true}, {3, true}},
         {{2, false}, {3, false}}},
        {"one port for both triggers", kStartGPI, 2, kStopGPIWithTimeout, 2, {}, {{2, true}}, {{2, false}}},
        {"a port the reader had enabled stays enabled", kStartGPI, 4, kStopNone, 0, {4}, {}, {}},
        {"a handheld trigger's port stays enabled",
         kStartHandheld,
         0,
         kStopHandheldWithTimeout,
         0,
         {},
         {{1, true}},
         {}},
        {"no GPI trigger", kStartImmediate, 0, kStopDuration, 0, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        for (uint16_t port : c.enabledBefore)
            ASSERT_EQ(Session().gpio().enableGPIPort(port, true), RFID_API_SUCCESS);
        {
            // Drops the commands that enabled the ports in advance, so the next comparison sees
            // only what the add sent.
            std::lock_guard lock(m_lock);
            m_gpiCommands.clear();
        }
        TRIGGER_INFO triggers = Triggers(c.startType, c.stopType);
        triggers.startTrigger.gpi.port = c.startPort;
        triggers.stopTrigger.gpi.port = c.stopPort;
        if (c.stopType == kStopDuration)
            triggers.stopTrigger.duration = 100;
        ASSERT_EQ(Add(nullptr, &triggers), RFID_API_SUCCESS);
        EXPECT_EQ(GpiCommands(), c.enabledByAdd);
        {
            std::lock_guard lock(m_lock);
            m_gpiCommands.clear();
        }
        EXPECT_EQ(Session().triggerPorts().disableTriggerGPIPorts(), RFID_API_SUCCESS);
        // The second call must find nothing left to do. If it sent anything, the list compared
        // below would be too long.
        EXPECT_EQ(Session().triggerPorts().disableTriggerGPIPorts(), RFID_API_SUCCESS);
        EXPECT_EQ(GpiCommands(), c.switchedOff);
        for (uint16_t port : c.enabledBefore) {
            // Asks the reader itself whether the port is still enabled, as the absence of a
            // command does not show its real state.
            uint16_t state = 0;
            bool config = false;
            ASSERT_EQ(Session().gpio().getGPIState(port, state, config), RFID_API_SUCCESS);
            EXPECT_TRUE(config);
        }
        CloseSession();
        m_reader.reset();
    }
}

// Runs the whole cycle on the emulator: raising port 2 starts the ROSpec, raising port 3 ends it,
// and the library then releases both ports by itself. The test makes no call to release them.
TEST_F(RoSpecTest, GpiTriggersRunTheROSpecOnTheReaderAndItsEndReleasesThePorts)
{
    Connect();
    AppEvent started;
    AppEvent stopped;
    Events().SetEventHandle(INVENTORY_START_EVENT, started.handle());
    Events().SetEventHandle(INVENTORY_STOP_EVENT, stopped.handle());
    TRIGGER_INFO triggers = Triggers(kStartGPI, kStopGPIWithTimeout);
    triggers.startTrigger.gpi = {2, 1, 0};
    triggers.stopTrigger.gpi = {3, 1, 0};
    // Ten minutes, far beyond the five-second waits, so the inventory can end in time only through
    // port 3.
    triggers.stopTrigger.timeoutMilliseconds = 600000;
    ASSERT_EQ(Add(nullptr, &triggers), RFID_API_SUCCESS);
    // What the reader core records when it starts an inventory.
    m_data.roSpecId = m_id;
    m_data.reportMode = static_cast<uint32_t>(ReportMode::Inventory);
    m_data.currentOperation = static_cast<uint32_t>(Operation::Inventory);
    // The ROSpec is enabled but not started, because starting is left to the GPI trigger.
    ASSERT_EQ(Session().roSpecs().enableROSpec(m_id), RFID_API_SUCCESS);

    // The reader honours a GPI trigger only on a port that is enabled.
    ASSERT_TRUE(m_reader->SetGpi(2, true));
    ASSERT_TRUE(started.WaitFor(5s));
    // Raised only after the start event has come, so that the stop condition meets a ROSpec that
    // is already running.
    ASSERT_TRUE(m_reader->SetGpi(3, true));
    ASSERT_TRUE(stopped.WaitFor(5s));
    // Two commands enable the ports and two switch them off. The last two may still be on their
    // way when the stop event is signalled, so the test waits for them before it compares.
    ASSERT_TRUE(WaitForGpiCommands(4));
    EXPECT_EQ(GpiCommands(),
              (std::vector<std::pair<uint16_t, bool>>{{2, true}, {3, true}, {2, false}, {3, false}}));
    EXPECT_EQ(m_data.currentOperation.load(), static_cast<uint32_t>(Operation::None));
}

// A ROSpec added without trigger info must leave an empty port record, so that releasing the ports
// later has nothing to act on.
TEST_F(RoSpecTest, NoTriggerInfoLeavesNoPortToRelease)
{
    Connect();
    ASSERT_EQ(Add(nullptr, nullptr), RFID_API_SUCCESS);
    const GpiTriggerPorts ports = m_data.triggerPorts.Get();
    EXPECT_EQ(ports.startTriggerType, 0u);
    EXPECT_EQ(ports.startPort, 0);
    EXPECT_EQ(ports.stopPort, 0);
    EXPECT_EQ(ports.startPortState, TriggerPortState::None);
    EXPECT_EQ(ports.stopPortState, TriggerPortState::None);
}

} // namespace
} // namespace rfidlink::llrp::testing
