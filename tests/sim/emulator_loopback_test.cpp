// The emulator over real loopback sockets, driven with the LLRP layer: a whole
// session, access over the air, every injectable fault as a client sees it,
// malformed input, clients one after another and reader-initiated mode.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <set>

#include "sim/reader_emulator.h"
#include "sim_client.h"
#include "sim_messages.h"

namespace rfidlink::sim {
namespace {

using namespace rfidlink::llrp;
using namespace rfidlink::sim::testing;
using namespace std::chrono_literals;

// Starting point for the emulators of these tests; those that need more change their copy before
// they build the reader.
EmulatorOptions FastOptions()
{
    EmulatorOptions options;
    options.timeScale = 0.01; // a 1000 ms period lasts 10 ms
    return options;
}

// Connects and takes the reader's greeting.
void Greeted(SimClient &client, uint16_t port)
{
    // The fatal assertions need a function returning void, and a failure leaves just this helper,
    // not the test that called it.
    ASSERT_TRUE(client.Connect(port));
    // The greeting is the first message on the connection. Left unread, it would be what the
    // test's next Next() returns.
    auto greeting = client.Next();
    ASSERT_TRUE(greeting) << client.lastError.text;
    ASSERT_TRUE(greeting->Is(Msg::READER_EVENT_NOTIFICATION));
    const Element *event =
        greeting->Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionAttemptEvent);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Get<ConnectionAttemptStatusType>(Field::Status), ConnectionAttemptStatusType::Success);
}

// Gives two upper-case digits for each byte, so the text can be compared with WordsToHex. A report
// without this EPC parameter gives an empty string, which would make the reported set differ from
// the expected one.
std::string EpcOf(const Element &tagReport)
{
    const Element *epc = tagReport.Child(Param::EPC_96);
    if (!epc)
        return {};
    std::string text;
    // Two digits and the closing zero: the byte 0x0A becomes "0A".
    char buffer[3];
    for (uint8_t b : epc->Bytes(Field::EPC)) {
        std::snprintf(buffer, sizeof buffer, "%02X", b);
        text += buffer;
    }
    return text;
}

TEST(EmulatorLoopback, RunsAWholeInventorySession)
{
    ReaderEmulator reader(FastOptions());
    std::vector<Gen2Tag> tags = TagPopulation::Generate(4, 4);
    tags[3].SetHidden(1);
    tags[3].SetHidden(2);
    tags[3].SetHidden(3);
    tags[3].SetHidden(4); // in the population but seen by no antenna
    // Collected before the tags are moved into the emulator, after which the local vector no
    // longer holds them.
    std::set<std::string> visible;
    for (std::size_t i = 0; i < 3; ++i)
        visible.insert(WordsToHex(tags[i].Epc()));
    reader.Tags().Set(std::move(tags));
    ASSERT_TRUE(reader.Start());
    SimClient client;
    Greeted(client, reader.Port());

    Message caps(Msg::GET_READER_CAPABILITIES);
    caps.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
    auto capsAnswer = client.Transact(caps);
    ASSERT_TRUE(capsAnswer);
    EXPECT_EQ(StatusOf(*capsAnswer), StatusCode::M_Success);
    EXPECT_EQ(capsAnswer->Child(Param::GeneralDeviceCapabilities)
                  ->Get<uint16_t>(Field::MaxNumberOfAntennaSupported),
              4);

    Message set = SetConfig();
    // The loop further down ends on the ROSpec's end event, so without this the reader might not
    // send what it waits for.
    EnableEvents(set, {NotificationEventType::ROSpec_Event});
    SetKeepalive(set, 1000);
    auto setAnswer = client.Transact(set);
    ASSERT_TRUE(setAnswer);
    EXPECT_EQ(StatusOf(*setAnswer), StatusCode::M_Success);

    // Keep-alives come at the (scaled) period and are acknowledged.
    for (int i = 0; i < 2; ++i) {
        auto keepalive = client.NextOf(Msg::KEEPALIVE);
        ASSERT_TRUE(keepalive);
        Message ack(Msg::KEEPALIVE_ACK);
        client.Send(ack);
    }
    // An acknowledgement gets no answer the client could wait for, so the test asks the emulator
    // whether both have arrived.
    EXPECT_TRUE(reader.WaitForMessage(Msg::KEEPALIVE_ACK, 5s, 2));

    // The 5000 ms last 50 ms at this time scale. The immediate trigger starts the ROSpec as soon
    // as it is enabled, so no start command follows.
    Message add = AddRoSpec({.id = 7,
                             .start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 5000});
    auto addAnswer = client.Transact(add);
    ASSERT_TRUE(addAnswer);
    ASSERT_EQ(StatusOf(*addAnswer), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 7);
    auto enableAnswer = client.Transact(enable);
    ASSERT_TRUE(enableAnswer);
    ASSERT_EQ(StatusOf(*enableAnswer), StatusCode::M_Success);

    // A set, because a tag may be reported again and again while the ROSpec runs.
    std::set<std::string> reported;
    bool started = false, ended = false;
    while (!ended) {
        auto message = client.Next();
        ASSERT_TRUE(message) << client.lastError.text;
        if (message->Is(Msg::RO_ACCESS_REPORT)) {
            for (const Element &tag : message->Children(Param::TagReportData))
                reported.insert(EpcOf(tag));
        } else if (message->Is(Msg::READER_EVENT_NOTIFICATION)) {
            const Element *event =
                message->Child(Param::ReaderEventNotificationData)->Child(Param::ROSpecEvent);
            // Notifications about something else carry no ROSpec event and are passed over.
            if (!event)
                continue;
            EXPECT_EQ(event->Get<uint32_t>(Field::ROSpecID), 7u);
            const auto type = event->Get<ROSpecEventType>(Field::EventType);
            // The start is remembered across messages, while the end needs no memory because it
            // leaves the loop.
            started = started || type == ROSpecEventType::Start_Of_ROSpec;
            ended = type == ROSpecEventType::End_Of_ROSpec;
        } else if (message->Is(Msg::KEEPALIVE)) {
            // The period is still 10 ms, so keep-alives arrive between the reports and are
            // acknowledged here too.
            Message ack(Msg::KEEPALIVE_ACK);
            client.Send(ack);
        }
    }
    EXPECT_TRUE(started);
    // Equality checks both directions: the three visible tags were reported and the hidden fourth
    // was not.
    EXPECT_EQ(reported, visible);
    EXPECT_GE(reader.CountReceived(Msg::ADD_ROSPEC), 1u);
}

TEST(EmulatorLoopback, AccessSpecWritesAndReadsBackUserMemory)
{
    EmulatorOptions options = FastOptions();
    // The hook counts on the emulator's side while the test goes on, hence the atomic. Declared
    // before the reader, it outlives the callback that refers to it.
    std::atomic<int> accessSpecsSeen{0};
    options.onReceived = [&](const Message &message) {
        if (message.Is(Msg::ADD_ACCESSSPEC) && message.Child(Param::AccessSpec))
            ++accessSpecsSeen;
    };
    ReaderEmulator reader(options);
    reader.Tags().Set(TagPopulation::Generate(1, 1));
    ASSERT_TRUE(reader.Start());
    SimClient client;
    Greeted(client, reader.Port());

    // No start trigger is named, so the ROSpec is started by a command of its own further down.
    // Its 3000 ms last 30 ms.
    Message add =
        AddRoSpec({.id = 1, .stop = ROSpecStopTriggerType::Duration, .durationMs = 3000, .antennas = {1}});
    ASSERT_EQ(StatusOf(*client.Transact(add)), StatusCode::M_Success);
    // AddAccessSpec hands back the element that takes the operations. It belongs to the message in
    // access, so both operations are added before that is sent.
    Element *command = nullptr;
    Message access = AddAccessSpec(9, 1, 1, &command);
    // The order matters: the write puts two words at word 4 of the user bank and the read then
    // takes two words from the same place.
    AddWrite(*command, 1, 3, 4, {0xBEEF, 0xCAFE});
    AddRead(*command, 2, 3, 4, 2);
    ASSERT_EQ(StatusOf(*client.Transact(access)), StatusCode::M_Success);
    // The AccessSpec is enabled before the ROSpec starts, so it is in force from the first round
    // over the air.
    for (auto [type, id] : {std::pair{Msg::ENABLE_ACCESSSPEC, 9u}, std::pair{Msg::ENABLE_ROSPEC, 1u},
                            std::pair{Msg::START_ROSPEC, 1u}}) {
        Message request = SpecCommand(type, id);
        auto answer = client.Transact(request);
        ASSERT_TRUE(answer);
        ASSERT_EQ(StatusOf(*answer), StatusCode::M_Success) << request.TypeName();
    }
    const Element *write = nullptr, *read = nullptr;
    // Declared outside the loop because write and read point into it. The loop ends once read is
    // set, so the report they belong to is not replaced.
    std::optional<Message> report;
    while (!read) {
        report = client.NextOf(Msg::RO_ACCESS_REPORT);
        ASSERT_TRUE(report);
        for (const Element &tag : report->Children(Param::TagReportData)) {
            // Reports without a read result are passed over. Both results are taken from the same
            // tag entry, so they belong to one access.
            if (tag.Child(Param::C1G2ReadOpSpecResult)) {
                write = tag.Child(Param::C1G2WriteOpSpecResult);
                read = tag.Child(Param::C1G2ReadOpSpecResult);
                EXPECT_EQ(tag.Child(Param::AccessSpecID)->Get<uint32_t>(Field::AccessSpecID), 9u);
            }
        }
    }
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(write->Get<uint8_t>(Field::Result), 0);
    EXPECT_EQ(write->Get<uint16_t>(Field::NumWordsWritten), 2);
    EXPECT_EQ(read->Get<uint8_t>(Field::Result), 0);
    const auto data = read->U16s(Field::ReadData);
    EXPECT_EQ(std::vector<uint16_t>(data.begin(), data.end()), (std::vector<uint16_t>{0xBEEF, 0xCAFE}));
    std::vector<uint16_t> stored;
    // Looks into the tag's memory directly, so the check does not rest on what the emulator
    // reported over LLRP.
    reader.Tags().Access(0, [&](Gen2Tag &tag) { stored = tag.Read(MemoryBank::User, 4, 2, 0).words; });
    EXPECT_EQ(stored, (std::vector<uint16_t>{0xBEEF, 0xCAFE}));
    EXPECT_EQ(accessSpecsSeen.load(), 1);
}

// Each fault, injected after the greeting, and what the client then sees.
TEST(EmulatorLoopback, InjectedFaultsAreSeenByTheClient)
{
    // The loop below calls inject on a greeted connection and then check, which holds what the
    // client must observe.
    struct Case {
        const char *name;
        std::function<void(ReaderEmulator &)> inject;
        std::function<void(ReaderEmulator &, SimClient &)> check;
    };
    auto configRequest = [] { return GetConfig(GetReaderConfigRequestedData::LLRPConfigurationStateValue); };
    // Waits by message type and not by id, so an answer with a wrong id is still handed back. The
    // id that was sent comes with it for comparison.
    auto askConfig = [&](SimClient &client, std::chrono::milliseconds timeout) {
        Message get = configRequest();
        const uint32_t id = client.Send(get);
        auto answer = client.NextOf(Msg::GET_READER_CONFIG_RESPONSE, timeout);
        return std::make_pair(id, std::move(answer));
    };
    // Long beside the emulator's answering time, short beside a test's.
    constexpr auto kResponseDelay = 50ms;
    const Case cases[] = {
        {"close the socket", [](ReaderEmulator &r) { EXPECT_TRUE(r.CloseSocket()); },
         [](ReaderEmulator &, SimClient &c) {
             EXPECT_FALSE(c.Next(5s));
             // The code tells a closed connection from silence, which would give ReceiveTimeout.
             EXPECT_EQ(c.lastError.code, ResultCode::PeerClosed);
         }},
        {"dead peer", [](ReaderEmulator &r) { r.SetSilent(true); },
         [&](ReaderEmulator &r, SimClient &c) {
             Message first = configRequest();
             const uint32_t unanswered = c.Send(first);
             Message second = configRequest();
             c.Send(second);
             // The reader takes requests one at a time: once it has read the
             // second, whatever it did with the first has been sent or dropped.
             ASSERT_TRUE(r.WaitForMessage(Msg::GET_READER_CONFIG, 5s, 2));
             // With no waiting time this sees just what has already arrived, which is enough after
             // the wait above.
             EXPECT_FALSE(c.Next(0ms));
             EXPECT_EQ(c.lastError.code, ResultCode::ReceiveTimeout);
             // Speaking again, it answers what comes next; the first stays unanswered.
             r.SetSilent(false);
             Message third = configRequest();
             ASSERT_TRUE(c.Transact(third));
             // The second request may still be answered if the silence ended while it was being
             // handled, so leftovers are allowed as long as none has the first one's id.
             while (auto earlier = c.Next(0ms))
                 EXPECT_NE(earlier->Id(), unanswered);
         }},
        {"wrong message id", [](ReaderEmulator &r) { r.SetWrongMessageId(true); },
         [&](ReaderEmulator &, SimClient &c) {
             auto [id, answer] = askConfig(c, 5s);
             ASSERT_TRUE(answer);
             EXPECT_NE(answer->Id(), id);
         }},
        {"delayed response", [&](ReaderEmulator &r) { r.SetResponseDelay(kResponseDelay); },
         [&](ReaderEmulator &, SimClient &c) {
             // Taken before the request goes out, so the measured time includes the whole delay.
             const auto before = std::chrono::steady_clock::now();
             auto [id, answer] = askConfig(c, 5s);
             ASSERT_TRUE(answer);
             EXPECT_EQ(answer->Id(), id);
             // A lower bound alone, so a slow machine cannot fail the test.
             EXPECT_GE(std::chrono::steady_clock::now() - before, kResponseDelay);
         }},
        {"malformed frame", [](ReaderEmulator &r) { EXPECT_TRUE(r.SendMalformedFrame()); },
         [](ReaderEmulator &, SimClient &c) {
             EXPECT_FALSE(c.Next(5s));
             // The exact code is left open. What counts is that the client notices an error and
             // does not just run into its timeout.
             EXPECT_NE(c.lastError.code, ResultCode::Ok);
             EXPECT_NE(c.lastError.code, ResultCode::ReceiveTimeout);
         }},
        {"oversized frame", [](ReaderEmulator &r) { EXPECT_TRUE(r.SendOversizedFrame(5u << 20)); },
         [&](ReaderEmulator &, SimClient &c) {
             // The frame is announced with 5u << 20, that is 5,242,880 bytes, which the client
             // refuses as too large.
             EXPECT_FALSE(c.Next(5s));
             EXPECT_EQ(c.lastError.code, ResultCode::FrameTooLarge);
             // No way to find the next frame: the stream stays failed.
             EXPECT_FALSE(c.Next(5s));
             EXPECT_EQ(c.lastError.code, ResultCode::FrameTooLarge);
         }},
        {"connection close event", [](ReaderEmulator &r) { EXPECT_TRUE(r.SendConnectionCloseEvent()); },
         [](ReaderEmulator &, SimClient &c) {
             auto event = c.Next(5s);
             ASSERT_TRUE(event);
             // The event has to come before the end of the connection; the next call then finds
             // the peer closed.
             EXPECT_NE(event->Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionCloseEvent),
                       nullptr);
             EXPECT_FALSE(c.Next(5s));
             EXPECT_EQ(c.lastError.code, ResultCode::PeerClosed);
         }},
        {"report burst", [](ReaderEmulator &r) { EXPECT_TRUE(r.SendReportBurst(25, 4)); },
         [](ReaderEmulator &, SimClient &c) {
             // 25 reports with four tags each, 100 entries in all. The index in the message shows
             // how far a broken burst got.
             for (int i = 0; i < 25; ++i) {
                 auto report = c.NextOf(Msg::RO_ACCESS_REPORT, 5s);
                 ASSERT_TRUE(report) << i;
                 EXPECT_EQ(report->Children(Param::TagReportData).size(), 4u);
             }
         }},
        {"custom message refused", [](ReaderEmulator &) {},
         [](ReaderEmulator &, SimClient &c) {
             // Nothing is injected for this case: refusing a custom message is the emulator's
             // ordinary behaviour, and the refusal comes as an ERROR_MESSAGE that Transact still
             // returns.
             Message custom(Msg::CUSTOM_MESSAGE);
             custom.Set(Field::VendorIdentifier, uint32_t{161}).Set(Field::MessageSubtype, uint8_t{3});
             auto answer = c.Transact(custom);
             ASSERT_TRUE(answer);
             EXPECT_TRUE(answer->Is(Msg::ERROR_MESSAGE));
             EXPECT_EQ(StatusOf(*answer), StatusCode::M_UnsupportedMessage);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new emulator for each case, because settings such as silence or a wrong id stay on
        // until they are switched off.
        ReaderEmulator reader(FastOptions());
        ASSERT_TRUE(reader.Start());
        SimClient client;
        Greeted(client, reader.Port());
        c.inject(reader);
        c.check(reader, client);
    }
}

TEST(EmulatorLoopback, KeepaliveFaultsChangeWhatArrives)
{
    constexpr auto kPeriod = 10ms; // 1000 ms scaled
    constexpr auto kDelay = 100ms;
    ReaderEmulator reader(FastOptions());
    ASSERT_TRUE(reader.Start());
    SimClient client;
    Greeted(client, reader.Port());
    Message set = SetConfig();
    EnableEvents(set, {NotificationEventType::ROSpec_Event});
    SetKeepalive(set, 1000);
    ASSERT_EQ(StatusOf(*client.Transact(set)), StatusCode::M_Success);
    // Shows that keep-alives were running; otherwise their absence later would prove nothing.
    ASSERT_TRUE(client.NextOf(Msg::KEEPALIVE, 5s));

    // Switched off, none comes while a ROSpec of five periods runs. One sent
    // as they were switched off may still arrive after the answer that
    // follows; every one sent before the ROSpec's end arrives before its end event.
    reader.SetKeepalivesEnabled(false);
    // A request and its answer as a marker: what the reader sent before the answer has arrived by
    // then, and the empty loop throws it away before the counting starts.
    Message fence = GetConfig(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
    ASSERT_TRUE(client.Transact(fence));
    while (client.Next(0ms)) {
    }
    // 5000 ms become 50 ms, five periods of 10 ms, so a reader that went on sending would clearly
    // exceed the one that is allowed.
    Message add = AddRoSpec({.id = 3,
                             .start = ROSpecStartTriggerType::Immediate,
                             .stop = ROSpecStopTriggerType::Duration,
                             .durationMs = 5000});
    ASSERT_EQ(StatusOf(*client.Transact(add)), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 3);
    ASSERT_EQ(StatusOf(*client.Transact(enable)), StatusCode::M_Success);
    int keepalives = 0;
    for (bool ended = false; !ended;) {
        auto message = client.Next();
        ASSERT_TRUE(message) << client.lastError.text;
        keepalives += message->Is(Msg::KEEPALIVE) ? 1 : 0;
        // Messages other than notifications have no such parameter, so the pointer is checked
        // before the event is looked up.
        const Element *data = message->Child(Param::ReaderEventNotificationData);
        const Element *event = data ? data->Child(Param::ROSpecEvent) : nullptr;
        ended = event && event->Get<ROSpecEventType>(Field::EventType) == ROSpecEventType::End_Of_ROSpec;
    }
    EXPECT_LE(keepalives, 1);

    // A delay set before they are back on lies between every two of them:
    // the first may be due at once, the second comes a period and the delay
    // later. `before` is taken before the first can have been sent.
    reader.SetKeepaliveDelay(kDelay);
    const auto before = std::chrono::steady_clock::now();
    reader.SetKeepalivesEnabled(true);
    ASSERT_TRUE(client.NextOf(Msg::KEEPALIVE, 5s));
    ASSERT_TRUE(client.NextOf(Msg::KEEPALIVE, 5s));
    // 10 ms and 100 ms give at least 110 ms up to the second keep-alive. With the delay ignored,
    // two could arrive within about one period.
    EXPECT_GE(std::chrono::steady_clock::now() - before, kPeriod + kDelay);
}

// Input no reader can take gets an error answer or a closed connection; the
// emulator then serves the next client as usual.
TEST(EmulatorLoopback, MalformedClientInputIsAnsweredOrClosed)
{
    // Kept as bytes and sent with SendRaw, because these frames are not built as a Message like
    // the requests elsewhere.
    const std::vector<std::vector<uint8_t>> frames = {
        {0x04, 0x03, 0, 0, 0, 14, 0, 0, 0, 5, 0x00, 0xDA, 0x7F, 0xFF}, // parameter overruns the message
        {0x04, 0x00, 0, 0, 0, 10, 0, 0, 0, 5},                         // unknown message type 0
        {0x04, 0x02, 0, 0, 0, 11, 0, 0, 0, 5, 0},                      // GET_READER_CONFIG cut short
        {0x08, 0x01, 0, 0, 0, 11, 0, 0, 0, 5, 0},                      // protocol version 2
        {0x04, 0x01, 0, 0, 0, 3, 0, 0, 0, 5},                          // length below the header
        {0x04, 0x01, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5},              // length beyond any frame
    };
    // One emulator takes the whole list, so a bad frame that left it unusable would show at the
    // next greeting.
    ReaderEmulator reader(FastOptions());
    ASSERT_TRUE(reader.Start());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        SimClient client;
        Greeted(client, reader.Port());
        ASSERT_TRUE(client.SendRaw(frames[i]));
        auto answer = client.Next(5s);
        // Either outcome is accepted, but an answer must carry a status other than success, and
        // without an answer the connection must be closed. A timeout fails, so bad input cannot
        // simply be ignored.
        if (answer) {
            EXPECT_TRUE(answer->Child(Param::LLRPStatus));
            EXPECT_NE(StatusOf(*answer), StatusCode::M_Success);
        } else {
            EXPECT_EQ(client.lastError.code, ResultCode::PeerClosed);
        }
        // Closed before the next round, since a second client is refused while one is served.
        client.Conn().Close();
    }
    SimClient last;
    Greeted(last, reader.Port());
    Message caps(Msg::GET_READER_CAPABILITIES);
    caps.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
    auto answer = last.Transact(caps);
    ASSERT_TRUE(answer);
    EXPECT_EQ(StatusOf(*answer), StatusCode::M_Success);
}

TEST(EmulatorLoopback, ServesClientsOneAfterAnotherEachWithItsOwnState)
{
    ReaderEmulator reader(FastOptions());
    ASSERT_TRUE(reader.Start());
    // The ROSpec added at the end of a round, with the round's number as its id, must be gone in
    // the next one. That is why the list is checked before adding.
    for (uint32_t round = 1; round <= 3; ++round) {
        SimClient client;
        Greeted(client, reader.Port());
        Message get(Msg::GET_ROSPECS);
        auto answer = client.Transact(get);
        ASSERT_TRUE(answer);
        EXPECT_TRUE(answer->Children(Param::ROSpec).empty()) << "round " << round;
        Message add = AddRoSpec({.id = round});
        ASSERT_EQ(StatusOf(*client.Transact(add)), StatusCode::M_Success);
        Message close(Msg::CLOSE_CONNECTION);
        // Closing by message is answered first; then the reader ends the connection, which the
        // client sees as PeerClosed.
        auto closed = client.Transact(close);
        ASSERT_TRUE(closed);
        EXPECT_EQ(StatusOf(*closed), StatusCode::M_Success);
        EXPECT_FALSE(client.Next(5s));
        EXPECT_EQ(client.lastError.code, ResultCode::PeerClosed);
    }
    EXPECT_TRUE(reader.WaitForConnections(3, 1s));
}

TEST(EmulatorLoopback, KeepsReaderStateForAReconnectingClientWhenAsked)
{
    EmulatorOptions options = FastOptions();
    options.keepState = true;
    ReaderEmulator reader(options);
    ASSERT_TRUE(reader.Start());
    // Returns a value, so it cannot use the fatal assertions. A missing answer is recorded as a
    // failure and gives 0.
    auto configState = [](SimClient &client) {
        Message get = GetConfig(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
        auto answer = client.Transact(get);
        EXPECT_TRUE(answer);
        return answer ? answer->Child(Param::LLRPConfigurationStateValue)
                            ->Get<uint32_t>(Field::LLRPConfigurationStateValue)
                      : 0;
    };
    // Lives outside the inner block so that it can be compared after the first client is gone.
    uint32_t before = 0;
    {
        SimClient client;
        Greeted(client, reader.Port());
        Message add = AddRoSpec({.id = 12});
        ASSERT_EQ(StatusOf(*client.Transact(add)), StatusCode::M_Success);
        // Read after the ROSpec was added, so the value stands for the configuration the second
        // client should find.
        before = configState(client);
        client.Conn().Close(); // the connection is lost, not closed by message
    }
    SimClient again;
    Greeted(again, reader.Port());
    EXPECT_EQ(configState(again), before);
    Message get(Msg::GET_ROSPECS);
    auto answer = again.Transact(get);
    ASSERT_TRUE(answer);
    // Exactly one ROSpec with id 12: it was kept, and reconnecting did not add it twice.
    ASSERT_EQ(answer->Children(Param::ROSpec).size(), 1u);
    EXPECT_EQ(answer->Child(Param::ROSpec)->Get<uint32_t>(Field::ROSpecID), 12u);
}

// The GPO levels a client writes are what the emulator shows the test, while
// the client is there and, when the reader keeps its state, after it left.
TEST(EmulatorLoopback, ShowsTheGpoLevelsTheClientWrote)
{
    for (bool keepState : {false, true}) {
        SCOPED_TRACE(keepState ? "keeping state" : "not keeping state");
        EmulatorOptions options = FastOptions();
        options.keepState = keepState;
        ReaderEmulator reader(options);
        ASSERT_TRUE(reader.Start());
        // Without a client there is no level to show, which is told apart from a low output by the
        // empty optional.
        EXPECT_EQ(reader.GpoState(2), std::nullopt); // no client yet
        {
            SimClient client;
            Greeted(client, reader.Port());
            Message set = SetConfig();
            set.Add(Param::GPOWriteData).Set(Field::GPOPortNumber, uint16_t{2}).Set(Field::GPOData, true);
            ASSERT_EQ(StatusOf(*client.Transact(set)), StatusCode::M_Success);
            EXPECT_EQ(reader.GpoState(2), true);
            // Port 1 was not written and reads as low, while port 5 gives no value at all.
            EXPECT_EQ(reader.GpoState(1), false);
            EXPECT_EQ(reader.GpoState(5), std::nullopt);
            client.Conn().Close();
        }
        // The emulator notices the closed connection some time after the client closed it. Without
        // this wait the last check could still see the state of the served client.
        ASSERT_TRUE(reader.WaitUntilIdle(5s));
        EXPECT_EQ(reader.GpoState(2), keepState ? std::optional<bool>(true) : std::nullopt);
    }
}

TEST(EmulatorLoopback, RefusesASecondClientWhileOneIsServed)
{
    ReaderEmulator reader(FastOptions());
    ASSERT_TRUE(reader.Start());
    SimClient first;
    Greeted(first, reader.Port());
    SimClient second;
    // Connects without Greeted, which demands a success status. The socket connection itself is
    // accepted and the refusal comes as the first message.
    ASSERT_TRUE(second.Connect(reader.Port()));
    auto refusal = second.Next();
    ASSERT_TRUE(refusal);
    const Element *event =
        refusal->Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionAttemptEvent);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->Get<ConnectionAttemptStatusType>(Field::Status),
              ConnectionAttemptStatusType::Failed_A_Client_Initiated_Connection_Already_Exists);
    // After the refusal the reader closes this connection by itself.
    EXPECT_FALSE(second.Next(5s));
    EXPECT_EQ(second.lastError.code, ResultCode::PeerClosed);
    // The first client is still served.
    Message get(Msg::GET_ROSPECS);
    // Refusing the second client must not disturb the session of the first.
    auto answer = first.Transact(get);
    ASSERT_TRUE(answer);
    EXPECT_EQ(StatusOf(*answer), StatusCode::M_Success);
}

TEST(EmulatorLoopback, ConnectsOutInReaderInitiatedMode)
{
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so the system picks a free one when binding and tests running side by side
    // do not collide. getsockname below reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Has to listen before the emulator starts, so that its connection attempt finds someone
    // there.
    ASSERT_EQ(listen(listener, 1), 0);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);

    EmulatorOptions options = FastOptions();
    // The socket address holds the port in network byte order, so it is converted for the options.
    options.connectToPort = ntohs(address.sin_port);
    ReaderEmulator reader(options);
    ASSERT_TRUE(reader.Start());
    int fd = accept(listener, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    close(listener);
    Connection conn;
    // The accepted socket is used through conn from here on. SimClient is no help in this mode
    // because it connects out itself.
    ASSERT_TRUE(conn.Adopt(fd).ok());
    ReceiveResult greeting = conn.Receive(5000, 1 << 20);
    ASSERT_TRUE(greeting.ok()) << greeting.error.text;
    Message message;
    ASSERT_TRUE(Decode(greeting.frame, message).ok());
    // The greeting is the same as when the client connects: a notification with a connection
    // attempt event.
    EXPECT_NE(message.Child(Param::ReaderEventNotificationData)->Child(Param::ConnectionAttemptEvent),
              nullptr);
    reader.Stop();
}

TEST(EmulatorLoopback, ThroughputModeStreamsReportsWhileARoSpecRuns)
{
    ReaderEmulator reader(FastOptions());
    // Set before the start, so it is in force when the ROSpec begins to run.
    reader.SetThroughput(50);
    ASSERT_TRUE(reader.Start());
    SimClient client;
    Greeted(client, reader.Port());
    // No duration is given, so the ROSpec is still running when the test has read its reports.
    Message add = AddRoSpec({.id = 1, .start = ROSpecStartTriggerType::Immediate});
    ASSERT_EQ(StatusOf(*client.Transact(add)), StatusCode::M_Success);
    Message enable = SpecCommand(Msg::ENABLE_ROSPEC, 1);
    ASSERT_EQ(StatusOf(*client.Transact(enable)), StatusCode::M_Success);
    // 100 reports with 50 tags each, 5000 entries in all, show that the stream goes on and each
    // report stays full.
    for (int i = 0; i < 100; ++i) {
        auto report = client.NextOf(Msg::RO_ACCESS_REPORT, 5s);
        ASSERT_TRUE(report);
        ASSERT_EQ(report->Children(Param::TagReportData).size(), 50u);
    }
    reader.Stop(); // stops while the stream is still running
}

} // namespace
} // namespace rfidlink::sim
