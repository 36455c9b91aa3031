/* A program an application developer would write against the installed library. */
#include <rfidlink/rfidlink.h>

#include <stdio.h>

int main(void)
{
    RFID_EVENT_HANDLE event = RFID_CreateEvent(TRUE, FALSE);
    if (event == NULL || !RFID_SetEvent(event) || RFID_WaitForEvent(event, 0) != RFID_WAIT_OBJECT_0) {
        fputs("event objects do not work\n", stderr);
        return 1;
    }
    RFID_CloseEvent(event);
    puts("ok");
    return 0;
}
