// The event and tag exports: event registration and event data, the tag
// storage settings, tag records and the tag fetch, the bulk tag transfer
// of companion components, and the prefilters that select the tags read. Every one runs in the reader frame
// except the tag fetches: RFID_GetReadTag, rfid_GetReadTags and rfid_DeallocateTags take no reader lock (the
// tag queue has its own), so that an application thread can drain tags while another thread's call holds
// the reader, and RFID_GetReadTag, called once per tag, writes no ENTER or EXIT line.
#include "api/export_frame.h"

#include <rfidlink/event_data.h>
#include <rfidlink/filters.h>
#include <rfidlink/rfidlink.h>
#include <rfidlink/status.h>
#include <rfidlink/tag_data.h>

namespace rfidlink::api {

namespace {

constexpr FrameOptions kTagDrainFrame{.lock = false, .trace = false};
constexpr FrameOptions kBulkTagFrame{.lock = false, .trace = true};

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;
using api::ReaderCall;
using api::ReaderExport;

extern "C" {

RFIDLINK_API RFID_STATUS RFID_RegisterEventNotification(RFID_HANDLE32 hReader, uint32_t eventType,
                                                        RFID_EVENT_HANDLE event)
{
    // Capturing by reference is sound here and in the exports below, because the frame runs the
    // operation before ReaderExport returns and does not keep it.
    return ReaderExport(RFIDLINK_SITE("RFID_RegisterEventNotification"), hReader, [&](ReaderCall &call) {
        return call.reader.RegisterEventNotification(eventType, event);
    });
}

RFIDLINK_API RFID_STATUS RFID_DeregisterEventNotification(RFID_HANDLE32 hReader, uint32_t eventType)
{
    return ReaderExport(RFIDLINK_SITE("RFID_DeregisterEventNotification"), hReader, [&](ReaderCall &call) {
        // Deregistering is a registration with a null event, so both exports end in the same
        // reader method.
        return call.reader.RegisterEventNotification(eventType, nullptr);
    });
}

RFIDLINK_API RFID_STATUS RFID_GetEventData(RFID_HANDLE32 hReader, uint32_t eventType, void *pEventData)
{
    // The check is evaluated before the handle lookup but applied after it, under the lock. An
    // unknown handle passed with a NULL pEventData therefore gives RFID_API_INVALID_HANDLE with
    // nothing recorded; a known one gives RFID_API_PARAM_ERROR, the default status of ParamCheck.
    return ReaderExport(RFIDLINK_SITE("RFID_GetEventData"), hReader,
                        {{pEventData != nullptr, "pEventData is NULL"}},
                        [&](ReaderCall &call) { return call.reader.GetEventData(eventType, pEventData); });
}

RFIDLINK_API RFID_STATUS RFID_GetTagStorageSettings(RFID_HANDLE32 hReader,
                                                    TAG_STORAGE_SETTINGS *pTagStorageSettings)
{
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetTagStorageSettings"), hReader,
        {{pTagStorageSettings != nullptr, "pTagStorageSettings is NULL"}},
        [&](ReaderCall &call) { return call.reader.GetTagStorageSettings(pTagStorageSettings); });
}

RFIDLINK_API RFID_STATUS RFID_SetTagStorageSettings(RFID_HANDLE32 hReader,
                                                    TAG_STORAGE_SETTINGS *pTagStorageSettings)
{
    return ReaderExport(
        RFIDLINK_SITE("RFID_SetTagStorageSettings"), hReader,
        {{pTagStorageSettings != nullptr, "pTagStorageSettings is NULL"}},
        [&](ReaderCall &call) { return call.reader.SetTagStorageSettings(pTagStorageSettings); });
}

RFIDLINK_API TAG_DATA *RFID_AllocateTag(RFID_HANDLE32 hReader)
{
    // Stays null when the frame never reaches the operation, as with an unknown or disconnecting
    // handle, so the caller gets NULL then too.
    TAG_DATA *tag = nullptr;
    // The export answers with the record, not a status: a failed allocation
    // is in the last-error record and the EXIT line shows success.
    ReaderExport(RFIDLINK_SITE("RFID_AllocateTag"), hReader, [&](ReaderCall &call) {
        // Clears whatever a failed call may have left in the pointer, so that a failure comes back
        // as NULL.
        if (call.reader.AllocateTag(&tag) != RFID_API_SUCCESS)
            tag = nullptr;
        return RFID_API_SUCCESS;
    });
    return tag;
}

RFIDLINK_API RFID_STATUS RFID_DeallocateTag(RFID_HANDLE32 hReader, TAG_DATA *pTagData)
{
    // No check on pTagData: a NULL reaches the reader's DeallocateTag, and its answer is the
    // status returned.
    return ReaderExport(RFIDLINK_SITE("RFID_DeallocateTag"), hReader,
                        [&](ReaderCall &call) { return call.reader.DeallocateTag(pTagData); });
}

RFIDLINK_API RFID_STATUS RFID_GetReadTag(RFID_HANDLE32 hReader, TAG_DATA *lpTagData)
{
    // The same reader method as RFID_GetEventData, with the event type fixed, but entered without
    // the reader lock, so it can run beside a call that holds it. A disconnect may begin right
    // after the closing test; the reference held in ReaderExport keeps the reader object alive
    // until this call returns.
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetReadTag"), hReader, {{lpTagData != nullptr, "lpTagData is NULL"}},
        [&](ReaderCall &call) { return call.reader.GetEventData(TAG_READ_EVENT, lpTagData); },
        api::kTagDrainFrame);
}

RFIDLINK_API RFID_STATUS rfid_GetReadTags(RFID_HANDLE32 hReader, uint32_t tagCountRequested,
                                          TAG_DATA **lpTagDataArray, uint32_t *tagCountReturned)
{
    return ReaderExport(
        RFIDLINK_SITE("rfid_GetReadTags"), hReader,
        {{tagCountRequested != 0, "tagCountRequested is 0"},
         {tagCountReturned != nullptr, "tagCountReturned is NULL"},
         {lpTagDataArray != nullptr, "lpTagDataArray is NULL"}},
        [&](ReaderCall &call) {
            return call.reader.GetReadTags(tagCountRequested, lpTagDataArray, tagCountReturned);
        },
        api::kBulkTagFrame);
}

RFIDLINK_API RFID_STATUS rfid_DeallocateTags(RFID_HANDLE32 hReader, TAG_DATA **lpTagDataArray,
                                             uint32_t tagCount)
{
    return ReaderExport(
        RFIDLINK_SITE("rfid_DeallocateTags"), hReader,
        {{tagCount != 0, "tagCount is 0"}, {lpTagDataArray != nullptr, "lpTagDataArray is NULL"}},
        [&](ReaderCall &call) { return call.reader.DeallocateTags(lpTagDataArray, tagCount); },
        api::kBulkTagFrame);
}

RFIDLINK_API RFID_STATUS RFID_AddPreFilter(RFID_HANDLE32 hReader, uint16_t antennaID, PRE_FILTER *pPreFilter,
                                           uint32_t *pFilterIndex)
{
    // The whole list is built before the frame looks at it, so the second check must guard against
    // a NULL pPreFilter itself; it passes then, and the first check reports the error. A pattern
    // is required just when it has bits: a bit count of 16 with a NULL pTagPattern fails, a bit
    // count of 0 passes.
    return ReaderExport(
        RFIDLINK_SITE("RFID_AddPreFilter"), hReader,
        {{pPreFilter != nullptr, "PreFilter is NULL"},
         {pPreFilter == nullptr || pPreFilter->tagPatternBitCount == 0 || pPreFilter->pTagPattern != nullptr,
          "pTagPattern is NULL"},
         {pFilterIndex != nullptr, "pFilterIndex is NULL"}},
        [&](ReaderCall &call) { return call.reader.AddPreFilter(antennaID, pPreFilter, pFilterIndex); });
}

RFIDLINK_API RFID_STATUS RFID_DeletePreFilter(RFID_HANDLE32 hReader, uint16_t antennaID, uint32_t filterIndex)
{
    return ReaderExport(RFIDLINK_SITE("RFID_DeletePreFilter"), hReader, [&](ReaderCall &call) {
        return call.reader.DeletePreFilter(antennaID, filterIndex);
    });
}

} // extern "C"
