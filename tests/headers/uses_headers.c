/* Compiled after one public header is force-included: it must stand alone. */
#include "rfidlink/rfidlink.h"

#include <string.h>

int main(void)
{
    SYSTEMTIME time;
    WCHAR text[MAX_PATH];
    RFID_STATUS status = RFID_API_SUCCESS;
    RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    TRIGGER_INFO trigger;
    memset(&trigger, 0, sizeof trigger);
    trigger.startTrigger.type = START_TRIGGER_TYPE_GPI;
    trigger.startTrigger.gpi.port = 1;
    trigger.stopTrigger.duration = 500;
    memset(&time, 0, sizeof time);
    memset(text, 0, sizeof text);
    (void)event;
    return (int)status;
}
