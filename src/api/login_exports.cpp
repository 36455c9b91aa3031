// Management sessions: login, which makes the handler of the reader's family
// and logs in through it, and logout, which ends the session and the handle.
#include "api/management_frame.h"
#include "api/management_records.h"
#include "rm/host_port.h"
#include "rm/update_monitor.h"

#include <cstring>

using namespace rfidlink;

namespace {

// The longest host a login takes, so that "<host>_RM_<n>.txt" still fits a name.
constexpr std::size_t kMaxLoginHost = MAX_PATH - 6;

void WipeLogin(LOGIN_INFO &login)
{
    volatile auto *bytes = reinterpret_cast<volatile unsigned char *>(&login);
    for (std::size_t i = 0; i < sizeof login; ++i)
        bytes[i] = 0;
}

RFID_STATUS Login(RFID_HANDLE32 *phReaderMgmt, const LOGIN_INFO *loginInfo, uint32_t readerType,
                  BOOLEAN secure)
{
    const log::CallSite site = RFIDLINK_SITE("RFID_LoginW");
    if (phReaderMgmt == nullptr)
        return RFID_API_INVALID_HANDLE;
    std::wstring host;
    LOGIN_INFO login{};
    if (loginInfo != nullptr) {
        const std::size_t length = platform::BoundedLength(loginInfo->hostName, MAX_PATH);
        if (length > kMaxLoginHost)
            return RFID_API_PARAM_ERROR;
        host.assign(loginInfo->hostName, length);
        if (host.empty())
            host = L"localhost";
        std::memcpy(&login, loginInfo, sizeof login);
        // Only the login modes that know forceLogin may ask for it.
        if (login.loginMode != 0 && login.loginMode != 1)
            login.forceLogin = 0;
    } else if (readerType == RFID_RM_READER_HANDHELD) {
        host = L"localhost";
    } else {
        return RFID_API_PARAM_ERROR;
    }

    api::RmHandlerRef entry = api::Registry().CreateRmHandler(readerType, host);
    if (!entry) {
        WipeLogin(login);
        return RFID_API_CANNOT_ALLOC_MEM;
    }
    *phReaderMgmt = entry->handle;
    api::RmHandler &handler = *entry->handler;
    RFID_STATUS status = RFID_API_SUCCESS;
    {
        // The handle is the caller's already; a call made with it meanwhile waits for the login.
        std::lock_guard lock(handler.Lock());
        const std::optional<rm::HostPort> address = rm::SplitHostPort(host);
        RFIDLINK_TRACE_INFO(handler.Errors(), "RFID_LoginW", "ENTER [Hostname: %ls, Port: %d]", host.c_str(),
                            address ? static_cast<int>(address->port) : 0);
        status = api::detail::Guarded(
            [&] { return handler.LogIn(loginInfo != nullptr ? &login : nullptr, secure != 0); });
        api::detail::TraceExit(handler.Errors(), site, status, "EXIT - Status: %s");
        if (status != RFID_API_SUCCESS)
            entry->loggedOut = true;
    }
    WipeLogin(login);
    if (status != RFID_API_SUCCESS) {
        api::Registry().RemoveRmHandler(entry->handle);
        *phReaderMgmt = 0;
    }
    return status;
}

} // namespace

extern "C" {

RFIDLINK_API RFID_STATUS RFID_LoginW(RFID_HANDLE32 *phReaderMgmt, LOGIN_INFO *pLoginInfo, uint32_t readerType,
                                     BOOLEAN secureMode)
{
    return api::detail::Guarded([&] { return Login(phReaderMgmt, pLoginInfo, readerType, secureMode); });
}

RFIDLINK_API RFID_STATUS RFID_LoginA(RFID_HANDLE32 *phReaderMgmt, LOGIN_INFOA *pLoginInfo,
                                     uint32_t readerType, BOOLEAN secureMode)
{
    return api::detail::Guarded([&]() -> RFID_STATUS {
        if (phReaderMgmt == nullptr)
            return RFID_API_INVALID_HANDLE;
        if (pLoginInfo == nullptr) {
            if (readerType == RFID_RM_READER_CGI || readerType == RFID_RM_READER_XML)
                return RFID_API_PARAM_ERROR;
            return Login(phReaderMgmt, nullptr, readerType, secureMode);
        }
        if (api::NarrowTextLength(pLoginInfo->hostName) > MAX_PATH)
            return RFID_API_PARAM_ERROR;
        LOGIN_INFO wide{};
        api::ToWide(*pLoginInfo, wide);
        const RFID_STATUS status = Login(phReaderMgmt, &wide, readerType, secureMode);
        WipeLogin(wide);
        return status;
    });
}

RFIDLINK_API RFID_STATUS RFID_Logout(RFID_HANDLE32 hReaderMgmt)
{
    return api::detail::Guarded([&]() -> RFID_STATUS {
        api::RmHandlerRef entry = api::Registry().LookupRmHandler(hReaderMgmt);
        if (!entry)
            return RFID_API_INVALID_HANDLE;
        api::RmHandler &handler = *entry->handler;
        // Only the call that ends the session closes it; one that waited for the lock meanwhile gets 6.
        bool ending = false;
        const RFID_STATUS status = api::ExportFrame(
            handler, RFIDLINK_SITE("RFID_Logout"), {},
            [&] {
                ending = !entry->loggedOut.exchange(true);
                return ending;
            },
            {},
            [&] {
                // The monitor asks the reader too: it ends before the session does.
                if (rm::CRMSoftwareUpdate *monitor = handler.UpdateMonitor(); monitor != nullptr)
                    monitor->StopMonitorRMUpdate();
                return handler.Logout();
            });
        if (!ending)
            return RFID_API_INVALID_HANDLE;
        handler.Errors().Close();
        api::Registry().RemoveRmHandler(hReaderMgmt);
        return status;
    });
}

} // extern "C"
