// The operation exports: inventory, tag locating, NXP EAS scan and portal
// directionality start and stop, and the tag purge. Each start is one
// PerformOperation of the reader with the records its operation takes.
#include "api/export_frame.h"

#include <rfidlink/operation.h>
#include <rfidlink/status.h>

namespace rfidlink::api {

namespace {

using llrp::Operation;

// The start exports put the caller's records into an OperationRequest, and Perform spreads it over
// the arguments of the reader's PerformOperation; the stop exports need just the operation's
// number and share Stop. Both ways run inside ReaderExport, which turns the handle into a
// ReaderCall for the lambda. A start and its stop must name the same Operation value, which this
// conversion turns into the plain integer the reader's methods take. Nothing is kept here between
// a start and its stop.
constexpr uint32_t Type(Operation operation)
{
    return static_cast<uint32_t>(operation);
}

// The records of one PerformOperation; what an export leaves out is NULL.
struct OperationRequest {
    // The exports fill this record with designated initializers, which C++ accepts only in
    // declaration order. Moving a field therefore breaks the calls that name it together with a
    // field it has passed.
    const uint8_t *tagId = nullptr;
    uint32_t tagIdLength = 0;
    const POST_FILTER *postFilter = nullptr;
    const ANTENNA_INFO *antennaInfo = nullptr;
    // Not const like its neighbours, because PerformOperation is handed the caller's own trigger
    // record through a plain pointer.
    TRIGGER_INFO *triggerInfo = nullptr;
    const PORTAL_DIRECTIONALITY_PARAMS *portal = nullptr;
};

RFID_STATUS Perform(ReaderCall &call, Operation operation, const OperationRequest &request)
{
    // The request has no field for the fifth argument, so it goes as NULL for every operation
    // started here. A field the export left out arrives as NULL too, or as 0 for the tag ID
    // length.
    return call.reader.PerformOperation(Type(operation), request.tagId, request.tagIdLength,
                                        request.postFilter, nullptr, request.antennaInfo, request.triggerInfo,
                                        request.portal);
}

// Takes the call site as an argument so that it carries the name of the export that was called,
// not the name of this helper.
RFID_STATUS Stop(log::CallSite site, RFID_HANDLE32 handle, Operation operation)
{
    return ReaderExport(site, handle,
                        [&](ReaderCall &call) { return call.reader.StopOperation(Type(operation)); });
}

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;
using api::OperationRequest;
using api::ReaderCall;
using api::ReaderExport;
using llrp::Operation;

extern "C" {

RFIDLINK_API RFID_STATUS RFID_PerformInventory(RFID_HANDLE32 hReader, POST_FILTER *pPostFilter,
                                               ANTENNA_INFO *pAntennaInfo, TRIGGER_INFO *pTriggerInfo)
{
    return ReaderExport(RFIDLINK_SITE("RFID_PerformInventory"), hReader, [&](ReaderCall &call) {
        // The three records are passed on without a NULL check here, so a pointer the caller left
        // NULL reaches the reader exactly like a field that was never set.
        return api::Perform(
            call, Operation::Inventory,
            {.postFilter = pPostFilter, .antennaInfo = pAntennaInfo, .triggerInfo = pTriggerInfo});
    });
}

RFIDLINK_API RFID_STATUS RFID_StopInventory(RFID_HANDLE32 hReader)
{
    return api::Stop(RFIDLINK_SITE("RFID_StopInventory"), hReader, Operation::Inventory);
}

RFIDLINK_API RFID_STATUS RFID_PerformTagLocationing(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                    uint32_t tagIDLength, ANTENNA_INFO *pAntennaInfo)
{
    // Locating needs one given tag, so length and pointer are both conditions. The operation takes
    // no trigger from the caller: triggerInfo keeps its NULL default.
    return ReaderExport(
        RFIDLINK_SITE("RFID_PerformTagLocationing"), hReader,
        {{tagIDLength != 0, "tagIDLength cannot be zero"}, {pTagID != nullptr, "pTagID cannot be NULL"}},
        [&](ReaderCall &call) {
            return api::Perform(call, Operation::TagLocating,
                                {.tagId = pTagID, .tagIdLength = tagIDLength, .antennaInfo = pAntennaInfo});
        });
}

RFIDLINK_API RFID_STATUS RFID_StopTagLocationing(RFID_HANDLE32 hReader)
{
    return api::Stop(RFIDLINK_SITE("RFID_StopTagLocationing"), hReader, Operation::TagLocating);
}

RFIDLINK_API RFID_STATUS RFID_PerformNXPEASScan(RFID_HANDLE32 hReader, ANTENNA_INFO *pAntennaInfo,
                                                TRIGGER_INFO *pTriggerInfo)
{
    return ReaderExport(RFIDLINK_SITE("RFID_PerformNXPEASScan"), hReader, [&](ReaderCall &call) {
        return api::Perform(call, Operation::NxpEasScan,
                            {.antennaInfo = pAntennaInfo, .triggerInfo = pTriggerInfo});
    });
}

RFIDLINK_API RFID_STATUS RFID_StopNXPEASScan(RFID_HANDLE32 hReader)
{
    return api::Stop(RFIDLINK_SITE("RFID_StopNXPEASScan"), hReader, Operation::NxpEasScan);
}

RFIDLINK_API RFID_STATUS RFID_PerformPortalDirectionality(
    RFID_HANDLE32 hReader, PORTAL_DIRECTIONALITY_PARAMS *lpPortalDirectionalityParams,
    TRIGGER_INFO *pTriggerInfo)
{
    // The order of the two tests matters: pSources is read only once the record itself is known
    // not to be NULL. A record without sources counts as not given and gets the same message as a
    // missing one.
    const bool given =
        lpPortalDirectionalityParams != nullptr && lpPortalDirectionalityParams->pSources != nullptr;
    return ReaderExport(
        RFIDLINK_SITE("RFID_PerformPortalDirectionality"), hReader,
        {{given, "lpPortalDirectionalityParams cannot be zero"}}, [&](ReaderCall &call) {
            // Tested inside the lambda because the capabilities belong to the reader, which is
            // known only after the handle has been looked up. A reader without the feature is
            // refused before PerformOperation sees the request.
            if (!call.reader.Capabilities().portalDirectionalitySupported)
                return call.Refuse(RFID_API_FEATURE_NOT_SUPPORTED, "Portal directionality is not supported");
            return api::Perform(call, Operation::PortalDirectionality,
                                {.triggerInfo = pTriggerInfo, .portal = lpPortalDirectionalityParams});
        });
}

RFIDLINK_API RFID_STATUS RFID_StopPortalDirectionality(RFID_HANDLE32 hReader)
{
    return api::Stop(RFIDLINK_SITE("RFID_StopPortalDirectionality"), hReader,
                     Operation::PortalDirectionality);
}

RFIDLINK_API RFID_STATUS RFID_PurgeTags(RFID_HANDLE32 hReader)
{
    // Needs no records and names no operation, so it goes straight to the reader and returns its
    // status.
    return ReaderExport(RFIDLINK_SITE("RFID_PurgeTags"), hReader,
                        [&](ReaderCall &call) { return call.reader.PurgeTags(); });
}

} // extern "C"
