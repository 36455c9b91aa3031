// Calls of the older function set for bookkeeping, statistics, power and
// the trigger not carried out yet: each answers RFID_UNKNOWN_CMD_CODE and
// touches nothing.
#include <rfidlink/legacy.h>

namespace {
// The functions below all return this one constant, so a change here changes the answer of the
// whole set. The unnamed namespace keeps it private to this source, which lets other sources
// define the same name.
constexpr RFID_STATUS kNotAvailable = RFID_UNKNOWN_CMD_CODE;
} // namespace

// The parameters are unnamed, so the body cannot read them: a null handle gets the same answer as
// an open one, and the caller's block keeps what it held before the call.
RFIDLINK_API RFID_STATUS RFID_GetStats(RFID_HANDLE32, RFID_STATS_BLOCK *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_ClearStats(RFID_HANDLE32)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_GetDutyCycleStats(RFID_HANDLE32, uint32_t *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_RegisterMonitorEvent(RFID_HANDLE32, RFID_HANDLE32 *)
{
    return kNotAvailable;
}

// The window and the message number are not kept, so no later message can follow from this call.
RFIDLINK_API RFID_STATUS RFID_SetTXMessage(RFID_HANDLE32, RFID_WINDOW, uint32_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetRXMessage(RFID_HANDLE32, RFID_WINDOW, uint32_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetStatusMessage(RFID_HANDLE32, RFID_WINDOW, uint32_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_GetPowerState(RFID_HANDLE32, uint8_t *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetPowerState(RFID_HANDLE32, uint32_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetRFPowerState(RFID_HANDLE32)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_GetRFPowerState(RFID_HANDLE32, uint32_t *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_GetReaderNumber(RFID_HANDLE32, uint32_t *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetReaderNumber(RFID_HANDLE32)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_Reboot(RFID_HANDLE32)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_GetRFAttenuation(RFID_HANDLE32, uint8_t *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetRFAttenuation(RFID_HANDLE32, uint8_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SelectTxChannel(RFID_HANDLE32, uint8_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetGPIDetection(RFID_HANDLE32, RFID_EVENT_HANDLE, uint32_t)
{
    return kNotAvailable;
}

// The string is never read, so a null or wrong path gives the same status as a good one.
RFIDLINK_API RFID_STATUS RFID_FlashFirmware(RFID_HANDLE32, const WCHAR *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_FlashFirmwareStop(RFID_HANDLE32)
{
    return kNotAvailable;
}

// Nothing is written through the first pointer. A caller must test the status before using that
// handle, because it still holds its earlier value.
RFIDLINK_API RFID_STATUS RFID_EnableTriggerMessage(RFID_HANDLE32 *, RFID_HANDLE32, BOOL, RFID_WINDOW,
                                                   uint32_t, uint32_t)
{
    return kNotAvailable;
}

// The callback is not stored, so its code may be unloaded after this call.
RFIDLINK_API RFID_STATUS RFID_EnableTriggerCallback(RFID_HANDLE32 *, RFID_HANDLE32, BOOL,
                                                    RFID_TRIGGER_CALLBACK, uint32_t)
{
    return kNotAvailable;
}
