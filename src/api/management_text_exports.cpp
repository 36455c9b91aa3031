// The reader-management exports of wide texts: profiles, software and radio
// updates and their progress.
#include "api/management_frame.h"
#include "api/management_update.h"

#include <string>

using namespace rfidlink;

namespace {

// Each export turns its caller's raw pointers into a list of conditions with messages and a
// lambda, and hands both to api::ManagementExport with the management handle. The conditions are
// computed before that call, while the lambda passes the texts on as views to the RmHandler it is
// given and returns a status. The update exports also start the progress monitor through
// StartMonitorAfter once the handler reports success, and RFID_GetUpdateStatusW later reads that
// monitor.
constexpr const char *kPathTooLong = "pProfilePath and pProfileName exceeded MAX_PATH";

// Borrows the caller's text without copying it, so the view is good only as long as that text is.
// The length comes from CallerTextLength, the same measure the MAX_PATH conditions use, so what
// was measured is what is passed on. NULL gives an empty view.
std::wstring_view View(const WCHAR *text)
{
    return text != nullptr ? std::wstring_view(text, api::CallerTextLength(text)) : std::wstring_view();
}

} // namespace

extern "C" {

RFIDLINK_API RFID_STATUS RFID_ExportProfileToReaderW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName,
                                                     const WCHAR *pProfilePath, BOOLEAN activate)
{
    // Name and path share one limit, plus one extra character. With MAX_PATH at 260, a name of 20
    // and a path of 239 give 260 and pass; one character more gives 261 and fails the condition.
    const std::size_t total = api::CallerTextLength(pProfileName) + api::CallerTextLength(pProfilePath) + 1;
    return api::ManagementExport(RFIDLINK_SITE("RFID_ExportProfileToReaderW"), hReaderMgmt,
                                 {{pProfileName != nullptr, "pProfileName is NULL"},
                                  {pProfilePath != nullptr, "pProfilePath is NULL"},
                                  {total <= MAX_PATH, kPathTooLong}},
                                 [&](api::RmHandler &handler) {
                                     // BOOLEAN is an integer type, so the comparison makes every
                                     // nonzero value count as true.
                                     return handler.ExportProfileToReader(View(pProfileName),
                                                                          View(pProfilePath), activate != 0);
                                 });
}

RFIDLINK_API RFID_STATUS RFID_ImportProfileFromReaderW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName,
                                                       const WCHAR *pProfilePath)
{
    // The same joint limit as in RFID_ExportProfileToReaderW; the two sums belong together, since
    // both report kPathTooLong.
    const std::size_t total = api::CallerTextLength(pProfileName) + api::CallerTextLength(pProfilePath) + 1;
    return api::ManagementExport(RFIDLINK_SITE("RFID_ImportProfileFromReaderW"), hReaderMgmt,
                                 {{pProfileName != nullptr, "pProfileName is NULL"},
                                  {pProfilePath != nullptr, "pProfilePath is NULL"},
                                  {total <= MAX_PATH, kPathTooLong}},
                                 [&](api::RmHandler &handler) {
                                     return handler.ImportProfileFromReader(View(pProfileName),
                                                                            View(pProfilePath));
                                 });
}

RFIDLINK_API RFID_STATUS RFID_SetActiveProfileW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName)
{
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_SetActiveProfileW"), hReaderMgmt,
        {{pProfileName != nullptr, "pProfileName is NULL"},
         {api::CallerTextLength(pProfileName) <= MAX_PATH, kPathTooLong}},
        [&](api::RmHandler &handler) { return handler.SetActiveProfile(View(pProfileName)); });
}

RFIDLINK_API RFID_STATUS RFID_DeleteProfileW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pProfileName)
{
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_DeleteProfileW"), hReaderMgmt,
        {{pProfileName != nullptr, "pProfileName is NULL"},
         {api::CallerTextLength(pProfileName) <= MAX_PATH, kPathTooLong}},
        [&](api::RmHandler &handler) { return handler.DeleteProfile(View(pProfileName)); });
}

RFIDLINK_API RFID_STATUS RFID_UpdateSoftwareW(RFID_HANDLE32 hReaderMgmt, FTP_LOGIN_INFO *lpFtpLoginInfo)
{
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_UpdateSoftwareW"), hReaderMgmt,
        {{lpFtpLoginInfo != nullptr, "lpFtpLoginInfo is NULL"}}, [&](api::RmHandler &handler) {
            // UpdateSoftware runs first, because its status is an argument of StartMonitorAfter. A
            // failure comes back unchanged and starts no monitor; after a success the result is
            // that of the monitor's start, or plain success for a handler without one. The
            // dereference relies on the NULL condition above.
            return api::StartMonitorAfter(handler, handler.UpdateSoftware(*lpFtpLoginInfo));
        });
}

RFIDLINK_API RFID_STATUS RFID_GetUpdateStatusW(RFID_HANDLE32 hReaderMgmt, UPDATE_STATUS_INFO *lpStatus)
{
    // The record is filled from the handler's monitor, and by the handler itself only when it has
    // none.
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_GetUpdateStatusW"), hReaderMgmt, {{lpStatus != nullptr, "lpStatus is NULL"}},
        [&](api::RmHandler &handler) { return api::MonitoredUpdateStatus(handler, *lpStatus); });
}

RFIDLINK_API RFID_STATUS RFID_UpdateRadioFirmwareW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pFileName)
{
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_UpdateRadioFirmwareW"), hReaderMgmt,
        {{pFileName != nullptr, "pFileName is NULL"},
         {api::CallerTextLength(pFileName) <= MAX_PATH, "pFileName exceeded MAX_PATH"}},
        [&](api::RmHandler &handler) {
            return api::StartMonitorAfter(handler, handler.UpdateRadioFirmware(View(pFileName)));
        });
}

RFIDLINK_API RFID_STATUS RFID_UpdateRadioConfigW(RFID_HANDLE32 hReaderMgmt, const WCHAR *pFileName)
{
    // Differs from the firmware update only in the handler method it calls. Both start the monitor
    // their handler returns, so an update still being monitored can make the other kind answer
    // RFID_API_UPDATE_IN_PROGRESS.
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_UpdateRadioConfigW"), hReaderMgmt,
        {{pFileName != nullptr, "pFileName is NULL"},
         {api::CallerTextLength(pFileName) <= MAX_PATH, "pFileName exceeded MAX_PATH"}},
        [&](api::RmHandler &handler) {
            return api::StartMonitorAfter(handler, handler.UpdateRadioConfig(View(pFileName)));
        });
}

} // extern "C"
