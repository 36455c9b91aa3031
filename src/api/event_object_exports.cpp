// The exported event functions, over EventObject and its handle table.
#include "platform/event_object.h"

#include <array>

using rfidlink::platform::EventObject;

RFID_EVENT_HANDLE RFID_CreateEvent(BOOL manualReset, BOOL initialState)
{
    // Comparing with FALSE makes any nonzero BOOL, such as 2, count as true.
    return EventObject::CreateHandle(manualReset != FALSE, initialState != FALSE);
}

BOOL RFID_SetEvent(RFID_EVENT_HANDLE event)
{
    return EventObject::SetHandle(event) ? TRUE : FALSE;
}

BOOL RFID_ResetEvent(RFID_EVENT_HANDLE event)
{
    const auto object = EventObject::FromHandle(event);
    // The && binds tighter than the conditional, so an unknown handle gives FALSE without calling
    // Reset.
    return object && object->Reset() ? TRUE : FALSE;
}

BOOL RFID_CloseEvent(RFID_EVENT_HANDLE event)
{
    return EventObject::CloseHandle(event) ? TRUE : FALSE;
}

uint32_t RFID_WaitForEvent(RFID_EVENT_HANDLE event, uint32_t timeoutMilliseconds)
{
    const auto object = EventObject::FromHandle(event);
    // An unknown handle fails at once, whatever the time-out.
    return object ? object->Wait(timeoutMilliseconds) : RFID_WAIT_FAILED;
}

uint32_t RFID_WaitForMultipleEvents(uint32_t count, const RFID_EVENT_HANDLE *events, BOOL waitAll,
                                    uint32_t timeoutMilliseconds)
{
    // Must come first: the upper bound keeps the handles within the two fixed-size arrays below.
    if (events == nullptr || count == 0 || count > RFID_MAXIMUM_WAIT_OBJECTS)
        return RFID_WAIT_FAILED;
    // The references keep every event alive for the wait, even if another thread closes it.
    std::array<std::shared_ptr<EventObject>, RFID_MAXIMUM_WAIT_OBJECTS> held;
    std::array<EventObject *, RFID_MAXIMUM_WAIT_OBJECTS> objects{};
    if (!EventObject::FromHandles(std::span(events, count), held))
        return RFID_WAIT_FAILED;
    // WaitMultiple takes plain pointers, while `held` keeps the ownership and so must outlive the
    // wait. With a count of 3, slots 0 to 2 are filled and the span ends there, leaving out the
    // null rest.
    for (uint32_t i = 0; i < count; ++i)
        objects[i] = held[i].get();
    return EventObject::WaitMultiple(std::span<EventObject *const>(objects.data(), count), waitAll != FALSE,
                                     timeoutMilliseconds);
}

int RFID_GetEventFd(RFID_EVENT_HANDLE event)
{
    const auto object = EventObject::FromHandle(event);
    // Descriptors are never negative, so -1 clearly marks an unknown handle.
    return object ? object->Fd() : -1;
}
