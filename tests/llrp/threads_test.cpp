// The session's threads against the emulator: keep-alive acknowledgement and
// loss, the reader's close, the report queue and its bound, and reader event
// notifications turned into the caller's events.
#include "llrp/codec/encoder.h"
#include "llrp/session_fixture.h"
#include "sim/reader_emulator.h"

#include <set>
#include <thread>

namespace rfidlink::llrp::testing {
namespace {

// A notification with the given events added by `fill`.
template <class Fill> std::vector<uint8_t> Notification(Fill fill)
{
    // The message ID is 0 because a notification answers no request. The timestamp goes in before
    // `fill` runs, so a test adds only its events.
    Message message(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = message.Add(Param::ReaderEventNotificationData);
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{1});
    fill(data);
    return Frame(message);
}

// The preempting ID is set to 0 as a filler: in LLRP it carries meaning only when one ROSpec
// preempts another, and the tests here send only starts and ends.
std::vector<uint8_t> ROSpecEvent(ROSpecEventType type, uint32_t id)
{
    return Notification([&](Element &data) {
        data.Add(Param::ROSpecEvent)
            .Set(Field::EventType, type)
            .Set(Field::ROSpecID, id)
            .Set(Field::PreemptingROSpecID, uint32_t{0});
    });
}

class ThreadsTest : public SessionTest {
protected:
    // The time-out has to be in the global data before the session opens its connection. A failed
    // assertion in here leaves only this helper, not the calling test.
    void Connect(uint32_t responseTimeoutMs = kResponseTimeoutMs)
    {
        m_global.responseTimeoutMs = responseTimeoutMs;
        ASSERT_TRUE(m_reader.Start());
        ASSERT_EQ(Session().openConnection("127.0.0.1", m_reader.Port()), RFID_API_SUCCESS);
    }
    bool Send(const std::vector<uint8_t> &frame) { return m_reader.Server().SendRaw(frame); }

    sim::ReaderEmulator m_reader;
};

// The three keep-alives all carry ID 0, so acknowledgements that echoed it would leave one entry
// in the set. Three entries show that the session gives each acknowledgement a new ID.
TEST_F(ThreadsTest, EveryKeepaliveIsAcknowledgedWithItsOwnMessageId)
{
    Connect();
    // The emulator's own keep-alives stop and its record is emptied, so that the wait below counts
    // acknowledgements to the injected ones.
    m_reader.SetKeepalivesEnabled(false);
    m_reader.ClearReceived();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Send(Frame(Message(Msg::KEEPALIVE, 0))));
    ASSERT_TRUE(m_reader.WaitForMessage(Msg::KEEPALIVE_ACK, 5s, 3));
    std::set<uint32_t> ids;
    for (const sim::ReceivedMessage &message : m_reader.Received())
        if (message.type == Msg::KEEPALIVE_ACK)
            ids.insert(message.id);
    EXPECT_EQ(ids.size(), 3u);
    // The trace is polled, as a line may appear later than the acknowledgement it reports. At
    // least three are asked for because keep-alives during the connection may have been logged
    // too.
    EXPECT_TRUE(Eventually([&] { return CountLines("INF", "CKEEPALIVE_ACK sent to Reader") >= 3; }));
}

TEST_F(ThreadsTest, SilentKeepalivesMakeTheConnectionLostOnce)
{
    AppEvent lost;
    Events().SetEventHandle(DISCONNECTION_EVENT, lost.handle());
    // A keep-alive period of 200 ms: lost after 600 ms without traffic.
    Connect(60);
    EXPECT_EQ(m_global.keepAlivePeriodMs, 200u);
    m_reader.SetKeepalivesEnabled(false);
    ASSERT_TRUE(lost.WaitFor(10s));
    EXPECT_EQ(DisconnectionReason(), DISCONNECTION_REASON_CONNECTION_LOST);
    EXPECT_EQ(m_session->core().connectionState(), KeepAliveLost);
    EXPECT_EQ(CountLines("WRN", "Keep Alive Timeout"), 1u);

    // Further silence only logs; the next traffic counts as a sign of life but
    // the state waits for a reconnect.
    EXPECT_TRUE(
        Eventually([&] { return CountLines("WRN", "CKEEPALIVE - timeout when connection not Alive") >= 1; }));
    EXPECT_FALSE(lost.WaitFor(0ms));
    Events().SetEventHandle(DISCONNECTION_EVENT, nullptr);
}

TEST_F(ThreadsTest, TheReaderClosingTheConnectionRaisesReasonZero)
{
    AppEvent lost;
    Events().SetEventHandle(DISCONNECTION_EVENT, lost.handle());
    Connect();
    ASSERT_TRUE(m_reader.SendConnectionCloseEvent());
    ASSERT_TRUE(lost.WaitFor(5s));
    EXPECT_EQ(DisconnectionReason(), DISCONNECTION_REASON_READER_CLOSED);
    EXPECT_EQ(m_session->core().connectionState(), ClosedByReader);
    EXPECT_EQ(CountLines("WRN", "Connection Close Event Received from Reader"), 1u);
    Events().SetEventHandle(DISCONNECTION_EVENT, nullptr);
}

TEST_F(ThreadsTest, ReportsGoThroughTheQueueWithinItsBound)
{
    Connect();
    // No ROSpec of this session yet: reports are dropped by the processing thread.
    ASSERT_TRUE(m_reader.SendReportBurst(1, 1));
    EXPECT_TRUE(Eventually([&] { return CountLines("WRN", "Discarding CRO_ACCESS_REPORT") == 1; }));
    EXPECT_EQ(m_session->reportsProcessed(), 0u);

    // Hold the processing thread in a transaction the silent reader never
    // answers (the configuration read after a self-deleting AccessSpec), and
    // queue more reports than the bound meanwhile.
    m_session->core().setCurrentROSpecId(7);
    m_data.roSpecId = 7;
    m_session->core().setAccessSpecEndsItself(true);
    m_session->core().setResponseTimeout(1000);
    m_reader.SetSilent(true);
    ASSERT_TRUE(Send(ROSpecEvent(ROSpecEventType::End_Of_ROSpec, 7)));
    ASSERT_TRUE(Eventually([&] { return CountLines("VER", "ENTER: Sending GET_READER_CONFIG") >= 3; }));
    ASSERT_TRUE(m_reader.SendReportBurst(RO_ACCESS_REPORT_QUEUE_MAX_SIZE + 3, 1));
    EXPECT_TRUE(
        Eventually([&] { return CountLines("WRN", "Queue exceeded RO_ACCESS_REPORT_QUEUE_MAX_SIZE") == 3; }));
    m_reader.SetSilent(false);
    EXPECT_TRUE(
        Eventually([&] { return m_session->reportsProcessed() == RO_ACCESS_REPORT_QUEUE_MAX_SIZE; }, 30s));
}

TEST_F(ThreadsTest, NotificationsBecomeTheCallersEventsInOrder)
{
    AppEvent antenna, gpi;
    Events().SetEventHandle(ANTENNA_EVENT, antenna.handle());
    Events().SetEventHandle(GPI_EVENT, gpi.handle());
    Connect();
    // The GPI event is added before the antenna event on purpose: the trace must still show the
    // antenna first, so the order checked below is not the order of these calls.
    ASSERT_TRUE(Send(Notification([](Element &data) {
        data.Add(Param::GPIEvent).Set(Field::GPIPortNumber, uint16_t{1}).Set(Field::GPIEvent, true);
        data.Add(Param::AntennaEvent)
            .Set(Field::EventType, AntennaEventType::Antenna_Connected)
            .Set(Field::AntennaID, uint16_t{2});
    })));
    ASSERT_TRUE(antenna.WaitFor(5s));
    ASSERT_TRUE(gpi.WaitFor(5s));
    ANTENNA_EVENT_DATA antennaData{};
    ASSERT_EQ(Events().GetEventData(ANTENNA_EVENT, &antennaData), RFID_API_SUCCESS);
    EXPECT_EQ(antennaData.antennaId, 2);
    EXPECT_EQ(antennaData.connected, 1u);
    GPI_EVENT_DATA gpiData{};
    ASSERT_EQ(Events().GetEventData(GPI_EVENT, &gpiData), RFID_API_SUCCESS);
    EXPECT_EQ(gpiData.port, 1);
    EXPECT_EQ(gpiData.state, 1);

    const TraceFile trace = Trace();
    // Gives the first line whose message equals the text exactly, or the end iterator. Both
    // results are checked against the end before they are compared, since a missing GPI line would
    // otherwise count as later than the antenna line.
    auto at = [&](std::string_view text) {
        return std::find_if(trace.lines.begin(), trace.lines.end(),
                            [&](const TraceLine &l) { return l.message == text; });
    };
    ASSERT_NE(at("Antenna 2 is connected"), trace.lines.end());
    ASSERT_NE(at("GPI Port 1 state is 1"), trace.lines.end());
    EXPECT_LT(at("Antenna 2 is connected"), at("GPI Port 1 state is 1"));

    // A connection attempt while connected is nothing the processing thread handles.
    ASSERT_TRUE(Send(Notification([](Element &data) {
        data.Add(Param::ConnectionAttemptEvent).Set(Field::Status, ConnectionAttemptStatusType::Success);
    })));
    EXPECT_TRUE(Eventually([&] { return CountLines("INF", "Unexpected (unhandled) ReaderEvent") == 1; }));
    Events().SetEventHandle(ANTENNA_EVENT, nullptr);
    Events().SetEventHandle(GPI_EVENT, nullptr);
}

TEST_F(ThreadsTest, ABufferThreeQuartersFullAsksForTheReports)
{
    Connect();
    // Counted relative to this point, so that a GET_REPORT sent earlier does not matter.
    const std::size_t before = m_reader.CountReceived(Msg::GET_REPORT);
    // The two values sit on either side of the limit: 74 is only logged, 75 also sends GET_REPORT.
    // As 74 goes first, its line is already in the trace once the line for 75 appears, and the
    // total may grow by one only.
    for (uint8_t percent : {uint8_t{74}, uint8_t{75}})
        ASSERT_TRUE(Send(Notification([&](Element &data) {
            data.Add(Param::ReportBufferLevelWarningEvent).Set(Field::ReportBufferPercentageFull, percent);
        })));
    ASSERT_TRUE(m_reader.WaitForMessage(Msg::GET_REPORT, 5s, before + 1));
    EXPECT_TRUE(Eventually([&] { return CountLines("INF", "BufferLevelWarningEvent: 75") == 1; }));
    EXPECT_EQ(CountLines("INF", "BufferLevelWarningEvent: 74"), 1u);
    EXPECT_EQ(m_reader.CountReceived(Msg::GET_REPORT), before + 1);
}

TEST_F(ThreadsTest, ROSpecStartAndEndFollowTheCurrentOperation)
{
    AppEvent start, stop;
    Events().SetEventHandle(INVENTORY_START_EVENT, start.handle());
    Events().SetEventHandle(INVENTORY_STOP_EVENT, stop.handle());
    Connect();
    // The state of a running inventory is set by hand, with no ROSpec added on the emulator. The
    // value 1 goes with the inventory events here, while the access test below uses 2.
    m_data.roSpecId = 5;
    m_data.currentOperation = 1;

    // Another ROSpec's end changes nothing.
    ASSERT_TRUE(Send(ROSpecEvent(ROSpecEventType::End_Of_ROSpec, 6)));
    // This start also serves as a marker: once its event arrives, the earlier end of ROSpec 6 has
    // been handled, so the mismatch line and the unchanged operation can be checked without
    // polling.
    ASSERT_TRUE(Send(ROSpecEvent(ROSpecEventType::Start_Of_ROSpec, 5)));
    ASSERT_TRUE(start.WaitFor(5s));
    EXPECT_EQ(CountLines("WRN", "RoSpecID mismatch currentId 5 - receivedId 6"), 1u);
    EXPECT_EQ(m_data.currentOperation.load(), 1u);

    ASSERT_TRUE(Send(ROSpecEvent(ROSpecEventType::End_Of_ROSpec, 5)));
    ASSERT_TRUE(stop.WaitFor(5s));
    // Read straight after the wait, so the operation has to be cleared before the stop event is
    // signalled.
    EXPECT_EQ(m_data.currentOperation.load(), 0u);
    Events().SetEventHandle(INVENTORY_START_EVENT, nullptr);
    Events().SetEventHandle(INVENTORY_STOP_EVENT, nullptr);
}

TEST_F(ThreadsTest, AMessageThatCannotBeReadIsDroppedAndTheSessionGoesOn)
{
    Connect();
    ASSERT_TRUE(m_reader.SendMalformedFrame());
    EXPECT_EQ(
        m_session->config().getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue),
        RFID_API_SUCCESS);
    EXPECT_EQ(m_session->core().connectionState(), Connected);
    // The emulator may answer the request before it sends the injected frame.
    EXPECT_TRUE(Eventually([&] { return CountLines("WRN", "recvMessage Error") == 1; }));
    EXPECT_EQ(m_session->core().connectionState(), Connected);
}

// A reader that goes away while a caller waits for a single-tag result
// ends the wait at once, however long the response time-out.
TEST_F(ThreadsTest, ASingleTagWaitEndsWhenTheReaderGoesAway)
{
    Connect();
    m_session->core().setResponseTimeout(600000);
    CurrentAccessOpInfo &access = m_data.m_CurrentAccessOpInfo;
    access.singleAccessOpEvent = platform::EventObject::Create(false, false);
    access.resultCode = RFID_API_TAG_NOT_FOUND;
    std::jthread closer([&] { EXPECT_TRUE(m_reader.CloseSocket()); });
    EXPECT_EQ(m_session->accessSpecs().waitForResponse(), RFID_API_NO_CONNECTION);
}

TEST_F(ThreadsTest, ASingleTagAccessEndsWithItsResultBeforeTheAccessStopEvent)
{
    AppEvent accessStop;
    Events().SetEventHandle(ACCESS_STOP_EVENT, accessStop.handle());
    Connect();
    m_session->core().setResponseTimeout(20);
    CurrentAccessOpInfo &access = m_data.m_CurrentAccessOpInfo;
    access.singleAccessOpEvent = platform::EventObject::Create(false, false);
    access.resultCode = RFID_API_TAG_NOT_FOUND;
    EXPECT_EQ(m_session->accessSpecs().waitForResponse(), RFID_API_COMMAND_TIMEOUT);
    EXPECT_EQ(CountLines("ERR", "No response from Reader."), 1u);

    m_session->core().setResponseTimeout(5000);
    m_data.roSpecId = 3;
    m_data.reportMode = 3;
    m_data.currentOperation = 2;
    access.opIndex = 0;
    ASSERT_TRUE(Send(ROSpecEvent(ROSpecEventType::End_Of_ROSpec, 3)));
    EXPECT_EQ(m_session->accessSpecs().waitForResponse(), RFID_API_TAG_NOT_FOUND);
    ASSERT_TRUE(accessStop.WaitFor(5s));
    EXPECT_EQ(m_data.currentOperation.load(), 0u);
    EXPECT_EQ(access.opIndex.load(), 255);
    const TraceFile trace = Trace();
    auto signalled = std::find_if(trace.lines.begin(), trace.lines.end(), [](const TraceLine &l) {
        return l.message == "m_CurrentAccessOpInfo.singleAccessOpEvent signaled";
    });
    EXPECT_NE(signalled, trace.lines.end());
    Events().SetEventHandle(ACCESS_STOP_EVENT, nullptr);
}

} // namespace
} // namespace rfidlink::llrp::testing
