/* Compiled after one public header is force-included: it must stand alone. */
#include "rfidlink/rfidlink.h"

#include <string.h>

int main(void)
{
    SYSTEMTIME time;
    WCHAR text[MAX_PATH];
    RFID_STATUS status = RFID_API_SUCCESS;
    RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    memset(&time, 0, sizeof time);
    memset(text, 0, sizeof text);
    (void)event;
    return (int)status;
}
