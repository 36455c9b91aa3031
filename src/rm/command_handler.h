// CCommandHandlerBase: what a reader-management handler offers, whatever
// the reader family behind it.
//
// A handler is made at login for one family and lives until logout. The
// management exports look it up, hold its lock for the whole call and then
// call one of these operations; so operations of one handler never overlap,
// except the update progress query, which the handler's update monitor also
// calls from its own thread without the lock.
//
// Every operation has a default that refuses with
// RFID_API_FEATURE_NOT_SUPPORTED, recorded under "<handler class>::<operation>",
// so a family implements what it can do and the rest answers clearly.
//
// The list operations hand the caller pointers to names the handler keeps:
// one list per form (wide and narrow), replaced by the next call of that form.
#pragma once

#include "log/error_manager.h"

#include <rfidlink/management.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::rm {

class CRMSoftwareUpdate;

// Texts owned on behalf of a caller's record, with the array of pointers to them.
template <class Char> class OwnedTextList {
public:
    const Char *const *Assign(std::vector<std::basic_string<Char>> texts)
    {
        m_texts = std::move(texts);
        m_pointers.clear();
        for (const auto &text : m_texts)
            m_pointers.push_back(text.c_str());
        m_pointers.push_back(nullptr);
        return m_pointers.data();
    }
    uint32_t Count() const { return static_cast<uint32_t>(m_texts.size()); }

private:
    std::vector<std::basic_string<Char>> m_texts;
    std::vector<const Char *> m_pointers;
};

class CCommandHandlerBase {
public:
    CCommandHandlerBase() = default;
    virtual ~CCommandHandlerBase() = default;
    CCommandHandlerBase(const CCommandHandlerBase &) = delete;
    CCommandHandlerBase &operator=(const CCommandHandlerBase &) = delete;

    // The lock every management export holds for its whole call.
    virtual std::recursive_mutex &Lock() = 0;
    // The trace file and last-error record of the session.
    virtual log::CErrorManager &Errors() = 0;
    virtual RFID_STATUS SetTraceLevel(uint32_t mask) = 0;
    // The handler's update monitor; nullptr for a handler that starts no updates.
    virtual CRMSoftwareUpdate *UpdateMonitor() { return nullptr; }

    // `login` may be NULL for families that need none; `secure` asks for HTTPS.
    virtual RFID_STATUS LogIn(const LOGIN_INFO *login, bool secure);
    virtual RFID_STATUS Logout();
    virtual RFID_STATUS Restart();

    virtual RFID_STATUS GetReaderStats(uint32_t readPoint, READER_STATS &stats);
    virtual RFID_STATUS ClearReaderStats();
    virtual RFID_STATUS GetReaderSystemInfo(SYSTEM_INFO &info);
    virtual RFID_STATUS GetHealthStatus(uint32_t selector, HEALTH_STATUS &status);

    virtual RFID_STATUS SetAntennaMode(uint32_t mode);
    virtual RFID_STATUS GetAntennaMode(uint32_t &mode);
    virtual RFID_STATUS EnableReadPoint(uint32_t readPoint, bool enable);
    virtual RFID_STATUS GetReadPointStatus(uint32_t readPoint, BOOLEAN &enabled);

    // The profile file is `path` joined with `name`.
    virtual RFID_STATUS ExportProfileToReader(std::wstring_view name, std::wstring_view path, bool activate);
    virtual RFID_STATUS ImportProfileFromReader(std::wstring_view name, std::wstring_view path);
    virtual RFID_STATUS SetActiveProfile(std::wstring_view name);
    virtual RFID_STATUS DeleteProfile(std::wstring_view name);
    RFID_STATUS GetProfileList(PROFILE_LIST &list);
    RFID_STATUS GetProfileList(PROFILE_LISTA &list);

    virtual RFID_STATUS UpdateSoftware(const FTP_LOGIN_INFO &source);
    // The progress of the update in course; RFID_API_NO_UPDATE_IN_PROGRESS when none runs.
    virtual RFID_STATUS GetUpdateStatus(UPDATE_STATUS_INFO &status);
    virtual RFID_STATUS UpdateRadioFirmware(std::wstring_view fileName);
    virtual RFID_STATUS UpdateRadioConfig(std::wstring_view fileName);

    virtual RFID_STATUS GetUSBOperationMode(USB_OPERATION_INFO &info);
    virtual RFID_STATUS SetUSBOperationMode(const USB_OPERATION_INFO &info);
    virtual RFID_STATUS GetGPIDebounceTime(uint32_t &milliseconds);
    virtual RFID_STATUS SetGPIDebounceTime(uint32_t milliseconds);
    virtual RFID_STATUS SetUserLED(const LED_INFO &led);
    virtual RFID_STATUS GetLocalTime(SYSTEMTIME &time);
    virtual RFID_STATUS SetLocalTime(const SYSTEMTIME &time);
    RFID_STATUS GetTimeZoneList(TIME_ZONE_LIST &list);
    RFID_STATUS GetTimeZoneList(TIME_ZONE_LISTA &list);
    virtual RFID_STATUS SetTimeZone(uint32_t index);
    virtual RFID_STATUS SetReaderInfo(const READER_INFO &info);
    virtual RFID_STATUS GetReaderInfo(READER_INFO &info);

    virtual RFID_STATUS SetLLRPConnectionConfig(const LLRP_CONNECTION_CONFIG &config);
    virtual RFID_STATUS GetLLRPConnectionConfig(LLRP_CONNECTION_CONFIG &config);
    virtual RFID_STATUS InitiateLLRPConnectionFromReader();
    virtual RFID_STATUS DisconnectLLRPConnectionFromReader();

protected:
    // The reader's profile names and its active profile (none when the reader did not name one:
    // the caller's record keeps its name then).
    virtual RFID_STATUS ReadProfileList(std::vector<std::wstring> &names,
                                        std::optional<std::wstring> &active);
    // The reader's time zone texts and the position of its current one (`current` holds the
    // caller's and is left so when the reader did not give one).
    virtual RFID_STATUS ReadTimeZoneList(std::vector<std::wstring> &zones, uint32_t &current);
    // Records RFID_API_FEATURE_NOT_SUPPORTED for `function` and returns it.
    RFID_STATUS NotSupported(const char *function);
    // The class name the defaults record their refusals under.
    virtual const char *ClassName() const { return "CCommandHandlerBase"; }

private:
    // The default of `operation`: NotSupported under ClassName()::operation.
    RFID_STATUS Refused(const char *operation);

    OwnedTextList<WCHAR> m_profilesWide;
    OwnedTextList<char> m_profilesNarrow;
    OwnedTextList<WCHAR> m_timeZonesWide;
    OwnedTextList<char> m_timeZonesNarrow;
};

} // namespace rfidlink::rm
