// The named events as the application sees them.
#include "legacy/named_event.h"

#include <rfidlink/legacy.h>

// Gives C callers a handle around a NamedEvent. The two open calls turn a null name, a refused
// name or an exception into a null handle. The set, reset and wait calls forward to the wrapped
// event, and closing deletes the object, whose unique_ptr runs the NamedEvent destructor that
// detaches from the shared memory. Wrap refuses a null event, so a handle it returns holds one and
// the calls check just the handle.
struct RFID_NAMED_EVENT_OBJECT {
    std::unique_ptr<rfidlink::legacy::NamedEvent> event;
};

using rfidlink::legacy::NamedEvent;

namespace {

RFID_NAMED_EVENT Wrap(std::unique_ptr<NamedEvent> event)
{
    if (!event)
        return nullptr;
    try {
        auto object = std::make_unique<RFID_NAMED_EVENT_OBJECT>();
        object->event = std::move(event);
        return object.release();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

RFIDLINK_API RFID_NAMED_EVENT RFID_OpenNamedEvent(const WCHAR *name)
{
    if (name == nullptr)
        return nullptr;
    try {
        return Wrap(NamedEvent::Open(std::wstring_view(name)));
    } catch (...) {
        return nullptr;
    }
}

RFIDLINK_API RFID_NAMED_EVENT RFID_OpenNamedEventA(const char *name)
{
    if (name == nullptr)
        return nullptr;
    try {
        return Wrap(NamedEvent::Open(std::string_view(name)));
    } catch (...) {
        return nullptr;
    }
}

RFIDLINK_API BOOL RFID_SetNamedEvent(RFID_NAMED_EVENT event)
{
    if (event == nullptr)
        return FALSE;
    event->event->Set();
    return TRUE;
}

RFIDLINK_API BOOL RFID_ResetNamedEvent(RFID_NAMED_EVENT event)
{
    if (event == nullptr)
        return FALSE;
    event->event->Reset();
    return TRUE;
}

RFIDLINK_API uint32_t RFID_WaitForNamedEvent(RFID_NAMED_EVENT event, uint32_t timeoutMilliseconds)
{
    if (event == nullptr)
        return RFID_WAIT_FAILED;
    // A wait leaves the event set until a reset. A timeout of 0 only polls, and UINT32_MAX waits
    // without limit.
    return event->event->Wait(timeoutMilliseconds) ? RFID_WAIT_OBJECT_0 : RFID_WAIT_TIMEOUT;
}

RFIDLINK_API void RFID_CloseNamedEvent(RFID_NAMED_EVENT event)
{
    // Owned again here, so the object goes with this scope.
    std::unique_ptr<RFID_NAMED_EVENT_OBJECT> owned(event);
}
