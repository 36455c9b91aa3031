// CDeviceCmdHandlerQIRA: reader management of the terminal's own RFID
// engine. The engine has no web interface: what it can do goes through a
// reader's LLRP session (radio firmware and configuration updates and their
// progress); everything else answers RFID_API_FEATURE_NOT_SUPPORTED.
//
// The handler works on the reader the application already connected to the
// same host (borrowed: never connected, disconnected or destroyed here), or
// on a private reader it connects at login and disconnects at logout. Its
// traces and errors are that reader's.
//
// A borrowed reader stays alive while the handler holds it, even after the
// application disconnected it; from then on the handler's calls answer
// RFID_API_NO_CONNECTION instead of touching it.
#pragma once

#include "core/generic_reader.h"
#include "rm/command_handler.h"
#include "rm/update_monitor.h"

#include <functional>
#include <memory>
#include <string>

namespace rfidlink::rm {

// The reader a handheld handler works on.
struct BoundReader {
    std::shared_ptr<core::CGenericReader> reader; // nullptr: the handler makes a private one
    // False once the application disconnected the borrowed reader.
    std::function<bool()> usable;
};

class CDeviceCmdHandlerQIRA final : public CCommandHandlerBase {
public:
    explicit CDeviceCmdHandlerQIRA(BoundReader bound);
    ~CDeviceCmdHandlerQIRA() override;

    std::recursive_mutex &Lock() override { return m_lock; }
    log::CErrorManager &Errors() override { return m_reader->Errors(); }
    RFID_STATUS SetTraceLevel(uint32_t mask) override;
    CRMSoftwareUpdate *UpdateMonitor() override { return &m_monitor; }

    RFID_STATUS LogIn(const LOGIN_INFO *login, bool secure) override;
    RFID_STATUS Logout() override;
    RFID_STATUS GetUpdateStatus(UPDATE_STATUS_INFO &status) override;
    RFID_STATUS UpdateRadioFirmware(std::wstring_view fileName) override;
    RFID_STATUS UpdateRadioConfig(std::wstring_view fileName) override;
    // Refused without a record, as the engine has neither.
    RFID_STATUS EnableReadPoint(uint32_t readPoint, bool enable) override;

    bool OwnsReader() const { return m_ownsReader; }

protected:
    const char *ClassName() const override { return "CDeviceCmdHandlerQIRA"; }
    RFID_STATUS ReadProfileList(std::vector<std::wstring> &names,
                                std::optional<std::wstring> &active) override;

private:
    // Runs `call` on the reader under its lock, unless the application disconnected it.
    template <class Call> RFID_STATUS OnReader(Call &&call);

    std::recursive_mutex m_lock;
    const bool m_ownsReader;
    const std::shared_ptr<core::CGenericReader> m_reader;
    const std::function<bool()> m_usable;
    bool m_connected = false; // the private reader, once its login connected it
    // Last: destroyed first, so its thread ends while the reader is still there.
    CRMSoftwareUpdate m_monitor;
};

} // namespace rfidlink::rm
