// The status text exports. The W and A forms hand out buffers shared by the
// whole process, filled under one lock; the caller copies the text before its
// next call.
#include "platform/string_table.h"
#include "platform/text.h"

#include <rfidlink/error_info.h>
#include <rfidlink/status.h>

#include <mutex>

namespace {

std::mutex g_descriptionLock; // guards both buffers
wchar_t g_wideDescription[MAX_PATH];
char g_narrowDescription[MAX_PATH];

// Loads the text into the wide buffer; false when the code has none.
bool LoadWideDescription(RFID_STATUS statusCode)
{
    return rfidlink::platform::ModuleStrings().Load(statusCode, g_wideDescription, MAX_PATH) > 0;
}

} // namespace

extern "C" {

RFIDLINK_API const WCHAR *RFID_GetErrorDescriptionW(RFID_STATUS statusCode)
{
    std::lock_guard lock(g_descriptionLock);
    return LoadWideDescription(statusCode) ? g_wideDescription : nullptr;
}

RFIDLINK_API const char *RFID_GetErrorDescriptionA(RFID_STATUS statusCode)
{
    std::lock_guard lock(g_descriptionLock);
    if (!LoadWideDescription(statusCode))
        return nullptr;
    rfidlink::platform::WideToUtf8(g_wideDescription, g_narrowDescription, MAX_PATH);
    return g_narrowDescription;
}

RFIDLINK_API RFID_STATUS rfid_GetErrorDescription(RFID_STATUS statusCode, WCHAR *buffer)
{
    if (buffer == nullptr)
        return RFID_API_PARAM_ERROR;
    return rfidlink::platform::ModuleStrings().Load(statusCode, buffer, MAX_PATH) > 0 ? RFID_API_SUCCESS
                                                                                      : RFID_API_PARAM_ERROR;
}

} // extern "C"
