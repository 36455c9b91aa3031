// The exports that take either a reader or a reader-management handle: the
// last-error record (wide and narrow) and the trace level. Readers are
// looked up first, then management handlers.
#include "api/export_frame.h"
#include "api/reader_registry.h"

#include <rfidlink/error_info.h>
#include <rfidlink/status.h>

namespace rfidlink::api {

namespace {

// Runs `onReader` in the frame of the reader of `handle`, or `onHandler` in
// the frame of the management handler; RFID_API_INVALID_HANDLE for neither.
// `precheck` runs after the lookup and before the frame (no trace, nothing recorded).
template <class Precheck, class OnReader, class OnHandler>
RFID_STATUS EitherHandle(log::CallSite site, RFID_HANDLE32 handle, Precheck &&precheck, OnReader &&onReader,
                         OnHandler &&onHandler)
{
    if (ReaderRef entry = Registry().LookupReader(handle, false)) {
        if (RFID_STATUS status = precheck(); status != RFID_API_SUCCESS)
            return status;
        return ExportFrame(
            entry->reader, site, {}, [&] { return !entry->closing.load(); }, {},
            [&] { return onReader(entry->reader); });
    }
    if (RmHandlerRef entry = Registry().LookupRmHandler(handle)) {
        if (RFID_STATUS status = precheck(); status != RFID_API_SUCCESS)
            return status;
        // A handler lives until its logout removed it; the frame holds it meanwhile.
        return ExportFrame(
            *entry->handler, site, {}, [] { return true; }, {}, [&] { return onHandler(*entry->handler); });
    }
    return RFID_API_INVALID_HANDLE;
}

RFID_STATUS LastErrorInfo(log::CallSite site, RFID_HANDLE32 handle, ERROR_INFO *out)
{
    return EitherHandle(
        site, handle, [&] { return out != nullptr ? RFID_API_SUCCESS : RFID_API_PARAM_ERROR; },
        [&](core::CGenericReader &reader) { return reader.GetLastErrorInfo(out); },
        [&](RmHandler &handler) {
            handler.Errors().GetLastErrorInfo(*out);
            return RFID_API_SUCCESS;
        });
}

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;

extern "C" {

RFIDLINK_API RFID_STATUS RFID_GetLastErrorInfoW(RFID_HANDLE32 handle, ERROR_INFO *errorInfo)
{
    return api::detail::Guarded(
        [&] { return api::LastErrorInfo(RFIDLINK_SITE("RFID_GetLastErrorInfoW"), handle, errorInfo); });
}

RFIDLINK_API RFID_STATUS RFID_GetLastErrorInfoA(RFID_HANDLE32 handle, ERROR_INFOA *errorInfo)
{
    return api::detail::Guarded([&] {
        // Checked here so that an unknown handle still gives 6 before a NULL record gives 2.
        ERROR_INFO wide{};
        const RFID_STATUS status = api::LastErrorInfo(RFIDLINK_SITE("RFID_GetLastErrorInfoA"), handle,
                                                      errorInfo != nullptr ? &wide : nullptr);
        if (status == RFID_API_SUCCESS)
            log::ToNarrow(wide, *errorInfo);
        return status;
    });
}

RFIDLINK_API RFID_STATUS RFID_SetTraceLevel(RFID_HANDLE32 handle, uint32_t traceLevel)
{
    return api::detail::Guarded([&] {
        return api::EitherHandle(
            RFIDLINK_SITE("RFID_SetTraceLevel"), handle, [] { return RFID_API_SUCCESS; },
            [&](core::CGenericReader &reader) { return reader.SetTraceLevel(traceLevel); },
            [&](api::RmHandler &handler) {
                handler.SetTraceLevel(traceLevel);
                return RFID_API_SUCCESS;
            });
    });
}

} // extern "C"
