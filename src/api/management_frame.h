// The frame of every reader-management export: the management handle looked
// up, the handler's lock held for the call, "ENTER" and "EXIT Status: ..."
// through the handler's trace, the parameter checks in order, then one
// operation of the handler (see export_frame.h for the frame itself).
//
// A call that waited for the lock while the session logged out gives
// RFID_API_INVALID_HANDLE, as a call made after logout does.
#pragma once

#include "api/export_frame.h"
#include "platform/text.h"

namespace rfidlink::api {

// `operation` is called as operation(RmHandler &).
template <class Operation>
RFID_STATUS ManagementExport(log::CallSite site, RFID_HANDLE32 handle, ParamChecks checks,
                             Operation &&operation)
{
    return detail::Guarded([&]() -> RFID_STATUS {
        RmHandlerRef entry = Registry().LookupRmHandler(handle);
        if (!entry)
            return RFID_API_INVALID_HANDLE;
        RmHandler &handler = *entry->handler;
        return ExportFrame(
            handler, site, {}, [&] { return !entry->loggedOut.load(); }, checks,
            [&] { return operation(handler); });
    });
}

template <class Operation>
RFID_STATUS ManagementExport(log::CallSite site, RFID_HANDLE32 handle, Operation &&operation)
{
    return ManagementExport(site, handle, ParamChecks{}, std::forward<Operation>(operation));
}

// Length of a caller's text, reading at most one character past the longest
// a handler takes, so that a longer one is seen as too long, never read whole.
inline std::size_t CallerTextLength(const WCHAR *text)
{
    return text != nullptr ? platform::BoundedLength(text, MAX_PATH + 1) : 0;
}

} // namespace rfidlink::api
