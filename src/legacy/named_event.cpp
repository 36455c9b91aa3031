// Named events in shared memory (stub until the object layout lands).
#include "legacy/named_event.h"

namespace rfidlink::legacy {

struct NamedEvent::Shared {};

std::unique_ptr<NamedEvent> NamedEvent::Open(std::string_view)
{
    return nullptr;
}
std::unique_ptr<NamedEvent> NamedEvent::Open(std::wstring_view)
{
    return nullptr;
}
NamedEvent::~NamedEvent() = default;
void NamedEvent::Set() {}
void NamedEvent::Reset() {}
bool NamedEvent::IsSet()
{
    return false;
}
bool NamedEvent::Wait(uint32_t)
{
    return false;
}

} // namespace rfidlink::legacy
