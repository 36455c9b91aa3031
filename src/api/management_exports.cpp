// The reader-management exports of wide texts and plain values.
//
// Most exports only differ by the record they take and the handler
// operation they call; those are the tables below, each row one export.
// The exports with texts and the update exports (management_text_exports.cpp)
// and the narrow forms that convert records (management_narrow_exports.cpp)
// follow by hand.
#include "api/management_frame.h"

using namespace rfidlink;

// The arguments are a type and a parameter name: they cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)

// An export of one record: refused with "<param> is NULL" without it.
#define RFIDLINK_RECORD_EXPORT(exportName, operation, Record, param)                                         \
    RFIDLINK_API RFID_STATUS exportName(RFID_HANDLE32 hReaderMgmt, Record *param)                            \
    {                                                                                                        \
        return api::ManagementExport(RFIDLINK_SITE(#exportName), hReaderMgmt,                                \
                                     {{param != nullptr, #param " is NULL"}},                                \
                                     [&](api::RmHandler &handler) { return handler.operation(*param); });    \
    }

// An export of a selector (read point, or reserved) and one record.
#define RFIDLINK_SELECTOR_RECORD_EXPORT(exportName, operation, Record, param)                                \
    RFIDLINK_API RFID_STATUS exportName(RFID_HANDLE32 hReaderMgmt, uint32_t selector, Record *param)         \
    {                                                                                                        \
        return api::ManagementExport(                                                                        \
            RFIDLINK_SITE(#exportName), hReaderMgmt, {{param != nullptr, #param " is NULL"}},                \
            [&](api::RmHandler &handler) { return handler.operation(selector, *param); });                   \
    }

// An export of one value, passed on unchecked.
#define RFIDLINK_VALUE_EXPORT(exportName, operation, Value)                                                  \
    RFIDLINK_API RFID_STATUS exportName(RFID_HANDLE32 hReaderMgmt, Value value)                              \
    {                                                                                                        \
        return api::ManagementExport(RFIDLINK_SITE(#exportName), hReaderMgmt,                                \
                                     [&](api::RmHandler &handler) { return handler.operation(value); });     \
    }

// An export without parameters.
#define RFIDLINK_PLAIN_EXPORT(exportName, operation)                                                         \
    RFIDLINK_API RFID_STATUS exportName(RFID_HANDLE32 hReaderMgmt)                                           \
    {                                                                                                        \
        return api::ManagementExport(RFIDLINK_SITE(#exportName), hReaderMgmt,                                \
                                     [&](api::RmHandler &handler) { return handler.operation(); });          \
    }

// NOLINTEND(bugprone-macro-parentheses)

extern "C" {

RFIDLINK_RECORD_EXPORT(RFID_GetAntennaMode, GetAntennaMode, uint32_t, pAntennaMode)
RFIDLINK_RECORD_EXPORT(RFID_GetSystemInfoW, GetReaderSystemInfo, SYSTEM_INFO, lpSystemInfo)
RFIDLINK_RECORD_EXPORT(RFID_GetProfileListW, GetProfileList, PROFILE_LIST, lpProfileList)
RFIDLINK_RECORD_EXPORT(RFID_GetProfileListA, GetProfileList, PROFILE_LISTA, lpProfileList)
RFIDLINK_RECORD_EXPORT(RFID_GetUSBOperationMode, GetUSBOperationMode, USB_OPERATION_INFO, lpUsbOperationInfo)
RFIDLINK_RECORD_EXPORT(RFID_SetUSBOperationMode, SetUSBOperationMode, USB_OPERATION_INFO, lpUsbOperationInfo)
RFIDLINK_RECORD_EXPORT(RFID_GetGPIDebounceTime, GetGPIDebounceTime, uint32_t, pDebounceTime)
RFIDLINK_RECORD_EXPORT(RFID_SetUserLED, SetUserLED, LED_INFO, lpLedInfo)
RFIDLINK_RECORD_EXPORT(RFID_GetLocalTime, GetLocalTime, SYSTEMTIME, lpSystemTime)
RFIDLINK_RECORD_EXPORT(RFID_SetLocalTime, SetLocalTime, SYSTEMTIME, lpSystemTime)
RFIDLINK_RECORD_EXPORT(RFID_GetTimeZoneListW, GetTimeZoneList, TIME_ZONE_LIST, lpTimeZoneList)
RFIDLINK_RECORD_EXPORT(RFID_GetTimeZoneListA, GetTimeZoneList, TIME_ZONE_LISTA, lpTimeZoneList)
RFIDLINK_RECORD_EXPORT(RFID_SetReaderInfoW, SetReaderInfo, READER_INFO, lpReaderInfo)
RFIDLINK_RECORD_EXPORT(RFID_GetReaderInfoW, GetReaderInfo, READER_INFO, lpReaderInfo)
RFIDLINK_RECORD_EXPORT(RFID_GetLLRPConnectionConfigW, GetLLRPConnectionConfig, LLRP_CONNECTION_CONFIG,
                       lpLLRPConnectionConfig)
RFIDLINK_RECORD_EXPORT(RFID_SetLLRPConnectionConfigW, SetLLRPConnectionConfig, LLRP_CONNECTION_CONFIG,
                       lpLLRPConnectionConfig)

RFIDLINK_SELECTOR_RECORD_EXPORT(RFID_GetReaderStats, GetReaderStats, READER_STATS, lpReaderStats)
RFIDLINK_SELECTOR_RECORD_EXPORT(RFID_GetReadPointStatus, GetReadPointStatus, BOOLEAN, pStatus)
RFIDLINK_SELECTOR_RECORD_EXPORT(RFID_GetHealthStatus, GetHealthStatus, HEALTH_STATUS, pHealthStatus)

RFIDLINK_VALUE_EXPORT(RFID_SetAntennaMode, SetAntennaMode, uint32_t)
RFIDLINK_VALUE_EXPORT(RFID_SetGPIDebounceTime, SetGPIDebounceTime, uint32_t)
RFIDLINK_VALUE_EXPORT(RFID_SetTimeZone, SetTimeZone, uint32_t)

RFIDLINK_PLAIN_EXPORT(RFID_ClearReaderStats, ClearReaderStats)
RFIDLINK_PLAIN_EXPORT(RFID_Restart, Restart)
RFIDLINK_PLAIN_EXPORT(RFID_InitiateLLRPConnectionFromReader, InitiateLLRPConnectionFromReader)
RFIDLINK_PLAIN_EXPORT(RFID_DisconnectLLRPConnectionFromReader, DisconnectLLRPConnectionFromReader)

RFIDLINK_API RFID_STATUS RFID_EnableReadPoint(RFID_HANDLE32 hReaderMgmt, uint32_t readPoint, BOOLEAN enable)
{
    return api::ManagementExport(
        RFIDLINK_SITE("RFID_EnableReadPoint"), hReaderMgmt,
        [&](api::RmHandler &handler) { return handler.EnableReadPoint(readPoint, enable != 0); });
}

} // extern "C"
