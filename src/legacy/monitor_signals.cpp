// Announcements to the registered monitor application.
#include "legacy/monitor_signals.h"

#include "legacy/named_event.h"

#include <atomic>
#include <thread>

namespace rfidlink::legacy {

namespace {

constexpr uint32_t kMonitorWaitMs = 500;

bool MonitorRegistered(SharedState &shared)
{
    return std::atomic_ref<uint32_t>(shared.Caps().monitorRegistered).load() != 0;
}

// Sets the named event under the monitor mutex, the flag checked again there.
void SignalMonitor(SharedState &shared, std::string_view name)
{
    if (!MonitorRegistered(shared) || !shared.LockMonitor(kMonitorWaitMs))
        return;
    if (MonitorRegistered(shared)) {
        if (auto event = NamedEvent::Open(name))
            event->Set();
    }
    shared.UnlockMonitor();
}

} // namespace

void Announce(SharedState &shared, MonitorEvent event)
{
    SignalMonitor(shared, event == MonitorEvent::Statistics ? kStatsEventName : kCapsEventName);
}

void PublishTagList(SharedState &shared)
{
    const uint32_t sequence = std::atomic_ref<uint32_t>(shared.Caps().tagListSequence).fetch_add(1) + 1;
    std::atomic_ref<uint32_t>(shared.Tags().sequenceNumber).store(sequence);
    if (!MonitorRegistered(shared))
        return;
    SignalMonitor(shared, kReadEventName);
    // Gives a monitor waiting on the event the chance to copy the list
    // before the next read changes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace rfidlink::legacy
