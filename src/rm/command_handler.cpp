// The defaults of the handler interface, and the list operations that keep
// the names handed to the caller.
#include "rm/command_handler.h"

#include "platform/text.h"

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <set>
#include <string>

namespace rfidlink::rm {

namespace {

// Converts one for one and in order: an entry is added for each text whatever the conversion
// reports. The narrow list therefore has as many entries as the wide one, and a position in one,
// such as the current time zone, means the same entry in the other.
std::vector<std::string> ToNarrowTexts(const std::vector<std::wstring> &texts)
{
    std::vector<std::string> narrow;
    narrow.reserve(texts.size());
    for (const std::wstring &text : texts) {
        std::string converted;
        platform::WideToUtf8(text, converted);
        narrow.push_back(std::move(converted));
    }
    return narrow;
}

} // namespace

// The single place where a refusal is recorded. The line number recorded is the one below for
// every operation, so only `function` tells the refusals apart.
RFID_STATUS CCommandHandlerBase::NotSupported(const char *function)
{
    Errors().SetError(RFID_API_FEATURE_NOT_SUPPORTED, log::CallSite{function, __LINE__});
    return RFID_API_FEATURE_NOT_SUPPORTED;
}

// Builds "<ClassName()>::<operation>" and passes it to NotSupported. ClassName() is virtual, so a
// derived handler that overrides it is recorded under its own name; with the base's name, LogIn
// gives "CCommandHandlerBase::LogIn".
RFID_STATUS CCommandHandlerBase::Refused(const char *operation)
{
    // Trace sites keep their function name's address: each name is made once
    // and kept for the life of the process.
    static std::mutex namesLock;
    // A std::set never moves its elements when others are inserted, and nothing here erases one,
    // so an address taken from an element stays valid. A vector of strings could not promise that.
    static std::set<std::string> names;
    const char *function = nullptr;
    {
        // The set is shared by all handlers, while the lock from Lock() is reached through one
        // handler, and the update monitor's progress query runs without it. The set therefore
        // needs a mutex of its own.
        std::lock_guard lock(namesLock);
        // insert returns the element already present when the name was used before, so repeated
        // refusals add nothing and get the same pointer.
        function = names.insert(std::string(ClassName()) + "::" + operation).first->c_str();
    }
    // Called after the names lock is released, so recording the error never runs under it.
    return NotSupported(function);
}

// Each default names the operation the caller asked for.
#define RFIDLINK_NOT_SUPPORTED(operation) return Refused(#operation)

RFID_STATUS CCommandHandlerBase::LogIn(const LOGIN_INFO *, bool)
{
    RFIDLINK_NOT_SUPPORTED(LogIn);
}
RFID_STATUS CCommandHandlerBase::Logout()
{
    RFIDLINK_NOT_SUPPORTED(Logout);
}
RFID_STATUS CCommandHandlerBase::Restart()
{
    RFIDLINK_NOT_SUPPORTED(Restart);
}
RFID_STATUS CCommandHandlerBase::GetReaderStats(uint32_t, READER_STATS &)
{
    RFIDLINK_NOT_SUPPORTED(GetReaderStats);
}
RFID_STATUS CCommandHandlerBase::ClearReaderStats()
{
    RFIDLINK_NOT_SUPPORTED(ClearReaderStats);
}
RFID_STATUS CCommandHandlerBase::GetReaderSystemInfo(SYSTEM_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(GetReaderSystemInfo);
}
RFID_STATUS CCommandHandlerBase::GetHealthStatus(uint32_t, HEALTH_STATUS &)
{
    RFIDLINK_NOT_SUPPORTED(GetHealthStatus);
}
RFID_STATUS CCommandHandlerBase::SetAntennaMode(uint32_t)
{
    RFIDLINK_NOT_SUPPORTED(SetAntennaMode);
}
RFID_STATUS CCommandHandlerBase::GetAntennaMode(uint32_t &)
{
    RFIDLINK_NOT_SUPPORTED(GetAntennaMode);
}
RFID_STATUS CCommandHandlerBase::EnableReadPoint(uint32_t, bool)
{
    RFIDLINK_NOT_SUPPORTED(EnableReadPoint);
}
RFID_STATUS CCommandHandlerBase::GetReadPointStatus(uint32_t, BOOLEAN &)
{
    RFIDLINK_NOT_SUPPORTED(GetReadPointStatus);
}
RFID_STATUS CCommandHandlerBase::ExportProfileToReader(std::wstring_view, std::wstring_view, bool)
{
    RFIDLINK_NOT_SUPPORTED(ExportProfileToReader);
}
RFID_STATUS CCommandHandlerBase::ImportProfileFromReader(std::wstring_view, std::wstring_view)
{
    RFIDLINK_NOT_SUPPORTED(ImportProfileFromReader);
}
RFID_STATUS CCommandHandlerBase::SetActiveProfile(std::wstring_view)
{
    RFIDLINK_NOT_SUPPORTED(SetActiveProfile);
}
RFID_STATUS CCommandHandlerBase::DeleteProfile(std::wstring_view)
{
    RFIDLINK_NOT_SUPPORTED(DeleteProfile);
}
RFID_STATUS CCommandHandlerBase::ReadProfileList(std::vector<std::wstring> &, std::optional<std::wstring> &)
{
    RFIDLINK_NOT_SUPPORTED(GetProfileList);
}
RFID_STATUS CCommandHandlerBase::UpdateSoftware(const FTP_LOGIN_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(UpdateSoftware);
}
RFID_STATUS CCommandHandlerBase::GetUpdateStatus(UPDATE_STATUS_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(GetUpdateStatus);
}
RFID_STATUS CCommandHandlerBase::UpdateRadioFirmware(std::wstring_view)
{
    RFIDLINK_NOT_SUPPORTED(UpdateRadioFirmware);
}
RFID_STATUS CCommandHandlerBase::UpdateRadioConfig(std::wstring_view)
{
    RFIDLINK_NOT_SUPPORTED(UpdateRadioConfig);
}
RFID_STATUS CCommandHandlerBase::GetUSBOperationMode(USB_OPERATION_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(GetUSBOperationMode);
}
RFID_STATUS CCommandHandlerBase::SetUSBOperationMode(const USB_OPERATION_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(SetUSBOperationMode);
}
RFID_STATUS CCommandHandlerBase::GetGPIDebounceTime(uint32_t &)
{
    RFIDLINK_NOT_SUPPORTED(GetGPIDebounceTime);
}
RFID_STATUS CCommandHandlerBase::SetGPIDebounceTime(uint32_t)
{
    RFIDLINK_NOT_SUPPORTED(SetGPIDebounceTime);
}
RFID_STATUS CCommandHandlerBase::SetUserLED(const LED_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(SetUserLED);
}
RFID_STATUS CCommandHandlerBase::GetLocalTime(SYSTEMTIME &)
{
    RFIDLINK_NOT_SUPPORTED(GetLocalTime);
}
RFID_STATUS CCommandHandlerBase::SetLocalTime(const SYSTEMTIME &)
{
    RFIDLINK_NOT_SUPPORTED(SetLocalTime);
}
RFID_STATUS CCommandHandlerBase::ReadTimeZoneList(std::vector<std::wstring> &, uint32_t &)
{
    RFIDLINK_NOT_SUPPORTED(GetTimeZoneList);
}
RFID_STATUS CCommandHandlerBase::SetTimeZone(uint32_t)
{
    RFIDLINK_NOT_SUPPORTED(SetTimeZone);
}
RFID_STATUS CCommandHandlerBase::SetReaderInfo(const READER_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(SetReaderInfo);
}
RFID_STATUS CCommandHandlerBase::GetReaderInfo(READER_INFO &)
{
    RFIDLINK_NOT_SUPPORTED(GetReaderInfo);
}
RFID_STATUS CCommandHandlerBase::SetLLRPConnectionConfig(const LLRP_CONNECTION_CONFIG &)
{
    RFIDLINK_NOT_SUPPORTED(SetLLRPConnectionConfig);
}
RFID_STATUS CCommandHandlerBase::GetLLRPConnectionConfig(LLRP_CONNECTION_CONFIG &)
{
    RFIDLINK_NOT_SUPPORTED(GetLLRPConnectionConfig);
}
RFID_STATUS CCommandHandlerBase::InitiateLLRPConnectionFromReader()
{
    RFIDLINK_NOT_SUPPORTED(InitiateLLRPConnectionFromReader);
}
RFID_STATUS CCommandHandlerBase::DisconnectLLRPConnectionFromReader()
{
    RFIDLINK_NOT_SUPPORTED(DisconnectLLRPConnectionFromReader);
}

#undef RFIDLINK_NOT_SUPPORTED

RFID_STATUS CCommandHandlerBase::GetProfileList(PROFILE_LIST &list)
{
    std::vector<std::wstring> names;
    std::optional<std::wstring> active;
    const RFID_STATUS status = ReadProfileList(names, active);
    if (status != RFID_API_SUCCESS)
        return status;
    if (active) {
        const std::size_t length = std::min<std::size_t>(active->size(), MAX_PATH - 1);
        std::wmemcpy(list.activeProfileName, active->data(), length);
        list.activeProfileName[length] = L'\0';
    }
    list.pProfileNames = m_profilesWide.Assign(std::move(names));
    list.numProfiles = m_profilesWide.Count();
    return RFID_API_SUCCESS;
}

RFID_STATUS CCommandHandlerBase::GetProfileList(PROFILE_LISTA &list)
{
    std::vector<std::wstring> names;
    std::optional<std::wstring> active;
    const RFID_STATUS status = ReadProfileList(names, active);
    if (status != RFID_API_SUCCESS)
        return status;
    if (active)
        platform::WideToUtf8(*active, list.activeProfileName, MAX_PATH);
    list.pProfileNames = m_profilesNarrow.Assign(ToNarrowTexts(names));
    list.numProfiles = m_profilesNarrow.Count();
    return RFID_API_SUCCESS;
}

RFID_STATUS CCommandHandlerBase::GetTimeZoneList(TIME_ZONE_LIST &list)
{
    std::vector<std::wstring> zones;
    uint32_t current = list.currentTimeZone;
    const RFID_STATUS status = ReadTimeZoneList(zones, current);
    if (status != RFID_API_SUCCESS)
        return status;
    list.pTimeZones = m_timeZonesWide.Assign(std::move(zones));
    list.numTimeZones = m_timeZonesWide.Count();
    list.currentTimeZone = current;
    return RFID_API_SUCCESS;
}

RFID_STATUS CCommandHandlerBase::GetTimeZoneList(TIME_ZONE_LISTA &list)
{
    std::vector<std::wstring> zones;
    uint32_t current = list.currentTimeZone;
    const RFID_STATUS status = ReadTimeZoneList(zones, current);
    if (status != RFID_API_SUCCESS)
        return status;
    list.pTimeZones = m_timeZonesNarrow.Assign(ToNarrowTexts(zones));
    list.numTimeZones = m_timeZonesNarrow.Count();
    list.currentTimeZone = current;
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::rm
