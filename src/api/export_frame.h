// The frame of every exported reader function, written once.
//
// An export names itself (RFIDLINK_SITE), passes its handle, the checks of
// its parameters in the order they are made, and the operation:
//
//   RFIDLINK_API RFID_STATUS RFID_GetGPOState(RFID_HANDLE32 hReader, uint16_t port, BOOLEAN *pGPOState)
//   {
//       return rfidlink::api::ReaderExport(RFIDLINK_SITE("RFID_GetGPOState"), hReader,
//                                          {{pGPOState != nullptr, "pGPOState is NULL"}},
//                                          [&](rfidlink::api::ReaderCall &call) {
//                                              return call.reader.GetGPOState(port, pGPOState);
//                                          });
//   }
//
// The frame:
//  1. looks the handle up; an unknown, zero or disconnecting handle returns
//     RFID_API_INVALID_HANDLE at once, with nothing traced or recorded;
//  2. takes the reader lock; if a disconnect began meanwhile, returns
//     RFID_API_INVALID_HANDLE (the reader stays alive while the frame holds it);
//  3. writes "ENTER" at INF;
//  4. applies the checks: the first failing one records its detail through
//     SetError and becomes the status, and the operation is not called;
//  5. otherwise calls the operation, which may refuse with call.Refuse;
//  6. writes "EXIT Status: <text of the status>" at INF and returns.
// No exception leaves the frame: running out of memory gives
// RFID_API_CANNOT_ALLOC_MEM, anything else RFID_API_UNKNOWN_ERROR.
//
// ExportFrame is the same frame over any target with a lock and an error
// manager (reader-management handlers use it with their own lookup);
// FrameOptions turn off the lock and the trace lines for the one export that
// must run beside a long call (RFID_GetReadTag).
#pragma once

#include "api/reader_registry.h"
#include "log/status_table.h"

#include <rfidlink/status.h>

#include <initializer_list>
#include <mutex>
#include <new>
#include <optional>

namespace rfidlink::api {

// One parameter check: when `ok` is false the call fails with `status` and `detail`.
struct ParamCheck {
    bool ok;
    const char *detail;
    RFID_STATUS status = RFID_API_PARAM_ERROR;
};
using ParamChecks = std::initializer_list<ParamCheck>;

struct FrameOptions {
    bool lock = true;  // hold the target's lock for the call
    bool trace = true; // write the ENTER and EXIT lines
};

inline log::CErrorManager &ErrorsOf(core::CGenericReader &reader)
{
    return reader.Errors();
}
inline std::recursive_mutex &LockOf(core::CGenericReader &reader)
{
    return reader.Lock();
}
inline log::CErrorManager &ErrorsOf(RmHandler &handler)
{
    return handler.Errors();
}
inline std::recursive_mutex &LockOf(RmHandler &handler)
{
    return handler.Lock();
}

// What an operation inside the frame gets.
template <class Target> struct FrameCall {
    Target &target;
    log::CallSite site;

    // Records a refusal of the export itself (with the export's name) and returns its status.
    RFID_STATUS Refuse(RFID_STATUS status, const char *detail)
    {
        ErrorsOf(target).SetError(status, site, "%s", detail);
        return status;
    }
};

// The reader and the call's site, for reader exports.
struct ReaderCall : FrameCall<core::CGenericReader> {
    core::CGenericReader &reader;
};

namespace detail {

template <class Body> RFID_STATUS Guarded(Body &&body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return RFID_API_CANNOT_ALLOC_MEM;
    } catch (...) {
        return RFID_API_UNKNOWN_ERROR;
    }
}

inline void TraceExit(log::CErrorManager &errors, log::CallSite site, RFID_STATUS status, const char *format)
{
    if (errors.IsTracing(log::kTraceInfo))
        errors.Write(log::kTraceInfo, site, format, log::StatusTextA(status));
}

} // namespace detail

// Steps 3 to 6 of the frame on a target that was looked up and is held by
// the caller. `stillValid` is asked after the lock is taken.
template <class Target, class StillValid, class Operation>
RFID_STATUS ExportFrame(Target &target, log::CallSite site, FrameOptions options, StillValid &&stillValid,
                        ParamChecks checks, Operation &&operation)
{
    return detail::Guarded([&]() -> RFID_STATUS {
        std::unique_lock<std::recursive_mutex> lock;
        if (options.lock)
            lock = std::unique_lock(LockOf(target));
        if (!stillValid())
            return RFID_API_INVALID_HANDLE;
        log::CErrorManager &errors = ErrorsOf(target);
        if (options.trace && errors.IsTracing(log::kTraceInfo))
            errors.Write(log::kTraceInfo, site, "ENTER");

        RFID_STATUS status = RFID_API_SUCCESS;
        for (const ParamCheck &check : checks) {
            if (!check.ok) {
                errors.SetError(check.status, site, "%s", check.detail);
                status = check.status;
                break;
            }
        }
        if (status == RFID_API_SUCCESS)
            status = operation();
        if (options.trace)
            detail::TraceExit(errors, site, status, "EXIT Status: %s");
        return status;
    });
}

// The frame of a reader export. `operation` is called as operation(ReaderCall &).
template <class Operation>
RFID_STATUS ReaderExport(log::CallSite site, RFID_HANDLE32 handle, ParamChecks checks, Operation &&operation,
                         FrameOptions options = {})
{
    ReaderRef entry = Registry().LookupReader(handle, false);
    if (!entry)
        return RFID_API_INVALID_HANDLE;
    core::CGenericReader &reader = entry->reader;
    ReaderCall call{{reader, site}, reader};
    return ExportFrame(
        reader, site, options, [&] { return !entry->closing.load(); }, checks,
        [&] { return operation(call); });
}

template <class Operation>
RFID_STATUS ReaderExport(log::CallSite site, RFID_HANDLE32 handle, Operation &&operation,
                         FrameOptions options = {})
{
    return ReaderExport(site, handle, ParamChecks{}, std::forward<Operation>(operation), options);
}

} // namespace rfidlink::api
