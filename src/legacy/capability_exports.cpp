// The capability calls of the older function set.
#include "legacy/capability_effects.h"
#include "legacy/entry_frame.h"

#include <algorithm>
#include <cstring>

using namespace rfidlink::legacy;

namespace {

// Runs `operation` on the handle's context under its handle lock.
template <typename Operation> RFID_STATUS WithHandle(RFID_HANDLE32 handle, Operation &&operation)
{
    // Asks for no open reader. Effects that talk to the reader test readerOpen themselves in
    // ApplyCap() and its helper.
    return InFrame(
        handle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS { return operation(frame.context()); },
        RFID_NOMEM_ERROR);
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_GetCaps(RFID_HANDLE32 hHandle, RFID_CAPS_BLOCK *pCaps)
{
    // The handle is tested before the pointer, so a bad handle together with a null pointer
    // reports the handle.
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    if (pCaps == nullptr)
        return RFID_PARAM_ERROR;
    // The handle lock keeps the handle's attachment while the block is copied.
    return WithHandle(hHandle, [&](ReaderContext &context) {
        // If the monitor lock is not obtained the caller gets RFID_ENGINE_BUSY and pCaps is left
        // untouched. No exit may be added between lock and unlock without releasing it.
        if (!context.shared->LockMonitor(500))
            return RFID_ENGINE_BUSY;
        std::memcpy(static_cast<void *>(pCaps), &context.shared->Caps(), sizeof *pCaps);
        context.shared->UnlockMonitor();
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_GetCapList(RFID_HANDLE32 hHandle, uint32_t *pIds, uint32_t *pCount)
{
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    if (pCount == nullptr)
        return RFID_PARAM_ERROR;
    // This is the size query: a null list or a count of 0 returns the needed count with success. A
    // smaller count above 0 is refused below and stays unchanged.
    if (pIds == nullptr || *pCount == 0) {
        *pCount = RFID_CAP_PLAIN_COUNT;
        return RFID_SUCCESS;
    }
    if (*pCount < RFID_CAP_PLAIN_COUNT)
        return RFID_BUFFER_TOO_SMALL;
    // The plain capabilities are numbered from 0 without gaps, so the list is simply the counter.
    // Extended ones are not listed. No context is used, hence no handle lock.
    for (uint32_t id = 0; id < RFID_CAP_PLAIN_COUNT; ++id)
        pIds[id] = id;
    *pCount = RFID_CAP_PLAIN_COUNT;
    return RFID_SUCCESS;
}

RFIDLINK_API RFID_STATUS RFID_GetCapInfo(RFID_HANDLE32 hHandle, uint32_t capId, CAP_INFO *pInfo)
{
    return WithHandle(hHandle, [&](ReaderContext &context) { return context.caps.Info(capId, pInfo); });
}

RFIDLINK_API RFID_STATUS RFID_GetCapCurrValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t *pCount,
                                              uint32_t bufferBytes, void *pBuffer)
{
    // *pCount goes in as the number of elements the buffer holds and comes out as the number
    // written. The width of an element follows from both sizes: 4 elements in 16 bytes are written
    // as 4 bytes each.
    return WithHandle(hHandle, [&](ReaderContext &context) {
        return context.caps.GetCurrent(capId, pCount, bufferBytes, pBuffer);
    });
}

RFIDLINK_API RFID_STATUS RFID_GetCapDfltValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t *pCount,
                                              uint32_t bufferBytes, void *pBuffer)
{
    // Takes its sizes as RFID_GetCapCurrValue() does, but the store refuses extended capabilities
    // here, as their defaults cannot be read.
    return WithHandle(hHandle, [&](ReaderContext &context) {
        return context.caps.GetDefault(capId, pCount, bufferBytes, pBuffer);
    });
}

RFIDLINK_API RFID_STATUS RFID_SetCapCurrValue(RFID_HANDLE32 hHandle, uint32_t capId, uint32_t count,
                                              uint32_t bufferBytes, const void *pBuffer)
{
    return WithHandle(hHandle, [&](ReaderContext &context) {
        // The effect follows only a successful write, and ApplyCap() takes the value from the
        // table. A failed antenna call does not change the status returned, which speaks for the
        // table alone.
        const RFID_STATUS status =
            context.caps.SetCurrent(capId, count, bufferBytes, pBuffer, CheckContext(context));
        if (status == RFID_SUCCESS)
            ApplyCap(context, capId);
        return status;
    });
}

RFIDLINK_API RFID_STATUS RFID_SetCapDfltValue(RFID_HANDLE32 hHandle, uint32_t capId)
{
    return WithHandle(hHandle, [&](ReaderContext &context) {
        // ResetToDefault() hands the id to the lookup unchanged, so a caller's internal flag would
        // count there. It is refused here to keep that access for the library's own calls.
        if ((capId & kInternalAccess) != 0)
            return RFID_CAP_NOT_SUPPORTED;
        const RFID_STATUS status = context.caps.ResetToDefault(capId);
        if (status == RFID_SUCCESS)
            ApplyCap(context, capId);
        return status;
    });
}

RFIDLINK_API RFID_STATUS RFID_SetCapDflts(RFID_HANDLE32 hHandle)
{
    return WithHandle(hHandle, [&](ReaderContext &context) {
        // The flag is added so that the reset is made with internal access. The loop changes the
        // table alone and applies no effects.
        for (const uint32_t id : AllCapIds())
            context.caps.ResetToDefault(id | kInternalAccess);
        context.shared->Caps().readerNumber = 0;
        // SetInternal() replaces the default as well as the current value, so a later reset of one
        // of these capabilities returns to the value given here.
        context.caps.SetInternal(RFID_WRITECAP_TAGTYPE, {4});
        SetAndApply(context, RFID_TAGCAP_LOCKCODE, {255});
        // Only index 4 is marked as supported. SetAndApply() also mirrors the list into the shared
        // block, where the remaining bytes become 0.
        SetAndApply(context, RFID_TAGCAP_SUPPORTED_TYPES, {0, 0, 0, 0, 1});
        context.caps.SetInternal(RFID_TAGCAP_C0_SINGULATION_FIELD, {2});
        return RFID_SUCCESS;
    });
}
