// CEventManager: registration, signalling, the record queues and what
// GetEventData answers for every type.
#include "events/event_manager.h"

#include "events_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace rfidlink::events;

// Puts a CEventManager on a real tag manager and a recorder that keeps the trace lines and the
// last error, so tests can check status, text and trace together.
class EventManagerTest : public ::testing::Test {
protected:
    // The manager keeps hold of m_wide rather than of its value: tests change it later and see the
    // effect. The declaration order matters, since each member is built from the ones above it.
    EventManagerTest() : m_tags(m_recorder.errors()), m_events(m_tags, m_recorder.errors(), m_wide) {}

    Recorder m_recorder;
    std::atomic<bool> m_wide{true};
    CTagMemoryManager m_tags;
    CEventManager m_events;
};

TEST_F(EventManagerTest, SignalSetsOnlyTheRegisteredHandleOfEachType)
{
    // Just one type is registered at a time. That matters for GPI_EVENT, whose signal goes
    // elsewhere while the handheld trigger is registered too.
    for (RFID_EVENT_TYPE type = 0; type < kEventTypeCount; ++type) {
        SCOPED_TRACE(type);
        AppEvent event;
        EXPECT_FALSE(m_events.IsEventRegistered(type));
        m_events.SetEventHandle(type, event.handle());
        EXPECT_TRUE(m_events.IsEventRegistered(type));

        m_events.SignalEvent(type);
        EXPECT_TRUE(event.signalled());
        EXPECT_EQ(m_recorder.Count("INF", std::to_string(type) + " signaled"), 1u);

        // A null handle is the way to unregister a type.
        m_events.SetEventHandle(type, nullptr);
        EXPECT_FALSE(m_events.IsEventRegistered(type));
        // Clears the first signal, so that the check below can tell whether the second call set
        // the event again.
        event.reset();
        m_events.SignalEvent(type);
        EXPECT_FALSE(event.signalled());
    }
}

TEST_F(EventManagerTest, SignallingAnUnregisteredTypeWritesNothing)
{
    // Lines of all levels are counted, so a warning or an error would be noticed as well.
    const std::size_t before = m_recorder.LineCount();
    m_events.SignalEvent(ANTENNA_EVENT);
    // The first number past the valid types, so the bounds check is covered too.
    m_events.SignalEvent(kEventTypeCount);
    EXPECT_EQ(m_recorder.LineCount(), before);
}

TEST_F(EventManagerTest, InvalidTypesAreIgnoredByRegistration)
{
    AppEvent event;
    // Has no result to check. The registration must simply not be there afterwards.
    m_events.SetEventHandle(kEventTypeCount, event.handle());
    EXPECT_FALSE(m_events.IsEventRegistered(kEventTypeCount));
}

TEST_F(EventManagerTest, GpiChangeWakesOnlyTheHandheldTriggerWhenBothAreRegistered)
{
    AppEvent gpi, handheld;
    m_events.SetEventHandle(GPI_EVENT, gpi.handle());
    m_events.SetEventHandle(HANDHELD_TRIGGER_EVENT, handheld.handle());
    // A trigger pull reaches the library as a GPI change. With both registered, the signal is
    // redirected to the trigger handle, not sent to both.
    m_events.SignalEvent(GPI_EVENT);
    EXPECT_TRUE(handheld.signalled());
    EXPECT_FALSE(gpi.signalled());
}

TEST_F(EventManagerTest, AClosedHandleIsReportedAsAWarning)
{
    AppEvent event;
    m_events.SetEventHandle(TAG_READ_EVENT, event.handle());
    // Closed while still registered, as an application might do, so the manager finds out only
    // when it signals.
    event.close();
    m_events.SignalEvent(TAG_READ_EVENT);
    // The 1 is the number of TAG_READ_EVENT.
    EXPECT_EQ(m_recorder.CountContaining("WRN", " signaling 1"), 1u);
}

// What GetEventData answers for a type with nothing to hand out.
struct EmptyCase {
    RFID_EVENT_TYPE type;
    RFID_STATUS status;
    // Expected as the detail of the last-error record, word for word.
    const char *detail;
    bool traced; // an ERR line besides the last-error record
};

// Types that can carry a record answer RFID_API_NO_EVENTS, apart from TAG_READ_EVENT, which
// refuses the buffer itself. Types without data answer RFID_API_PARAM_ERROR. Within the NO_EVENTS
// rows, disconnection and the EAS alarm write an error line while GPI, antenna, exception and
// handheld stay silent.
const EmptyCase kEmptyCases[] = {
    {GPI_EVENT, RFID_API_NO_EVENTS, "No GPI event reported from Reader", false},
    {TAG_READ_EVENT, RFID_API_PARAM_ERROR,
     "Invalid memory location, Call RFID_AllocateTag and use the allocated memory", true},
    {BUFFER_FULL_WARNING_EVENT, RFID_API_PARAM_ERROR,
     "No event-data corresponding to BUFFER_FULL_WARNING_EVENT", true},
    {ANTENNA_EVENT, RFID_API_NO_EVENTS, "No ANTENNA_EVENT reported from Reader", false},
    {INVENTORY_START_EVENT, RFID_API_PARAM_ERROR, "No event-data corresponding to INVENTORY_START_EVENT",
     true},
    {INVENTORY_STOP_EVENT, RFID_API_PARAM_ERROR, "No event-data corresponding to INVENTORY_STOP_EVENT", true},
    {ACCESS_START_EVENT, RFID_API_PARAM_ERROR, "No event-data corresponding to ACCESS_START_EVENT", true},
    {ACCESS_STOP_EVENT, RFID_API_PARAM_ERROR, "No event-data corresponding to ACCESS_STOP_EVENT", true},
    {DISCONNECTION_EVENT, RFID_API_NO_EVENTS, "No DISCONNECTION_EVENT has occurred", true},
    {BUFFER_FULL_EVENT, RFID_API_PARAM_ERROR, "Invalid Event", true},
    {NXP_EAS_ALARM_EVENT, RFID_API_NO_EVENTS, "No NXP_EAS_ALARM_EVENT has occurred", true},
    {READER_EXCEPTION_EVENT, RFID_API_NO_EVENTS, "No READER_EXCEPTION_EVENT reported from Reader", false},
    {HANDHELD_TRIGGER_EVENT, RFID_API_NO_EVENTS, "No Handheld event reported from Reader", false},
    {13, RFID_API_PARAM_ERROR, "Invalid Event", true},
    {0xFFFFFFFFu, RFID_API_PARAM_ERROR, "Invalid Event", true},
};

TEST_F(EventManagerTest, EveryTypeAnswersWithItsStatusDetailAndTraceWhenEmpty)
{
    for (const EmptyCase &c : kEmptyCases) {
        SCOPED_TRACE(c.detail);
        READER_EXCEPTION_EVENT_DATA buffer{}; // large enough for every record
        // Both counts are taken before the call, because the recorder goes on collecting through
        // all rows.
        const std::size_t errLines = m_recorder.CountTag("ERR");
        const std::size_t lines = m_recorder.LineCount();
        EXPECT_EQ(m_events.GetEventData(c.type, &buffer), c.status);
        EXPECT_EQ(m_recorder.LastStatus(), c.status);
        EXPECT_EQ(m_recorder.LastDetail(), Wide(c.detail));
        const std::size_t after = m_recorder.CountTag("ERR");
        // At least one new error line is expected for a traced row, and none for the others.
        EXPECT_EQ(after > errLines, c.traced);
        if (!c.traced) {
            EXPECT_EQ(m_recorder.LineCount(), lines); // no line of any level
        }
    }
}

TEST_F(EventManagerTest, QueuedRecordsComeBackOldestFirstAndWhole)
{
    GPI_EVENT_DATA gpi{};
    gpi.port = 3;
    gpi.state = 1;
    // A pattern in the reserved bytes lets memcmp prove that the record is copied whole and not
    // field by field.
    std::memset(gpi.reserved, 0x5A, sizeof gpi.reserved);
    ANTENNA_EVENT_DATA antenna{};
    antenna.antennaId = 2;
    antenna.connected = 1;
    NXP_EAS_ALARM_DATA alarm{};
    alarm.alarmCode = 0x0123456789ABCDEFull;
    alarm.antennaId = 4;
    // Three types are filled before any is read, so a record that landed in another type's queue
    // would come back from the wrong call.
    m_events.QueueEventData(GPI_EVENT, &gpi);
    m_events.QueueEventData(ANTENNA_EVENT, &antenna);
    m_events.QueueEventData(NXP_EAS_ALARM_EVENT, &alarm);

    GPI_EVENT_DATA gotGpi{};
    ANTENNA_EVENT_DATA gotAntenna{};
    NXP_EAS_ALARM_DATA gotAlarm{};
    ASSERT_EQ(m_events.GetEventData(GPI_EVENT, &gotGpi), RFID_API_SUCCESS);
    ASSERT_EQ(m_events.GetEventData(ANTENNA_EVENT, &gotAntenna), RFID_API_SUCCESS);
    ASSERT_EQ(m_events.GetEventData(NXP_EAS_ALARM_EVENT, &gotAlarm), RFID_API_SUCCESS);
    EXPECT_EQ(std::memcmp(&gotGpi, &gpi, sizeof gpi), 0);
    EXPECT_EQ(std::memcmp(&gotAntenna, &antenna, sizeof antenna), 0);
    EXPECT_EQ(std::memcmp(&gotAlarm, &alarm, sizeof alarm), 0);
    // Reading removes the record: the second call finds the queue empty.
    EXPECT_EQ(m_events.GetEventData(GPI_EVENT, &gotGpi), RFID_API_NO_EVENTS);
}

TEST_F(EventManagerTest, The2001stRecordDropsTheOldest)
{
    // Queues one record more than the limit, numbered from 1, so that the antenna id tells which
    // record was lost.
    for (uint16_t id = 1; id <= kEventQueueLimit + 1; ++id) {
        ANTENNA_EVENT_DATA antenna{};
        antenna.antennaId = id;
        m_events.QueueEventData(ANTENNA_EVENT, &antenna);
    }
    // Starts at 2 because record 1 made room for the last one. The loop reads exactly
    // kEventQueueLimit records, which leaves the queue empty for the final check.
    for (uint16_t id = 2; id <= kEventQueueLimit + 1; ++id) {
        ANTENNA_EVENT_DATA got{};
        ASSERT_EQ(m_events.GetEventData(ANTENNA_EVENT, &got), RFID_API_SUCCESS);
        ASSERT_EQ(got.antennaId, id);
    }
    ANTENNA_EVENT_DATA got{};
    EXPECT_EQ(m_events.GetEventData(ANTENNA_EVENT, &got), RFID_API_NO_EVENTS);
}

TEST_F(EventManagerTest, HandheldTriggerAndGpiCompeteForTheSameRecord)
{
    GPI_EVENT_DATA pressed{};
    pressed.state = 1;
    GPI_EVENT_DATA released{};
    released.state = 0;
    m_events.QueueEventData(GPI_EVENT, &pressed);
    // Queued under the trigger type but with a GPI record, because both types share one queue.
    m_events.QueueEventData(HANDHELD_TRIGGER_EVENT, &released);

    // Starts at 7, which is not the pressed state, so the call has to write the field.
    HANDHELD_TRIGGER_EVENT_DATA trigger{7};
    ASSERT_EQ(m_events.GetEventData(HANDHELD_TRIGGER_EVENT, &trigger), RFID_API_SUCCESS);
    EXPECT_EQ(trigger.state, HANDHELD_TRIGGER_PRESSED);
    GPI_EVENT_DATA gpi{};
    // Gets the record that was queued as a trigger event, since the trigger call has already taken
    // the older one.
    ASSERT_EQ(m_events.GetEventData(GPI_EVENT, &gpi), RFID_API_SUCCESS);
    EXPECT_EQ(gpi.state, 0);
    EXPECT_EQ(m_events.GetEventData(HANDHELD_TRIGGER_EVENT, &trigger), RFID_API_NO_EVENTS);
}

TEST_F(EventManagerTest, OnlyTheLatestDisconnectionReasonIsHandedOutOnce)
{
    const uint32_t closed = DISCONNECTION_REASON_READER_CLOSED;
    const uint32_t lost = DISCONNECTION_REASON_CONNECTION_LOST;
    m_events.QueueEventData(DISCONNECTION_EVENT, &closed);
    // Overwrites the first reason instead of lining up behind it. The data passed in is a bare
    // uint32_t, not the record that GetEventData fills.
    m_events.QueueEventData(DISCONNECTION_EVENT, &lost);

    DISCONNECTION_EVENT_DATA data;
    std::memset(&data, 0xFF, sizeof data);
    ASSERT_EQ(m_events.GetEventData(DISCONNECTION_EVENT, &data), RFID_API_SUCCESS);
    EXPECT_EQ(data.reason, lost);
    const DISCONNECTION_EVENT_DATA zero{};
    // The buffer was filled with 0xFF, so zeros here show that the reserved bytes were cleared.
    EXPECT_EQ(std::memcmp(data.reserved, zero.reserved, sizeof zero.reserved), 0);
    EXPECT_EQ(m_events.GetEventData(DISCONNECTION_EVENT, &data), RFID_API_NO_EVENTS);
}

READER_EXCEPTION_EVENT_DATA ExceptionRecord(const wchar_t *message)
{
    READER_EXCEPTION_EVENT_DATA record{};
    // The record starts zeroed and at most MAX_PATH - 1 characters are copied, so the text keeps
    // its terminator even when it is cut.
    std::wcsncpy(record.message, message, MAX_PATH - 1);
    return record;
}

TEST_F(EventManagerTest, ReaderExceptionTextIsWideForAWideCaller)
{
    const auto record = ExceptionRecord(L"Antenne \u00e9teinte");
    m_events.QueueEventData(READER_EXCEPTION_EVENT, &record);
    READER_EXCEPTION_EVENT_DATA got;
    std::memset(&got, 0xA5, sizeof got);
    ASSERT_EQ(m_events.GetEventData(READER_EXCEPTION_EVENT, &got), RFID_API_SUCCESS);
    EXPECT_EQ(got.kind, 0u);
    EXPECT_STREQ(got.message, L"Antenne \u00e9teinte");
    // The trace is UTF-8 even for a wide caller: the accented letter appears as the two bytes C3
    // A9.
    EXPECT_EQ(m_recorder.Count("INF", "ReaderException Antenne \xc3\xa9teinte"), 1u);
}

TEST_F(EventManagerTest, ReaderExceptionTextIsUtf8ForANarrowCaller)
{
    // Set before the record is read; the form of the caller decides how the stored wide text is
    // handed out.
    m_wide = false;
    const auto record = ExceptionRecord(L"Antenne \u00e9teinte");
    m_events.QueueEventData(READER_EXCEPTION_EVENT, &record);
    READER_EXCEPTION_EVENT_DATAA got;
    std::memset(&got, 0xA5, sizeof got);
    // GetEventData takes an untyped buffer, so the two forms must have the same size for a caller
    // to pass either one.
    static_assert(sizeof got == sizeof(READER_EXCEPTION_EVENT_DATA));
    ASSERT_EQ(m_events.GetEventData(READER_EXCEPTION_EVENT, &got), RFID_API_SUCCESS);
    EXPECT_STREQ(got.message, "Antenne \xc3\xa9teinte");
}

TEST_F(EventManagerTest, AnInvalidCharacterInAReaderExceptionIsReplacedNotDropped)
{
    m_wide = false;
    // 0xD800 is half of a surrogate pair and no character by itself, so it has no valid UTF-8
    // form.
    const wchar_t text[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
    const auto record = ExceptionRecord(text);
    m_events.QueueEventData(READER_EXCEPTION_EVENT, &record);
    READER_EXCEPTION_EVENT_DATAA got{};
    ASSERT_EQ(m_events.GetEventData(READER_EXCEPTION_EVENT, &got), RFID_API_SUCCESS);
    // EF BF BD is U+FFFD, the replacement character. The literal is split because "b" is a hex
    // digit and would otherwise be read as part of the escape before it.
    EXPECT_STREQ(got.message, "a\xef\xbf\xbd"
                              "b");
}

TEST_F(EventManagerTest, ALongestReaderExceptionFitsForBothForms)
{
    // The worst case for the narrow form: if MAX_PATH is 260, 259 characters become 777 bytes plus
    // the terminator.
    const std::wstring longest(MAX_PATH - 1, L'\u20ac'); // three UTF-8 bytes each
    const auto record = ExceptionRecord(longest.c_str());
    m_events.QueueEventData(READER_EXCEPTION_EVENT, &record);
    // Queued twice because each read removes one record, and the text is read once in each form.
    m_events.QueueEventData(READER_EXCEPTION_EVENT, &record);

    READER_EXCEPTION_EVENT_DATA wide{};
    ASSERT_EQ(m_events.GetEventData(READER_EXCEPTION_EVENT, &wide), RFID_API_SUCCESS);
    EXPECT_EQ(std::wstring(wide.message), longest);
    // Changed while the second record is already waiting, so the conversion must happen on
    // reading, not on queueing.
    m_wide = false;
    READER_EXCEPTION_EVENT_DATAA narrow{};
    ASSERT_EQ(m_events.GetEventData(READER_EXCEPTION_EVENT, &narrow), RFID_API_SUCCESS);
    EXPECT_EQ(std::strlen(narrow.message), longest.size() * 3);
}

TEST_F(EventManagerTest, TypesWithoutRecordsQueueNothing)
{
    int untouched = 0;
    // An int is no valid record for any type, so the manager must drop it without reading it as
    // one.
    m_events.QueueEventData(INVENTORY_START_EVENT, &untouched);
    m_events.QueueEventData(BUFFER_FULL_EVENT, &untouched);
    // A null record for a type that does have a queue. Had it been queued as zeros, the call below
    // would succeed.
    m_events.QueueEventData(ANTENNA_EVENT, nullptr);
    ANTENNA_EVENT_DATA got{};
    EXPECT_EQ(m_events.GetEventData(ANTENNA_EVENT, &got), RFID_API_NO_EVENTS);
}

TEST_F(EventManagerTest, ANullBufferIsRefusedAndTheRecordKept)
{
    GPI_EVENT_DATA gpi{};
    gpi.port = 9;
    m_events.QueueEventData(GPI_EVENT, &gpi);
    // The buffer is checked before the record is taken from the queue. In the other order the
    // event would be lost to a caller that made a mistake and tried again.
    EXPECT_EQ(m_events.GetEventData(GPI_EVENT, nullptr), RFID_API_PARAM_ERROR);
    GPI_EVENT_DATA got{};
    ASSERT_EQ(m_events.GetEventData(GPI_EVENT, &got), RFID_API_SUCCESS);
    EXPECT_EQ(got.port, 9);
}

} // namespace
