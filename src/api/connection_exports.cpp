// The exports that create and end a reader handle: connect (wide and
// narrow), accept a reader-initiated connection, reconnect, disconnect.
#include "api/export_frame.h"
#include "api/reader_registry.h"
#include "platform/text.h"

#include <rfidlink/connection.h>
#include <rfidlink/status.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace rfidlink::api {

namespace {

constexpr uint32_t kMinimumPort = 1024;
constexpr uint32_t kMaximumPort = 65535;
// Room to spare for time-out x 10 (the keep-alive period and its three
// silent periods) in signed 32 bits, which the socket layer takes.
static_assert(uint64_t{RFID_MAX_TIMEOUT_MS} * 10 < INT32_MAX);

// Checks a connect time-out; 0 stands for the default. False (with the error
// recorded) below the minimum, and above the maximum, past which the
// keep-alive period derived from the time-out would no longer fit 32 bits.
bool TakeTimeout(core::CGenericReader &reader, log::CallSite site, uint32_t timeoutMs)
{
    if (timeoutMs != 0 && timeoutMs < RFID_MIN_TIMEOUT_MS) {
        reader.Errors().SetError(RFID_API_PARAM_OUT_OF_RANGE, site,
                                 "timeoutMilliseconds is out of range: should be greater than 2 Seconds");
        return false;
    }
    if (timeoutMs > RFID_MAX_TIMEOUT_MS) {
        reader.Errors().SetError(RFID_API_PARAM_OUT_OF_RANGE, site,
                                 "timeoutMilliseconds is out of range: should be at most %u Seconds",
                                 RFID_MAX_TIMEOUT_MS / 1000);
        return false;
    }
    const uint32_t stored = timeoutMs == 0 ? RFID_DEFAULT_TIMEOUT_MS : timeoutMs;
    reader.Data().connectTimeoutMs = stored;
    reader.Data().responseTimeoutMs = stored;
    return true;
}

// A new reader named after `host`, its trace file prepared, its handle
// already in *phReader; NULL when it cannot be made.
ReaderRef NewReader(RFID_HANDLE32 *phReader, const std::wstring &host)
{
    ReaderRef entry = Registry().CreateReader(host);
    if (!entry)
        return nullptr;
    *phReader = entry->handle;
    core::CGenericReader &reader = entry->reader;
    reader.Errors().InitTrace(host.c_str(), reader.Data().traceLevel);
    return entry;
}

// The end of connect and accept: the EXIT line and, after a failure, no reader and no handle.
RFID_STATUS FinishCreation(const ReaderRef &entry, RFID_HANDLE32 *phReader, log::CallSite site,
                           RFID_STATUS status)
{
    detail::TraceExit(entry->reader.Errors(), site, status, "EXIT - Status: %s");
    if (status != RFID_API_SUCCESS) {
        Registry().RemoveReader(*entry);
        *phReader = 0;
    }
    return status;
}

// Connect of both entry points; `wideCaller` says which one the caller used.
RFID_STATUS ConnectWide(RFID_HANDLE32 *phReader, const WCHAR *hostName, uint32_t port, uint32_t timeoutMs,
                        const CONNECTION_INFO *info, bool wideCaller)
{
    const log::CallSite site = RFIDLINK_SITE("RFID_ConnectW");
    if (phReader == nullptr)
        return RFID_API_INVALID_HANDLE;
    std::wstring host;
    if (hostName == nullptr || hostName[0] == L'\0') {
        host = L"localhost";
    } else {
        const std::size_t length = platform::BoundedLength(hostName, MAX_PATH + 1);
        if (length > MAX_PATH)
            return RFID_API_PARAM_ERROR;
        host.assign(hostName, length);
        // The reader is reached by the name's UTF-8 form; a name without one is refused.
        std::string narrow;
        if (!platform::WideToUtf8(host, narrow))
            return RFID_API_PARAM_ERROR;
    }

    ReaderRef entry = NewReader(phReader, host);
    if (!entry)
        return RFID_API_CANNOT_ALLOC_MEM;
    core::CGenericReader &reader = entry->reader;
    RFID_STATUS status = RFID_API_SUCCESS;
    {
        // The handle is the caller's already; a call made with it meanwhile waits for the connect.
        std::lock_guard lock(reader.Lock());
        RFIDLINK_TRACE_INFO(reader.Errors(), "RFID_ConnectW", "ENTER [Hostname: %ls, Port: %d]",
                            hostName != nullptr ? hostName : L"(null)", static_cast<int>(port));
        if (port == 0)
            port = RFID_DEFAULT_LLRP_PORT;
        if (port < kMinimumPort) {
            reader.Errors().SetError(RFID_API_PARAM_OUT_OF_RANGE, site,
                                     "Port out of range: should be greater than 1024");
            status = RFID_API_PARAM_OUT_OF_RANGE;
        } else if (port > kMaximumPort) {
            reader.Errors().SetError(RFID_API_PARAM_OUT_OF_RANGE, site,
                                     "Port out of range: should be at most %u", kMaximumPort);
            status = RFID_API_PARAM_OUT_OF_RANGE;
        }
        if (!TakeTimeout(reader, site, timeoutMs))
            status = RFID_API_PARAM_OUT_OF_RANGE;
        if (status == RFID_API_SUCCESS) {
            status =
                detail::Guarded([&] { return reader.Connect(host.c_str(), port, info ? info->version : 0); });
            // Decides the form of the texts in event records.
            reader.Data().wideCaller = wideCaller;
        }
    }
    return FinishCreation(entry, phReader, site, status);
}

// The peer of an accepted socket as the reader's name: dotted decimal for
// IPv4 (also when mapped into IPv6), the numeric IPv6 form otherwise.
bool PeerOf(int socket, std::wstring &host, uint16_t &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto &in = reinterpret_cast<const sockaddr_in &>(address);
        ::inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
        port = ntohs(in.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto &in6 = reinterpret_cast<const sockaddr_in6 &>(address);
        if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr))
            ::inet_ntop(AF_INET, &in6.sin6_addr.s6_addr[12], text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
        port = ntohs(in6.sin6_port);
    } else {
        return false;
    }
    host.assign(text, text + std::strlen(text));
    return true;
}

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;

extern "C" {

RFIDLINK_API RFID_STATUS RFID_ConnectW(RFID_HANDLE32 *phReader, const WCHAR *hostName, uint32_t port,
                                       uint32_t timeoutMilliseconds, const CONNECTION_INFO *pConnectionInfo)
{
    return api::detail::Guarded([&] {
        return api::ConnectWide(phReader, hostName, port, timeoutMilliseconds, pConnectionInfo, true);
    });
}

RFIDLINK_API RFID_STATUS RFID_ConnectA(RFID_HANDLE32 *phReader, const char *hostName, uint32_t port,
                                       uint32_t timeoutMilliseconds, const CONNECTION_INFO *pConnectionInfo)
{
    return api::detail::Guarded([&] {
        if (phReader == nullptr)
            return RFID_API_INVALID_HANDLE;
        wchar_t wideHost[MAX_PATH + 1] = {};
        if (hostName != nullptr) {
            const std::size_t length = ::strnlen(hostName, MAX_PATH + 1);
            if (length > MAX_PATH)
                return RFID_API_PARAM_ERROR;
            // A name that is not UTF-8 is refused rather than connecting somewhere else.
            if (platform::Utf8ToWide(std::string_view(hostName, length), wideHost, std::size(wideHost)) !=
                platform::TextResult::Ok)
                return RFID_API_PARAM_ERROR;
        }
        return api::ConnectWide(phReader, wideHost, port, timeoutMilliseconds, pConnectionInfo, false);
    });
}

RFIDLINK_API RFID_STATUS RFID_AcceptConnection(RFID_HANDLE32 *phReader, int socket, void * /*reserved*/,
                                               const ACCEPT_CONNECTION_INFO *pAcceptInfo)
{
    return api::detail::Guarded([&] {
        const log::CallSite site = RFIDLINK_SITE("RFID_AcceptConnection");
        if (phReader == nullptr)
            return RFID_API_INVALID_HANDLE;
        if (pAcceptInfo != nullptr && pAcceptInfo->version == 0)
            return RFID_API_PARAM_ERROR;
        std::wstring host;
        uint16_t peerPort = 0;
        if (!api::PeerOf(socket, host, peerPort))
            return RFID_API_INVALID_SOCKET;

        api::ReaderRef entry = api::NewReader(phReader, host);
        if (!entry)
            return RFID_API_CANNOT_ALLOC_MEM;
        core::CGenericReader &reader = entry->reader;
        RFID_STATUS status = RFID_API_SUCCESS;
        {
            std::lock_guard lock(reader.Lock());
            RFIDLINK_TRACE_INFO(reader.Errors(), "RFID_AcceptConnection", "ENTER [Hostname: %ls, Port: %d]",
                                host.c_str(), static_cast<int>(peerPort));
            const uint32_t timeoutMs = pAcceptInfo ? pAcceptInfo->timeoutMilliseconds : 0;
            const uint32_t version = pAcceptInfo ? pAcceptInfo->version : 1;
            if (!api::TakeTimeout(reader, site, timeoutMs)) {
                status = RFID_API_PARAM_OUT_OF_RANGE;
            } else {
                std::string narrowHost;
                platform::WideToUtf8(host, narrowHost);
                reader.Data().SetHostName(narrowHost);
                reader.Data().port = peerPort;
                status = api::detail::Guarded([&] { return reader.AcceptConnection(socket, version); });
            }
        }
        return api::FinishCreation(entry, phReader, site, status);
    });
}

RFIDLINK_API RFID_STATUS RFID_Reconnect(RFID_HANDLE32 hReader)
{
    return api::ReaderExport(RFIDLINK_SITE("RFID_Reconnect"), hReader,
                             [](api::ReaderCall &call) { return call.reader.Reconnect(); });
}

RFIDLINK_API RFID_STATUS RFID_Disconnect(RFID_HANDLE32 hReader)
{
    return api::detail::Guarded([&] {
        const log::CallSite site = RFIDLINK_SITE("RFID_Disconnect");
        api::ReaderRef entry = api::Registry().LookupReader(hReader, true);
        if (!entry)
            return RFID_API_INVALID_HANDLE;
        core::CGenericReader &reader = entry->reader;
        RFID_STATUS status = RFID_API_SUCCESS;
        {
            std::lock_guard lock(reader.Lock());
            RFIDLINK_TRACE_INFO(reader.Errors(), "RFID_Disconnect", "ENTER");
            status = api::detail::Guarded([&] { return reader.Disconnect(); });
            // Closed before the EXIT line, which therefore never reaches the file.
            reader.Errors().Close();
            api::detail::TraceExit(reader.Errors(), site, status, "EXIT Status: %s");
        }
        // The handle is gone whatever the status; the reader goes with the
        // last call that still holds it, normally this one.
        api::Registry().RemoveReader(*entry);
        return status;
    });
}

} // extern "C"
