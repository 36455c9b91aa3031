// The emulator's reader behaviour, driven frame by frame with a simulated
// clock (no sockets, no threads).
#include <gtest/gtest.h>

#include <map>

#include "sim/reader_session.h"
#include "sim_messages.h"

namespace rfidlink::sim {
namespace {

using namespace rfidlink::llrp;
using namespace rfidlink::sim::testing;
using namespace std::chrono_literals;

struct Harness {
    explicit Harness(std::size_t tagCount = 3, SessionOptions options = {})
    {
        tags.Set(TagPopulation::Generate(tagCount, 1));
        session = std::make_unique<ReaderSession>(caps, tags, std::move(options));
        Outbox out;
        session->Start(now, out);
        greeting = Decoded(out);
    }

    std::vector<Message> Decoded(Outbox &out)
    {
        closed = closed || out.close;
        std::vector<Message> messages;
        for (const auto &frame : out.frames) {
            Message message;
            ErrorDetails error = Decode(frame, message);
            EXPECT_TRUE(error.ok()) << error.text;
            messages.push_back(std::move(message));
        }
        return messages;
    }

    std::vector<Message> SendFrame(std::span<const uint8_t> frame)
    {
        Outbox out;
        session->HandleFrame(frame, now, out);
        return Decoded(out);
    }

    std::vector<Message> Send(Message &request)
    {
        request.SetId(++lastId);
        std::vector<uint8_t> frame;
        ErrorDetails error = Encode(request, frame);
        EXPECT_TRUE(error.ok()) << error.text;
        return SendFrame(frame);
    }

    // The one answer to a request.
    Message Ask(Message &request)
    {
        std::vector<Message> answers = Send(request);
        EXPECT_FALSE(answers.empty()) << request.TypeName();
        for (Message &m : answers)
            if (m.Id() == request.Id() && !m.Is(Msg::RO_ACCESS_REPORT) &&
                !m.Is(Msg::READER_EVENT_NOTIFICATION))
                return std::move(m);
        for (Message &m : answers)
            sideband.push_back(std::move(m));
        return Message(Msg::ERROR_MESSAGE);
    }

    StatusCode AskStatus(Message &request) { return StatusOf(Ask(request)); }

    // Runs the session's timers for a stretch of simulated time.
    std::vector<Message> Run(std::chrono::milliseconds span)
    {
        const auto end = now + span;
        std::vector<Message> all;
        for (int guard = 0; guard < 100000; ++guard) {
            const auto next = session->NextDeadline();
            if (next > end)
                break;
            now = std::max(now, next);
            Outbox out;
            session->Advance(now, out);
            for (Message &m : Decoded(out))
                all.push_back(std::move(m));
        }
        now = end;
        return all;
    }

    static StatusCode StatusOf(const Message &message)
    {
        const Element *status = message.Child(Param::LLRPStatus);
        return status ? status->Get<StatusCode>(Field::StatusCode) : StatusCode::R_DeviceError;
    }

    uint32_t ConfigState()
    {
        Message request = GetConfig(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
        Message answer = Ask(request);
        const Element *value = answer.Child(Param::LLRPConfigurationStateValue);
        EXPECT_NE(value, nullptr);
        return value ? value->Get<uint32_t>(Field::LLRPConfigurationStateValue) : 0;
    }

    Capabilities caps;
    TagPopulation tags;
    std::unique_ptr<ReaderSession> session;
    SimClock::time_point now = SimClock::now();
    uint32_t lastId = 0;
    std::vector<Message> greeting;
    std::vector<Message> sideband;
    bool closed = false;
};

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

std::vector<std::size_t> ReportSizes(const std::vector<Message> &messages)
{
    std::vector<std::size_t> sizes;
    for (const Message &m : messages)
        if (m.Is(Msg::RO_ACCESS_REPORT))
            sizes.push_back(m.Children(Param::TagReportData).size());
    return sizes;
}

std::size_t TotalTags(const std::vector<Message> &messages)
{
    std::size_t total = 0;
    for (std::size_t n : ReportSizes(messages))
        total += n;
    return total;
}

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
        EXPECT_EQ(answer.ChildCount(), c.present.size() + 1) << int(c.requested);
        for (Param p : c.present)
            EXPECT_NE(answer.Child(p), nullptr) << int(c.requested);
    }
    Message all(Msg::GET_READER_CAPABILITIES);
    all.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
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
    std::map<uint16_t, bool> states;
    for (const Element &state :
         answer.Child(Param::ReaderEventNotificationSpec)->Children(Param::EventNotificationState))
        states[state.Get<uint16_t>(Field::EventType)] = state.Get<bool>(Field::NotificationState);
    EXPECT_TRUE(states[static_cast<uint16_t>(NotificationEventType::ROSpec_Event)]);
    EXPECT_TRUE(states[static_cast<uint16_t>(NotificationEventType::GPI_Event)]);
    EXPECT_FALSE(states[static_cast<uint16_t>(NotificationEventType::Antenna_Event)]);

    Message config = GetConfig(GetReaderConfigRequestedData::AntennaConfiguration, 2);
    answer = h.Ask(config);
    ASSERT_EQ(answer.Children(Param::AntennaConfiguration).size(), 1u);
    EXPECT_EQ(answer.Child(Param::AntennaConfiguration)
                  ->Child(Param::RFReceiver)
                  ->Get<uint16_t>(Field::ReceiverSensitivity),
              3);

    Message add = AddRoSpec({});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    const uint32_t third = h.ConfigState();
    EXPECT_NE(third, second);
    Message reset = SetConfig();
    reset.Set(Field::ResetToFactoryDefault, true);
    ASSERT_EQ(h.AskStatus(reset), StatusCode::M_Success);
    EXPECT_NE(h.ConfigState(), third);
    answer = h.Ask(keepalive);
    EXPECT_EQ(answer.Child(Param::KeepaliveSpec)->Get<uint32_t>(Field::PeriodicTriggerValue), 0u);
}

TEST(ReaderSession, RefusedConfigurationChangesNothing)
{
    Harness h;
    const uint32_t before = h.ConfigState();
    Message set = SetConfig();
    set.Add(Param::AntennaConfiguration).Set(Field::AntennaID, uint16_t{9}); // the reader has 4
    SetKeepalive(set, 1000);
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
    std::vector<Message> sent = h.Run(3500ms);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(sent[0].Is(Msg::KEEPALIVE));
    EXPECT_NE(sent[0].Id(), sent[1].Id());
    EXPECT_EQ(h.session->UnacknowledgedKeepalives(), 3u);
    Message ack(Msg::KEEPALIVE_ACK);
    EXPECT_TRUE(h.Send(ack).empty()); // acknowledged without an answer
    EXPECT_EQ(h.session->UnacknowledgedKeepalives(), 2u);
}

TEST(ReaderSession, RoSpecLifecycleFollowsItsCommands)
{
    Harness h;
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
    Message again = AddRoSpec({.id = 1});
    EXPECT_NE(h.AskStatus(again), StatusCode::M_Success);
    EXPECT_EQ(stateOf(1), 0);

    struct Step {
        Msg command;
        uint32_t id;
        bool ok;
        int stateOf1;
    };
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
    EXPECT_EQ(stateOf(2), -1);
}

// Each stop trigger ends the ROSpec with End_Of_ROSpec, having reported the tags.
TEST(ReaderSession, StopTriggersEndTheRoSpec)
{
    struct Case {
        const char *name;
        RoSpecShape shape;
        std::chrono::milliseconds run;
        bool ends;
    };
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
    };
    for (const Case &c : cases) {
        Harness h(3);
        Message events = SetConfig();
        EnableEvents(events, {NotificationEventType::ROSpec_Event});
        ASSERT_EQ(h.AskStatus(events), StatusCode::M_Success);
        Message add = AddRoSpec(c.shape);
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success) << c.name;
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(c.run))
            all.push_back(std::move(m));
        const auto roEvents = EventsOf(all, Param::ROSpecEvent);
        ASSERT_FALSE(roEvents.empty()) << c.name;
        EXPECT_EQ(roEvents.front()->Get<ROSpecEventType>(Field::EventType), ROSpecEventType::Start_Of_ROSpec)
            << c.name;
        const bool ended =
            roEvents.back()->Get<ROSpecEventType>(Field::EventType) == ROSpecEventType::End_Of_ROSpec;
        EXPECT_EQ(ended, c.ends) << c.name;
        if (c.ends) {
            EXPECT_EQ(TotalTags(all), 3u) << c.name;
        }
    }
}

TEST(ReaderSession, GpiTriggersStartAndStopTheRoSpec)
{
    Harness h(2);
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
    EXPECT_TRUE(h.Run(200ms).empty());

    Outbox out;
    h.session->SetGpi(1, true, h.now, out);
    std::vector<Message> all = h.Decoded(out);
    ASSERT_EQ(EventsOf(all, Param::GPIEvent).size(), 1u);
    ASSERT_EQ(EventsOf(all, Param::ROSpecEvent).size(), 1u);
    for (Message &m : h.Run(100ms))
        all.push_back(std::move(m));
    Outbox fall;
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
    Message add = AddRoSpec({.start = ROSpecStartTriggerType::Periodic,
                             .periodMs = 1000,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 200});
    ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    ASSERT_EQ(h.AskStatus(enable), StatusCode::M_Success);
    const auto events = EventsOf(h.Run(2500ms), Param::ROSpecEvent);
    ASSERT_EQ(events.size(), 6u); // starts at 0, 1 and 2 s, each with its end
}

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
    for (Param p :
         {Param::SpecIndex, Param::InventoryParameterSpecID, Param::ChannelIndex, Param::AccessSpecID})
        EXPECT_EQ(tag->Child(p), nullptr) << Definition(p).name;
    uint16_t pc = 0;
    h.tags.Access(0, [&](Gen2Tag &t) { pc = t.Pc(); });
    EXPECT_EQ(tag->Child(Param::C1G2_PC)->Get<uint16_t>(Field::PC_Bits), pc);
    EXPECT_GE(tag->Child(Param::TagSeenCount)->Get<uint16_t>(Field::TagCount), 1);
}

// One OpSpec against a tag in a given condition, and the result code reported.
TEST(ReaderSession, AccessOpSpecsReportGen2Results)
{
    constexpr uint32_t kAccess = 0x11112222;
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
        if (c.prepare)
            h.tags.Access(0, c.prepare);
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 20});
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success);
        Element *command = nullptr;
        Message access = AddAccessSpec(5, 1, 1, &command);
        c.op(*command);
        ASSERT_EQ(h.AskStatus(access), StatusCode::M_Success) << c.name;
        Message enableAccess = SpecCommand(Msg::ENABLE_ACCESSSPEC, 5);
        ASSERT_EQ(h.AskStatus(enableAccess), StatusCode::M_Success);
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(500ms))
            all.push_back(std::move(m));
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

TEST(ReaderSession, AnswersWhatItCannotDoWithErrors)
{
    Harness h;
    Message custom(Msg::CUSTOM_MESSAGE);
    custom.Set(Field::VendorIdentifier, uint32_t{161}).Set(Field::MessageSubtype, uint8_t{1});
    Message answer = h.Ask(custom);
    EXPECT_TRUE(answer.Is(Msg::ERROR_MESSAGE));
    EXPECT_EQ(Harness::StatusOf(answer), StatusCode::M_UnsupportedMessage);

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
    const StatusCode expected[] = {StatusCode::M_UnsupportedMessage, StatusCode::M_ParameterError,
                                   StatusCode::M_UnsupportedVersion};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        answers = h.SendFrame(frames[i]);
        ASSERT_EQ(answers.size(), 1u) << i;
        EXPECT_EQ(answers[0].Id(), 9u) << i;
        const StatusCode code = Harness::StatusOf(answers[0]);
        if (i == 1) {
            EXPECT_GE(static_cast<int>(code), 100) << i;
        } else {
            EXPECT_EQ(code, expected[i]) << i;
        }
    }
    EXPECT_FALSE(h.closed);
    const std::vector<uint8_t> truncated = {0x04, 0x01, 0, 0};
    answers = h.SendFrame(truncated);
    EXPECT_TRUE(h.closed);
}

TEST(ReaderSession, SendsOnlyTheEventsTheClientEnabled)
{
    Harness h;
    Outbox quiet;
    h.session->SetAntennaConnected(2, false, quiet);
    h.session->SendReaderException("overheated", quiet);
    EXPECT_TRUE(h.Decoded(quiet).empty());

    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::Antenna_Event, NotificationEventType::Reader_Exception_Event});
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
    Outbox out;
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
    options.reportBufferCapacity = 4;
    Harness h(6, options);
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::Report_Buffer_Fill_Warning});
    ASSERT_EQ(h.AskStatus(set), StatusCode::M_Success);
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
    EXPECT_EQ(warnings[0]->Get<uint8_t>(Field::ReportBufferPercentageFull), 100);
    EXPECT_EQ(EventsOf(all, Param::ReportBufferOverflowErrorEvent).size(), 1u);
    Message get(Msg::GET_REPORT);
    EXPECT_EQ(ReportSizes(h.Send(get)), (std::vector<std::size_t>{4}));
}

// A prefilter on the EPC of one tag, with the Select action given, decides
// which tags the ROSpec reports.
TEST(ReaderSession, PrefiltersSelectTheTagsInventoried)
{
    struct Case {
        const char *name;
        std::optional<uint8_t> unawareAction;
        std::size_t expected; // tags reported, of 3
    };
    const Case cases[] = {
        {"no action: select the match", std::nullopt, 1},
        {"Select_Unselect", 0, 1},
        {"Unselect_Select", 4, 2},
        {"DoNothing_Unselect", 2, 0},
    };
    for (const Case &c : cases) {
        Harness h(3);
        std::vector<uint16_t> epc;
        h.tags.Access(1, [&](Gen2Tag &tag) { epc = tag.Epc(); });
        std::vector<uint8_t> bytes;
        for (uint16_t w : epc) {
            bytes.push_back(static_cast<uint8_t>(w >> 8));
            bytes.push_back(static_cast<uint8_t>(w));
        }
        Message add = AddRoSpec({.start = ROSpecStartTriggerType::Immediate,
                                 .stop = ROSpecStopTriggerType::Duration,
                                 .durationMs = 100});
        Element *ips = add.Child(Param::ROSpec)->Child(Param::AISpec)->Child(Param::InventoryParameterSpec);
        Element &config = ips->Add(Param::AntennaConfiguration);
        config.Set(Field::AntennaID, uint16_t{0});
        Element &command = config.Add(Param::C1G2InventoryCommand);
        command.Set(Field::TagInventoryStateAware, false);
        Element &filter = command.Add(Param::C1G2Filter);
        filter.Set(Field::T, C1G2TruncateAction::Unspecified);
        filter.Add(Param::C1G2TagInventoryMask)
            .Set(Field::MB, uint8_t{1})
            .Set(Field::Pointer, uint16_t{32})
            .SetBits(Field::TagMask, bytes, static_cast<uint32_t>(bytes.size() * 8));
        if (c.unawareAction)
            filter.Add(Param::C1G2TagInventoryStateUnawareFilterAction)
                .Set(Field::Action, static_cast<C1G2StateUnawareAction>(*c.unawareAction));
        ASSERT_EQ(h.AskStatus(add), StatusCode::M_Success) << c.name;
        Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
        std::vector<Message> all = h.Send(enable);
        for (Message &m : h.Run(1s))
            all.push_back(std::move(m));
        EXPECT_EQ(TotalTags(all), c.expected) << c.name;
    }
}

TEST(ReaderSession, CloseConnectionAnswersThenCloses)
{
    Harness h;
    Message close(Msg::CLOSE_CONNECTION);
    EXPECT_EQ(h.AskStatus(close), StatusCode::M_Success);
    EXPECT_TRUE(h.closed);
}

} // namespace
} // namespace rfidlink::sim
