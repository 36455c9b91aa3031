/* Compiled after one public header is force-included: it must stand alone. */
#include "rfidlink/rfidlink.h"

int main(void)
{
    SYSTEMTIME time = {0};
    RFID_STATUS status = RFID_API_SUCCESS;
    RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    WCHAR text[MAX_PATH] = {0};
    (void)time;
    (void)text;
    (void)event;
    return (int)status;
}
