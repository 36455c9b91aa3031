// The access sequence exports: editing the sequence, running it on every
// matching tag, stopping it, and the counts of its last run.
#include "api/export_frame.h"

#include <rfidlink/tag_access.h>

using namespace rfidlink;
using api::ReaderCall;
using api::ReaderExport;

namespace {

// Each export here passes its arguments to one operation of the reader object through ReaderExport
// and returns the status that comes back. No sequence state is kept in this file, so the order of
// initialising, adding, performing and deinitialising is not checked here but left to the reader.
// Performing and stopping share this one operation code, cast once to a plain number, so that a
// stop names the same operation the perform started.
constexpr uint32_t kAccessSequence = static_cast<uint32_t>(llrp::Operation::Access);

} // namespace

extern "C" {

RFIDLINK_API RFID_STATUS RFID_InitializeAccessSequence(RFID_HANDLE32 hReader)
{
    return ReaderExport(RFIDLINK_SITE("RFID_InitializeAccessSequence"), hReader,
                        [](ReaderCall &call) { return call.reader.InitializeAccessSequence(); });
}

RFIDLINK_API RFID_STATUS RFID_AddOperationToAccessSequence(RFID_HANDLE32 hReader,
                                                           ACCESS_SEQUENCE_OPERATION *lpOpCodeParams,
                                                           uint32_t *pOpCodeIndex)
{
    // The lambda relies on the second check: its trace reads *pOpCodeIndex, so without that check
    // a NULL would be dereferenced here.
    return ReaderExport(RFIDLINK_SITE("RFID_AddOperationToAccessSequence"), hReader,
                        {{lpOpCodeParams != nullptr, "lpOpCodeParams is NULL"},
                         {pOpCodeIndex != nullptr, "pOpCodeIndex is NULL"}},
                        [&](ReaderCall &call) {
                            const RFID_STATUS status =
                                call.reader.AddOperationToAccessSequence(lpOpCodeParams, pOpCodeIndex);
                            // Written whatever the add gave, with the index as it stands.
                            RFIDLINK_TRACE_INFO(call.reader.Errors(), "RFID_AddOperationToAccessSequence",
                                                "Added OpIndex:%d", *pOpCodeIndex);
                            return status;
                        });
}

RFIDLINK_API RFID_STATUS RFID_DeleteOperationFromAccessSequence(RFID_HANDLE32 hReader, uint32_t opCodeIndex)
{
    // The index goes by value and without a range check at this level, so an index that matches no
    // operation is for the reader to answer.
    return ReaderExport(
        RFIDLINK_SITE("RFID_DeleteOperationFromAccessSequence"), hReader,
        [&](ReaderCall &call) { return call.reader.DeleteOperationFromAccessSequence(opCodeIndex); });
}

RFIDLINK_API RFID_STATUS RFID_DeinitializeAccessSequence(RFID_HANDLE32 hReader)
{
    return ReaderExport(RFIDLINK_SITE("RFID_DeinitializeAccessSequence"), hReader,
                        [](ReaderCall &call) { return call.reader.DeinitializeAccessSequence(); });
}

RFIDLINK_API RFID_STATUS RFID_PerformAccessSequence(RFID_HANDLE32 hReader, ACCESS_FILTER *lpAccessFilter,
                                                    ANTENNA_INFO *lpAntennaInfo, TRIGGER_INFO *lpTriggerInfo)
{
    return ReaderExport(RFIDLINK_SITE("RFID_PerformAccessSequence"), hReader, [&](ReaderCall &call) {
        // The export has no caller value for the two nullptrs and the 0 after the code, nor for
        // the last nullptr. The filter, antenna and trigger pointers have no check list, so a NULL
        // in one of them reaches PerformOperation as it is.
        return call.reader.PerformOperation(kAccessSequence, nullptr, 0, nullptr, lpAccessFilter,
                                            lpAntennaInfo, lpTriggerInfo, nullptr);
    });
}

RFIDLINK_API RFID_STATUS RFID_StopAccessSequence(RFID_HANDLE32 hReader)
{
    return ReaderExport(RFIDLINK_SITE("RFID_StopAccessSequence"), hReader,
                        [](ReaderCall &call) { return call.reader.StopOperation(kAccessSequence); });
}

RFIDLINK_API RFID_STATUS RFID_GetLastAccessResult(RFID_HANDLE32 hReader, uint32_t *pSuccessCount,
                                                  uint32_t *pFailureCount)
{
    // One condition covers both pointers, so the message cannot tell which of the two was NULL.
    return ReaderExport(
        RFIDLINK_SITE("RFID_GetLastAccessResult"), hReader,
        {{pSuccessCount != nullptr && pFailureCount != nullptr, "pSuccessCount or pFailureCount is NULL"}},
        [&](ReaderCall &call) {
            // The status is held back rather than returned at once, because the trace has to read
            // the counts after the call has had its chance to write them.
            const RFID_STATUS status = call.reader.GetLastAccessResult(pSuccessCount, pFailureCount);
            RFIDLINK_TRACE_INFO(call.reader.Errors(), "RFID_GetLastAccessResult", "Success:%d, Failed:%d",
                                *pSuccessCount, *pFailureCount);
            return status;
        });
}

} // extern "C"
