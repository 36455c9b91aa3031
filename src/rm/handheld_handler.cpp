// The handheld engine's management handler (see handheld_handler.h).
#include "rm/handheld_handler.h"

#include "platform/text.h"
#include "rm/host_port.h"
#include "rm/record_text.h"

#include <rfidlink/connection.h>

namespace rfidlink::rm {

namespace {

constexpr uint16_t kEnginePort = 5084;

std::shared_ptr<core::CGenericReader> ReaderOf(const BoundReader &bound)
{
    // Without a bound reader a fresh, unconnected one is made, so m_reader is not null in either
    // case.
    return bound.reader ? bound.reader : std::make_shared<core::CGenericReader>();
}

// A file name of the engine as the LLRP message carries it: UTF-8, at most MAX_PATH bytes.
std::string EngineFileName(std::wstring_view fileName)
{
    char narrow[MAX_PATH + 1] = {};
    platform::WideToUtf8(fileName, narrow, sizeof narrow);
    return narrow;
}

} // namespace

CDeviceCmdHandlerQIRA::CDeviceCmdHandlerQIRA(BoundReader bound)
    : m_ownsReader(!bound.reader), m_reader(ReaderOf(bound)),
      m_usable(bound.usable ? std::move(bound.usable) : std::function<bool()>([] { return true; })),
      m_monitor(m_reader->Errors(), [this](UPDATE_STATUS_INFO &status, const std::stop_token &) {
          return GetUpdateStatus(status);
      })
{
}

CDeviceCmdHandlerQIRA::~CDeviceCmdHandlerQIRA()
{
    // The monitor polls the reader: it ends before the reader is let go.
    if (m_monitor.IsRunning())
        m_monitor.StopMonitorRMUpdate();
    // A private reader is disconnected only if its login succeeded and Logout has not already done
    // it.
    if (m_ownsReader && m_connected) {
        std::lock_guard lock(m_reader->Lock());
        m_reader->Disconnect();
    }
}

template <class Call> RFID_STATUS CDeviceCmdHandlerQIRA::OnReader(Call &&call)
{
    if (!m_usable()) {
        // The error can still be recorded here, because m_reader keeps the object alive after the
        // disconnect.
        m_reader->Errors().SetError(RFID_API_NO_CONNECTION, RFIDLINK_SITE("CDeviceCmdHandlerQIRA::Reader"),
                                    "The reader of this management session was disconnected");
        return RFID_API_NO_CONNECTION;
    }
    std::lock_guard lock(m_reader->Lock());
    return call(*m_reader);
}

RFID_STATUS CDeviceCmdHandlerQIRA::SetTraceLevel(uint32_t mask)
{
    return OnReader([&](core::CGenericReader &reader) { return reader.SetTraceLevel(mask); });
}

RFID_STATUS CDeviceCmdHandlerQIRA::LogIn(const LOGIN_INFO *login, bool)
{
    // A borrowed reader is already connected, so the login data is not even looked at.
    if (!m_ownsReader)
        return RFID_API_SUCCESS;
    // A null login and an empty host name both mean the local engine. "terminal:5085" connects to
    // port 5085, while "terminal" gives port 0 and so kEnginePort.
    const std::wstring given = login != nullptr ? FieldWide(login->hostName) : std::wstring(L"localhost");
    std::optional<HostPort> address = SplitHostPort(given.empty() ? std::wstring(L"localhost") : given);
    if (!address) {
        m_reader->Errors().SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CDeviceCmdHandlerQIRA::LogIn"),
                                    "Host name is not valid");
        return RFID_API_PARAM_ERROR;
    }
    std::lock_guard lock(m_reader->Lock());
    m_reader->Errors().InitTrace(address->host.c_str(), m_reader->Data().traceLevel);
    const RFID_STATUS status =
        m_reader->Connect(address->host.c_str(), address->port != 0 ? address->port : kEnginePort, 0);
    // After a failed connect this stays false, so neither Logout nor the destructor disconnects.
    m_connected = status == RFID_API_SUCCESS;
    return status;
}

RFID_STATUS CDeviceCmdHandlerQIRA::Logout()
{
    if (m_ownsReader && m_connected) {
        std::lock_guard lock(m_reader->Lock());
        m_reader->Disconnect();
        // Cleared so that a second Logout or the destructor does not disconnect again.
        m_connected = false;
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS CDeviceCmdHandlerQIRA::GetUpdateStatus(UPDATE_STATUS_INFO &status)
{
    return OnReader([&](core::CGenericReader &reader) { return reader.GetRadioUpdateStatus(status); });
}

RFID_STATUS CDeviceCmdHandlerQIRA::UpdateRadioFirmware(std::wstring_view fileName)
{
    // Converted before the reader is locked. The lambda may refer to `path` because OnReader runs
    // it before returning.
    const std::string path = EngineFileName(fileName);
    return OnReader([&](core::CGenericReader &reader) { return reader.UpdateRadioFirmware(path); });
}

RFID_STATUS CDeviceCmdHandlerQIRA::UpdateRadioConfig(std::wstring_view fileName)
{
    const std::string path = EngineFileName(fileName);
    return OnReader([&](core::CGenericReader &reader) { return reader.UpdateRadioConfig(path); });
}

RFID_STATUS CDeviceCmdHandlerQIRA::EnableReadPoint(uint32_t, bool)
{
    return RFID_API_FEATURE_NOT_SUPPORTED;
}

RFID_STATUS CDeviceCmdHandlerQIRA::ReadProfileList(std::vector<std::wstring> &, std::optional<std::wstring> &)
{
    return RFID_API_FEATURE_NOT_SUPPORTED;
}

} // namespace rfidlink::rm
