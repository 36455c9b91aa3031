// The application's stop and the reader's end of the ROSpec race each other:
// whichever comes first, the stop event is signalled once.
#include "llrp/fake_reader.h"
#include "llrp/session_fixture.h"

#include <rfidlink/rfidlink.h>

#include <atomic>

namespace rfidlink::llrp::testing {
namespace {

// Builds the unsolicited notification that the test sends by hand. The caller passes the id taken
// from the DISABLE_ROSPEC request, so the event names the ROSpec that was actually stopped.
Message EndOfROSpec(uint32_t id)
{
    Message message(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = message.Add(Param::ReaderEventNotificationData);
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{1});
    data.Add(Param::ROSpecEvent)
        .Set(Field::EventType, ROSpecEventType::End_Of_ROSpec)
        .Set(Field::ROSpecID, id)
        .Set(Field::PreemptingROSpecID, uint32_t{0});
    return message;
}

// Wraps one success response in the list form the interceptor returns. `id` must be the id of the
// request being answered, since LLRP pairs a response with its request by message id.
std::vector<Message> Answer(Msg type, uint32_t id)
{
    std::vector<Message> answers;
    answers.emplace_back(type, id).Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
    return answers;
}

// One operation under test. The start and stop functions share a signature so that a single test
// body can drive either kind.
struct StopCase {
    const char *name;
    RFID_EVENT_TYPE stopEvent;
    RFID_STATUS (*start)(RFID_HANDLE32 reader);
    RFID_STATUS (*stop)(RFID_HANDLE32 reader);
};

RFID_STATUS StartInventory(RFID_HANDLE32 reader)
{
    return RFID_PerformInventory(reader, nullptr, nullptr, nullptr);
}

// Builds a sequence of one TID read before starting it. `op` only points at `read`, so both stay
// in scope until the calls are done. A failed preparation step comes back as a general error,
// which the caller's assertion on the start reports.
RFID_STATUS StartSequence(RFID_HANDLE32 reader)
{
    READ_ACCESS_PARAMS read{};
    read.memoryBank = MEMORY_BANK_TID;
    read.byteCount = 4;
    ACCESS_SEQUENCE_OPERATION op{ACCESS_OPERATION_READ, &read};
    uint32_t index = 0;
    if (RFID_InitializeAccessSequence(reader) != RFID_API_SUCCESS ||
        RFID_AddOperationToAccessSequence(reader, &op, &index) != RFID_API_SUCCESS)
        return RFID_API_UNKNOWN_ERROR;
    return RFID_PerformAccessSequence(reader, nullptr, nullptr, nullptr);
}

const StopCase kStops[] = {
    {"Inventory", INVENTORY_STOP_EVENT, StartInventory, RFID_StopInventory},
    {"AccessSequence", ACCESS_STOP_EVENT, StartSequence, RFID_StopAccessSequence},
};

class StopEventTest : public ::testing::TestWithParam<StopCase> {};

// The reader answers the stop's DISABLE_ROSPEC and DELETE_ROSPEC at once and
// sends its end of the ROSpec only after the stop returned.
TEST_P(StopEventTest, AnEndOfROSpecAfterTheStopReturnedStillSignalsTheStop)
{
    FakeReader reader;
    // Written in the interceptor and read by the test body; being atomic, it stays valid if the
    // two run on different threads.
    std::atomic<uint32_t> roSpecId{0};
    reader.SetInterceptor([&](const Message &request) -> std::optional<std::vector<Message>> {
        // Acknowledges the disable without sending an end of the ROSpec, which keeps that moment
        // in the test's hands.
        if (request.Is(Msg::DISABLE_ROSPEC)) {
            roSpecId = request.Get<uint32_t>(Field::ROSpecID);
            return Answer(Msg::DISABLE_ROSPEC_RESPONSE, request.Id());
        }
        if (request.Is(Msg::DELETE_ROSPEC))
            return Answer(Msg::DELETE_ROSPEC_RESPONSE, request.Id());
        return std::nullopt;
    });
    RFID_HANDLE32 handle = 0;
    ASSERT_EQ(RFID_ConnectA(&handle, "127.0.0.1", reader.Port(), 0, nullptr), RFID_API_SUCCESS);
    // Auto-reset and initially unsignalled: a successful wait consumes the signal, so a later wait
    // succeeds only if the event was signalled again.
    const RFID_EVENT_HANDLE stopped = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_EQ(RFID_RegisterEventNotification(handle, GetParam().stopEvent, stopped), RFID_API_SUCCESS);
    ASSERT_EQ(GetParam().start(handle), RFID_API_SUCCESS);
    ASSERT_EQ(GetParam().stop(handle), RFID_API_SUCCESS);
    // A zero timeout only polls. The stop has returned, but no end was sent yet, so nothing may be
    // signalled.
    EXPECT_EQ(RFID_WaitForEvent(stopped, 0), RFID_WAIT_TIMEOUT);

    ASSERT_TRUE(reader.Send(EndOfROSpec(roSpecId.load())));
    EXPECT_EQ(RFID_WaitForEvent(stopped, 10000), RFID_WAIT_OBJECT_0);
    // Once: a second end has no operation left to end.
    ASSERT_TRUE(reader.Send(EndOfROSpec(roSpecId.load())));
    // A fence: notifications are handled in order, so once the next one's
    // event is signalled the second end was handled.
    const RFID_EVENT_HANDLE exception = RFID_CreateEvent(FALSE, FALSE);
    // Registered before the fence is sent, or its signal could be missed.
    ASSERT_EQ(RFID_RegisterEventNotification(handle, READER_EXCEPTION_EVENT, exception), RFID_API_SUCCESS);
    Message fence(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = fence.Add(Param::ReaderEventNotificationData);
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{2});
    data.Add(Param::ReaderExceptionEvent).SetText(Field::Message, "fence");
    ASSERT_TRUE(reader.Send(fence));
    EXPECT_EQ(RFID_WaitForEvent(exception, 10000), RFID_WAIT_OBJECT_0);
    // The wait after the first end consumed that signal, so a timeout here shows that the second
    // end added none.
    EXPECT_EQ(RFID_WaitForEvent(stopped, 0), RFID_WAIT_TIMEOUT);

    // Both events are deregistered before their handles are closed, so no registration is left
    // naming a closed handle.
    RFID_DeregisterEventNotification(handle, READER_EXCEPTION_EVENT);
    RFID_DeregisterEventNotification(handle, GetParam().stopEvent);
    RFID_CloseEvent(exception);
    RFID_CloseEvent(stopped);
    EXPECT_EQ(RFID_Disconnect(handle), RFID_API_SUCCESS);
}

// The name generator makes cases readable in test output, ending in /Inventory or /AccessSequence
// rather than /0 or /1. GoogleTest needs these names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Operations, StopEventTest, ::testing::ValuesIn(kStops),
                         [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace rfidlink::llrp::testing
