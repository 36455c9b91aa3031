// CProxyCommandHandlerVELTRA: reader management of the XML family, readers
// that take RM XML commands posted over HTTP(S).
//
// Each operation sends one or more commands (xml_exchange.h) and reads what
// it needs from the replies; the first failing command ends the operation.
// A getter writes only the values the replies carried: what a reply left
// out (an empty 200 reply holds nothing) keeps the caller's value, and a
// failed operation writes nothing at all.
// Settings that change the reader's configuration are followed by a
// configuration save, whose "nothing to save" answer (custom error 116)
// counts as success.
//
// The operations are spread over files by subject: session and restart
// (xml_handler.cpp), statistics, system and reader information, profiles,
// software update, and the reader's settings.
#pragma once

#include "rm/command_handler.h"
#include "rm/handler_settings.h"
#include "rm/update_monitor.h"
#include "rm/xml_exchange.h"

#include <atomic>
#include <memory>
#include <string>

namespace rfidlink::rm {

class CProxyCommandHandlerVELTRA final : public CCommandHandlerBase {
public:
    // `host` is the reader's name or address, optionally followed by ":port".
    CProxyCommandHandlerVELTRA(const std::wstring &host, RmHandlerSettings settings);
    ~CProxyCommandHandlerVELTRA() override;

    std::recursive_mutex &Lock() override { return m_lock; }
    log::CErrorManager &Errors() override { return m_errors; }
    RFID_STATUS SetTraceLevel(uint32_t mask) override;
    CRMSoftwareUpdate *UpdateMonitor() override { return &m_monitor; }

    RFID_STATUS LogIn(const LOGIN_INFO *login, bool secure) override;
    RFID_STATUS Logout() override;
    RFID_STATUS Restart() override;

    RFID_STATUS GetReaderStats(uint32_t readPoint, READER_STATS &stats) override;
    RFID_STATUS ClearReaderStats() override;
    RFID_STATUS GetReaderSystemInfo(SYSTEM_INFO &info) override;
    RFID_STATUS GetHealthStatus(uint32_t selector, HEALTH_STATUS &status) override;
    RFID_STATUS SetReaderInfo(const READER_INFO &info) override;
    RFID_STATUS GetReaderInfo(READER_INFO &info) override;

    RFID_STATUS SetAntennaMode(uint32_t mode) override;
    RFID_STATUS GetAntennaMode(uint32_t &mode) override;
    RFID_STATUS EnableReadPoint(uint32_t readPoint, bool enable) override;
    RFID_STATUS GetReadPointStatus(uint32_t readPoint, BOOLEAN &enabled) override;

    RFID_STATUS ExportProfileToReader(std::wstring_view name, std::wstring_view path, bool activate) override;
    RFID_STATUS ImportProfileFromReader(std::wstring_view name, std::wstring_view path) override;
    RFID_STATUS SetActiveProfile(std::wstring_view name) override;
    RFID_STATUS DeleteProfile(std::wstring_view name) override;

    RFID_STATUS UpdateSoftware(const FTP_LOGIN_INFO &source) override;
    RFID_STATUS GetUpdateStatus(UPDATE_STATUS_INFO &status) override;
    RFID_STATUS UpdateRadioFirmware(std::wstring_view fileName) override;
    RFID_STATUS UpdateRadioConfig(std::wstring_view fileName) override;

    RFID_STATUS GetUSBOperationMode(USB_OPERATION_INFO &info) override;
    RFID_STATUS SetUSBOperationMode(const USB_OPERATION_INFO &info) override;
    RFID_STATUS GetGPIDebounceTime(uint32_t &milliseconds) override;
    RFID_STATUS SetGPIDebounceTime(uint32_t milliseconds) override;
    RFID_STATUS SetUserLED(const LED_INFO &led) override;
    RFID_STATUS GetLocalTime(SYSTEMTIME &time) override;
    RFID_STATUS SetLocalTime(const SYSTEMTIME &time) override;
    RFID_STATUS SetTimeZone(uint32_t index) override;
    RFID_STATUS SetLLRPConnectionConfig(const LLRP_CONNECTION_CONFIG &config) override;
    RFID_STATUS GetLLRPConnectionConfig(LLRP_CONNECTION_CONFIG &config) override;
    RFID_STATUS InitiateLLRPConnectionFromReader() override;
    RFID_STATUS DisconnectLLRPConnectionFromReader() override;

    // The reader's host as given, and the port its web server is reached on (0: the standard one).
    const std::wstring &Host() const { return m_host; }
    uint16_t HttpPort() const { return m_httpPort; }

protected:
    const char *ClassName() const override { return "CProxyCommandHandlerVELTRA"; }
    RFID_STATUS ReadProfileList(std::vector<std::wstring> &names,
                                std::optional<std::wstring> &active) override;
    RFID_STATUS ReadTimeZoneList(std::vector<std::wstring> &zones, uint32_t &current) override;

private:
    // One vendor command on the reader device; with the session unless `envelope` says otherwise.
    RmXmlOutcome Vendor(uint32_t id, std::string_view command, std::span<const RmXmlArgument> arguments = {},
                        RmEnvelope envelope = RmEnvelope::VendorWithSession);
    // Standard commands on one target.
    RmXmlOutcome Standard(uint32_t id, RmTarget target, std::string_view targetName,
                          std::span<const RmXmlCommand> commands);
    RmXmlOutcome Standard(uint32_t id, std::string_view command);
    // The configuration save after a setter that succeeded; passes a failure on.
    RFID_STATUS ThenSave(RFID_STATUS status);
    // The update's progress; `stop` ends the request (the monitor's polls).
    RFID_STATUS PollUpdateStatus(UPDATE_STATUS_INFO &status, const std::stop_token &stop);
    // Refuses bad caller input with RFID_API_PARAM_ERROR and `detail`.
    RFID_STATUS Refuse(const char *function, const char *detail);

    // The software update from a folder of this machine: its files go to the reader's FTP server.
    RFID_STATUS UpdateFromFolder(const std::wstring &folder);
    // One upload to the reader's FTP server: 0, 2 (no such local file) or 604 (transfer failed), recorded.
    RFID_STATUS Upload(const std::wstring &folder, const std::string &fileName);

    std::recursive_mutex m_lock;
    RmHandlerSettings m_settings;
    log::CErrorManager m_errors;
    std::wstring m_host;     // as given at login
    std::wstring m_hostName; // without the port
    uint16_t m_httpPort = 0;
    CXmlExchange m_exchange;
    LOGIN_INFO m_login{}; // the successful login, for FTP uploads; wiped at destruction
    // Progress shown by the last poll, and a jump to completion held back once.
    std::atomic<uint32_t> m_lastProgress{0};
    std::atomic<uint32_t> m_heldProgress{0};
    // Last: destroyed first, so its thread ends while everything it uses is alive.
    CRMSoftwareUpdate m_monitor;
};

} // namespace rfidlink::rm
