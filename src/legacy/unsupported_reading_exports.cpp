// Calls of the older function set for reading, tag lists, filters, tag
// masks and tag access not carried out yet: each answers
// RFID_UNKNOWN_CMD_CODE and touches nothing.
#include <rfidlink/legacy.h>

namespace {
// The single place that sets what the calls below answer. A call that gains a real body stops
// using it, while the others keep the common status.
constexpr RFID_STATUS kNotAvailable = RFID_UNKNOWN_CMD_CODE;
} // namespace

// With unnamed parameters there is no check of the handle or the list, so null in either place is
// answered normally. The entries and any count in the list stay as the caller left them.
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

// Nothing is stored in the caller's structure, so it must be treated as unset unless the caller
// filled it beforehand.
RFIDLINK_API RFID_STATUS RFID_GetTagID(RFID_HANDLE32, TAG_ID *)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_GetTagIDEX(RFID_HANDLE32, TAG_ENTRY *)
{
    return kNotAvailable;
}

// The name, the mask bytes and the callback are not retained, so none of them has to outlive the
// call. A later removal by name therefore has nothing from here to find.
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

RFIDLINK_API RFID_STATUS RFID_TagFilterListFlush(RFID_HANDLE32)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_SetTagMaskEX(RFID_HANDLE32, const TAG_MASK_EX *)
{
    return kNotAvailable;
}

// The mask is not remembered, so a later get call cannot hand it back.
RFIDLINK_API RFID_STATUS RFID_SetTagMask(RFID_HANDLE32, const TAG_MASK *)
{
    return kNotAvailable;
}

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

// No tag memory is written and the buffer is not read, which makes repeating the call harmless.
RFIDLINK_API RFID_STATUS RFID_ProgramTags(RFID_HANDLE32, const uint8_t *, uint32_t, uint32_t, uint8_t)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_LockTag(RFID_HANDLE32, uint32_t, uint32_t, uint8_t, BOOL)
{
    return kNotAvailable;
}

// The untyped pointer is never dereferenced, so its size and alignment do not matter here.
RFIDLINK_API RFID_STATUS RFID_KillTag(RFID_HANDLE32, const void *, uint32_t, uint32_t, uint8_t, BOOL)
{
    return kNotAvailable;
}

RFIDLINK_API RFID_STATUS RFID_EraseTag(void)
{
    return kNotAvailable;
}
