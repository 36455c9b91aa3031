// Window messages of the older function set. There are no windows here: a
// message goes to the callback the application installed with
// RFID_SetWindowMessageCallback, and is dropped without one.
#pragma once

#include <rfidlink/legacy.h>

#include <cstdint>

namespace rfidlink::legacy {

// Delivers one message (from any thread); false when no callback is installed.
bool PostWindowMessage(RFID_WINDOW window, uint32_t message, uintptr_t wParam, uintptr_t lParam);

} // namespace rfidlink::legacy
