// Window messages of the older function set, delivered to the callback the
// application installs.
#include <rfidlink/legacy.h>

RFIDLINK_API void RFID_SetWindowMessageCallback(RFID_WINDOW_MESSAGE_CALLBACK callback)
{
    (void)callback;
}
