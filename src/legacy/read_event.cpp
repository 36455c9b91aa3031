// A legacy handle's named read event: the event RFID_READCAP_EVENTNAME
// names, opened again whenever the name changed.
#include "legacy/read_control.h"

#include <string>

namespace rfidlink::legacy {
namespace {

// The capability holds one character per element. Copying stops at the first zero, so whatever
// lies behind it is ignored, and a zero in front gives the empty name.
std::wstring ReadEventName(ReaderContext &context)
{
    std::wstring name;
    for (const uint32_t unit : context.caps.Elements(RFID_READCAP_EVENTNAME)) {
        if (unit == 0)
            break;
        name.push_back(static_cast<wchar_t>(unit));
    }
    return name;
}

} // namespace

NamedEvent *ReadEventLocked(ReaderContext &context, ReadMachinery &machinery)
{
    const std::wstring name = ReadEventName(context);
    // The second half retries an open that gave no event, so a failure is not remembered for as
    // long as the name stays the same.
    if (name != machinery.readEventName || (!machinery.readEvent && !name.empty())) {
        // The old event is left unset before it is dropped, since nothing here would clear it for
        // others who have it open.
        if (machinery.readEvent)
            machinery.readEvent->Reset();
        machinery.readEvent.reset();
        machinery.readEventName = name;
        if (!name.empty())
            machinery.readEvent = NamedEvent::Open(std::wstring_view(name));
    }
    return machinery.readEvent.get();
}

void SetReadEvent(ReaderContext &context, ReadMachinery &machinery)
{
    std::lock_guard guard(machinery.eventLock);
    if (NamedEvent *event = ReadEventLocked(context, machinery))
        event->Set();
}

void ResetReadEvent(ReaderContext &context, ReadMachinery &machinery)
{
    std::lock_guard guard(machinery.eventLock);
    if (NamedEvent *event = ReadEventLocked(context, machinery))
        event->Reset();
}

bool ReadEventIsSet(ReaderContext &context, ReadMachinery &machinery)
{
    std::lock_guard guard(machinery.eventLock);
    NamedEvent *event = ReadEventLocked(context, machinery);
    // No event, because the name is empty or the open failed, counts as not set.
    return event != nullptr && event->IsSet();
}

} // namespace rfidlink::legacy
