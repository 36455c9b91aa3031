// The narrow (UTF-8) reader-management exports: each has the checks of its
// wide twin, converts, and calls the same handler operation.
#include "api/management_frame.h"
#include "api/management_records.h"
#include "api/management_update.h"

#include <string>

using namespace rfidlink;

namespace {

// Turns UTF-8 arguments into the wide ones the handler works on, and wide results back into the
// caller's narrow records. Exported functions go through one of three templates, chosen by the
// shape of their arguments: one record, a name with a path, or a single name; the update status
// alone calls ManagementExport itself. The templates pass null and length tests as parameter
// checks and convert inside the operation, so conversion runs on a live session with the handler's
// lock held, and a refused text can be recorded in the handler's errors. No state is kept here
// between calls.
constexpr const char *kPathTooLong = "pProfilePath and pProfileName exceeded MAX_PATH";

// A record export whose caller holds the narrow form: `toWide` fills the wide
// record before the operation (inputs), `toNarrow` the caller's after it (outputs).
enum class Direction { In, Out };

// Callers name Wide and the direction; Narrow and Operation are deduced from the arguments. The
// record pair then selects the ToWide or ToNarrow overload, so a new record type needs an overload
// in management_records.h before it can be used here.
template <class Wide, Direction direction, class Narrow, class Operation>
RFID_STATUS ConvertedExport(log::CallSite site, RFID_HANDLE32 handle, Narrow *record, const char *nullDetail,
                            Operation &&operation)
{
    // The null test has to be a parameter check: the operation below dereferences `record` without
    // testing it again.
    return api::ManagementExport(site, handle, {{record != nullptr, nullDetail}},
                                 [&](api::RmHandler &handler) {
                                     // Starts zeroed, so an output operation sees an empty record
                                     // and not what the caller had in theirs, and a field the
                                     // operation leaves alone goes back as zero or empty text.
                                     Wide wide{};
                                     // Has to be `if constexpr`: the branch not taken is
                                     // discarded, so a record needs a conversion only for the
                                     // direction it is used in. SYSTEM_INFOA, for one, has
                                     // ToNarrow but no ToWide, and a plain `if` would not compile
                                     // for it.
                                     if constexpr (direction == Direction::In)
                                         api::ToWide(*record, wide);
                                     const RFID_STATUS status = operation(handler, wide);
                                     // A failed operation leaves the caller's record exactly as it
                                     // was passed in.
                                     if constexpr (direction == Direction::Out)
                                         if (status == RFID_API_SUCCESS)
                                             api::ToNarrow(wide, *record);
                                     return status;
                                 });
}

// A text that is not UTF-8 cannot name a profile or a file.
RFID_STATUS RefuseText(api::RmHandler &handler, log::CallSite site, const char *parameter)
{
    // The parameter name fills the %s, giving for example "pProfilePath is not UTF-8 text". The
    // status recorded and the status returned must stay the same.
    handler.Errors().SetError(RFID_API_PARAM_ERROR, site, "%s is not UTF-8 text", parameter);
    return RFID_API_PARAM_ERROR;
}

// The profile exports that take a name and a path.
template <class Operation>
RFID_STATUS ProfilePairExport(log::CallSite site, RFID_HANDLE32 handle, const char *name, const char *path,
                              Operation &&operation)
{
    // Computed before the null checks run, which works because a null text counts as 0. Each
    // length stops at MAX_PATH + 1, so the sum cannot overflow. The limit is on both texts
    // together, in UTF-8 bytes and not characters: with MAX_PATH at 260, a name of 60 and a path
    // of 200 pass, while 61 and 200 are refused.
    const std::size_t total = api::NarrowTextLength(name) + api::NarrowTextLength(path);
    return api::ManagementExport(site, handle,
                                 {{name != nullptr, "pProfileName is NULL"},
                                  {path != nullptr, "pProfilePath is NULL"},
                                  {total <= MAX_PATH, kPathTooLong}},
                                 [&](api::RmHandler &handler) {
                                     // The length check has already passed, so neither text is
                                     // longer than the MAX_PATH bytes that NarrowTextToWide reads,
                                     // and nothing is cut off here.
                                     std::wstring wideName;
                                     std::wstring widePath;
                                     // The name is tested first: when both texts are malformed,
                                     // only pProfileName is reported.
                                     if (!api::NarrowTextToWide(name, wideName))
                                         return RefuseText(handler, site, "pProfileName");
                                     if (!api::NarrowTextToWide(path, widePath))
                                         return RefuseText(handler, site, "pProfilePath");
                                     return operation(handler, wideName, widePath);
                                 });
}

// The exports that take one name (a profile, or a radio update file).
template <class Operation>
RFID_STATUS NameExport(log::CallSite site, RFID_HANDLE32 handle, const char *name, const char *parameter,
                       const char *nullDetail, const char *tooLong, Operation &&operation)
{
    // A null name has length 0, so it fails the first check and not the second, and is reported
    // with `nullDetail`. A name of exactly MAX_PATH bytes is still accepted.
    return api::ManagementExport(
        site, handle, {{name != nullptr, nullDetail}, {api::NarrowTextLength(name) <= MAX_PATH, tooLong}},
        [&](api::RmHandler &handler) {
            std::wstring wideName;
            if (!api::NarrowTextToWide(name, wideName))
                return RefuseText(handler, site, parameter);
            return operation(handler, wideName);
        });
}

} // namespace

extern "C" {

RFIDLINK_API RFID_STATUS RFID_ExportProfileToReaderA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName,
                                                     const char *pProfilePath, BOOLEAN activate)
{
    return ProfilePairExport(
        RFIDLINK_SITE("RFID_ExportProfileToReaderA"), hReaderMgmt, pProfileName, pProfilePath,
        [&](api::RmHandler &handler, const std::wstring &name, const std::wstring &path) {
            // BOOLEAN is an integer type, so any nonzero value, 2 as well as 1, asks for
            // activation.
            return handler.ExportProfileToReader(name, path, activate != 0);
        });
}

RFIDLINK_API RFID_STATUS RFID_ImportProfileFromReaderA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName,
                                                       const char *pProfilePath)
{
    return ProfilePairExport(
        RFIDLINK_SITE("RFID_ImportProfileFromReaderA"), hReaderMgmt, pProfileName, pProfilePath,
        [&](api::RmHandler &handler, const std::wstring &name, const std::wstring &path) {
            return handler.ImportProfileFromReader(name, path);
        });
}

RFIDLINK_API RFID_STATUS RFID_SetActiveProfileA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName)
{
    // Without a path to share the limit, the name may use all MAX_PATH bytes. A longer one is
    // refused with the same text as in the exports that take a pair.
    return NameExport(
        RFIDLINK_SITE("RFID_SetActiveProfileA"), hReaderMgmt, pProfileName, "pProfileName",
        "pProfileName is NULL", kPathTooLong,
        [](api::RmHandler &handler, const std::wstring &name) { return handler.SetActiveProfile(name); });
}

RFIDLINK_API RFID_STATUS RFID_DeleteProfileA(RFID_HANDLE32 hReaderMgmt, const char *pProfileName)
{
    return NameExport(
        RFIDLINK_SITE("RFID_DeleteProfileA"), hReaderMgmt, pProfileName, "pProfileName",
        "pProfileName is NULL", kPathTooLong,
        [](api::RmHandler &handler, const std::wstring &name) { return handler.DeleteProfile(name); });
}

// The narrow radio updates do not start the progress monitor.
RFIDLINK_API RFID_STATUS RFID_UpdateRadioFirmwareA(RFID_HANDLE32 hReaderMgmt, const char *pFileName)
{
    return NameExport(
        RFIDLINK_SITE("RFID_UpdateRadioFirmwareA"), hReaderMgmt, pFileName, "pFileName", "pFileName is NULL",
        "pFileName exceeded MAX_PATH",
        [](api::RmHandler &handler, const std::wstring &name) { return handler.UpdateRadioFirmware(name); });
}

RFIDLINK_API RFID_STATUS RFID_UpdateRadioConfigA(RFID_HANDLE32 hReaderMgmt, const char *pFileName)
{
    return NameExport(
        RFIDLINK_SITE("RFID_UpdateRadioConfigA"), hReaderMgmt, pFileName, "pFileName", "pFileName is NULL",
        "pFileName exceeded MAX_PATH",
        [](api::RmHandler &handler, const std::wstring &name) { return handler.UpdateRadioConfig(name); });
}

RFIDLINK_API RFID_STATUS RFID_UpdateSoftwareA(RFID_HANDLE32 hReaderMgmt, FTP_LOGIN_INFOA *lpFtpLoginInfo)
{
    return ConvertedExport<FTP_LOGIN_INFO, Direction::In>(
        RFIDLINK_SITE("RFID_UpdateSoftwareA"), hReaderMgmt, lpFtpLoginInfo, "lpFtpLoginInfo is NULL",
        [](api::RmHandler &handler, FTP_LOGIN_INFO &source) {
            // UpdateSoftware is an argument here, so it has finished before StartMonitorAfter is
            // entered with its status. What the caller gets back is the status StartMonitorAfter
            // returns.
            RFID_STATUS status = api::StartMonitorAfter(handler, handler.UpdateSoftware(source));
            std::fill(std::begin(source.password), std::end(source.password), L'\0');
            return status;
        });
}

RFIDLINK_API RFID_STATUS RFID_GetUpdateStatusA(RFID_HANDLE32 hReaderMgmt, UPDATE_STATUS_INFOA *lpStatus)
{
    // Does not use ConvertedExport, which writes back only on success: here the record is also
    // filled for a failure status, and just RFID_API_NO_UPDATE_IN_PROGRESS leaves it alone.
    return api::ManagementExport(RFIDLINK_SITE("RFID_GetUpdateStatusA"), hReaderMgmt,
                                 {{lpStatus != nullptr, "lpStatus is NULL"}}, [&](api::RmHandler &handler) {
                                     // The caller's record is left as it is when nothing is monitored.
                                     UPDATE_STATUS_INFO wide{};
                                     // Carries the caller's percentage in, so that it survives a
                                     // call that sets none: with 40 in the record and no new value
                                     // from MonitoredUpdateStatus, ToNarrow writes 40 back and not
                                     // 0.
                                     wide.percentComplete = lpStatus->percentComplete;
                                     const RFID_STATUS status = api::MonitoredUpdateStatus(handler, wide);
                                     if (status != RFID_API_NO_UPDATE_IN_PROGRESS)
                                         api::ToNarrow(wide, *lpStatus);
                                     return status;
                                 });
}

RFIDLINK_API RFID_STATUS RFID_SetReaderInfoA(RFID_HANDLE32 hReaderMgmt, READER_INFOA *lpReaderInfo)
{
    // A field that is not UTF-8 reaches SetReaderInfo as an empty text and does not fail the call,
    // unlike a name in NameExport.
    return ConvertedExport<READER_INFO, Direction::In>(
        RFIDLINK_SITE("RFID_SetReaderInfoA"), hReaderMgmt, lpReaderInfo, "lpReaderInfo is NULL",
        [](api::RmHandler &handler, READER_INFO &info) { return handler.SetReaderInfo(info); });
}

RFIDLINK_API RFID_STATUS RFID_GetReaderInfoA(RFID_HANDLE32 hReaderMgmt, READER_INFOA *lpReaderInfo)
{
    return ConvertedExport<READER_INFO, Direction::Out>(
        RFIDLINK_SITE("RFID_GetReaderInfoA"), hReaderMgmt, lpReaderInfo, "lpReaderInfo is NULL",
        [](api::RmHandler &handler, READER_INFO &info) { return handler.GetReaderInfo(info); });
}

RFIDLINK_API RFID_STATUS RFID_GetSystemInfoA(RFID_HANDLE32 hReaderMgmt, SYSTEM_INFOA *lpSystemInfo)
{
    // The wide twin calls GetReaderSystemInfo as well, so both forms report the same values; texts
    // too long for a narrow field come back cut.
    return ConvertedExport<SYSTEM_INFO, Direction::Out>(
        RFIDLINK_SITE("RFID_GetSystemInfoA"), hReaderMgmt, lpSystemInfo, "lpSystemInfo is NULL",
        [](api::RmHandler &handler, SYSTEM_INFO &info) { return handler.GetReaderSystemInfo(info); });
}

RFIDLINK_API RFID_STATUS RFID_GetLLRPConnectionConfigA(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIGA *lpLLRPConnectionConfig)
{
    return ConvertedExport<LLRP_CONNECTION_CONFIG, Direction::Out>(
        RFIDLINK_SITE("RFID_GetLLRPConnectionConfigA"), hReaderMgmt, lpLLRPConnectionConfig,
        "lpLLRPConnectionConfig is NULL", [](api::RmHandler &handler, LLRP_CONNECTION_CONFIG &config) {
            return handler.GetLLRPConnectionConfig(config);
        });
}

RFIDLINK_API RFID_STATUS RFID_SetLLRPConnectionConfigA(RFID_HANDLE32 hReaderMgmt,
                                                       LLRP_CONNECTION_CONFIGA *lpLLRPConnectionConfig)
{
    return ConvertedExport<LLRP_CONNECTION_CONFIG, Direction::In>(
        RFIDLINK_SITE("RFID_SetLLRPConnectionConfigA"), hReaderMgmt, lpLLRPConnectionConfig,
        "lpLLRPConnectionConfig is NULL", [](api::RmHandler &handler, LLRP_CONNECTION_CONFIG &config) {
            return handler.SetLLRPConnectionConfig(config);
        });
}

} // extern "C"
