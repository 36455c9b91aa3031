// Calls of the older function set that this library does not carry out
// (inventory, tag lists and filters, bookkeeping, power, trigger, tag masks
// and tag access): each answers RFID_UNKNOWN_CMD_CODE and touches nothing.
#include <rfidlink/legacy.h>

namespace {
// One constant serves all the calls below, so they cannot drift apart in what they answer. It has
// internal linkage through the unnamed namespace and is not visible outside this source.
constexpr RFID_STATUS kNotAvailable = RFID_UNKNOWN_CMD_CODE;
} // namespace

// The list is neither filled nor emptied. A caller that reuses a list from an earlier call still
// finds the old entries in it, so the status has to be tested before the list is read.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventory(RFID_HANDLE32, TAG_LIST *, BOOL)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryScroll(RFID_HANDLE32, TAG_LIST *, BOOL)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryParamList(RFID_HANDLE32, TAG_LIST *, BOOL, uint8_t, uint8_t,
                                                        uint8_t, uint8_t, uint8_t, uint8_t, uint8_t)
{
    return kNotAvailable;
}
// The count and the array are not compared or read, so a count of 4 with a null array is answered
// like any other input.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryArray(RFID_HANDLE32, TAG_LIST *, BOOL, uint32_t,
                                                    const uint8_t *)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryEX(RFID_HANDLE32, TAG_LIST_EX *, BOOL)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_GetTagList(RFID_HANDLE32, TAG_LIST *)
{
    return kNotAvailable;
}
// The answer does not depend on whether a tag was seen: it means that the call is not available,
// not that there is no tag.
RFIDLINK_API RFID_STATUS RFID_GetTagID(RFID_HANDLE32, TAG_ID *)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_GetTagIDEX(RFID_HANDLE32, TAG_ENTRY *)
{
    return kNotAvailable;
}
// No filter is recorded, and neither the name nor the mask bytes are read or copied. The caller
// keeps ownership of both and may free them at once, and the callback is never called on account
// of this call.
RFIDLINK_API RFID_STATUS RFID_TagFilterAdd(RFID_HANDLE32, const WCHAR *, uint32_t, uint32_t, const uint8_t *,
                                           uint32_t, TAG_FILTER_CALLBACK)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_TagFilterAddEX(RFID_HANDLE32, const WCHAR *, uint32_t, uint32_t,
                                             const uint8_t *, uint32_t, TAG_FILTER_CALLBACK_EX)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_TagFilterRemove(RFID_HANDLE32, uint32_t, uint32_t, const uint8_t *, uint32_t)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_TagFilterRemoveByName(RFID_HANDLE32, const WCHAR *)
{
    return kNotAvailable;
}
// There is no list behind this call, so repeating it or calling it before a filter was added makes
// no difference to the answer.
RFIDLINK_API RFID_STATUS RFID_TagFilterListFlush(RFID_HANDLE32)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_GetStats(RFID_HANDLE32, RFID_STATS_BLOCK *)
{
    return kNotAvailable;
}
// No counter is reset here. Code that measures a difference must not take this call as its
// starting point.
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
// The byte is left unwritten, so an uninitialised variable stays uninitialised after the call.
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
// No restart is begun, so a caller has no reason to wait or to reconnect after this answer.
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
RFIDLINK_API RFID_STATUS RFID_FlashFirmware(RFID_HANDLE32, const WCHAR *)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_FlashFirmwareStop(RFID_HANDLE32)
{
    return kNotAvailable;
}
// The first parameter is where a handle would be returned, the second is the handle passed in.
// Only the status comes back, so there is no registration to undo later.
RFIDLINK_API RFID_STATUS RFID_EnableTriggerMessage(RFID_HANDLE32 *, RFID_HANDLE32, BOOL, RFID_WINDOW,
                                                   uint32_t, uint32_t)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_EnableTriggerCallback(RFID_HANDLE32 *, RFID_HANDLE32, BOOL,
                                                    RFID_TRIGGER_CALLBACK, uint32_t)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_SetTagMaskEX(RFID_HANDLE32, const TAG_MASK_EX *)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_SetTagMask(RFID_HANDLE32, const TAG_MASK *)
{
    return kNotAvailable;
}
// The mask structure is not cleared either, so its contents after the call say nothing about the
// reader.
RFIDLINK_API RFID_STATUS RFID_GetTagMaskEX(RFID_HANDLE32, TAG_MASK_EX *)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_GetTagMask(RFID_HANDLE32, TAG_MASK *)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_RemoveTagMaskEX(RFID_HANDLE32)
{
    return kNotAvailable;
}
// The data bytes are not read, and neither length nor password values are checked, so this status
// tells nothing about whether the arguments were valid.
RFIDLINK_API RFID_STATUS RFID_ProgramTags(RFID_HANDLE32, const uint8_t *, uint32_t, uint32_t, uint8_t)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_LockTag(RFID_HANDLE32, uint32_t, uint32_t, uint8_t, BOOL)
{
    return kNotAvailable;
}
RFIDLINK_API RFID_STATUS RFID_KillTag(RFID_HANDLE32, const void *, uint32_t, uint32_t, uint8_t, BOOL)
{
    return kNotAvailable;
}
// This one takes no handle at all, so its answer cannot depend on a reader. The void parameter
// list is part of the exported signature that callers compile against.
RFIDLINK_API RFID_STATUS RFID_EraseTag(void)
{
    return kNotAvailable;
}
