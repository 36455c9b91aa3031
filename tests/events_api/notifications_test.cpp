// Reader event notifications end to end: what the emulated reader sends
// reaches the application's registered event objects through the LLRP
// session, with the right records through RFID_GetEventData, in the order
// the notification carries them.
#include "events_api/events_api_fixture.h"

#include "llrp/reader_data.h"
#include "llrp_vendor/vendor_defs.h"

#include <string>
#include <vector>

namespace rfidlink::api::testing {
namespace {

using llrp::ROSpecEventType;

// The emulator sends a notification, the LLRP session hands it to the reader's event manager, and
// the test waits on its registered event object before it fetches the record with
// RFID_GetEventData. The wait is needed because notifications are handled asynchronously. To show
// that something did not happen, a test sends a fence notification and looks once that was
// handled. NotificationsTest keeps one connected handle for this, while the tag buffer, narrow
// caller and disconnection tests make their own connections.
class NotificationsTest : public EventsApiTest {
protected:
    void SetUp() override
    {
        EventsApiTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here; otherwise Connect would run on a fixture that is not ready.
        if (HasFatalFailure())
            return;
        m_handle = Connect();
    }

    // Registers a new auto-reset event object for `type`.
    Event Register(RFID_EVENT_TYPE type)
    {
        // The caller must keep the returned object for as long as events may arrive, since
        // dropping it closes the event. The check is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        Event event = MakeEvent();
        EXPECT_EQ(RFID_RegisterEventNotification(m_handle, type, event.get()), RFID_API_SUCCESS) << type;
        return event;
    }

    // Everything the reader sent before this has been dispatched once the
    // reader exception it sends now is signalled (notifications are handled in order).
    void Fence()
    {
        // The registration is made on first use, so tests that never fence leave
        // READER_EXCEPTION_EVENT alone.
        if (!m_fence)
            m_fence = Register(READER_EXCEPTION_EVENT);
        ASSERT_TRUE(Inject([](llrp::Element &data) { AddReaderException(data, "fence"); }));
        ASSERT_TRUE(Signalled(m_fence));
        // The wait resets the event but leaves the record queued. Fetching it here keeps old fence
        // records from piling up.
        READER_EXCEPTION_EVENT_DATA record{};
        ASSERT_EQ(RFID_GetEventData(m_handle, READER_EXCEPTION_EVENT, &record), RFID_API_SUCCESS);
    }

    RFID_HANDLE32 m_handle = 0;
    Event m_fence;
};

TEST_F(NotificationsTest, GpiChangesOfTheReaderArriveAsGpiRecords)
{
    Event gpi = Register(GPI_EVENT);
    // Sent as the reader sends them: the emulator reports only ports the
    // application enabled, and enabling ports is not this family's export.
    for (const bool high : {true, false}) {
        // Each change is waited for before the next is sent, because two signals on an auto-reset
        // event could merge into one. The records are left queued until both have arrived.
        ASSERT_TRUE(Inject([&](llrp::Element &data) { AddGpi(data, 3, high); }));
        ASSERT_TRUE(Signalled(gpi));
    }

    // The records come out in the order of the changes: high first, then low.
    for (const uint8_t expected : {1, 0}) {
        GPI_EVENT_DATA record{};
        ASSERT_EQ(RFID_GetEventData(m_handle, GPI_EVENT, &record), RFID_API_SUCCESS);
        EXPECT_EQ(record.port, 3u);
        EXPECT_EQ(record.state, expected);
    }
    GPI_EVENT_DATA none{};
    EXPECT_EQ(RFID_GetEventData(m_handle, GPI_EVENT, &none), RFID_API_NO_EVENTS);
    EXPECT_EQ(LastDetail(m_handle), "No GPI event reported from Reader");
}

TEST_F(NotificationsTest, AntennaChangesOfTheReaderArriveAsAntennaRecords)
{
    Event antenna = Register(ANTENNA_EVENT);
    // Unlike Inject, this depends on the reader's notification settings, so it also shows that
    // Register switched the antenna notification on.
    ASSERT_TRUE(m_reader.SetAntennaConnected(2, false));
    ASSERT_TRUE(Signalled(antenna));
    ASSERT_TRUE(m_reader.SetAntennaConnected(2, true));
    ASSERT_TRUE(Signalled(antenna));

    // Both records were waiting, and the disconnect, being older, comes first.
    for (const uint32_t expected : {0u, 1u}) {
        ANTENNA_EVENT_DATA record{};
        ASSERT_EQ(RFID_GetEventData(m_handle, ANTENNA_EVENT, &record), RFID_API_SUCCESS);
        EXPECT_EQ(record.antennaId, 2u);
        EXPECT_EQ(record.connected, expected);
    }
    ANTENNA_EVENT_DATA none{};
    EXPECT_EQ(RFID_GetEventData(m_handle, ANTENNA_EVENT, &none), RFID_API_NO_EVENTS);
}

TEST_F(NotificationsTest, ReaderExceptionsArriveWithTheirTextCutToTheRecord)
{
    Event exception = Register(READER_EXCEPTION_EVENT);
    // The text is longer than the record can hold. With the usual MAX_PATH of 260, 259 characters
    // remain and the last place is the terminator.
    const std::string longText(400, 'x');
    // The empty text matters too: it must still signal the event and give a record.
    for (const std::string &text : {std::string("antenna 2 over temperature"), longText, std::string()}) {
        ASSERT_TRUE(Inject([&](llrp::Element &data) { AddReaderException(data, text); }));
        ASSERT_TRUE(Signalled(exception));
        READER_EXCEPTION_EVENT_DATA record{};
        // The preset shows that the call writes the field and does not just leave a zero standing.
        record.kind = 99;
        ASSERT_EQ(RFID_GetEventData(m_handle, READER_EXCEPTION_EVENT, &record), RFID_API_SUCCESS);
        EXPECT_EQ(record.kind, 0u);
        // Widening byte by byte is correct only because these texts are plain ASCII.
        const std::wstring expected(text.begin(),
                                    text.begin() + std::min<std::size_t>(text.size(), MAX_PATH - 1));
        EXPECT_EQ(std::wstring(record.message), expected);
    }
    READER_EXCEPTION_EVENT_DATA none{};
    EXPECT_EQ(RFID_GetEventData(m_handle, READER_EXCEPTION_EVENT, &none), RFID_API_NO_EVENTS);
    EXPECT_EQ(LastDetail(m_handle), "No READER_EXCEPTION_EVENT reported from Reader");
}

TEST_F(EventsApiTest, ANarrowCallerReceivesTheReaderExceptionAsUtf8)
{
    RFID_HANDLE32 handle = 0;
    // Connecting through the narrow export decides the form of the record, so the same
    // RFID_GetEventData call fills the structure with char text below.
    ASSERT_EQ(RFID_ConnectA(&handle, "127.0.0.1", m_reader.Port(), 0, nullptr), RFID_API_SUCCESS);
    Keep(handle);
    Event exception = MakeEvent();
    ASSERT_EQ(RFID_RegisterEventNotification(handle, READER_EXCEPTION_EVENT, exception.get()),
              RFID_API_SUCCESS);
    // The accented letter takes two bytes in UTF-8 and the euro sign three, so a conversion that
    // treats each byte as a character would change the text. The escape before "rature" ends by
    // itself, as r is no hex digit.
    const std::string text = "Temp\xC3\xA9rature \xE2\x82\xAC"; // "Température €"
    ASSERT_TRUE(Inject([&](llrp::Element &data) { AddReaderException(data, text); }));
    ASSERT_TRUE(Signalled(exception));
    READER_EXCEPTION_EVENT_DATAA record{};
    ASSERT_EQ(RFID_GetEventData(handle, READER_EXCEPTION_EVENT, &record), RFID_API_SUCCESS);
    EXPECT_EQ(record.kind, 0u);
    EXPECT_STREQ(record.message, text.c_str());
}

TEST_F(NotificationsTest, NxpEasAlarmsOfTheReaderArriveWithCodeAndAntenna)
{
    Event alarm = Register(NXP_EAS_ALARM_EVENT);
    // Eight different bytes make a swapped byte order or a cut to 32 bits visible.
    constexpr uint64_t kCode = 0x1122334455667788ull;
    ASSERT_TRUE(Inject([](llrp::Element &data) {
        // Add returns the new child, so the last Set fills the AntennaID parameter nested in the
        // alarm and not the alarm itself.
        data.Add(llrp_vendor::VendorParam::QuonNXPEASAlarmNotification)
            .Set(llrp_vendor::VendorField::EASAlarmCode, kCode)
            .Add(llrp::Param::AntennaID)
            .Set(llrp::Field::AntennaID, uint16_t{2});
    }));
    ASSERT_TRUE(Signalled(alarm));
    NXP_EAS_ALARM_DATA record{};
    ASSERT_EQ(RFID_GetEventData(m_handle, NXP_EAS_ALARM_EVENT, &record), RFID_API_SUCCESS);
    EXPECT_EQ(record.alarmCode, kCode);
    EXPECT_EQ(record.antennaId, 2u);
    // One alarm leaves one record, and the first fetch has taken it.
    EXPECT_EQ(RFID_GetEventData(m_handle, NXP_EAS_ALARM_EVENT, &record), RFID_API_NO_EVENTS);
    EXPECT_EQ(LastDetail(m_handle), "No NXP_EAS_ALARM_EVENT has occurred");
}

TEST_F(NotificationsTest, OneNotificationWithAntennaAndGpiSignalsTheAntennaFirst)
{
    // The order is checked a second time in the trace, and the lines about signalled events need
    // the INFO level.
    ASSERT_EQ(RFID_SetTraceLevel(m_handle, RFID_TRACE_LEVEL_INFO), RFID_API_SUCCESS);
    Event antennaEvent = MakeEvent(true); // stays signalled, so it can be looked at afterwards
    ASSERT_EQ(RFID_RegisterEventNotification(m_handle, ANTENNA_EVENT, antennaEvent.get()), RFID_API_SUCCESS);
    Event gpi = Register(GPI_EVENT);
    // The GPI event is carried first on the wire; the antenna is still handled first.
    ASSERT_TRUE(Inject([](llrp::Element &data) {
        AddGpi(data, 1, true);
        AddAntenna(data, 4, true);
    }));
    ASSERT_TRUE(Signalled(gpi));
    // A timeout of 0 does not wait, so this passes only if the antenna event was already set when
    // the GPI event was seen.
    EXPECT_TRUE(Signalled(antennaEvent, 0)) << "antenna signalled before GPI";

    ANTENNA_EVENT_DATA antenna{};
    ASSERT_EQ(RFID_GetEventData(m_handle, ANTENNA_EVENT, &antenna), RFID_API_SUCCESS);
    EXPECT_EQ(antenna.antennaId, 4u);
    EXPECT_EQ(antenna.connected, 1u);
    GPI_EVENT_DATA record{};
    ASSERT_EQ(RFID_GetEventData(m_handle, GPI_EVENT, &record), RFID_API_SUCCESS);
    EXPECT_EQ(record.port, 1u);
    EXPECT_EQ(record.state, 1u);

    // An event is set before its trace line is written, so the GPI line may
    // still be on its way when the GPI event is seen; once the next
    // notification was handled, the one before it has written all its lines.
    Fence();
    const std::string fenceLine = std::to_string(READER_EXCEPTION_EVENT) + " signaled";
    std::vector<std::string> signalled;
    for (const TraceLine &line : ReadTraceFile(TracePath("127.0.0.1")).lines) {
        // The fence's own line also contains " signaled" and must not be collected, so reading
        // stops there.
        if (line.message == fenceLine)
            break;
        if (line.message.find(" signaled") != std::string::npos)
            signalled.push_back(line.message);
    }
    // The number in front is the event type, so 3 is ANTENNA_EVENT and 0 is GPI_EVENT.
    EXPECT_EQ(signalled, (std::vector<std::string>{"3 signaled", "0 signaled"}));
}

TEST_F(NotificationsTest, UnregisteredTypesQueueNothing)
{
    ASSERT_TRUE(Inject([](llrp::Element &data) {
        AddGpi(data, 2, true);
        AddAntenna(data, 1, false);
    }));
    // Without the fence RFID_API_NO_EVENTS would prove nothing, since the notification might not
    // have been handled yet.
    Fence();
    ANTENNA_EVENT_DATA antenna{};
    EXPECT_EQ(RFID_GetEventData(m_handle, ANTENNA_EVENT, &antenna), RFID_API_NO_EVENTS);
    GPI_EVENT_DATA gpi{};
    EXPECT_EQ(RFID_GetEventData(m_handle, GPI_EVENT, &gpi), RFID_API_NO_EVENTS);
}

// The first ID is set as the session's own; the second plays a ROSpec the session did not start,
// whose events must be ignored.
constexpr uint32_t kRoSpecId = 7;
constexpr uint32_t kOtherRoSpecId = 99;

// The operation is the value put into the session's currentOperation; start and stop are the event
// types expected while it is set.
struct RoSpecCase {
    uint32_t operation;
    RFID_EVENT_TYPE start;
    RFID_EVENT_TYPE stop;
};

TEST_F(NotificationsTest, RoSpecStartAndEndBecomeStartAndStopEventsOfTheCurrentOperation)
{
    const std::vector<RoSpecCase> cases{
        {1, INVENTORY_START_EVENT, INVENTORY_STOP_EVENT},
        {2, ACCESS_START_EVENT, ACCESS_STOP_EVENT},
        {3, INVENTORY_START_EVENT, INVENTORY_STOP_EVENT},
        {4, INVENTORY_START_EVENT, INVENTORY_STOP_EVENT},
    };
    std::vector<Event> events;
    // The loop and eventOf both rely on these event types having consecutive values: the event for
    // a type is stored at its distance from INVENTORY_START_EVENT.
    for (RFID_EVENT_TYPE type = INVENTORY_START_EVENT; type <= ACCESS_STOP_EVENT; ++type)
        events.push_back(Register(type));
    auto eventOf = [&](RFID_EVENT_TYPE type) -> Event & { return events[type - INVENTORY_START_EVENT]; };

    // The test writes the session state directly instead of starting an operation, so no ROSpec
    // has to run on the emulator.
    llrp::LlrpReaderData &session = Entry(m_handle)->reader.SessionData();
    session.roSpecId = kRoSpecId;
    auto send = [&](ROSpecEventType type, uint32_t id) {
        return Inject([&](llrp::Element &data) { AddRoSpecEvent(data, type, id); });
    };
    // Looking does not wait, but it resets an auto-reset event it finds signalled. It is
    // meaningful only after a fence.
    auto nothingSignalled = [&] {
        for (Event &event : events)
            if (!NotSignalled(event))
                return false;
        return true;
    };
    for (const RoSpecCase &c : cases) {
        // What starting the operation leaves behind; the reader then reports its ROSpec.
        session.currentOperation = c.operation;
        ASSERT_TRUE(send(ROSpecEventType::Start_Of_ROSpec, kOtherRoSpecId));
        Fence();
        EXPECT_TRUE(nothingSignalled()) << c.operation << ": another ROSpec's start";
        ASSERT_TRUE(send(ROSpecEventType::Start_Of_ROSpec, kRoSpecId));
        // The wait also resets the event, so a second start signal would be noticed by the checks
        // that follow.
        EXPECT_TRUE(Signalled(eventOf(c.start))) << c.operation;

        ASSERT_TRUE(send(ROSpecEventType::End_Of_ROSpec, kOtherRoSpecId));
        Fence();
        EXPECT_TRUE(nothingSignalled()) << c.operation << ": another ROSpec's end";
        // The end of a foreign ROSpec must not finish the operation, or the real end would no
        // longer find which stop event to raise.
        EXPECT_EQ(session.currentOperation.load(), c.operation);
        ASSERT_TRUE(send(ROSpecEventType::End_Of_ROSpec, kRoSpecId));
        EXPECT_TRUE(Signalled(eventOf(c.stop))) << c.operation;
        // This is read straight after the wait without a fence, so the operation has to be cleared
        // before the stop event is set.
        EXPECT_EQ(session.currentOperation.load(), 0u);
        Fence();
        EXPECT_TRUE(nothingSignalled()) << c.operation << ": one start and one stop";
    }
}

TEST_F(NotificationsTest, ReaderBufferLevelsAskForTheReportFromThreeQuartersAndOnOverflow)
{
    m_reader.ClearReceived();
    // The two values lie on either side of the limit: 74 must ask for nothing and 75 must send a
    // GET_REPORT.
    for (uint8_t percent : {uint8_t{74}, uint8_t{75}})
        ASSERT_TRUE(Inject([&](llrp::Element &data) {
            data.Add(llrp::Param::ReportBufferLevelWarningEvent)
                .Set(llrp::Field::ReportBufferPercentageFull, percent);
        }));
    ASSERT_TRUE(m_reader.WaitForMessage(llrp::Msg::GET_REPORT, 5s, 1));
    // While that GET_REPORT waits for its report an overflow asks for nothing
    // more; once a report came, the next overflow asks again.
    ASSERT_TRUE(Inject([](llrp::Element &data) { data.Add(llrp::Param::ReportBufferOverflowErrorEvent); }));
    // A wrong second request would be sent while the overflow is handled, so the count is taken
    // only after that.
    Fence();
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::GET_REPORT), 1u) << "74 percent only logs";
    std::vector<uint8_t> report;
    // A report without any tags is enough to end the wait for the outstanding GET_REPORT.
    ASSERT_TRUE(llrp::Encode(llrp::Message(llrp::Msg::RO_ACCESS_REPORT, 0), report).ok());
    ASSERT_TRUE(m_reader.Server().SendRaw(report));
    ASSERT_TRUE(Inject([](llrp::Element &data) { data.Add(llrp::Param::ReportBufferOverflowErrorEvent); }));
    ASSERT_TRUE(m_reader.WaitForMessage(llrp::Msg::GET_REPORT, 5s, 2));
    // The second request has arrived already; the fence gives a surplus third one the chance to
    // show up.
    Fence();
    EXPECT_EQ(m_reader.CountReceived(llrp::Msg::GET_REPORT), 2u);
}

// Tags queued by report processing bound by maxTagCount 10: the check each
// arriving report runs raises the buffer events.
class TagBufferTest : public EventsApiTest {
protected:
    RFID_HANDLE32 ConnectWithVersion(uint32_t version)
    {
        // The version decides between the two behaviours tested below; 0 stands for a caller that
        // gave none.
        CONNECTION_INFO info{};
        info.version = version;
        const RFID_HANDLE32 handle = Connect(&info);
        // The settings are read first so that only the limit changes and the other fields keep
        // accepted values.
        TAG_STORAGE_SETTINGS settings{};
        EXPECT_EQ(RFID_GetTagStorageSettings(handle, &settings), RFID_API_SUCCESS);
        settings.maxTagCount = 10;
        EXPECT_EQ(RFID_SetTagStorageSettings(handle, &settings), RFID_API_SUCCESS);
        return handle;
    }
    void QueueTags(RFID_HANDLE32 handle, uint32_t until)
    {
        // The argument is the size to reach, not a number to add: with 9 queued, 10 adds one tag.
        // Each tag takes the current queue size as its ID.
        while (QueuedTags(handle) < until)
            QueueTag(handle, static_cast<uint8_t>(QueuedTags(handle)));
    }
};

TEST_F(TagBufferTest, WithAVersionTheWarningComesAtNinetyPercentAndFullAtTheLimit)
{
    const RFID_HANDLE32 handle = ConnectWithVersion(1);
    Event warning = MakeEvent();
    Event full = MakeEvent();
    ASSERT_EQ(RFID_RegisterEventNotification(handle, BUFFER_FULL_WARNING_EVENT, warning.get()),
              RFID_API_SUCCESS);
    ASSERT_EQ(RFID_RegisterEventNotification(handle, BUFFER_FULL_EVENT, full.get()), RFID_API_SUCCESS);

    // Nine of ten is exactly ninety percent. Queuing alone raises no buffer event, so a report has
    // to follow.
    QueueTags(handle, 9);
    ASSERT_TRUE(m_reader.SendReportBurst(1, 1));
    EXPECT_TRUE(Signalled(warning));
    QueueTags(handle, 10);
    ASSERT_TRUE(m_reader.SendReportBurst(1, 1));
    EXPECT_TRUE(Signalled(full));
    // The earlier wait reset the event, so finding it signalled here would mean a second warning.
    EXPECT_TRUE(NotSignalled(warning)) << "one warning until a tag was fetched";

    TAG_DATA *tag = RFID_AllocateTag(handle);
    ASSERT_NE(tag, nullptr);
    // The fetch takes the queue from ten to nine, which is still at the warning level, so the next
    // report can warn again.
    ASSERT_EQ(RFID_GetReadTag(handle, tag), RFID_API_SUCCESS);
    ASSERT_TRUE(m_reader.SendReportBurst(1, 1));
    EXPECT_TRUE(Signalled(warning)) << "raised again after a fetch";
    EXPECT_EQ(RFID_DeallocateTag(handle, tag), RFID_API_SUCCESS);
}

TEST_F(TagBufferTest, WithoutAVersionEveryReportOnAFullQueueWarnsAndFullNeverComes)
{
    const RFID_HANDLE32 handle = ConnectWithVersion(0);
    Event warning = MakeEvent();
    Event full = MakeEvent();
    ASSERT_EQ(RFID_RegisterEventNotification(handle, BUFFER_FULL_WARNING_EVENT, warning.get()),
              RFID_API_SUCCESS);
    ASSERT_EQ(RFID_RegisterEventNotification(handle, BUFFER_FULL_EVENT, full.get()), RFID_API_SUCCESS);
    QueueTags(handle, 10);
    // No tag is fetched between the reports. Each wait resets the event, so every round needs a
    // warning of its own.
    for (int report = 0; report < 3; ++report) {
        ASSERT_TRUE(m_reader.SendReportBurst(1, 1));
        EXPECT_TRUE(Signalled(warning)) << report;
    }
    // Three reports met a queue at its limit, so the full event had its chances to be set.
    EXPECT_TRUE(NotSignalled(full));
}

// The cause ends the connection from the emulator's side and returns whether it could; the reason
// is what the record must then name.
struct DisconnectionCase {
    const char *name;
    std::function<bool(sim::ReaderEmulator &)> cause;
    uint32_t reason;
};

TEST_F(EventsApiTest, TheEndOfTheConnectionArrivesWithItsReason)
{
    const std::vector<DisconnectionCase> cases{
        {"reader closes", [](sim::ReaderEmulator &r) { return r.SendConnectionCloseEvent(); },
         DISCONNECTION_REASON_READER_CLOSED},
        {"socket lost", [](sim::ReaderEmulator &r) { return r.CloseSocket(); },
         DISCONNECTION_REASON_CONNECTION_LOST},
    };
    for (const DisconnectionCase &c : cases) {
        // Each case ends its connection, so the next one needs a new handle and a new
        // registration.
        const RFID_HANDLE32 handle = Connect();
        Event event = MakeEvent();
        ASSERT_EQ(RFID_RegisterEventNotification(handle, DISCONNECTION_EVENT, event.get()), RFID_API_SUCCESS);
        ASSERT_TRUE(c.cause(m_reader)) << c.name;
        ASSERT_TRUE(Signalled(event)) << c.name;
        DISCONNECTION_EVENT_DATA record{};
        // The preset makes a reason that was never written stand out.
        record.reason = 77;
        ASSERT_EQ(RFID_GetEventData(handle, DISCONNECTION_EVENT, &record), RFID_API_SUCCESS) << c.name;
        EXPECT_EQ(record.reason, c.reason) << c.name;
        EXPECT_EQ(RFID_GetEventData(handle, DISCONNECTION_EVENT, &record), RFID_API_NO_EVENTS) << c.name;
        // The handle outlives the lost connection: its record could still be fetched, and it has
        // to be given back with a successful disconnect.
        EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
        Forget(handle);
        // The emulator must be done with the old connection before the next round connects to it.
        ASSERT_TRUE(m_reader.WaitUntilIdle(5s)) << c.name;
    }
}

} // namespace
} // namespace rfidlink::api::testing
