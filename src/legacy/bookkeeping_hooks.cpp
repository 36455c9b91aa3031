// Loading and saving the legacy bookkeeping as handles open and close.
#include "legacy/bookkeeping_hooks.h"

#include "legacy/bookkeeping_store.h"
#include "legacy/handle_bookkeeping.h"
#include "legacy/monitor_signals.h"

#include <atomic>

namespace rfidlink::legacy {

void OpenBookkeeping(ReaderContext &context, bool firstInSystem)
{
    // Only the first handle loads. Later handles share blocks that are already counting, and
    // loading resets the statistics before it fills them, which would wipe the live counts.
    if (firstInSystem)
        LoadBookkeeping(context);
    context.bookkeeping->trigger.LoadLibrary();
}

void CloseBookkeeping(ReaderContext &context)
{
    HandleBookkeeping &bookkeeping = *context.bookkeeping;
    // No thread of the handle outlives it.
    (void)bookkeeping.trigger.Stop();
    Announce(*context.shared, MonitorEvent::Statistics);
    Announce(*context.shared, MonitorEvent::Capabilities);
    // Saving reads the shared blocks and the handle's device address, so both must still exist
    // here.
    SaveBookkeeping(context);
    if (bookkeeping.monitor) {
        // Cleared only when this handle made the registration, so closing another handle leaves it
        // standing. The store is atomic because the block is shared system-wide.
        std::atomic_ref<uint32_t>(context.shared->Caps().monitorRegistered).store(0);
        bookkeeping.monitor = false;
    }
    bookkeeping.trigger.UnloadLibrary();
}

void ReaderOpenAttempted(ReaderContext &context)
{
    Announce(*context.shared, MonitorEvent::Statistics);
    Announce(*context.shared, MonitorEvent::Capabilities);
}

void ReaderClosing(ReaderContext &context)
{
    (void)context.bookkeeping->trigger.Stop();
}

void ReaderClosed(ReaderContext &context)
{
    Announce(*context.shared, MonitorEvent::Capabilities);
}

} // namespace rfidlink::legacy
