// The monitor registration and the window messages an application names
// for transmit, receive and status.
#include "legacy/entry_frame.h"
#include "legacy/handle_bookkeeping.h"
#include "legacy/monitor_signals.h"

#include <atomic>

using namespace rfidlink::legacy;

namespace {

constexpr std::chrono::milliseconds kMonitorHandleWait{1500};

RFID_STATUS KeepMessage(RFID_HANDLE32 handle, WindowMessageTarget HandleBookkeeping::*target,
                        RFID_WINDOW window, uint32_t message)
{
    return InFrame(handle, OpenCheck::MustBeOpen, [&](EntryFrame &frame) -> RFID_STATUS {
        (*frame.context().bookkeeping).*target = {window, message};
        return RFID_SUCCESS;
    });
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_RegisterMonitorEvent(RFID_HANDLE32 hHandle, RFID_HANDLE32 *phMonitor)
{
    if (phMonitor == nullptr)
        return RFID_PARAM_ERROR;
    try {
        EntryFrame frame(hHandle, OpenCheck::None, kMonitorHandleWait);
        if (frame.status() != RFID_SUCCESS)
            return frame.status();
        ReaderContext &context = frame.context();
        // One monitor in the whole system: the flag is taken, never just tested.
        uint32_t none = 0;
        if (!std::atomic_ref<uint32_t>(context.shared->Caps().monitorRegistered)
                 .compare_exchange_strong(none, 1))
            return RFID_ENGINE_BUSY;
        context.bookkeeping->monitor = true;
        // Still under the handle lock: RFID_Close cannot take the blocks away meanwhile.
        Announce(*context.shared, MonitorEvent::Statistics);
        Announce(*context.shared, MonitorEvent::Capabilities);
        *phMonitor = hHandle;
        return RFID_SUCCESS;
    } catch (...) {
        return RFID_UNKNOWN_ERROR;
    }
}

RFIDLINK_API RFID_STATUS RFID_SetTXMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message)
{
    return KeepMessage(hHandle, &HandleBookkeeping::txMessage, window, message);
}

RFIDLINK_API RFID_STATUS RFID_SetRXMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message)
{
    return KeepMessage(hHandle, &HandleBookkeeping::rxMessage, window, message);
}

RFIDLINK_API RFID_STATUS RFID_SetStatusMessage(RFID_HANDLE32 hHandle, RFID_WINDOW window, uint32_t message)
{
    return KeepMessage(hHandle, &HandleBookkeeping::statusMessage, window, message);
}
