// The status text exports. The W and A forms return the texts of the status
// table themselves: constant for the life of the process, so a pointer one
// thread received stays valid and unchanged whatever other threads ask.
#include "log/status_table.h"
#include "platform/string_table.h"

#include <rfidlink/error_info.h>
#include <rfidlink/status.h>

extern "C" {

RFIDLINK_API const WCHAR *RFID_GetErrorDescriptionW(RFID_STATUS statusCode)
{
    const std::wstring_view text = rfidlink::log::StatusTextW(statusCode);
    return text.empty() ? nullptr : text.data();
}

RFIDLINK_API const char *RFID_GetErrorDescriptionA(RFID_STATUS statusCode)
{
    const char *text = rfidlink::log::StatusTextA(statusCode);
    return *text == '\0' ? nullptr : text;
}

RFIDLINK_API RFID_STATUS rfid_GetErrorDescription(RFID_STATUS statusCode, WCHAR *buffer)
{
    if (buffer == nullptr)
        return RFID_API_PARAM_ERROR;
    return rfidlink::platform::ModuleStrings().Load(statusCode, buffer, MAX_PATH) > 0 ? RFID_API_SUCCESS
                                                                                      : RFID_API_PARAM_ERROR;
}

} // extern "C"
