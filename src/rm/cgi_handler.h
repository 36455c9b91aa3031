// CProxyCommandHandlerZQ: reader management of the CGI family, readers whose
// management is a set of CGI pages on their web server.
//
// Every operation fetches one or more pages (HTTP GET) and reads the answer
// by searching the page text for fixed words; a reply page may carry a code
// ("err=<n>") that decides the status (cgi_pages.cpp). Page texts come from
// the reader and are untrusted: what is taken from them is bounded, never
// builds a path or a command, and is URL-encoded when it goes into a later
// page's query.
//
// The operations are spread over files by subject: session and restart
// (cgi_handler.cpp), page requests, system information, the reader's
// configuration (antenna mode, read points), profiles over FTP, and the
// software update. Operations this family cannot do keep the refusal of the
// handler interface.
#pragma once

#include "rm/command_handler.h"
#include "rm/handler_settings.h"
#include "rm/http_client.h"
#include "rm/update_monitor.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>

namespace rfidlink::rm {

// One page as the reader answered it.
struct CgiReply {
    RFID_STATUS status = RFID_API_SUCCESS;
    bool received = false; // false: no page came back (the status says why)
    std::string text;
};

class CProxyCommandHandlerZQ final : public CCommandHandlerBase {
public:
    // `host` is the reader's name or address, optionally followed by ":port".
    CProxyCommandHandlerZQ(const std::wstring &host, RmHandlerSettings settings);
    ~CProxyCommandHandlerZQ() override;

    std::recursive_mutex &Lock() override { return m_lock; }
    log::CErrorManager &Errors() override { return m_errors; }
    RFID_STATUS SetTraceLevel(uint32_t mask) override;
    CRMSoftwareUpdate *UpdateMonitor() override { return &m_monitor; }

    RFID_STATUS LogIn(const LOGIN_INFO *login, bool secure) override;
    RFID_STATUS Logout() override;
    RFID_STATUS Restart() override;

    RFID_STATUS GetReaderSystemInfo(SYSTEM_INFO &info) override;

    RFID_STATUS SetAntennaMode(uint32_t mode) override;
    RFID_STATUS GetAntennaMode(uint32_t &mode) override;
    RFID_STATUS EnableReadPoint(uint32_t readPoint, bool enable) override;
    RFID_STATUS GetReadPointStatus(uint32_t readPoint, BOOLEAN &enabled) override;

    RFID_STATUS ExportProfileToReader(std::wstring_view name, std::wstring_view path, bool activate) override;
    RFID_STATUS ImportProfileFromReader(std::wstring_view name, std::wstring_view path) override;

    RFID_STATUS UpdateSoftware(const FTP_LOGIN_INFO &source) override;
    RFID_STATUS GetUpdateStatus(UPDATE_STATUS_INFO &status) override;

protected:
    const char *ClassName() const override { return "CProxyCommandHandlerZQ"; }

private:
    // Fetches `page` ("/cgi-bin/..." with its query) and evaluates its reply
    // code; failures are recorded. `secret`: the query holds a password, so
    // only the path is ever written into a trace or an error text.
    // `stop` ends the exchange at once when requested (the update monitor's stop).
    CgiReply ProcessRequest(const std::string &page, bool secret = false, const std::stop_token &stop = {});
    // The update's progress; `stop` ends the request (the monitor's polls).
    RFID_STATUS PollUpdateStatus(UPDATE_STATUS_INFO &status, const std::stop_token &stop);
    // Records the reply code's status and text; returns the status.
    RFID_STATUS EvaluateReplyCode(const std::string &page, std::string_view text);
    // Records `status` with `detail` under `function`, and returns it.
    RFID_STATUS Fail(RFID_STATUS status, const char *function, const char *detail);
    // `value`, read from a page, for the query of a later page that names
    // something on the reader by it: URL-encoded into `encoded` whole, or
    // refused (604, recorded with `what` and its length) when it cannot be
    // sent back whole: longer than kMaxCgiValue or holding control characters.
    RFID_STATUS SendBackWhole(const char *function, const char *what, std::string_view value,
                              std::string &encoded);
    // The login page for `user` and `password` (URL-encoded): a secret page.
    static std::string LoginPage(std::string_view user, std::string_view password);

    // Whether LLRP runs on the reader ("commPage"); a failed request gives its status.
    RFID_STATUS ReadLlrpActive(bool &active);
    // Toggles LLRP and commits it; `failToggle` and `failCommit` name the failing step.
    RFID_STATUS ToggleLlrp(const char *function, const char *failToggle, const char *failCommit);
    // The configuration save after a change; `failure` is recorded when it fails.
    RFID_STATUS SaveConfig(const char *function, const char *failure);

    std::recursive_mutex m_lock;
    RmHandlerSettings m_settings;
    log::CErrorManager m_errors;
    std::wstring m_host;     // as given at login
    std::wstring m_hostName; // without the port: the page and FTP host
    uint16_t m_httpPort = 0;
    LOGIN_INFO m_login{}; // the successful login, for FTP transfers; wiped at destruction

    // One page exchange at a time: exports and the monitor's polls share the client.
    std::mutex m_requestLock; // guards m_http
    std::unique_ptr<CHttpClient> m_http;

    // The progress the last poll saw, kept while the reader restarts.
    std::atomic<uint32_t> m_lastProgress{0};
    // Last: destroyed first, so its thread ends while everything it uses is alive.
    CRMSoftwareUpdate m_monitor;
};

} // namespace rfidlink::rm
