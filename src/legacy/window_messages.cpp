// Window messages of the older function set, delivered to the callback the
// application installs.
#include "legacy/window_messages.h"

#include <atomic>

namespace {

std::atomic<RFID_WINDOW_MESSAGE_CALLBACK> g_callback{nullptr};

} // namespace

RFIDLINK_API void RFID_SetWindowMessageCallback(RFID_WINDOW_MESSAGE_CALLBACK callback)
{
    g_callback.store(callback);
}

namespace rfidlink::legacy {

bool PostWindowMessage(RFID_WINDOW window, uint32_t message, uintptr_t wParam, uintptr_t lParam)
{
    const RFID_WINDOW_MESSAGE_CALLBACK callback = g_callback.load();
    if (callback == nullptr)
        return false;
    callback(window, message, wParam, lParam);
    return true;
}

} // namespace rfidlink::legacy
