// The emulator's reader behaviour, driven frame by frame with a simulated
// clock (no sockets, no threads).
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "llrp_vendor/vendor_defs.h"
#include "llrp_vendor/vendor_types.h"
#include "session_harness.h"
#include "sim/reader_session.h"
#include "sim_messages.h"

namespace rfidlink::sim {
namespace {

using namespace rfidlink::llrp;
using namespace rfidlink::sim::testing;
using namespace std::chrono_literals;

// Collects, in order of arrival, the event parameters of one type from the
// READER_EVENT_NOTIFICATION messages, at most one per message. Notifications that hold some other
// event are passed over. The result points into the given messages and owns nothing, so it can be
// followed only while that vector is alive and unchanged.
std::vector<const Element *> EventsOf(const std::vector<Message> &messages, Param type)
{
    std::vector<const Element *> found;
    for (const Message &m : messages)
        if (m.Is(Msg::READER_EVENT_NOTIFICATION))
            if (const Element *data = m.Child(Param::ReaderEventNotificationData))
                if (const Element *event = data->Child(type))
                    found.push_back(event);
    return found;
}

// Gives one entry per RO_ACCESS_REPORT, in the order sent, with the number of TagReportData in it.
// A report without tag data counts as 0, so {2, 2, 1} stands for three reports with five tag
// entries, and an empty vector means that no report was sent at all.
std::vector<std::size_t> ReportSizes(const std::vector<Message> &messages)
{
    std::vector<std::size_t> sizes;
    for (const Message &m : messages)
        if (m.Is(Msg::RO_ACCESS_REPORT))
            sizes.push_back(m.Children(Param::TagReportData).size());
    return sizes;
}

// Counts tag entries, not different tags: a tag that appears in two reports counts twice. A test
// that expects exactly the size of the population therefore also checks that the rounds of a
// ROSpec were merged into a single entry per tag.
std::size_t TotalTags(const std::vector<Message> &messages)
{
    std::size_t total = 0;
    for (std::size_t n : ReportSizes(messages))
        total += n;
    return total;
}

// The greeting comes before any frame of the client, so it is read from h.greeting and not from an
// answer. A status other than Success has to close the connection as well as name the reason,
// hence the check of h.closed beside the event. The first argument of the harness is the number of
// tags, 0 here because nothing is inventoried.
TEST(ReaderSession, GreetsWithTheConfiguredConnectionStatus)
{
    const std::pair<ConnectionStatus, ConnectionAttemptStatusType> cases[] = {
        {ConnectionStatus::Success, ConnectionAttemptStatusType::Success},
        {ConnectionStatus::Exists,
         ConnectionAttemptStatusType::Failed_A_Client_Initiated_Connection_Already_Exists},
        {ConnectionStatus::Other,
         ConnectionAttemptStatusType::Failed_Reason_Other_Than_A_Connection_Already_Exists},
    };
    for (const auto &[configured, expected] : cases) {
        SessionOptions options;
        options.connectionStatus = configured;
        Harness h(0, options);
        const auto events = EventsOf(h.greeting, Param::ConnectionAttemptEvent);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0]->Get<ConnectionAttemptStatusType>(Field::Status), expected);
        EXPECT_EQ(h.closed, configured != ConnectionStatus::Success);
    }
}

TEST(ReaderSession, ReportsEveryCapabilitySetOnRequest)
{
    Harness h;
    // requested is the raw RequestedData value and present the parameter sets that must come back
    // for it: value 0 brings the four sets together, 1 to 4 bring one of them.
    struct Case {
        uint8_t requested;
        std::vector<Param> present;
    };
    const Case cases[] = {
        {0,
         {Param::GeneralDeviceCapabilities, Param::LLRPCapabilities, Param::RegulatoryCapabilities,
          Param::C1G2LLRPCapabilities}},
        {1, {Param::GeneralDeviceCapabilities}},
        {2, {Param::LLRPCapabilities}},
        {3, {Param::RegulatoryCapabilities}},
        {4, {Param::C1G2LLRPCapabilities}},
    };
    for (const Case &c : cases) {
        Message request(Msg::GET_READER_CAPABILITIES);
        request.Set(Field::RequestedData, static_cast<GetReaderCapabilitiesRequestedData>(c.requested));
        Message answer = h.Ask(request);
        EXPECT_EQ(Harness::StatusOf(answer), StatusCode::M_Success);
        // The one extra child is the LLRPStatus of the answer. Comparing the count proves that
        // nothing unasked was added: a request for one set must give 2 children, a request for
        // everything 5.
        EXPECT_EQ(answer.ChildCount(), c.present.size() + 1) << int(c.requested);
        for (Param p : c.present)
            EXPECT_NE(answer.Child(p), nullptr) << int(c.requested);
    }
    Message all(Msg::GET_READER_CAPABILITIES);
    all.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
    // With the sets known to be present, their contents are compared with the capabilities the
    // harness was built from. Table sizes are taken from h.caps and not written as numbers, so a
    // change of the default capabilities doesn't break the test.
    Message answer = h.Ask(all);
    const Element *general = answer.Child(Param::GeneralDeviceCapabilities);
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->Get<uint16_t>(Field::MaxNumberOfAntennaSupported), h.caps.antennas);
    EXPECT_EQ(general->Children(Param::ReceiveSensitivityTableEntry).size(),
              h.caps.receiveSensitivity.size());
    EXPECT_EQ(general->Text(Field::ReaderFirmwareVersion), h.caps.firmware);
    const Element *band = answer.Child(Param::RegulatoryCapabilities)->Child(Param::UHFBandCapabilities);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->Children(Param::TransmitPowerLevelTableEntry).size(), h.caps.transmitPower.size());
    EXPECT_EQ(band->Child(Param::C1G2UHFRFModeTable)->Children(Param::C1G2UHFRFModeTableEntry).size(),
              h.caps.rfModes.size());
}

// Follows the configuration state value through three changes: a SET_READER_CONFIG, an added
// ROSpec and a factory reset. Between them the new settings are read back one kind at a time. Each
// comparison is with the value just before the change, so the test asks for a different value, not
// for a particular one.
TEST(ReaderSession, KeepsConfigurationAndChangesItsStateValueWithEveryChange)
{
    Harness h;
    const uint32_t first = h.ConfigState();
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::ROSpec_Event, NotificationEventType::GPI_Event});
    Element &antenna = set.Add(Param::AntennaConfiguration);
    antenna.Set(Field::AntennaID, uint16_t{2});
    antenna.Add(Param::RFReceiver).Set(Field::ReceiverSensitivity, uint16_t{3});
    SetKeepalive(set, 1500);
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    const uint32_t second = h.ConfigState();
    EXPECT_NE(second, first);

    Message keepalive = GetConfig(GetReaderConfigRequestedData::KeepaliveSpec);
    Message answer = h.Ask(keepalive);
    ASSERT_NE(answer.Child(Param::KeepaliveSpec), nullptr);
    EXPECT_EQ(answer.Child(Param::KeepaliveSpec)->Get<uint32_t>(Field::PeriodicTriggerValue), 1500u);

    Message events = GetConfig(GetReaderConfigRequestedData::ReaderEventNotificationSpec);
    answer = h.Ask(events);
    // The states are keyed by event type because the answer lists a state for each type and their
    // order is of no interest. Reading a missing key with [] yields false, so the last check below
    // accepts an event that is listed as off and one that isn't listed.
    std::map<uint16_t, bool> states;
    for (const Element &state :
         answer.Child(Param::ReaderEventNotificationSpec)->Children(Param::EventNotificationState))
        states[state.Get<uint16_t>(Field::EventType)] = state.Get<bool>(Field::NotificationState);
    EXPECT_TRUE(states[static_cast<uint16_t>(NotificationEventType::ROSpec_Event)]);
    EXPECT_TRUE(states[static_cast<uint16_t>(NotificationEventType::GPI_Event)]);
    EXPECT_FALSE(states[static_cast<uint16_t>(NotificationEventType::Antenna_Event)]);

    // The 2 names the antenna asked for. One AntennaConfiguration in the answer shows that the
    // other antennas were left out, and its sensitivity index of 3 is the one set above.
    Message config = GetConfig(GetReaderConfigRequestedData::AntennaConfiguration, 2);
    answer = h.Ask(config);
    ASSERT_EQ(answer.Children(Param::AntennaConfiguration).size(), 1u);
    EXPECT_EQ(answer.Child(Param::AntennaConfiguration)
                  ->Child(Param::RFReceiver)
                  ->Get<uint16_t>(Field::ReceiverSensitivity),
              3);

    // A ROSpec is not a setting of SET_READER_CONFIG, yet adding one has to change the state value
    // too: a client uses that value to find out whether anything it configured has changed.
    Message add = AddRoSpec({});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    const uint32_t third = h.ConfigState();
    EXPECT_NE(third, second);
    // The reset is compared with the third value alone, so a return to the very first value would
    // be accepted. The keep-alive request from above is then asked again, and its period must have
    // gone from 1500 back to 0, which is no keep-alive.
    Message reset = SetConfig();
    reset.Set(Field::ResetToFactoryDefault, true);
    ASSERT_EQ(h.AskStatus(reset), StatusCode::M_Success);
    EXPECT_NE(h.ConfigState(), third);
    answer = h.Ask(keepalive);
    EXPECT_EQ(answer.Child(Param::KeepaliveSpec)->Get<uint32_t>(Field::PeriodicTriggerValue), 0u);
}

// A SET_READER_CONFIG is taken as a whole or not at all. The message pairs an antenna that doesn't
// exist with a keep-alive that would be valid alone, and neither the state value nor the timers
// may show a trace of it.
TEST(ReaderSession, RefusedConfigurationChangesNothing)
{
    Harness h;
    const uint32_t before = h.ConfigState();
    Message set = SetConfig();
    set.Add(Param::AntennaConfiguration).Set(Field::AntennaID, uint16_t{9}); // the reader has 4
    SetKeepalive(set, 1000);
    // The status names the level at fault: here the wrong antenna ID sits in a parameter of the
    // message, which gives a P_ code, while in the GET_READER_CONFIG below the ID is a field of
    // the message itself and gives an M_ code.
    EXPECT_EQ(h.AskStatus(set), StatusCode::P_FieldError);
    EXPECT_EQ(h.ConfigState(), before);
    EXPECT_TRUE(h.Run(5s).empty()); // no keep-alive was switched on

    Message bad = GetConfig(GetReaderConfigRequestedData::AntennaProperties, 9);
    EXPECT_EQ(h.AskStatus(bad), StatusCode::M_FieldError);
}

TEST(ReaderSession, SendsKeepalivesAtThePeriodAsked)
{
    Harness h;
    Message set = SetConfig();
    SetKeepalive(set, 1000);
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    // With a period of 1000 ms, 3500 ms of simulated time hold the keep-alives due at 1000, 2000
    // and 3000 ms. The odd half second keeps the end of the run away from a due time, so the count
    // of 3 doesn't hang on how a tie is handled.
    std::vector<Message> sent = h.Run(3500ms);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].Is(Msg::KEEPALIVE));
    EXPECT_NE(sent[0].Id(), sent[1].Id());
    // The session counts the keep-alives that still wait for an acknowledgement. Nothing was
    // acknowledged during the run, so all three are open, and one KEEPALIVE_ACK takes the count
    // from 3 to 2.
    EXPECT_EQ(h.session->UnacknowledgedKeepalives(), 3u);
    Message ack(Msg::KEEPALIVE_ACK);
    EXPECT_TRUE(h.Send(ack).empty()); // acknowledged without an answer
    EXPECT_EQ(h.session->UnacknowledgedKeepalives(), 2u);
}

TEST(ReaderSession, RoSpecLifecycleFollowsItsCommands)
{
    Harness h;
    // Asks the reader itself for the state through GET_ROSPECS, so that the test sees what a
    // client sees. It returns the LLRP state as a number, 0 for disabled, 1 for inactive and 2 for
    // active, or -1 when the ROSpec is not in the list.
    auto stateOf = [&](uint32_t id) {
        Message get(Msg::GET_ROSPECS);
        Message answer = h.Ask(get);
        for (const Element &spec : answer.Children(Param::ROSpec))
            if (spec.Get<uint32_t>(Field::ROSpecID) == id)
                return static_cast<int>(spec.Get<ROSpecState>(Field::CurrentState));
        return -1;
    };
    Message add1 = AddRoSpec({.id = 1});
    Message add2 = AddRoSpec({.id = 2});
    ASSERT_EQ(h.AskStatus(add1), StatusCode::M_Success);
    ASSERT_EQ(h.AskStatus(add2), StatusCode::M_Success);
    // An ID that is already in use is refused, and the ROSpec that has it stays as it was, still
    // disabled.
    Message again = AddRoSpec({.id = 1});
    EXPECT_NE(h.AskStatus(again), StatusCode::M_Success);
    EXPECT_EQ(stateOf(1), 0);

    // One command, whether it must succeed, and the state of ROSpec 1 afterwards. The state is
    // given for refused commands too, since a refusal must leave it alone.
    struct Step {
        Msg command;
        uint32_t id;
        bool ok;
        int stateOf1;
    };
    // The steps build on one another and can't be reordered. ENABLE takes ROSpec 1 from 0 to 1 and
    // not to 2, because it was added without an immediate start; START and STOP move it between 1
    // and 2. An ID of 0 addresses every ROSpec for DISABLE and DELETE, but is refused for START.
    const Step steps[] = {
        {Msg::START_ROSPEC, 1, false, 0},                                     // disabled
        {Msg::ENABLE_ROSPEC, 1, true, 1},   {Msg::STOP_ROSPEC, 1, false, 1},  // not active
        {Msg::START_ROSPEC, 1, true, 2},    {Msg::START_ROSPEC, 1, false, 2}, // already active
        {Msg::STOP_ROSPEC, 1, true, 1},     {Msg::START_ROSPEC, 0, false, 1}, // 0 names no single ROSpec
        {Msg::ENABLE_ROSPEC, 77, false, 1}, {Msg::DISABLE_ROSPEC, 0, true, 0},
        {Msg::DELETE_ROSPEC, 0, true, -1},
    };
    for (const Step &step : steps) {
        Message command = SpecCommand(step.command, step.id);
        EXPECT_EQ(h.AskStatus(command) == StatusCode::M_Success, step.ok)
            << Definition(step.command).name << " " << step.id;
        EXPECT_EQ(stateOf(1), step.stateOf1) << Definition(step.command).name;
    }
    // The last step deleted with ID 0, so ROSpec 2, which no step named, must be gone as well.
    EXPECT_EQ(stateOf(2), -1);
}

// Each stop trigger ends the ROSpec with End_Of_ROSpec, having reported the tags.
TEST(ReaderSession, StopTriggersEndTheRoSpec)
{
    // run is the simulated time given to the reader and ends tells whether the ROSpec must be over
    // by then. The limits in the shapes are 300 ms at most, so one second leaves no doubt about a
    // trigger that works.
    struct Case {
        const char *name;
        RoSpecShape shape;
        std::chrono::milliseconds run;
        bool ends;
    };
    // The field holds 3 tags, and the observation numbers are chosen around that. An N of 3 is met
    // as soon as the whole population has been seen, an N of 50 can't be met and leaves the end to
    // the time-out of 300 ms. The GPI cases never move the port, so they end by their time-out or,
    // without one, go on running.
    const Case cases[] = {
        {"duration",
         {.start = ROSpecStartTriggerType::Immediate,
          .stop = ROSpecStopTriggerType::Duration,
          .durationMs = 200},
         1s,
         true},
        {"no trigger runs on", {.start = ROSpecStartTriggerType::Immediate}, 1s, false},
        {"AISpec duration",
         {.start = ROSpecStartTriggerType::Immediate,
          .aiStop = AISpecStopTriggerType::Duration,
          .aiDurationMs = 100},
         1s,
         true},
        {"N tags",
         {.start = ROSpecStartTriggerType::Immediate,
          .aiStop = AISpecStopTriggerType::Tag_Observation,
          .observationN = 3},
         1s,
         true},
        {"N tags never seen, time-out",
         {.start = ROSpecStartTriggerType::Immediate,
          .aiStop = AISpecStopTriggerType::Tag_Observation,
          .observationN = 50,
          .observationTimeoutMs = 300},
         1s,
         true},
        {"N attempts",
         {.start = ROSpecStartTriggerType::Immediate,
          .aiStop = AISpecStopTriggerType::Tag_Observation,
          .observation = TagObservationTriggerType::N_Attempts_To_See_All_Tags_In_FOV_Or_Timeout,
          .observationN = 4},
         1s,
         true},
        {"GPI time-out",
         {.start = ROSpecStartTriggerType::Immediate,
          .stop = ROSpecStopTriggerType::GPI_With_Timeout,
          .durationMs = 300,
          .gpiPort = 1},
         1s,
         true},
        {"AISpec GPI time-out",
         {.start = ROSpecStartTriggerType::Immediate,
          .aiStop = AISpecStopTriggerType::GPI_With_Timeout,
          .aiDurationMs = 300,
          .gpiPort = 1},
         1s,
         true},
        {"AISpec GPI without time-out waits for the port",
         {.start = ROSpecStartTriggerType::Immediate,
          .aiStop = AISpecStopTriggerType::GPI_With_Timeout,
          .gpiPort = 1},
         1s,
         false},
    };
    // Late: the reader's timers first run once the whole stretch has passed
    // (a busy host), then on time. Its first round still comes before any
    // time limit ends the ROSpec, as a reader's own radio does.
    for (const bool late : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (late ? ", late" : ""));
            Harness h(3);
            Message events = SetConfig();
            EnableEvents(events, {NotificationEventType::ROSpec_Event});
            ASSERT_EQ(h.AskStatus(events), StatusCode::M_Success);
            Message add = AddRoSpec(c.shape);
            ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
            Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
            // The output of the ENABLE_ROSPEC itself is kept, not just its status: an immediate
            // start can put the start event in the same batch as the answer, and the checks below
            // need that event as the first one.
            std::vector<Message> all = h.Send(enable);
            if (late)
                for (Message &m : h.RunLate(c.run))
                    all.push_back(std::move(m));
            for (Message &m : h.Run(c.run))
                all.push_back(std::move(m));
            const auto roEvents = EventsOf(all, Param::ROSpecEvent);
            // Stops here when there are no events, because front() and back() of an empty vector
            // are undefined.
            ASSERT_FALSE(roEvents.empty());
            EXPECT_EQ(roEvents.front()->Get<ROSpecEventType>(Field::EventType),
                      ROSpecEventType::Start_Of_ROSpec);
            // The last ROSpec event tells whether the ROSpec is over. In a case that runs on, the
            // first and the last are the same start event, which makes this false.
            const bool ended =
                roEvents.back()->Get<ROSpecEventType>(Field::EventType) == ROSpecEventType::End_Of_ROSpec;
            EXPECT_EQ(ended, c.ends);
            // The total is fixed only for a ROSpec that ends. It inventories for many rounds, yet
            // each of the 3 tags must be reported once, with the sightings merged.
            if (c.ends) {
                EXPECT_EQ(TotalTags(all), 3u);
            }
        }
}

TEST(ReaderSession, GpiTriggersStartAndStopTheRoSpec)
{
    Harness h(2);
    // The port has to be enabled, with Config set to true, before its changes count. The two
    // notifications make the start, the end and the change of the port visible to the test.
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::ROSpec_Event, NotificationEventType::GPI_Event});
    set.Add(Param::GPIPortCurrentState)
        .Set(Field::GPIPortNum, uint16_t{1})
        .Set(Field::Config, true)
        .Set(Field::State, GPIPortState::Low);
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::GPI,
                             .stop = ROSpecStopTriggerType::GPI_With_Timeout,
                             .gpiPort = 1});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);
    // Enabled, the ROSpec waits for its port: no start, no report and no event may come while
    // nothing changes.
    EXPECT_TRUE(h.Run(200ms).empty());

    Outbox out;
    // A change of a port is not a frame from the client, so it goes to the session directly, with
    // the current time, and what the session sends is decoded from the outbox. The rising level
    // must give the GPI event and the start of the ROSpec at once, before any timer runs.
    h.session->SetGpi(1, true, h.now, out);
    std::vector<Message> all = h.Decoded(out);
    ASSERT_EQ(EventsOf(all, Param::GPIEvent).size(), 1u);
    ASSERT_EQ(EventsOf(all, Param::ROSpecEvent).size(), 1u);
    // Lets the inventory run for a moment, so that both tags have been seen when the port falls
    // and ends the ROSpec.
    for (Message &m : h.Run(100ms))
        all.push_back(std::move(m));
    Outbox fall;
    // The fall to low ends the ROSpec through its stop trigger, not through a time-out, since none
    // was given. The two ROSpec events are then the start from the rise and this end, and the 2
    // tags come in the report at the end.
    h.session->SetGpi(1, false, h.now, fall);
    for (Message &m : h.Decoded(fall))
        all.push_back(std::move(m));
    const auto roEvents = EventsOf(all, Param::ROSpecEvent);
    ASSERT_EQ(roEvents.size(), 2u);
    EXPECT_EQ(roEvents[1]->Get<ROSpecEventType>(Field::EventType), ROSpecEventType::End_Of_ROSpec);
    EXPECT_EQ(TotalTags(all), 2u);
}

TEST(ReaderSession, PeriodicStartRunsTheRoSpecAgain)
{
    Harness h(1);
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::ROSpec_Event});
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    // The duration of 200 ms is shorter than the period of 1000 ms, so each run is over before the
    // next is due and starts and ends alternate.
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Periodic,
                             .periodMs = 1000,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 200});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);
    // The ends fall at 200, 1200 and 2200 ms, and a fourth start would be due at 3000 ms, after
    // the run. Only the number of events may be used: the messages are a temporary that is gone
    // after this statement, and the pointers go with it.
    const auto events = EventsOf(h.Run(2500ms), Param::ROSpecEvent);
    ASSERT_EQ(events.size(), 6u); // starts at 0, 1 and 2 s, each with its end
}

// Shows the two ways in which a report leaves the reader apart from the end of the ROSpec: when N
// tags have gathered, and when the client asks with GET_REPORT. Each block has its own harness, so
// no tags of the first are left for the second.
TEST(ReaderSession, ReportsNTagsPerReportAndHoldsReportsUntilAsked)
{
    {
        Harness h(5);
        // One round: every tag seen once.
        Message add =
            AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                       .aiStop = AISpecStopTriggerType::Tag_Observation,
                       .observation = TagObservationTriggerType::N_Attempts_To_See_All_Tags_In_FOV_Or_Timeout,
                       .observationN = 1,
                       .n = 2});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(1s))
            all.push_back(std::move(m));
        // With 5 tags and n = 2, the second and the fourth tag each fill a report. The fifth would
        // wait for a sixth that doesn't come, so it is sent alone when the ROSpec ends. Nothing is
        // lost and nothing is reported twice.
        EXPECT_EQ(ReportSizes(all), (std::vector<std::size_t>{2, 2, 1}));
    }
    {
        Harness h(4);
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 100,
                                 .reportTrigger = ROReportTriggerType::None});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(1s))
            all.push_back(std::move(m));
        // With the report trigger None, even the end of the ROSpec sends no report. The 4 tags
        // stay in the buffer, and GET_REPORT then brings them together in one report.
        EXPECT_TRUE(ReportSizes(all).empty());
        Message get(Msg::GET_REPORT);
        EXPECT_EQ(ReportSizes(h.Send(get)), (std::vector<std::size_t>{4}));
    }
}

TEST(ReaderSession, ReportsAtTheEndOfTheAiSpecWithItsEvent)
{
    Harness h(2);
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::AISpec_Event});
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    // The ID is 4, not the usual 1, so that the event below proves which ROSpec it speaks of. The
    // ROSpec itself has no stop trigger here; the duration of 100 ms belongs to its AISpec.
    Message add = AddRoSpec({.id = 4,
                             .start = ROSpecStartTriggerType::Immediate,
                             .aiStop = AISpecStopTriggerType::Duration,
                             .aiDurationMs = 100,
                             .reportTrigger = ROReportTriggerType::Upon_N_Tags_Or_End_Of_AISpec});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 4);
    std::vector<Message> all = h.Send(enable);
    for (Message &m : h.Run(1s))
        all.push_back(std::move(m));
    const auto events = EventsOf(all, Param::AISpecEvent);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->Get<uint32_t>(Field::ROSpecID), 4u);
    // The AISpec is counted from 1 within its ROSpec, so the first and only one has index 1, not
    // 0. The report checked next holds both tags, which shows that the end of the AISpec was
    // enough to send it.
    EXPECT_EQ(events[0]->Get<uint16_t>(Field::SpecIndex), 1);
    EXPECT_EQ(ReportSizes(all), (std::vector<std::size_t>{2}));
}

TEST(ReaderSession, ReportCarriesWhatTheContentSelectorAsks)
{
    Harness h(1);
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 50});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    std::vector<Message> all = h.Send(enable);
    for (Message &m : h.Run(1s))
        all.push_back(std::move(m));
    // Stops the test unless exactly one tag entry was reported. That also ensures that the loop
    // below finds a report, so the pointer is set when it is used.
    ASSERT_EQ(TotalTags(all), 1u);
    const Message *report = nullptr;
    for (const Message &m : all)
        if (m.Is(Msg::RO_ACCESS_REPORT))
            report = &m;
    const Element *tag = report->Child(Param::TagReportData);
    for (Param p :
         {Param::EPC_96, Param::ROSpecID, Param::AntennaID, Param::PeakRSSI, Param::FirstSeenTimestampUTC,
          Param::LastSeenTimestampUTC, Param::TagSeenCount, Param::C1G2_PC, Param::C1G2_CRC})
        EXPECT_NE(tag->Child(p), nullptr) << Definition(p).name;
    // These are the fields the selector of AddRoSpec leaves off. A parameter that nobody asked for
    // is as much an error as a missing one, since it makes each tag entry longer than the client
    // expects.
    for (Param p :
         {Param::SpecIndex, Param::InventoryParameterSpecID, Param::ChannelIndex, Param::AccessSpecID})
        EXPECT_EQ(tag->Child(p), nullptr) << Definition(p).name;
    // The PC bits are compared with the tag's own value and not with a constant, so the check
    // holds for whatever EPC the generator gives. Access lends the tag to the callback, which is
    // why the value is copied out through the capture.
    uint16_t pc = 0;
    h.tags.Access(0, [&](Gen2Tag &t) { pc = t.Pc(); });
    EXPECT_EQ(tag->Child(Param::C1G2_PC)->Get<uint16_t>(Field::PC_Bits), pc);
    // How many rounds fit in 50 ms is not fixed by this test, so the count has a lower bound only:
    // a reported tag was seen at least once.
    EXPECT_GE(tag->Child(Param::TagSeenCount)->Get<uint16_t>(Field::TagCount), 1);
}

// A reader without a UTC clock stamps its tags and events with its uptime,
// not with the time of day.
TEST(ReaderSession, AReaderWithoutUtcClockStampsWithItsUptime)
{
    // Starts from the default capabilities and takes away just the clock, so that any difference
    // in the stamps comes from that one property.
    Capabilities caps;
    caps.utcClock = false;
    Harness h(1, {}, caps);
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 50});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    std::vector<Message> all = h.Send(enable);
    for (Message &m : h.Run(1s))
        all.push_back(std::move(m));
    // Microseconds since 2001: no uptime of an emulator comes near it.
    constexpr uint64_t kLongAgo = 1'000'000'000ull * 1'000'000ull;
    // Counts the tag stamps that were checked. Without it the loops would pass as well if no tag
    // had been reported.
    std::size_t stamps = 0;
    for (const Message &m : all) {
        // An event and a tag entry carry the time in different parameters, so both are checked,
        // each twice: the UTC form must be absent and the uptime form present. The bound then
        // catches a time of day that was put into the uptime parameter.
        if (const Element *data = m.Child(Param::ReaderEventNotificationData)) {
            EXPECT_EQ(data->Child(Param::UTCTimestamp), nullptr);
            ASSERT_NE(data->Child(Param::Uptime), nullptr);
            EXPECT_LT(data->Child(Param::Uptime)->Get<uint64_t>(Field::Microseconds), kLongAgo);
        }
        for (const Element &tag : m.Children(Param::TagReportData)) {
            EXPECT_EQ(tag.Child(Param::FirstSeenTimestampUTC), nullptr);
            ASSERT_NE(tag.Child(Param::FirstSeenTimestampUptime), nullptr);
            EXPECT_LT(tag.Child(Param::FirstSeenTimestampUptime)->Get<uint64_t>(Field::Microseconds),
                      kLongAgo);
            ++stamps;
        }
    }
    EXPECT_GE(stamps, 1u);
}

// One OpSpec against a tag in a given condition, and the result code reported.
TEST(ReaderSession, AccessOpSpecsReportGen2Results)
{
    // The access password as the client gives it. The tag keeps it as two words, high word first,
    // in words 2 and 3 of its reserved bank, so the words 0x1111 and 0x2222 written below make up
    // 0x11112222.
    constexpr uint32_t kAccess = 0x11112222;
    // prepare brings the tag into the condition under test and may be empty, op adds the one
    // OpSpec to the access command, and result is the parameter type in which the answer comes. A
    // code has a meaning only together with that type: no reply is 5 for a write but 2 for a read.
    struct Case {
        const char *name;
        std::function<void(Gen2Tag &)> prepare;
        std::function<void(Element &)> op;
        Param result;
        uint8_t code;
    };
    const Case cases[] = {
        {"write", {}, [](Element &c) { AddWrite(c, 1, 3, 0, {0xBEEF}); }, Param::C1G2WriteOpSpecResult, 0},
        {"write past the end",
         {},
         [](Element &c) {
             // The write starts at word 31 and is two words long, so its second word would be word
             // 32, which is beyond the user memory of the tag. The whole write is refused with
             // code 1.
             AddWrite(c, 1, 3, 31, {1, 2});
         },
         Param::C1G2WriteOpSpecResult,
         1},
        {"write locked", [](Gen2Tag &t) { t.ForceLock(LockField::User, LockState::Permalocked); },
         [](Element &c) { AddWrite(c, 1, 3, 0, {1}); }, Param::C1G2WriteOpSpecResult, 2},
        {"write, weak field", [](Gen2Tag &t) { t.SetInsufficientPower(true); },
         [](Element &c) { AddWrite(c, 1, 3, 0, {1}); }, Param::C1G2WriteOpSpecResult, 3},
        {"write, no reply", [](Gen2Tag &t) { t.SetNoResponse(true); },
         [](Element &c) { AddWrite(c, 1, 3, 0, {1}); }, Param::C1G2WriteOpSpecResult, 5},
        {"read past the end",
         {},
         [](Element &c) { AddRead(c, 1, 2, 0, 40); },
         Param::C1G2ReadOpSpecResult,
         1},
        {"read, no reply", [](Gen2Tag &t) { t.SetNoResponse(true); },
         [](Element &c) { AddRead(c, 1, 2, 0, 1); }, Param::C1G2ReadOpSpecResult, 2},
        {"kill with zero password",
         {},
         [](Element &c) {
             c.Add(Param::C1G2Kill).Set(Field::OpSpecID, uint16_t{1}).Set(Field::KillPassword, uint32_t{0});
         },
         Param::C1G2KillOpSpecResult,
         1},
        {"lock without the access password",
         [](Gen2Tag &t) {
             // Gives the tag a password other than zero. From then on a command that brings a
             // password of 0 doesn't reach the secured state, which a lock needs; the next case
             // differs just in giving the right password.
             t.Write(MemoryBank::Reserved, 2, std::vector<uint16_t>{0x1111, 0x2222}, 0);
         },
         [](Element &c) {
             Element &lock = c.Add(Param::C1G2Lock)
                                 .Set(Field::OpSpecID, uint16_t{1})
                                 .Set(Field::AccessPassword, uint32_t{0});
             lock.Add(Param::C1G2LockPayload)
                 .Set(Field::Privilege, C1G2LockPrivilege::Read_Write)
                 .Set(Field::DataField, C1G2LockDataField::User_Memory);
         },
         Param::C1G2LockOpSpecResult, 2},
        {"lock with the access password",
         [](Gen2Tag &t) {
             t.Write(MemoryBank::Reserved, 2, std::vector<uint16_t>{0x1111, 0x2222}, 0);
         },
         [](Element &c) {
             Element &lock =
                 c.Add(Param::C1G2Lock).Set(Field::OpSpecID, uint16_t{1}).Set(Field::AccessPassword, kAccess);
             lock.Add(Param::C1G2LockPayload)
                 .Set(Field::Privilege, C1G2LockPrivilege::Read_Write)
                 .Set(Field::DataField, C1G2LockDataField::User_Memory);
         },
         Param::C1G2LockOpSpecResult, 0},
        {"block erase",
         {},
         [](Element &c) {
             c.Add(Param::C1G2BlockErase)
                 .Set(Field::OpSpecID, uint16_t{1})
                 .Set(Field::AccessPassword, uint32_t{0})
                 .Set(Field::MB, uint8_t{3})
                 .Set(Field::WordPointer, uint16_t{0})
                 .Set(Field::WordCount, uint16_t{4});
         },
         Param::C1G2BlockEraseOpSpecResult,
         0},
    };
    for (const Case &c : cases) {
        Harness h(1);
        // Cases that need no preparation have an empty function here, and calling an empty
        // std::function would throw.
        if (c.prepare)
            h.tags.Access(0, c.prepare);
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 20});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
        Element *command = nullptr;
        // AddAccessSpec builds the message and hands back, through the pointer, the element that
        // takes the OpSpec. That element belongs to the message, so the operation has to be added
        // before the message is sent.
        Message access = AddAccessSpec(5, 1, 1, &command);
        c.op(*command);
        ASSERT_EQ(h.AskStatus(access), StatusCode::M_Success) << c.name;
        // The AccessSpec is added and enabled before the ROSpec starts. The ROSpec lasts only 20
        // ms, and an AccessSpec that came later could miss its tags.
        Message enableAccess = SpecCommand(Msg::ENABLE_ACCESSSPEC, 5);
        ASSERT_EQ(h.AskStatus(enableAccess), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(500ms))
            all.push_back(std::move(m));
        // The result of an operation travels in the report of the tag it was done to, next to the
        // EPC. The search goes through all the messages and keeps the last match; none at all
        // fails the case.
        const Element *result = nullptr;
        for (const Message &m : all)
            for (const Element &tag : m.Children(Param::TagReportData))
                if (const Element *r = tag.Child(c.result))
                    result = r;
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->Get<uint8_t>(Field::Result), c.code) << c.name;
        // The operation count of 1 has deleted the AccessSpec.
        Message get(Msg::GET_ACCESSSPECS);
        EXPECT_EQ(h.Ask(get).Children(Param::AccessSpec).size(), 0u) << c.name;
    }
}

// Separates what the reader answers with an error while the connection goes on from what ends the
// connection: as long as a frame can be told from the next one, an error is enough.
TEST(ReaderSession, AnswersWhatItCannotDoWithErrors)
{
    Harness h;
    Message custom(Msg::CUSTOM_MESSAGE);
    custom.Set(Field::VendorIdentifier, uint32_t{161}).Set(Field::MessageSubtype, uint8_t{1});
    Message answer = h.Ask(custom);
    EXPECT_TRUE(answer.Is(Msg::ERROR_MESSAGE));
    EXPECT_EQ(Harness::StatusOf(answer), StatusCode::M_UnsupportedMessage);

    // A report goes from the reader to the client in LLRP. Coming from the client it is a known
    // message in the wrong direction, and is refused like one the reader doesn't support.
    Message report(Msg::RO_ACCESS_REPORT);
    std::vector<Message> answers = h.Send(report);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Harness::StatusOf(answers[0]), StatusCode::M_UnsupportedMessage);

    // An unknown message type, a message whose parameter overruns it, and a
    // message of another protocol version.
    const std::vector<std::vector<uint8_t>> frames = {
        {0x04, 0x00, 0, 0, 0, 10, 0, 0, 0, 9},
        {0x04, 0x03, 0, 0, 0, 14, 0, 0, 0, 9, 0x00, 0xDA, 0x7F, 0xFF},
        {0x08, 0x01, 0, 0, 0, 11, 0, 0, 0, 9, 0},
    };
    // The codes stand in the order of the frames. The entry for the middle frame isn't compared
    // exactly; see the branch below.
    const StatusCode expected[] = {StatusCode::M_UnsupportedMessage, StatusCode::M_ParameterError,
                                   StatusCode::M_UnsupportedVersion};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        answers = h.SendFrame(frames[i]);
        ASSERT_EQ(answers.size(), 1u) << i;
        // The error repeats the ID of the frame it answers, here 9, even though the rest of that
        // frame couldn't be used. The client needs it to match the error to its request.
        EXPECT_EQ(answers[0].Id(), 9u) << i;
        const StatusCode code = Harness::StatusOf(answers[0]);
        // A parameter that runs over the end of its message can be reported by several codes,
        // depending on what the parser notices first. The test accepts any of them from 100 up,
        // which leaves out success.
        if (i == 1) {
            EXPECT_GE(static_cast<int>(code), 100) << i;
        } else {
            EXPECT_EQ(code, expected[i]) << i;
        }
    }
    EXPECT_FALSE(h.closed);
    // Four bytes are less than the ten-byte header that each LLRP message begins with, so neither
    // a full length nor an ID is there to answer to. The session closes here, while the three
    // frames above left it open.
    const std::vector<uint8_t> truncated = {0x04, 0x01, 0, 0};
    answers = h.SendFrame(truncated);
    EXPECT_TRUE(h.closed);
}

TEST(ReaderSession, SendsOnlyTheEventsTheClientEnabled)
{
    Harness h;
    Outbox quiet;
    // No event is enabled yet, so both calls must stay silent. The antenna is still marked as
    // disconnected, though, and the second half of the test builds on that.
    h.session->SetAntennaConnected(2, false, quiet);
    h.session->SendReaderException("overheated", quiet);
    EXPECT_TRUE(h.Decoded(quiet).empty());

    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::Antenna_Event, NotificationEventType::Reader_Exception_Event});
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    Outbox out;
    // Antenna 2 was disconnected silently above, so this is a real change and gives the one
    // antenna event.
    h.session->SetAntennaConnected(2, true, out);
    h.session->SetAntennaConnected(2, true, out); // no change, no event
    h.session->SendReaderException("overheated", out);
    std::vector<Message> events = h.Decoded(out);
    const auto antenna = EventsOf(events, Param::AntennaEvent);
    ASSERT_EQ(antenna.size(), 1u);
    EXPECT_EQ(antenna[0]->Get<AntennaEventType>(Field::EventType), AntennaEventType::Antenna_Connected);
    EXPECT_EQ(antenna[0]->Get<uint16_t>(Field::AntennaID), 2);
    const auto exception = EventsOf(events, Param::ReaderExceptionEvent);
    ASSERT_EQ(exception.size(), 1u);
    EXPECT_EQ(exception[0]->Text(Field::Message), "overheated");
}

TEST(ReaderSession, DisconnectedAntennaSeesNoTags)
{
    Harness h(2);
    Outbox out;
    // The antenna is taken away before the ROSpec is added. The ROSpec names antenna 1, is
    // accepted all the same and runs its time, but it finds neither of the two tags.
    h.session->SetAntennaConnected(1, false, out);
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 100,
                             .antennas = {1}});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    std::vector<Message> all = h.Send(enable);
    for (Message &m : h.Run(1s))
        all.push_back(std::move(m));
    EXPECT_EQ(TotalTags(all), 0u);
}

TEST(ReaderSession, WarnsOfAFillingReportBufferAndItsOverflow)
{
    SessionOptions options;
    // The buffer takes 4 tags and the field has 6, so it fills up completely and two tags find no
    // room.
    options.reportBufferCapacity = 4;
    Harness h(6, options);
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::Report_Buffer_Fill_Warning});
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    // The report trigger None is what fills the buffer: any other would empty it when its reports
    // go out.
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 50,
                             .reportTrigger = ROReportTriggerType::None});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    std::vector<Message> all = h.Send(enable);
    for (Message &m : h.Run(1s))
        all.push_back(std::move(m));
    const auto warnings = EventsOf(all, Param::ReportBufferLevelWarningEvent);
    ASSERT_EQ(warnings.size(), 1u);
    // The warning comes once, when 4 of 4 places are taken, hence 100 percent, and the overflow
    // event once although two tags were turned away. Enabling the fill warning alone brings both
    // kinds of event. What was stored before the overflow is kept, so GET_REPORT still returns 4
    // tags.
    EXPECT_EQ(warnings[0]->Get<uint8_t>(Field::ReportBufferPercentageFull), 100);
    EXPECT_EQ(EventsOf(all, Param::ReportBufferOverflowErrorEvent).size(), 1u);
    Message get(Msg::GET_REPORT);
    EXPECT_EQ(ReportSizes(h.Send(get)), (std::vector<std::size_t>{4}));
}

// A prefilter on the EPC of one tag, with the Select action given, decides
// which tags the ROSpec reports.
TEST(ReaderSession, PrefiltersSelectTheTagsInventoried)
{
    // unawareAction is the number of the Select action, or empty to leave the action parameter
    // out. With notSl the singulation asks for tags whose SL flag is not set, in place of the
    // usual choice of the selected ones.
    struct Case {
        const char *name;
        std::optional<uint8_t> unawareAction;
        std::size_t expected; // tags reported, of 3
        bool notSl = false;   // a state-aware singulation on ~SL
    };
    // The filter matches one tag of 3. Select_Unselect keeps the match, 1 tag; Unselect_Select
    // keeps the two others; DoNothing_Unselect selects nobody, as the match isn't selected to
    // begin with, so 0. In the last case the match is selected, but the singulation takes the tags
    // that aren't, which are 2.
    const Case cases[] = {
        {"no action: select the match", std::nullopt, 1},
        {"Select_Unselect", 0, 1},
        {"Unselect_Select", 4, 2},
        {"DoNothing_Unselect", 2, 0},
        {"singulation on ~SL takes the others", 0, 2, true},
    };
    for (const Case &c : cases) {
        Harness h(3);
        std::vector<uint16_t> epc;
        h.tags.Access(1, [&](Gen2Tag &tag) { epc = tag.Epc(); });
        std::vector<uint8_t> bytes;
        // The mask is a string of bits sent high byte first, while the tag holds 16-bit words, so
        // each word is split into its high and then its low byte: 0x1234 becomes 0x12, 0x34.
        for (uint16_t w : epc) {
            bytes.push_back(static_cast<uint8_t>(w >> 8));
            bytes.push_back(static_cast<uint8_t>(w));
        }
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 100});
        // AddRoSpec has no argument for a filter, so the test reaches into the finished message
        // and extends its InventoryParameterSpec before it is sent.
        Element *ips = add.Child(Param::ROSpec)->Child(Param::AISpec)->Child(Param::InventoryParameterSpec);
        Element &config = ips->Add(Param::AntennaConfiguration);
        // Antenna 0 stands for all antennas of the ROSpec.
        config.Set(Field::AntennaID, uint16_t{0});
        Element &command = config.Add(Param::C1G2InventoryCommand);
        command.Set(Field::TagInventoryStateAware, c.notSl);
        Element &filter = command.Add(Param::C1G2Filter);
        filter.Set(Field::T, C1G2TruncateAction::Unspecified);
        // Memory bank 1 is the EPC bank. Its first 16 bits are the CRC and the next 16 the PC, so
        // the EPC itself begins at bit 32. The length is given in bits, not bytes, and covers the
        // full EPC, so just one tag can match.
        filter.Add(Param::C1G2TagInventoryMask)
            .Set(Field::MB, uint8_t{1})
            .Set(Field::Pointer, uint16_t{32})
            .SetBits(Field::TagMask, bytes, static_cast<uint32_t>(bytes.size() * 8));
        if (c.unawareAction)
            filter.Add(Param::C1G2TagInventoryStateUnawareFilterAction)
                .Set(Field::Action, static_cast<C1G2StateUnawareAction>(*c.unawareAction));
        if (c.notSl)
            command.Add(Param::C1G2SingulationControl)
                .Set(Field::Session, uint8_t{1})
                .Set(Field::TagPopulation, uint16_t{32})
                .Set(Field::TagTransitTime, uint32_t{0})
                .Add(Param::C1G2TagInventoryStateAwareSingulationAction)
                .Set(Field::I, C1G2TagInventoryStateAwareI::State_A)
                .Set(Field::S, C1G2TagInventoryStateAwareS::Not_SL);
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success) << c.name;
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(1s))
            all.push_back(std::move(m));
        EXPECT_EQ(TotalTags(all), c.expected) << c.name;
    }
}

// The order matters to the client: it has to get its answer before the connection goes. AskStatus
// reads the answer and h.closed shows that the close came with it.
TEST(ReaderSession, CloseConnectionAnswersThenCloses)
{
    Harness h;
    Message close(Msg::CLOSE_CONNECTION);
    EXPECT_EQ(h.AskStatus(close), StatusCode::M_Success);
    EXPECT_TRUE(h.closed);
}

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;
namespace VM = llrp_vendor::VendorMsg;
using llrp_vendor::QuonTagEventType;

// Returns a fresh copy with the vendor extensions on. Tests switch single capabilities off in
// their copy without touching what the next test gets. A default Capabilities object, by contrast,
// is a plain reader that knows no vendor parameter.
Capabilities VendorReader()
{
    return *ProfileCapabilities("fixed");
}

// Reaches the place in an ADD_ROSPEC message where vendor parameters of an inventory belong. The
// result refers to an element inside the message, which therefore has to outlive it, and the
// message must come from AddRoSpec, since the parameters on the way are taken to exist.
Element &InventorySpecOf(Message &add)
{
    return *add.Child(Param::ROSpec)->Child(Param::AISpec)->Child(Param::InventoryParameterSpec);
}

Element &ReportSpecOf(Message &add)
{
    return *add.Child(Param::ROSpec)->Child(Param::ROReportSpec);
}

// An antenna list of {0} asks for the scan on all the antennas of the ROSpec, as the cases of the
// EAS test use it.
void AddEas(Element &parent, std::vector<uint16_t> antennas)
{
    parent.Add(VP::QuonNXPEASAlarmSpec).SetU16s(VF::AntennaIDs, antennas);
}

// Adds the parameter that turns an inventory into a search for tags on the given antennas, with 0
// again for all of them. Mode and its parameter stay 0, since the tests vary nothing but the
// antennas.
void AddFindItem(Element &parent, std::vector<uint16_t> antennas)
{
    parent.Add(VP::QuonFindItem)
        .Set(VF::Mode, uint16_t{0})
        .Set(VF::ModeParam, uint16_t{0})
        .SetU16s(VF::AntennaIDs, antennas);
}

// Tag event reporting as the client asks for it: no report trigger, the
// event format and a mode (0 never, 1 immediate, 2 moderated) and moderated
// time-out for new, invisible and changed tags.
void AddTagEvents(Element &report, std::array<uint8_t, 3> modes, std::array<uint16_t, 3> timeouts)
{
    // Changes the fields that AddRoSpec has already set. Reports are to be raised by tag events
    // here, so the usual trigger is switched off, and N has no meaning without it.
    report.Set(Field::ROReportTrigger, ROReportTriggerType::None).Set(Field::N, uint16_t{0});
    // The report format and the selector belong together: a reader refuses a ROSpec that asks for
    // events without saying which, as the test of the vendor parameters checks.
    report.Add(VP::QuonTagReportMode).Set(VF::ReportFormat, llrp_vendor::QuonTagReportFormat::Report_Events);
    using R = llrp_vendor::QuonTagEventReporting;
    // The three positions of both arrays are the new, the invisible and the changed tag, in that
    // order. Modes {2, 0, 0} with time-outs {200, 0, 0} therefore mean that new tags are reported
    // after 200 ms and the other two kinds not at all.
    report.Add(VP::QuonTagEventSelector)
        .Set(VF::ReportNewTagEvent, static_cast<R>(modes[0]))
        .Set(VF::NewTagEventModeratedTimeout, timeouts[0])
        .Set(VF::ReportTagInvisibleEvent, static_cast<R>(modes[1]))
        .Set(VF::TagInvisibleEventModeratedTimeout, timeouts[1])
        .Set(VF::ReportTagVisibilityChangeEvent, static_cast<R>(modes[2]))
        .Set(VF::TagVisibilityChangeEventModeratedTimeout, timeouts[2]);
}

// Searches the children depth first and returns the first match, or nullptr when there is none.
// The parent itself isn't tested. It lets a test find a vendor parameter wherever in the message
// it is nested, without spelling out the path.
const Element *FindDeep(const Element &parent, const TypeDef &def)
{
    for (const Element &child : parent.Children()) {
        if (child.Is(def))
            return &child;
        if (const Element *found = FindDeep(child, def))
            return found;
    }
    return nullptr;
}

// Gives the EPC of a report in the form in which a Gen2Tag holds it, so that the two can be
// compared. A 96-bit EPC comes in a parameter of its own and other lengths in EPCData, so both are
// tried; with neither the result is empty.
std::vector<uint16_t> EpcOf(const Element &tagReportData)
{
    std::vector<uint16_t> words;
    const Element *epc96 = tagReportData.Child(Param::EPC_96);
    const Element *epcData = tagReportData.Child(Param::EPCData);
    const std::span<const uint8_t> bytes = epc96     ? epc96->Bytes(Field::EPC)
                                           : epcData ? epcData->Bytes(Field::EPC)
                                                     : std::span<const uint8_t>{};
    // Joins two bytes to a word, the high byte first: 0x12, 0x34 becomes 0x1234. A last single
    // byte would be left out, which doesn't touch an EPC of whole words.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]));
    return words;
}

// Gathers the tag entries of all reports into one flat list, in the order sent, however they were
// split over the reports. The list points into the given messages.
std::vector<const Element *> TagDataOf(const std::vector<Message> &messages)
{
    std::vector<const Element *> found;
    for (const Message &m : messages)
        if (m.Is(Msg::RO_ACCESS_REPORT))
            for (const Element &tag : m.Children(Param::TagReportData))
                found.push_back(&tag);
    return found;
}

// Copies the EPC of one tag out of the population, since a tag may be used only inside the
// callback of Access.
std::vector<uint16_t> EpcOfTag(TagPopulation &tags, std::size_t index)
{
    std::vector<uint16_t> epc;
    tags.Access(index, [&](Gen2Tag &tag) { epc = tag.Epc(); });
    return epc;
}

// Adds the ROSpec, enables it and returns what the reader sent from the ENABLE_ROSPEC on,
// including its answer. The enable names ROSpec 1, so the message must carry that ID, the default
// of AddRoSpec. The ROSpec isn't stopped afterwards: one without a stop trigger goes on in later
// calls of Run.
std::vector<Message> StartAndRun(Harness &h, Message &add, std::chrono::milliseconds span)
{
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and can't be used in
    // a function that returns one.
    EXPECT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    std::vector<Message> all = h.Send(enable);
    for (Message &m : h.Run(span))
        all.push_back(std::move(m));
    return all;
}

// Where the client puts each vendor parameter of a ROSpec the reader takes it;
// anywhere else, on a reader lacking the capability, or on a plain reader it
// is refused.
TEST(ReaderSession, TakesTheVendorParametersOfAClientRoSpecWhereTheyBelong)
{
    // Three copies of the vendor reader, each lacking one capability. The cases below then show
    // that a parameter is tied to its own capability and not just to the vendor extensions as a
    // whole.
    std::optional<Capabilities> withoutNxp = VendorReader();
    withoutNxp->vendor->nxp = false;
    std::optional<Capabilities> withoutFind = VendorReader();
    withoutFind->vendor->findItem = false;
    std::optional<Capabilities> withoutEvents = VendorReader();
    withoutEvents->vendor->tagEvents = false;
    // kept does double duty: it names the vendor type that must be found again in GET_ROSPECS, and
    // nullptr marks the cases in which the ROSpec is refused.
    struct Case {
        const char *name;
        std::optional<Capabilities> caps; // none: a plain reader
        std::function<void(Message &)> build;
        StatusCode expected;
        const TypeDef *kept; // then returned by GET_ROSPECS
    };
    const Case cases[] = {
        {"EAS alarm", VendorReader(),
         [](Message &m) {
             AddEas(InventorySpecOf(m), {1, 2});
         },
         StatusCode::M_Success, &VP::QuonNXPEASAlarmSpec},
        {"find item", VendorReader(), [](Message &m) { AddFindItem(InventorySpecOf(m), {0}); },
         StatusCode::M_Success, &VP::QuonFindItem},
        {"tag events", VendorReader(),
         [](Message &m) {
             AddTagEvents(ReportSpecOf(m), {1, 2, 0}, {0, 500, 0});
         },
         StatusCode::M_Success, &VP::QuonTagEventSelector},
        {"EAS on a plain reader", std::nullopt, [](Message &m) { AddEas(InventorySpecOf(m), {1}); },
         StatusCode::P_UnsupportedParameter, nullptr},
        {"tag events on a plain reader", std::nullopt,
         [](Message &m) {
             AddTagEvents(ReportSpecOf(m), {1, 1, 1}, {0, 0, 0});
         },
         StatusCode::P_UnsupportedParameter, nullptr},
        {"EAS without NXP commands", withoutNxp, [](Message &m) { AddEas(InventorySpecOf(m), {1}); },
         StatusCode::P_UnsupportedParameter, nullptr},
        {"find item without locating", withoutFind, [](Message &m) { AddFindItem(InventorySpecOf(m), {1}); },
         StatusCode::P_UnsupportedParameter, nullptr},
        {"tag events without event generation", withoutEvents,
         [](Message &m) {
             AddTagEvents(ReportSpecOf(m), {1, 1, 1}, {0, 0, 0});
         },
         StatusCode::P_UnsupportedParameter, nullptr},
        {"find item in the ROReportSpec", VendorReader(),
         [](Message &m) { AddFindItem(ReportSpecOf(m), {1}); }, StatusCode::P_UnsupportedParameter, nullptr},
        {"EAS in the AISpec", VendorReader(),
         [](Message &m) { AddEas(*m.Child(Param::ROSpec)->Child(Param::AISpec), {1}); },
         StatusCode::P_UnsupportedParameter, nullptr},
        {"EAS on an antenna the reader has not", VendorReader(),
         [](Message &m) { AddEas(InventorySpecOf(m), {9}); }, StatusCode::P_FieldError, nullptr},
        {"events without their selector", VendorReader(),
         [](Message &m) {
             ReportSpecOf(m)
                 .Add(VP::QuonTagReportMode)
                 .Set(VF::ReportFormat, llrp_vendor::QuonTagReportFormat::Report_Events);
         },
         StatusCode::P_MissingParameter, nullptr},
        {"another vendor's parameter", VendorReader(),
         [](Message &m) {
             const uint8_t body[2] = {1, 2};
             InventorySpecOf(m)
                 .Add(Param::Custom)
                 .Set(Field::VendorIdentifier, uint32_t{25882})
                 .Set(Field::ParameterSubtype, uint32_t{1})
                 .SetBytes(Field::Data, body);
         },
         StatusCode::P_UnsupportedParameter, nullptr},
    };
    for (const Case &c : cases) {
        // What the reader's log of received messages sees: the vendor type itself.
        bool logged = false;
        // The callback holds logged and the case by reference, so both are declared before the
        // harness, which goes first. It can turn true only in cases with a kept type; for those it
        // shows that the message is decoded down to the vendor type and not left as unnamed custom
        // data.
        SessionOptions options;
        options.onReceived = [&](const Message &m) {
            logged = logged || (c.kept && m.Is(Msg::ADD_ROSPEC) && FindDeep(m, *c.kept));
        };
        Harness h(1, options, c.caps ? *c.caps : Capabilities{});
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate});
        c.build(add);
        EXPECT_EQ(h.AskStatus(add), c.expected) << c.name;
        EXPECT_EQ(logged, c.kept != nullptr) << c.name;
        Message get(Msg::GET_ROSPECS);
        Message specs = h.Ask(get);
        // A refused ROSpec must not be stored without its vendor parameter either: the list stays
        // empty, and the client can send a corrected one under the same ID.
        EXPECT_EQ(specs.Children(Param::ROSpec).size(), c.kept ? 1u : 0u) << c.name;
        if (c.kept) {
            EXPECT_NE(FindDeep(specs, *c.kept), nullptr) << c.name;
        }
    }
}

TEST(ReaderSession, LocatingReportsEachTagsRelativeDistanceOnTheLocateAntennas)
{
    // locate is the antenna list of the find-item parameter, or empty to leave the parameter out.
    // locatedOn names the antennas whose sightings must carry a distance, so a list of {0} has to
    // give {1, 2}, the two antennas on which the tags can be seen.
    struct Case {
        const char *name;
        std::optional<std::vector<uint16_t>> locate;
        std::set<uint16_t> locatedOn;
    };
    const Case cases[] = {
        {"locate on antenna 1", std::vector<uint16_t>{1}, {1}},
        {"locate everywhere", std::vector<uint16_t>{0}, {1, 2}},
        {"no find item", std::nullopt, {}},
    };
    for (const Case &c : cases) {
        Harness h(3, {}, VendorReader());
        h.tags.Access(0, [](Gen2Tag &tag) { tag.SetRelativeDistance(12); });
        // The tags start out on antenna 1 and are now seen on antenna 2 as well. Each antenna
        // reports a tag separately, so 3 tags on 2 antennas make 6 entries in every case, with or
        // without locating.
        h.tags.ForEach([](Gen2Tag &tag) { tag.SetVisible(2, -61); });
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 100});
        if (c.locate)
            AddFindItem(InventorySpecOf(add), *c.locate);
        const auto tags = TagDataOf(StartAndRun(h, add, 1s));
        EXPECT_EQ(tags.size(), 6u) << c.name;
        const std::vector<uint16_t> near = EpcOfTag(h.tags, 0);
        for (const Element *tag : tags) {
            const uint16_t antenna = tag->Child(Param::AntennaID)->Get<uint16_t>(Field::AntennaID);
            const Element *location = tag->Child(VP::QuonLocationResult);
            ASSERT_EQ(location != nullptr, c.locatedOn.contains(antenna)) << c.name << " antenna " << antenna;
            if (!location)
                continue;
            const int16_t rssi = tag->Child(Param::PeakRSSI)->Get<int8_t>(Field::PeakRSSI);
            // A tag without a distance of its own is as far as its signal is weak.
            const int16_t expected = EpcOf(*tag) == near ? int16_t{12} : static_cast<int16_t>(-rssi);
            EXPECT_EQ(location->Get<int16_t>(VF::RelativeDistance), expected) << c.name;
        }
    }
}

// Lists the antenna of each EAS alarm, in the order sent. An alarm that repeats appears twice, so
// comparing with an exact list also proves that an antenna sounded just once. An alarm without an
// antenna gives 0, which no case expects.
std::vector<uint16_t> EasAlarms(const std::vector<Message> &messages)
{
    std::vector<uint16_t> antennas;
    for (const Message &m : messages)
        if (m.Is(Msg::READER_EVENT_NOTIFICATION))
            if (const Element *data = m.Child(Param::ReaderEventNotificationData))
                for (const Element &alarm : data->Children(VP::QuonNXPEASAlarmNotification)) {
                    const Element *antenna = alarm.Child(Param::AntennaID);
                    // The alarm code itself isn't compared, but an alarm that carries none would
                    // be worthless to a client.
                    EXPECT_NE(alarm.Get<uint64_t>(VF::EASAlarmCode), 0u);
                    antennas.push_back(antenna ? antenna->Get<uint16_t>(Field::AntennaID) : 0);
                }
    return antennas;
}

// An EAS scan alarms once per antenna that has tags with the EAS bit set in
// its field; those antennas inventory nothing.
TEST(ReaderSession, EasScanAlarmsForTagsWithTheEasBitSet)
{
    // easTags are the population indices of the tags whose EAS bit is set, easAntennas the
    // antennas that scan for it. alarms and tagsReported are the two outcomes, as a scanning
    // antenna alarms in place of taking inventory.
    struct Case {
        const char *name;
        std::vector<std::size_t> easTags;
        std::vector<uint16_t> easAntennas;
        std::vector<uint16_t> alarms;
        std::size_t tagsReported;
    };
    // In the third case antenna 1 sees both EAS tags and antenna 3 just the first, and still each
    // gives one alarm: they are counted per antenna, not per tag. In the last case antenna 3 scans
    // and antenna 1, which is not in the scan list, inventories its 3 tags.
    const Case cases[] = {
        {"no EAS tag", {}, {0}, {}, 0},
        {"one EAS tag on antenna 1", {1}, {0}, {1}, 0},
        {"an alarm per antenna", {0, 2}, {1, 3}, {1, 3}, 0},
        {"other antennas inventory", {0}, {3}, {3}, 3},
    };
    for (const Case &c : cases) {
        Harness h(3, {}, VendorReader());
        for (std::size_t index : c.easTags)
            h.tags.Access(index, [](Gen2Tag &tag) { tag.SetEas(true); });
        // Antenna 3 sees the first tag; antenna 1 sees them all.
        h.tags.Access(0, [](Gen2Tag &tag) { tag.SetVisible(3, -55); });
        // The ROSpec normally uses the antennas that scan. For a scan on antenna 3 alone, antenna
        // 1 is added, so that one antenna is left to take inventory in the same ROSpec.
        Message add =
            AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                       .stop = ROSpecStopTriggerType::Duration,
                       .durationMs = 200,
                       .antennas = c.easAntennas == std::vector<uint16_t>{3} ? std::vector<uint16_t>{1, 3}
                                                                             : c.easAntennas});
        AddEas(InventorySpecOf(add), c.easAntennas);
        const std::vector<Message> all = StartAndRun(h, add, 1s);
        EXPECT_EQ(EasAlarms(all), c.alarms) << c.name;
        EXPECT_EQ(TotalTags(all), c.tagsReported) << c.name;
    }

    // The alarm sounds again for a tag whose EAS bit is set after the field was clear.
    Harness h(1, {}, VendorReader());
    h.tags.Access(0, [](Gen2Tag &tag) { tag.SetEas(true); });
    // Has no stop trigger, so the one ROSpec runs through the three stretches below: bit set, one
    // alarm; bit cleared, silence; bit set again, a second alarm. A tag that simply stays doesn't
    // sound again, as the cases above showed with many rounds and a single alarm.
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate, .antennas = {1}});
    AddEas(InventorySpecOf(add), {1});
    EXPECT_EQ(EasAlarms(StartAndRun(h, add, 100ms)).size(), 1u);
    h.tags.Access(0, [](Gen2Tag &tag) { tag.SetEas(false); });
    EXPECT_TRUE(EasAlarms(h.Run(100ms)).empty());
    h.tags.Access(0, [](Gen2Tag &tag) { tag.SetEas(true); });
    EXPECT_EQ(EasAlarms(h.Run(100ms)), (std::vector<uint16_t>{1}));
}

// A tag event in a form that can be compared as a whole. The tag is given by its index in the
// population in place of its EPC, and the time is left out because the tests check only that it
// isn't zero. It holds values, so it outlives the messages it was read from.
struct TagEvent {
    QuonTagEventType type;
    std::size_t tag;
    uint16_t antenna;
    bool operator==(const TagEvent &) const = default;
};

// Turns the reports into a list of events in the order sent. Besides that it checks that each tag
// entry has an event list: with event reporting on, a tag may not be reported just for having been
// seen.
std::vector<TagEvent> TagEventsOf(Harness &h, const std::vector<Message> &messages)
{
    std::vector<TagEvent> events;
    for (const Element *tag : TagDataOf(messages)) {
        const Element *list = tag->Child(VP::QuonTagEventList);
        EXPECT_NE(list, nullptr) << "a tag report without its event";
        if (!list)
            continue;
        const std::vector<uint16_t> epc = EpcOf(*tag);
        std::size_t index = 0;
        // Finds the tag by its EPC. For an unknown EPC the index ends up equal to the size of the
        // population, which no expected event has, so the comparison fails and no place outside
        // the population is read.
        while (index < h.tags.Size() && EpcOfTag(h.tags, index) != epc)
            ++index;
        const Element *antenna = tag->Child(Param::AntennaID);
        for (const Element &entry : list->Children(VP::QuonTagEventEntry)) {
            EXPECT_NE(entry.Get<uint64_t>(VF::Microseconds), 0u);
            events.push_back({entry.Get<QuonTagEventType>(VF::EventType), index,
                              antenna ? antenna->Get<uint16_t>(Field::AntennaID) : uint16_t{0}});
        }
    }
    return events;
}

// Hides the tag from antenna 1 alone. In these tests that is the one antenna it starts on, so the
// reader loses sight of it.
void Hide(TagPopulation &tags, std::size_t index)
{
    tags.Access(index, [](Gen2Tag &tag) { tag.SetHidden(1); });
}

// The tag leaves antenna 1 and appears on antenna 2 before the reader runs again. It is in the
// field throughout, so the reader must report a change of visibility, with the new antenna, and
// neither a lost nor a new tag.
void MoveToAntenna2(TagPopulation &tags, std::size_t index)
{
    tags.Access(index, [](Gen2Tag &tag) {
        tag.SetHidden(1);
        tag.SetVisible(2, -50);
    });
}

// Tag events over a timeline of changes to the field: each step changes the
// tags, runs the reader for a while and lists the events it reports.
TEST(ReaderSession, TagEventsFollowTheTagsInTheField)
{
    using E = QuonTagEventType;
    // expected holds the events of this step alone, in order, not those since the start. An empty
    // list is a claim of its own: nothing may be reported during that stretch.
    struct Step {
        std::function<void(TagPopulation &)> change;
        std::chrono::milliseconds run;
        std::vector<TagEvent> expected;
    };
    struct Case {
        const char *name;
        std::array<uint8_t, 3> modes;
        std::array<uint16_t, 3> timeouts;
        std::vector<Step> steps;
    };
    // Changes nothing and lets time pass, which is what a moderated time-out needs.
    auto none = [](TagPopulation &) {};
    // The stretches are laid around the time-outs. New tags with 200 ms: silent after 100 ms,
    // reported by 300 ms. Lost tag with 300 ms: silent after 200 ms, reported by 400 ms. Changed
    // tag with 150 ms: silent after 100 ms, reported by 200 ms. In the passing case the tag leaves
    // after 100 of its 200 ms, so it counts neither as new nor as lost.
    const Case cases[] = {
        {"immediate",
         {1, 1, 1},
         {0, 0, 0},
         {{none, 100ms, {{E::New_Tag_Visible, 0, 1}, {E::New_Tag_Visible, 1, 1}}},
          {none, 100ms, {}},
          {[](TagPopulation &t) { Hide(t, 0); }, 100ms, {{E::Tag_Not_Visible, 0, 1}}},
          {[](TagPopulation &t) { MoveToAntenna2(t, 1); }, 100ms, {{E::Tag_Visibility_Changed, 1, 2}}}}},
        {"moderated new tags wait their time-out",
         {2, 0, 0},
         {200, 0, 0},
         {{none, 100ms, {}}, {none, 200ms, {{E::New_Tag_Visible, 0, 1}, {E::New_Tag_Visible, 1, 1}}}}},
        {"a tag passing quicker than the time-out raises none",
         {2, 2, 0},
         {200, 200, 0},
         {{none, 100ms, {}}, {[](TagPopulation &t) { Hide(t, 0); }, 500ms, {{E::New_Tag_Visible, 1, 1}}}}},
        {"moderated invisibility waits its time-out",
         {1, 2, 0},
         {0, 300, 0},
         {{none, 50ms, {{E::New_Tag_Visible, 0, 1}, {E::New_Tag_Visible, 1, 1}}},
          {[](TagPopulation &t) { Hide(t, 0); }, 200ms, {}},
          {none, 200ms, {{E::Tag_Not_Visible, 0, 1}}}}},
        {"moderated change waits its time-out",
         {0, 0, 2},
         {0, 0, 150},
         {{none, 50ms, {}},
          {[](TagPopulation &t) { MoveToAntenna2(t, 0); }, 100ms, {}},
          {none, 100ms, {{E::Tag_Visibility_Changed, 0, 2}}}}},
        {"new tags never reported still go invisible",
         {0, 1, 0},
         {0, 0, 0},
         {{none, 100ms, {}}, {[](TagPopulation &t) { Hide(t, 1); }, 100ms, {{E::Tag_Not_Visible, 1, 1}}}}},
    };
    for (const Case &c : cases) {
        // One reader serves all the steps of a case, because a tag is new, lost or moved only in
        // relation to what was seen in the steps before.
        Harness h(2, {}, VendorReader());
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate});
        AddTagEvents(ReportSpecOf(add), c.modes, c.timeouts);
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success) << c.name;
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success) << c.name;
        std::size_t step = 0;
        for (const Step &s : c.steps) {
            s.change(h.tags);
            // Run returns what was sent during this stretch, so events of earlier steps can't be
            // counted again.
            EXPECT_EQ(TagEventsOf(h, h.Run(s.run)), s.expected) << c.name << ", step " << step;
            ++step;
        }
    }
}

// QUON_PURGE_TAGS empties the tag list, so the tags still in the field are
// new again; with EPCs only those tags.
TEST(ReaderSession, PurgeTagsForgetsTheTagList)
{
    using E = QuonTagEventType;
    Harness h(2, {}, VendorReader());
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate});
    AddTagEvents(ReportSpecOf(add), {1, 1, 0}, {0, 0, 0});
    // The events of a field in which both tags are unknown. The same list is expected at the start
    // and after the full purge, which is how the test tells that the tag list was really emptied.
    const std::vector<TagEvent> both = {{E::New_Tag_Visible, 0, 1}, {E::New_Tag_Visible, 1, 1}};
    EXPECT_EQ(TagEventsOf(h, StartAndRun(h, add, 100ms)), both);
    EXPECT_TRUE(TagEventsOf(h, h.Run(100ms)).empty());

    // Without EPCs in the message the purge covers the whole list. The silent stretch just before
    // matters: it shows that the events afterwards come from the purge and not from the rounds
    // going on.
    Message purgeAll(VM::QUON_PURGE_TAGS);
    purgeAll.Set(VF::PurgeTagEventStateOnly, true);
    Message answer = h.Ask(purgeAll);
    EXPECT_TRUE(answer.Is(VM::QUON_PURGE_TAGS_RESPONSE));
    EXPECT_EQ(Harness::StatusOf(answer), StatusCode::M_Success);
    EXPECT_EQ(TagEventsOf(h, h.Run(100ms)), both);

    // An EPC in the message limits the purge to that tag. Tag 0 stays known and silent, so a
    // single event for tag 1 is expected although both tags are still in the field.
    Message purgeOne(VM::QUON_PURGE_TAGS);
    purgeOne.Set(VF::PurgeTagEventStateOnly, false);
    std::vector<uint8_t> bytes;
    for (uint16_t word : EpcOfTag(h.tags, 1)) {
        bytes.push_back(static_cast<uint8_t>(word >> 8));
        bytes.push_back(static_cast<uint8_t>(word));
    }
    purgeOne.Add(Param::EPCData).SetBits(Field::EPC, bytes, static_cast<uint32_t>(bytes.size() * 8));
    EXPECT_EQ(Harness::StatusOf(h.Ask(purgeOne)), StatusCode::M_Success);
    EXPECT_EQ(TagEventsOf(h, h.Run(100ms)), (std::vector<TagEvent>{{E::New_Tag_Visible, 1, 1}}));

    // A plain reader doesn't know the message type, so it answers with a general ERROR_MESSAGE and
    // not with the vendor's own response.
    Harness plain;
    Message purge(VM::QUON_PURGE_TAGS);
    purge.Set(VF::PurgeTagEventStateOnly, true);
    Message refused = plain.Ask(purge);
    EXPECT_TRUE(refused.Is(Msg::ERROR_MESSAGE));
    EXPECT_EQ(Harness::StatusOf(refused), StatusCode::M_UnsupportedMessage);
}

// A GPI script plays its changes on the session's clock from the start of the
// connection; they trigger a ROSpec as a GPI change does, on enabled ports only.
TEST(ReaderSession, GpiScriptTriggersTheRoSpecOnTime)
{
    // Runs the same script twice, with the port enabled and disabled. Each expected count drops
    // from 1 to 0 in the second run, so the script can't get past the port configuration.
    for (const bool enabled : {true, false}) {
        SessionOptions options;
        // Each entry holds the time since the start of the connection, the port and its new level:
        // port 1 rises at 100 ms and falls at 300 ms.
        options.gpiScript = {{100ms, 1, true}, {300ms, 1, false}};
        Harness h(2, options);
        Message set = SetConfig();
        EnableEvents(set, {NotificationEventType::ROSpec_Event, NotificationEventType::GPI_Event});
        set.Add(Param::GPIPortCurrentState)
            .Set(Field::GPIPortNum, uint16_t{1})
            .Set(Field::Config, enabled)
            .Set(Field::State, GPIPortState::Low);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::GPI,
                                 .stop = ROSpecStopTriggerType::GPI_With_Timeout,
                                 .gpiPort = 1});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);
        // The three runs divide the script: up to 90 ms nothing has happened, by 110 ms the rise
        // has started the ROSpec, and the last second holds the fall. The narrow window of 20 ms
        // around the rise is what proves the timing.
        EXPECT_TRUE(h.Run(90ms).empty()) << enabled;
        const std::vector<Message> started = h.Run(20ms);
        EXPECT_EQ(EventsOf(started, Param::ROSpecEvent).size(), enabled ? 1u : 0u) << enabled;
        std::vector<Message> rest = h.Run(1s);
        EXPECT_EQ(EventsOf(rest, Param::GPIEvent).size(), enabled ? 1u : 0u) << enabled;
        // The start event was in the stretch before, so what is left is the end that the fall at
        // 300 ms caused, along with the report of both tags.
        const auto roEvents = EventsOf(rest, Param::ROSpecEvent);
        ASSERT_EQ(roEvents.size(), enabled ? 1u : 0u) << enabled;
        if (enabled) {
            EXPECT_EQ(roEvents[0]->Get<ROSpecEventType>(Field::EventType), ROSpecEventType::End_Of_ROSpec);
            EXPECT_EQ(TotalTags(rest), 2u);
        }
    }
}

// With portal sources configured, a tag seen on a source's input antenna and
// then on its output antenna reports the crossing with that sighting.
TEST(ReaderSession, PortalReportsTagsCrossingFromInputToOutput)
{
    // from and to are the antennas on which the tag is seen first and second. The source below has
    // antenna 1 as input and antenna 2 as output, so only the way from 1 to 2 counts as a
    // crossing.
    struct Case {
        const char *name;
        uint16_t from, to;
        bool portalCapable;
        std::size_t crossings;
    };
    const Case cases[] = {
        {"input to output", 1, 2, true, 1},
        {"output to input", 2, 1, true, 0},
        {"stays at the input", 1, 1, true, 0},
        {"a reader without portal directionality", 1, 2, false, 0},
    };
    for (const Case &c : cases) {
        Capabilities caps = VendorReader();
        // A reader without the capability still takes the configuration, as the status check below
        // is the same for all cases; it just reports no crossings.
        caps.vendor->portalDirectionality = c.portalCapable;
        Harness h(1, {}, caps);
        Message set = SetConfig();
        Element &portal = set.Add(VP::QuonPortalDirectionalityConfiguration);
        portal.Set(VF::Mode, llrp_vendor::QuonPortalDirectionalityMode::AntennaIndexMethod);
        Element &source = portal.Add(VP::QuonPortalDirectionalitySource);
        source.Set(VF::SourceID, uint16_t{7});
        source.Add(VP::QuonPortalDirectionalityAntenna)
            .Set(VF::AntennaID, uint16_t{1})
            .Set(VF::Direction, llrp_vendor::QuonPortalDirection::Input);
        source.Add(VP::QuonPortalDirectionalityAntenna)
            .Set(VF::AntennaID, uint16_t{2})
            .Set(VF::Direction, llrp_vendor::QuonPortalDirection::Output);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success) << c.name;
        // Hidden first and then made visible, in that order: the generated tag stands on antenna
        // 1, and when from is 1 the second call has to undo the first. Turned round, the tag would
        // be invisible from the start.
        h.tags.Access(0, [&](Gen2Tag &tag) {
            tag.SetHidden(1);
            tag.SetVisible(c.from, -50);
        });
        // The ROSpec has no stop trigger, so no end would ever send a report. With n = 1 each
        // sighting is reported as it comes, and the crossing has an entry to travel in.
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate, .n = 1});
        std::vector<Message> all = StartAndRun(h, add, 100ms);
        // The same order as above for the same reason: in the case that stays at the input, from
        // and to are both 1 and the tag must remain visible.
        h.tags.Access(0, [&](Gen2Tag &tag) {
            tag.SetHidden(c.from);
            tag.SetVisible(c.to, -50);
        });
        for (Message &m : h.Run(100ms))
            all.push_back(std::move(m));
        // Counts the crossings over both stretches, so one reported too early would show too. Each
        // must name the configured source, 7, and sit in the entry of the sighting on the output
        // antenna, which is the moment when the direction is known.
        std::size_t crossings = 0;
        for (const Element *tag : TagDataOf(all))
            if (const Element *list = tag->Child(VP::QuonPortalDirectionalityEventList))
                for (const Element &entry : list->Children(VP::QuonPortalDirectionalityEventEntry)) {
                    ++crossings;
                    EXPECT_EQ(entry.Get<uint16_t>(VF::SourceID), 7) << c.name;
                    EXPECT_EQ(entry.Get<uint8_t>(VF::Confidence), 100) << c.name;
                    EXPECT_NE(entry.Get<uint64_t>(VF::Microseconds), 0u) << c.name;
                    EXPECT_EQ(tag->Child(Param::AntennaID)->Get<uint16_t>(Field::AntennaID), c.to) << c.name;
                }
        EXPECT_EQ(crossings, c.crossings) << c.name;
    }
}

// The NXP ChangeEAS OpSpec sets or clears an NXP tag's EAS bit in the secured
// state and answers in the NXP result codes; a plain reader refuses it.
TEST(ReaderSession, ChangeEasOpSpecSetsTheTagsEasBit)
{
    // tagPassword is what the tag holds and givenPassword what the client sends. easAfter is the
    // bit in the tag itself, so that a result code of success without an effect on the tag would
    // be noticed, and so would a refusal that changed it anyway.
    struct Case {
        const char *name;
        bool vendor;
        uint32_t tagPassword, givenPassword;
        bool easState;
        StatusCode added;
        uint8_t code;
        bool easAfter;
    };
    // A tag with a zero password is open to anyone. With a password of 0x1234, a client that gives
    // 0 doesn't try to secure the tag and gets code 2, while a wrong password is tried and fails
    // with code 3. On the plain reader the AccessSpec itself is refused, so the last two values
    // aren't read.
    const Case cases[] = {
        {"set without a password", true, 0, 0, true, StatusCode::M_Success, 0, true},
        {"set with the password", true, 0x1234, 0x1234, true, StatusCode::M_Success, 0, true},
        {"not secured", true, 0x1234, 0, true, StatusCode::M_Success, 2, false},
        {"wrong password", true, 0x1234, 0x9999, true, StatusCode::M_Success, 3, false},
        {"a plain reader", false, 0, 0, true, StatusCode::P_UnsupportedParameter, 0, false},
    };
    for (const Case &c : cases) {
        Harness h(1, {}, c.vendor ? VendorReader() : Capabilities{});
        h.tags.Access(0, [&](Gen2Tag &tag) {
            // The password is stored as two words, the high one first: 0x1234 becomes 0x0000,
            // 0x1234 in words 2 and 3 of the reserved bank.
            const uint16_t words[2] = {static_cast<uint16_t>(c.tagPassword >> 16),
                                       static_cast<uint16_t>(c.tagPassword)};
            tag.Write(MemoryBank::Reserved, 2, words, 0);
            tag.SetChip(ChipKind::Nxp);
        });
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 20});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success) << c.name;
        Element *command = nullptr;
        Message access = AddAccessSpec(5, 1, 1, &command);
        command->Add(VP::QuonNXPChangeEAS)
            .Set(VF::OpSpecID, uint16_t{3})
            .Set(VF::AccessPassword, c.givenPassword)
            .Set(VF::EASState, c.easState);
        ASSERT_EQ(h.AskStatus(access), c.added) << c.name;
        // Where the AccessSpec was refused there is nothing to run, and the absence of a result
        // would fail the checks below.
        if (c.added != StatusCode::M_Success)
            continue;
        Message enableAccess = SpecCommand(Msg::ENABLE_ACCESSSPEC, 5);
        ASSERT_EQ(h.AskStatus(enableAccess), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(500ms))
            all.push_back(std::move(m));
        const Element *result = nullptr;
        for (const Element *tag : TagDataOf(all))
            if (const Element *r = tag->Child(VP::QuonNXPChangeEASOpSpecResult))
                result = r;
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->Get<uint8_t>(VF::Result), c.code) << c.name;
        EXPECT_EQ(result->Get<uint16_t>(VF::OpSpecID), 3) << c.name;
        bool eas = false;
        h.tags.Access(0, [&](Gen2Tag &tag) { eas = tag.Eas(); });
        EXPECT_EQ(eas, c.easAfter) << c.name;
    }
}

// --- Reader settings: kept, returned, refused and applied.

Element &AntennaConfig(Message &set, uint16_t antenna)
{
    // Adds a new AntennaConfiguration with each call and doesn't look for an existing one, so two
    // helpers used for one antenna put two parameters into the message. Antenna 0 addresses all
    // the antennas.
    return set.Add(Param::AntennaConfiguration).Set(Field::AntennaID, antenna);
}

// The arguments are indices into the tables of the reader's capabilities, not values in dBm. The
// default hop table 1 suits a frequency-hopping reader; one with fixed frequencies takes hop table
// 0 and picks its frequency by the channel index.
void SetRf(Message &set, uint16_t antenna, uint16_t sensitivity, uint16_t power, uint16_t hop = 1,
           uint16_t channel = 1)
{
    Element &config = AntennaConfig(set, antenna);
    config.Add(Param::RFReceiver).Set(Field::ReceiverSensitivity, sensitivity);
    config.Add(Param::RFTransmitter)
        .Set(Field::HopTableID, hop)
        .Set(Field::ChannelIndex, channel)
        .Set(Field::TransmitPower, power);
}

// Returns the inventory command, not the antenna configuration, so the caller can go on adding RF
// control, singulation or filters to it.
Element &InventoryCommand(Message &set, uint16_t antenna, bool stateAware = false)
{
    return AntennaConfig(set, antenna)
        .Add(Param::C1G2InventoryCommand)
        .Set(Field::TagInventoryStateAware, stateAware);
}

// Tari is given in nanoseconds, so 12500 is 12.5 microseconds. Singulation is left out on purpose:
// the tests check that setting the mode alone doesn't disturb it.
void SetRfMode(Message &set, uint16_t antenna, uint16_t mode, uint16_t tari)
{
    InventoryCommand(set, antenna)
        .Add(Param::C1G2RFControl)
        .Set(Field::ModeIndex, mode)
        .Set(Field::Tari, tari);
}

// A vendor setting is asked for inside the standard request, so the standard part named by what is
// answered as well. The callers use Identification for it, which keeps the rest of the answer
// small.
Message GetVendorConfig(GetReaderConfigRequestedData what, uint8_t vendorRequested)
{
    Message request = GetConfig(what);
    request.Add(VP::QuonGeneralGetParams)
        .Set(VF::RequestedData, static_cast<llrp_vendor::QuonConfigRequestedData>(vendorRequested));
    return request;
}

// The field is an argument because GET_READER_CONFIG has separate fields for the GPI and the GPO
// port.
Message GetPort(GetReaderConfigRequestedData what, Field portField, uint16_t port)
{
    Message request = GetConfig(what);
    request.Set(portField, port);
    return request;
}

// As the tests use them, rule type 0 lets the matching tags through and 1 drops them; match 0 is
// within the limits, 1 outside, 2 above the lower and 3 below the upper. The limits are two
// parameters of the same type, so their order alone tells them apart: the lower has to be added
// first.
void AddRssiFilter(Message &set, uint8_t ruleType, uint8_t match, int8_t lower, int8_t upper)
{
    Element &list = set.Add(VP::QuonFilterList).Set(VF::UseFilter, true);
    Element &range = list.Add(VP::QuonFilterRule).Set(VF::RuleType, ruleType).Add(VP::QuonFilterRSSIRange);
    range.Set(VF::Match, match);
    range.Add(Param::PeakRSSI).Set(Field::PeakRSSI, lower);
    range.Add(Param::PeakRSSI).Set(Field::PeakRSSI, upper);
}

// Builds one source with the ID 7, one input and one output antenna, and a confidence threshold.
// The antennas are free to choose, so the same helper serves the valid setting and the one with an
// antenna the reader hasn't got.
void AddPortal(Message &set, uint16_t inputAntenna, uint16_t outputAntenna, uint32_t confidence)
{
    Element &portal = set.Add(VP::QuonPortalDirectionalityConfiguration);
    portal.Set(VF::Mode, llrp_vendor::QuonPortalDirectionalityMode::AntennaIndexMethod);
    Element &source = portal.Add(VP::QuonPortalDirectionalitySource).Set(VF::SourceID, uint16_t{7});
    source.Add(VP::QuonPortalDirectionalityAntenna)
        .Set(VF::AntennaID, inputAntenna)
        .Set(VF::Direction, llrp_vendor::QuonPortalDirection::Input);
    source.Add(VP::QuonPortalDirectionalityAntenna)
        .Set(VF::AntennaID, outputAntenna)
        .Set(VF::Direction, llrp_vendor::QuonPortalDirection::Output);
    portal.Add(VP::QuonPortalDirectionalityAIMControlParameter).Set(VF::ConfidenceThreshold, confidence);
}

// Finds the configuration of an antenna by its ID and not by its position, since a test shouldn't
// depend on the order of the answer. Returns nullptr when the antenna isn't in it.
const Element *ConfigOf(const Message &answer, uint16_t antenna)
{
    for (const Element &config : answer.Children(Param::AntennaConfiguration))
        if (config.Get<uint16_t>(Field::AntennaID) == antenna)
            return &config;
    return nullptr;
}

// Returns a reference in any case, so callers can read on without a check of their own. When the
// command is missing, the failure is recorded and an empty message takes its place; it is static
// because the reference must still be valid after the return.
const Element &CommandOf(const Message &answer, uint16_t antenna)
{
    const Element *config = ConfigOf(answer, antenna);
    EXPECT_NE(config, nullptr) << antenna;
    static const Message empty(Msg::SET_READER_CONFIG);
    const Element *command = config ? config->Child(Param::C1G2InventoryCommand) : nullptr;
    EXPECT_NE(command, nullptr) << antenna;
    return command ? *command : empty;
}

// Counts the vendor parameters directly under the message; those nested in others are not counted.
// It shows whether a vendor request brought more than it asked for.
std::size_t VendorCount(const Message &answer)
{
    std::size_t n = 0;
    for (const Element &child : answer.Children())
        n += child.Def().IsCustom() ? 1 : 0;
    return n;
}

// The counterpart of VendorReader for a reader with fixed frequencies, where the channel index in
// an RF setting is of importance.
Capabilities Handheld()
{
    return *ProfileCapabilities("handheld");
}

// One setting: how the client sets it, how it asks for it, what comes back.
struct SettingCase {
    const char *name;
    Capabilities caps;
    std::function<void(Message &)> set;
    std::function<Message()> get;
    // Gets the harness as well as the answer, because some effects can be seen only on the reader
    // itself, such as the level of an output port.
    std::function<void(const Message &answer, Harness &h)> check;
};

// One table for three tests: each setting must come back when asked for, vanish with a factory
// reset, and survive a reconnect only when state is kept. A new entry has to choose a value other
// than the default, since the reset test stops when the setting changed nothing.
std::vector<SettingCase> SettingCases()
{
    using R = GetReaderConfigRequestedData;
    return {
        {"RF settings of one antenna",
         {},
         [](Message &m) { SetRf(m, 2, 3, 2); },
         [] { return GetConfig(R::AntennaConfiguration); },
         [](const Message &a, Harness &) {
             // All 4 antennas are in the answer though just one was set. Checking antenna 1 at the
             // end shows that the setting of antenna 2 didn't spread.
             ASSERT_EQ(a.Children(Param::AntennaConfiguration).size(), 4u);
             const Element *two = ConfigOf(a, 2);
             ASSERT_NE(two, nullptr);
             EXPECT_EQ(two->Child(Param::RFReceiver)->Get<uint16_t>(Field::ReceiverSensitivity), 3);
             EXPECT_EQ(two->Child(Param::RFTransmitter)->Get<uint16_t>(Field::TransmitPower), 2);
             EXPECT_EQ(two->Child(Param::RFTransmitter)->Get<uint16_t>(Field::HopTableID), 1);
             // The others keep the strongest power.
             EXPECT_EQ(ConfigOf(a, 1)->Child(Param::RFTransmitter)->Get<uint16_t>(Field::TransmitPower), 5);
         }},
        {"channel of a fixed-frequency reader", Handheld(), [](Message &m) { SetRf(m, 1, 2, 3, 0, 3); },
         [] { return GetConfig(R::AntennaConfiguration, 1); },
         [](const Message &a, Harness &) {
             const Element *tx = ConfigOf(a, 1)->Child(Param::RFTransmitter);
             EXPECT_EQ(tx->Get<uint16_t>(Field::ChannelIndex), 3);
             EXPECT_EQ(tx->Get<uint16_t>(Field::TransmitPower), 3);
         }},
        {"RF mode and tari of every antenna",
         {},
         [](Message &m) { SetRfMode(m, 0, 2, 12500); },
         [] { return GetConfig(R::AntennaConfiguration); },
         [](const Message &a, Harness &) {
             // The mode was set for antenna 0, which stands for all. The answer doesn't repeat
             // that 0 but lists the antennas one by one, so each of the four is looked up.
             for (uint16_t antenna = 1; antenna <= 4; ++antenna) {
                 const Element &command = CommandOf(a, antenna);
                 const Element *rf = command.Child(Param::C1G2RFControl);
                 ASSERT_NE(rf, nullptr);
                 EXPECT_EQ(rf->Get<uint16_t>(Field::ModeIndex), 2);
                 EXPECT_EQ(rf->Get<uint16_t>(Field::Tari), 12500);
                 // Setting the mode leaves the singulation as it was.
                 EXPECT_NE(command.Child(Param::C1G2SingulationControl), nullptr);
             }
         }},
        {"state-aware singulation",
         {},
         [](Message &m) {
             Element &singulation = InventoryCommand(m, 3, true).Add(Param::C1G2SingulationControl);
             singulation.Set(Field::Session, uint8_t{2})
                 .Set(Field::TagPopulation, uint16_t{64})
                 .Set(Field::TagTransitTime, uint32_t{500});
             singulation.Add(Param::C1G2TagInventoryStateAwareSingulationAction)
                 .Set(Field::I, C1G2TagInventoryStateAwareI::State_B)
                 .Set(Field::S, C1G2TagInventoryStateAwareS::Not_SL);
         },
         [] { return GetConfig(R::AntennaConfiguration, 3); },
         [](const Message &a, Harness &) {
             // Reads back each part of the singulation with values that differ from one another,
             // 2, 64 and 500, so that two mixed-up fields would be noticed.
             const Element &command = CommandOf(a, 3);
             EXPECT_TRUE(command.Get<bool>(Field::TagInventoryStateAware));
             const Element *singulation = command.Child(Param::C1G2SingulationControl);
             ASSERT_NE(singulation, nullptr);
             EXPECT_EQ(singulation->Get<uint8_t>(Field::Session), 2);
             EXPECT_EQ(singulation->Get<uint16_t>(Field::TagPopulation), 64);
             EXPECT_EQ(singulation->Get<uint32_t>(Field::TagTransitTime), 500u);
             const Element *action = singulation->Child(Param::C1G2TagInventoryStateAwareSingulationAction);
             ASSERT_NE(action, nullptr);
             EXPECT_EQ(action->Get<C1G2TagInventoryStateAwareI>(Field::I),
                       C1G2TagInventoryStateAwareI::State_B);
             EXPECT_EQ(action->Get<C1G2TagInventoryStateAwareS>(Field::S),
                       C1G2TagInventoryStateAwareS::Not_SL);
             // Setting the singulation leaves the RF mode as it was.
             EXPECT_EQ(command.Child(Param::C1G2RFControl)->Get<uint16_t>(Field::ModeIndex), 1);
         }},
        {"antenna gain",
         {},
         [](Message &m) {
             m.Add(Param::AntennaProperties)
                 .Set(Field::AntennaConnected, false)
                 .Set(Field::AntennaID, uint16_t{3})
                 .Set(Field::AntennaGain, int16_t{600});
         },
         [] { return GetConfig(R::AntennaProperties, 3); },
         [](const Message &a, Harness &) {
             ASSERT_EQ(a.Children(Param::AntennaProperties).size(), 1u);
             const Element *props = a.Child(Param::AntennaProperties);
             EXPECT_EQ(props->Get<int16_t>(Field::AntennaGain), 600);
             EXPECT_TRUE(props->Get<bool>(Field::AntennaConnected)); // plugged in is the reader's to say
         }},
        {"GPO level",
         {},
         [](Message &m) {
             m.Add(Param::GPOWriteData).Set(Field::GPOPortNumber, uint16_t{2}).Set(Field::GPOData, true);
         },
         [] { return GetPort(R::GPOWriteData, Field::GPOPortNum, 2); },
         [](const Message &a, Harness &h) {
             ASSERT_EQ(a.Children(Param::GPOWriteData).size(), 1u);
             EXPECT_EQ(a.Child(Param::GPOWriteData)->Get<uint16_t>(Field::GPOPortNumber), 2);
             EXPECT_TRUE(a.Child(Param::GPOWriteData)->Get<bool>(Field::GPOData));
             // Looks at the ports of the reader too: port 2 is high, port 1 was left low, and port
             // 5 doesn't exist on a reader with 4, which is told by an empty optional and not by a
             // level.
             EXPECT_EQ(h.session->GpoState(2), true);
             EXPECT_EQ(h.session->GpoState(1), false);
             EXPECT_EQ(h.session->GpoState(5), std::nullopt);
         }},
        {"GPI port enabled",
         {},
         [](Message &m) {
             m.Add(Param::GPIPortCurrentState)
                 .Set(Field::GPIPortNum, uint16_t{3})
                 .Set(Field::Config, true)
                 .Set(Field::State, GPIPortState::Unknown);
         },
         [] { return GetPort(R::GPIPortCurrentState, Field::GPIPortNum, 3); },
         [](const Message &a, Harness &) {
             ASSERT_EQ(a.Children(Param::GPIPortCurrentState).size(), 1u);
             EXPECT_EQ(a.Child(Param::GPIPortCurrentState)->Get<uint16_t>(Field::GPIPortNum), 3);
             EXPECT_TRUE(a.Child(Param::GPIPortCurrentState)->Get<bool>(Field::Config));
         }},
        {"event notifications",
         {},
         [](Message &m) {
             EnableEvents(m, {NotificationEventType::GPI_Event, NotificationEventType::Antenna_Event});
         },
         [] { return GetConfig(R::ReaderEventNotificationSpec); },
         [](const Message &a, Harness &) {
             std::set<uint16_t> on;
             for (const Element &state :
                  a.Child(Param::ReaderEventNotificationSpec)->Children(Param::EventNotificationState))
                 if (state.Get<bool>(Field::NotificationState))
                     on.insert(state.Get<uint16_t>(Field::EventType));
             // The numbers are those of the LLRP event types, 1 for GPI events and 8 for antenna
             // events. Comparing the whole set shows that no other notification was switched on
             // along the way.
             EXPECT_EQ(on, (std::set<uint16_t>{1, 8}));
         }},
        {"events and reports held over a reconnect",
         {},
         [](Message &m) {
             m.Add(Param::EventsAndReports).Set(Field::HoldEventsAndReportsUponReconnect, true);
         },
         [] { return GetConfig(R::EventsAndReports); },
         [](const Message &a, Harness &) {
             EXPECT_TRUE(
                 a.Child(Param::EventsAndReports)->Get<bool>(Field::HoldEventsAndReportsUponReconnect));
         }},
        {"duty cycle", VendorReader(),
         [](Message &m) { m.Add(VP::QuonRadioDutyCycle).Set(VF::DutyCycleIndex, uint8_t{2}); },
         [] { return GetVendorConfig(R::Identification, 6); },
         [](const Message &a, Harness &) {
             EXPECT_NE(a.Child(Param::Identification), nullptr);
             ASSERT_EQ(VendorCount(a), 1u); // only what was asked for
             ASSERT_NE(a.Child(VP::QuonRadioDutyCycle), nullptr);
             EXPECT_EQ(a.Child(VP::QuonRadioDutyCycle)->Get<uint8_t>(VF::DutyCycleIndex), 2);
         }},
        {"radio power, unasked in everything", VendorReader(),
         [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, false); },
         [] { return GetConfig(R::All); },
         [](const Message &a, Harness &) {
             // Here nothing vendor-specific is asked for: a request for everything has to include
             // the vendor settings of its own accord.
             ASSERT_NE(a.Child(VP::QuonRadioPowerState), nullptr);
             EXPECT_FALSE(a.Child(VP::QuonRadioPowerState)->Get<bool>(VF::RadioPowerState));
         }},
        {"NXP set and reset quiet commands", VendorReader(),
         [](Message &m) {
             m.Add(VP::QuonCustomCommandOptions).Set(VF::EnableNXPSetAndResetQuietCommands, true);
         },
         [] { return GetVendorConfig(R::Identification, 7); },
         [](const Message &a, Harness &) {
             ASSERT_NE(a.Child(VP::QuonCustomCommandOptions), nullptr);
             EXPECT_TRUE(
                 a.Child(VP::QuonCustomCommandOptions)->Get<bool>(VF::EnableNXPSetAndResetQuietCommands));
         }},
        {"RSSI filter", VendorReader(), [](Message &m) { AddRssiFilter(m, 0, 0, -60, -40); },
         [] { return GetVendorConfig(R::Identification, 2); },
         [](const Message &a, Harness &) {
             const Element *list = a.Child(VP::QuonFilterList);
             ASSERT_NE(list, nullptr);
             EXPECT_TRUE(list->Get<bool>(VF::UseFilter));
             const Element *range = list->Child(VP::QuonFilterRule)->Child(VP::QuonFilterRSSIRange);
             ASSERT_NE(range, nullptr);
             // The limits come back as two parameters of one type, so they are collected in order.
             // Lower before upper is part of what is checked.
             std::vector<int> limits;
             for (const Element &peak : range->Children(Param::PeakRSSI))
                 limits.push_back(peak.Get<int8_t>(Field::PeakRSSI));
             EXPECT_EQ(limits, (std::vector<int>{-60, -40}));
         }},
        {"portal directionality", VendorReader(), [](Message &m) { AddPortal(m, 1, 2, 80); },
         [] { return GetVendorConfig(R::Identification, 8); },
         [](const Message &a, Harness &) {
             const Element *portal = a.Child(VP::QuonPortalDirectionalityConfiguration);
             ASSERT_NE(portal, nullptr);
             const Element *source = portal->Child(VP::QuonPortalDirectionalitySource);
             ASSERT_NE(source, nullptr);
             EXPECT_EQ(source->Get<uint16_t>(VF::SourceID), 7);
             EXPECT_EQ(source->Children(VP::QuonPortalDirectionalityAntenna).size(), 2u);
             EXPECT_EQ(portal->Child(VP::QuonPortalDirectionalityAIMControlParameter)
                           ->Get<uint32_t>(VF::ConfidenceThreshold),
                       80u);
         }},
        {"portal engineering parameters", VendorReader(),
         [](Message &m) {
             m.Add(VP::QuonPortalDirectionalityEngineerParameter)
                 .Set(VF::TimeSinceFirst, uint32_t{100})
                 .Set(VF::TimeSinceLast, uint32_t{200})
                 .Set(VF::Generic, uint32_t{3});
         },
         [] { return GetVendorConfig(R::Identification, 8); },
         [](const Message &a, Harness &) {
             const Element *engineering = a.Child(VP::QuonPortalDirectionalityEngineerParameter);
             ASSERT_NE(engineering, nullptr);
             EXPECT_EQ(engineering->Get<uint32_t>(VF::TimeSinceFirst), 100u);
             EXPECT_EQ(engineering->Get<uint32_t>(VF::TimeSinceLast), 200u);
             EXPECT_EQ(engineering->Get<uint32_t>(VF::Generic), 3u);
         }},
    };
}

// Takes each setting through the full path: set it, ask for it in the way a client does, and let
// the case judge the answer. Each case has a reader of its own, so one setting can't hide the loss
// of another.
TEST(ReaderSession, ReturnsEverySettingItWasGiven)
{
    for (const SettingCase &c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Harness h(0, {}, c.caps);
        Message set = SetConfig();
        c.set(set);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        Message get = c.get();
        Message answer = h.Ask(get);
        ASSERT_EQ(Harness::StatusOf(answer), StatusCode::M_Success);
        c.check(answer, h);
    }
}

// Compares the whole configuration as text before the change and after the reset. That covers the
// setting of the case and also any other one that the change may have touched.
TEST(ReaderSession, FactoryResetRestoresEverySetting)
{
    for (const SettingCase &c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Harness h(0, {}, c.caps);
        const std::string defaults = h.ConfigText();
        Message set = SetConfig();
        c.set(set);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        // Guards the test against passing for nothing: a setting that left the text as it was
        // would look restored without a reset.
        ASSERT_NE(h.ConfigText(), defaults);
        Message reset = SetConfig();
        reset.Set(Field::ResetToFactoryDefault, true);
        ASSERT_EQ(h.AskStatus(reset), StatusCode::M_Success);
        EXPECT_EQ(h.ConfigText(), defaults);
    }
}

TEST(ReaderSession, KeepsEverySettingForTheNextClientOnlyWhenKeepingState)
{
    for (const SettingCase &c : SettingCases()) {
        SCOPED_TRACE(c.name);
        Harness h(0, {}, c.caps);
        const std::string defaults = h.ConfigText();
        Message set = SetConfig();
        c.set(set);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        const std::string changed = h.ConfigText();
        // The order of the two reconnects matters. The first has to carry the changed settings
        // over, and because it did, the second still has something to drop. The other way round
        // there would be nothing left to keep.
        h.Reconnect(true);
        EXPECT_EQ(h.ConfigText(), changed);
        h.Reconnect(false);
        EXPECT_EQ(h.ConfigText(), defaults);
    }
}

// The message with its parameters in the order SET_READER_CONFIG has them.
Message InSetConfigOrder(const Message &set)
{
    // LLRP fixes the order of the parameters in a message, but the test below adds a good setting
    // after the bad one, whatever that is. A vendor parameter followed by EventsAndReports, for
    // example, comes out as EventsAndReports followed by the vendor parameter.
    const Param order[] = {Param::ReaderEventNotificationSpec,
                           Param::AntennaProperties,
                           Param::AntennaConfiguration,
                           Param::ROReportSpec,
                           Param::AccessReportSpec,
                           Param::KeepaliveSpec,
                           Param::GPOWriteData,
                           Param::GPIPortCurrentState,
                           Param::EventsAndReports};
    Message ordered = SetConfig();
    // Goes through the types in their order and copies the children of each; several of one type
    // keep their sequence. The original stays as it is. A type missing from the list would be
    // dropped unless it is a vendor parameter, so a new kind of setting needs its place in the
    // list.
    for (Param type : order)
        for (const Element &child : set.Children(type))
            ordered.AddCopy(child);
    // Vendor parameters come last in the message, in the order in which they were added.
    for (const Element &child : set.Children())
        if (child.Def().IsCustom())
            ordered.AddCopy(child);
    return ordered;
}

// Each setting the reader cannot take is refused with the parameter and
// field at fault, and changes nothing.
TEST(ReaderSession, RefusesSettingsBeyondItsCapabilities)
{
    // Each copy lacks one ability. A vendor reader without an ability knows the parameter and
    // answers P_ParameterError, whereas the plain reader in the last case doesn't know it and
    // answers P_UnsupportedParameter.
    Capabilities noDutyCycles = VendorReader();
    noDutyCycles.vendor->dutyCycles.clear();
    Capabilities noRadioPower = VendorReader();
    noRadioPower.vendor->radioPowerState = false;
    Capabilities noRssiFilter = VendorReader();
    noRssiFilter.vendor->rssiFilter = false;
    Capabilities noStateAware;
    noStateAware.stateAwareSingulation = false;
    auto type = [](Param p) { return static_cast<int>(p); };
    // The LLRP parameter type that all vendor parameters share. The error can name just this type,
    // not which vendor parameter it was.
    constexpr int kCustom = 1023;
    struct Case {
        const char *name;
        Capabilities caps;
        std::function<void(Message &)> set;
        StatusCode code;
        // Where the reader must say the fault is. Fields are counted from 0 in the order of the
        // parameter, so in an RFTransmitter the hop table is 0, the channel 1 and the power 2. A
        // vendor parameter begins with its vendor and subtype, which makes its first own field
        // number 2. -1 means that no single field is to blame.
        int parameterType, fieldNum;
    };
    // The values lie just outside what the reader has where that is possible: antenna or port 5 of
    // 4, sensitivity and power 6 of a table with 5 entries. The tables are counted from 1, so a
    // power index of 0 is as wrong as 6.
    const Case cases[] = {
        {"antenna above the count",
         {},
         [](Message &m) { AntennaConfig(m, 5); },
         StatusCode::P_FieldError,
         type(Param::AntennaConfiguration),
         0},
        {"sensitivity not in the table",
         {},
         [](Message &m) { SetRf(m, 1, 6, 1); },
         StatusCode::P_FieldError,
         type(Param::RFReceiver),
         0},
        {"power index 0",
         {},
         [](Message &m) { SetRf(m, 1, 1, 0); },
         StatusCode::P_FieldError,
         type(Param::RFTransmitter),
         2},
        {"power not in the table",
         {},
         [](Message &m) { SetRf(m, 1, 1, 6); },
         StatusCode::P_FieldError,
         type(Param::RFTransmitter),
         2},
        {"hop table that does not exist",
         {},
         [](Message &m) { SetRf(m, 1, 1, 1, 9); },
         StatusCode::P_FieldError,
         type(Param::RFTransmitter),
         0},
        {"channel that does not exist", Handheld(), [](Message &m) { SetRf(m, 1, 1, 1, 0, 5); },
         StatusCode::P_FieldError, type(Param::RFTransmitter), 1},
        {"mode not in the RF mode table",
         {},
         [](Message &m) { SetRfMode(m, 1, 7, 0); },
         StatusCode::P_FieldError,
         type(Param::C1G2RFControl),
         0},
        {"tari below the mode's range",
         {},
         [](Message &m) { SetRfMode(m, 1, 1, 6000); },
         StatusCode::P_FieldError,
         type(Param::C1G2RFControl),
         1},
        {"tari above the mode's range",
         {},
         [](Message &m) { SetRfMode(m, 1, 2, 30000); },
         StatusCode::P_FieldError,
         type(Param::C1G2RFControl),
         1},
        {"state-aware singulation on a reader without it", noStateAware,
         [](Message &m) { InventoryCommand(m, 1, true); }, StatusCode::P_FieldError,
         type(Param::C1G2InventoryCommand), 0},
        {"GPO port above the count",
         {},
         [](Message &m) {
             m.Add(Param::GPOWriteData).Set(Field::GPOPortNumber, uint16_t{5}).Set(Field::GPOData, true);
         },
         StatusCode::P_FieldError,
         type(Param::GPOWriteData),
         0},
        {"GPI port above the count",
         {},
         [](Message &m) {
             m.Add(Param::GPIPortCurrentState)
                 .Set(Field::GPIPortNum, uint16_t{5})
                 .Set(Field::Config, true)
                 .Set(Field::State, GPIPortState::Low);
         },
         StatusCode::P_FieldError,
         type(Param::GPIPortCurrentState),
         0},
        {"duty cycle index not in the table", VendorReader(),
         [](Message &m) { m.Add(VP::QuonRadioDutyCycle).Set(VF::DutyCycleIndex, uint8_t{3}); },
         StatusCode::P_FieldError, kCustom, 2},
        {"duty cycle on a reader without a table", noDutyCycles,
         [](Message &m) { m.Add(VP::QuonRadioDutyCycle).Set(VF::DutyCycleIndex, uint8_t{0}); },
         StatusCode::P_ParameterError, kCustom, -1},
        {"radio power on a reader without radio power control", noRadioPower,
         [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, false); },
         StatusCode::P_ParameterError, kCustom, -1},
        {"RSSI filter on a reader without it", noRssiFilter,
         [](Message &m) { AddRssiFilter(m, 0, 0, -60, -40); }, StatusCode::P_ParameterError, kCustom, -1},
        {"portal antenna above the count", VendorReader(), [](Message &m) { AddPortal(m, 1, 9, 80); },
         StatusCode::P_FieldError, kCustom, 2},
        {"vendor setting on a plain reader",
         {},
         [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, false); },
         StatusCode::P_UnsupportedParameter,
         kCustom,
         -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(0, {}, c.caps);
        const std::string before = h.ConfigText();
        const uint32_t state = h.ConfigState();
        Message set = SetConfig();
        c.set(set);
        // A good setting beside the bad one is not taken either.
        set.Add(Param::EventsAndReports).Set(Field::HoldEventsAndReportsUponReconnect, true);
        // Brings the bad and the good setting into the order of the protocol, so that the refusal
        // is for the setting under test and not for a misplaced parameter.
        Message ordered = InSetConfigOrder(set);
        Message answer = h.Ask(ordered);
        EXPECT_EQ(Harness::StatusOf(answer), c.code);
        const StatusDetail detail = DetailOf(answer);
        EXPECT_EQ(detail.parameterType, c.parameterType);
        EXPECT_EQ(detail.fieldNum, c.fieldNum);
        // Both are compared: the state value shows that the reader didn't count this as a change,
        // the text that nothing in fact changed.
        EXPECT_EQ(h.ConfigState(), state);
        EXPECT_EQ(h.ConfigText(), before);
    }
}

// Four tags at 0.5, 2, 5 and 10 m, seen at full power at -45, -55, -62
// and -50 dBm. A tag wakes at 7.7 dBm + 20 log10(distance) of transmit
// power; its signal falls dB for dB with the power below the strongest
// (30 dBm) and must reach the receive sensitivity.
std::vector<Gen2Tag> TagsAtDistances()
{
    // The signal strengths don't follow the distances: the tag at 10 m is stronger than the one at
    // 5 m. That keeps the two limits apart, as the farthest tag is the first to be lost with less
    // power and the one at 5 m the first to be lost with less sensitivity.
    std::vector<Gen2Tag> tags = TagPopulation::Generate(4, 1);
    const std::pair<double, int8_t> placed[] = {{0.5, -45}, {2, -55}, {5, -62}, {10, -50}};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        tags[i].SetDistance(placed[i].first);
        tags[i].SetVisible(1, placed[i].second);
    }
    return tags;
}

// The tags (by population index) one inventory on antenna 1 reports.
std::set<std::size_t> InventoriedTags(Harness &h)
{
    // Uses ROSpec 1 and leaves it on the reader, so this works once per harness: a second call
    // would add the same ID and be refused.
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 100,
                             .antennas = {1}});
    std::set<std::size_t> seen;
    // Kept in a variable because the tag entries looped over below point into these messages.
    const std::vector<Message> messages = StartAndRun(h, add, 1s);
    for (const Element *tag : TagDataOf(messages))
        for (std::size_t i = 0; i < h.tags.Size(); ++i)
            if (EpcOf(*tag) == EpcOfTag(h.tags, i))
                seen.insert(i);
    return seen;
}

TEST(ReaderSession, TransmitPowerAndSensitivityDecideWhichTagsAnswer)
{
    struct Case {
        uint16_t power, sensitivity; // table indices: 10..30 dBm, -80..-60 dBm
        std::set<std::size_t> answering;
    };
    // The tags need about 1.7, 13.7, 21.7 and 27.7 dBm to wake. Power 4 is 25 dBm and loses the
    // last; power 1 is 10 dBm and leaves the first. Full power with a limit of -60 dBm loses the
    // tag at -62. Power 3 is 20 dBm, 10 below the strongest, so the second tag drops from -55 to
    // -65 dBm: heard at -70, lost at -60.
    const Case cases[] = {
        {5, 1, {0, 1, 2, 3}}, {4, 1, {0, 1, 2}}, {3, 1, {0, 1}}, {2, 1, {0, 1}},
        {1, 1, {0}},          {5, 5, {0, 1, 3}}, {3, 3, {0, 1}}, {3, 5, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "power " << c.power << " sensitivity " << c.sensitivity);
        Harness h(0);
        h.tags.Set(TagsAtDistances());
        Message set = SetConfig();
        SetRf(set, 1, c.sensitivity, c.power);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        EXPECT_EQ(InventoriedTags(h), c.answering);
    }
    // At the reader's defaults every tag of the default distance answers.
    Harness h(0);
    // Six tags as the generator makes them, with no distance or setting changed. This keeps the
    // defaults usable for the other tests, which count on seeing the whole population.
    h.tags.Set(TagPopulation::Generate(6, 1));
    EXPECT_EQ(InventoriedTags(h).size(), 6u);
}

TEST(ReaderSession, RadioPowerAndRssiFilterDecideWhichTagsAreReported)
{
    struct Case {
        const char *name;
        std::function<void(Message &)> set;
        std::set<std::size_t> reported;
    };
    // At full power the tags are at -45, -55, -62 and -50 dBm. Above -52 are the first and the
    // last, below it the other two. The excluding rule drops what lies within -60 to -48, which is
    // -55 and -50, and leaves the first and the third. With the filter switched off its rule is
    // still there but has no effect.
    const Case cases[] = {
        {"radio off", [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, false); }, {}},
        {"within -60..-40", [](Message &m) { AddRssiFilter(m, 0, 0, -60, -40); }, {0, 1, 3}},
        {"outside -60..-40", [](Message &m) { AddRssiFilter(m, 0, 1, -60, -40); }, {2}},
        {"above -52", [](Message &m) { AddRssiFilter(m, 0, 2, -52, 0); }, {0, 3}},
        {"below -52", [](Message &m) { AddRssiFilter(m, 0, 3, 0, -52); }, {1, 2}},
        {"excluding -60..-48", [](Message &m) { AddRssiFilter(m, 1, 0, -60, -48); }, {0, 2}},
        {"filter switched off",
         [](Message &m) {
             AddRssiFilter(m, 0, 0, -60, -40);
             m.Child(VP::QuonFilterList)->Set(VF::UseFilter, false);
         },
         {0, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(0, {}, VendorReader());
        h.tags.Set(TagsAtDistances());
        Message set = SetConfig();
        c.set(set);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        EXPECT_EQ(InventoriedTags(h), c.reported);
    }
}

// GPI events come from enabled ports only, and only with GPI notification on.
TEST(ReaderSession, GpiEventsComeFromEnabledPortsWithNotificationOn)
{
    // events is the number expected from a rise and a fall of port 2, so 2 or nothing. Each of the
    // two conditions is taken away once, as either alone must be enough to keep the reader silent.
    struct Case {
        bool portEnabled, notification;
        std::size_t events;
    };
    const Case cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "enabled " << c.portEnabled << " notification " << c.notification);
        Harness h(0);
        Message set = SetConfig();
        if (c.notification)
            EnableEvents(set, {NotificationEventType::GPI_Event});
        set.Add(Param::GPIPortCurrentState)
            .Set(Field::GPIPortNum, uint16_t{2})
            .Set(Field::Config, c.portEnabled)
            .Set(Field::State, GPIPortState::Low);
        ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
        Outbox out;
        // Three changes go into one outbox. Port 3 changes too, and since the events are counted
        // and their port is checked, one from port 3 would be caught in both ways.
        h.session->SetGpi(2, true, h.now, out);
        h.session->SetGpi(2, false, h.now, out);
        h.session->SetGpi(3, true, h.now, out); // never enabled
        const std::vector<Message> sent = h.Decoded(out);
        const auto events = EventsOf(sent, Param::GPIEvent);
        ASSERT_EQ(events.size(), c.events);
        for (const Element *event : events)
            EXPECT_EQ(event->Get<uint16_t>(Field::GPIPortNumber), 2);
    }
}

// The firmware and the configuration update are separate messages with separate path fields, so
// the flag has to select both. A message with the field of the other would not be a valid request.
Message RadioUpdate(bool firmware, std::vector<uint8_t> path)
{
    Message update(firmware ? VM::QUON_UPDATE_RADIO_FIRMWARE : VM::QUON_UPDATE_RADIO_CONFIG);
    update.SetBytes(firmware ? VF::FirmwareFilePath : VF::ConfigFilePath, path);
    return update;
}

// Takes a view with its length and not a C string, so that a path with a zero byte inside reaches
// the reader whole.
std::vector<uint8_t> PathBytes(std::string_view path)
{
    std::vector<uint8_t> bytes(path.begin(), path.end());
    bytes.push_back(0); // the client sends the terminating zero
    return bytes;
}

TEST(ReaderSession, RadioUpdateProgressesWithReaderTime)
{
    SessionOptions options;
    options.timeScale = 0.5; // a 20 s firmware update takes 10 s
    Harness h(0, options, VendorReader());
    // Asks for the state of the update and returns the percentage with its description. It also
    // checks what holds at any time, even before the first update: the request succeeds, the
    // status code is 0 and there is a text. When the information is missing it returns -1, which
    // no caller expects.
    auto status = [&] {
        Message get(VM::QUON_GET_RADIO_UPDATE_STATUS);
        Message answer = h.Ask(get);
        EXPECT_EQ(Harness::StatusOf(answer), StatusCode::M_Success);
        const Element *info = answer.Child(VP::QuonRadioUpdateStatusInfo);
        EXPECT_NE(info, nullptr);
        EXPECT_EQ(info ? info->Get<uint8_t>(VF::RadioUpdateStatusCode) : 1, 0);
        EXPECT_FALSE(info && info->Text(VF::StatusDescription).empty());
        return info ? std::make_pair(int(info->Get<uint8_t>(VF::PercentageComplete)),
                                     std::string(info->Text(VF::StatusDescription)))
                    : std::make_pair(-1, std::string());
    };
    EXPECT_EQ(status().first, 0);
    Message firmware = RadioUpdate(true, PathBytes("/media/radio/fw-2.1.19.bin"));
    ASSERT_EQ(h.AskStatus(firmware), StatusCode::M_Success);
    Message second = RadioUpdate(false, PathBytes("/media/radio/region.cfg"));
    EXPECT_NE(h.AskStatus(second), StatusCode::M_Success); // one update at a time
    // The waits add up: 2.5 s of 10 s are 25 percent, 5 s are 50. At 9.999 s the value must still
    // be 99, so it is rounded down and 100 appears only when the update is done, one millisecond
    // later. Waiting on leaves it at 100.
    const std::pair<std::chrono::milliseconds, int> progress[] = {{0ms, 0},     {2500ms, 25}, {2500ms, 50},
                                                                  {4999ms, 99}, {1ms, 100},   {5s, 100}};
    for (const auto &[wait, percent] : progress) {
        h.Run(wait);
        EXPECT_EQ(status().first, percent) << wait.count();
    }
    EXPECT_NE(status().second.find("complete"), std::string::npos) << status().second;
    // Done, the reader takes the next one.
    EXPECT_EQ(h.AskStatus(second), StatusCode::M_Success);
    h.Run(1250ms); // a 5 s configuration update at half scale
    EXPECT_EQ(status().first, 50);
}

TEST(ReaderSession, RadioUpdateRefusesPathsNoReaderTakes)
{
    // The limit is 260 characters without the terminating zero, so 261 is one too many. The length
    // 10 in the last case is needed because a string built from the literal alone would end at its
    // zero byte and give a valid path.
    const std::pair<const char *, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"only the terminating zero", {0}},
        {"longer than the reader takes", PathBytes(std::string(261, 'a'))},
        {"a zero byte inside", PathBytes(std::string("radio\0.bin", 10))},
    };
    for (const auto &[name, path] : cases)
        for (bool firmware : {true, false}) {
            SCOPED_TRACE(::testing::Message() << name << (firmware ? " firmware" : " config"));
            Harness h(0, {}, VendorReader());
            Message update = RadioUpdate(firmware, path);
            Message answer = h.Ask(update);
            EXPECT_EQ(Harness::StatusOf(answer), StatusCode::M_FieldError);
            // Field 2 is the path, the first field after the vendor and the subtype of the
            // message. The percentage checked next must be 0, as a refused path may not start an
            // update.
            EXPECT_EQ(DetailOf(answer).fieldNum, 2);
            Message get(VM::QUON_GET_RADIO_UPDATE_STATUS);
            EXPECT_EQ(h.Ask(get).Child(VP::QuonRadioUpdateStatusInfo)->Get<uint8_t>(VF::PercentageComplete),
                      0);
        }
    // The longest path a reader takes starts an update.
    Harness h(0, {}, VendorReader());
    Message longest = RadioUpdate(true, PathBytes(std::string(260, 'a')));
    EXPECT_EQ(h.AskStatus(longest), StatusCode::M_Success);
}

} // namespace
} // namespace rfidlink::sim
