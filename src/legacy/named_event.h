// Manual-reset events that every process of the machine reaches by name
// (the monitor events, the application's named read event, the trigger
// event). Each lives in a small shared-memory object of its own under the
// legacy prefix, with a robust process-shared mutex and condition variable;
// the last process that closes it removes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rfidlink::legacy {

class NamedEvent {
public:
    // The event of that name, created (not set) when absent; nullptr for an
    // empty or too long name or when the object cannot be made.
    static std::unique_ptr<NamedEvent> Open(std::string_view utf8Name);
    static std::unique_ptr<NamedEvent> Open(std::wstring_view name);
    ~NamedEvent();
    NamedEvent(const NamedEvent &) = delete;
    NamedEvent &operator=(const NamedEvent &) = delete;

    void Set();
    void Reset();
    bool IsSet();
    // True once set within `timeoutMs` (UINT32_MAX waits without limit).
    bool Wait(uint32_t timeoutMs);

    struct Shared;

private:
    NamedEvent(Shared *shared, std::string objectName) : m_shared(shared), m_objectName(std::move(objectName))
    {
    }

    Shared *m_shared;
    std::string m_objectName;
};

// Names of the system-wide monitor events.
inline constexpr std::string_view kStatsEventName = "RFIDStatsEvent";
inline constexpr std::string_view kCapsEventName = "RFIDCapEvent";
inline constexpr std::string_view kReadEventName = "RFIDReadEvent";
inline constexpr std::string_view kTriggerEventName = "RFIDTriggerEvent";

} // namespace rfidlink::legacy
