// The CGI family's handler: construction, the session and restart.
#include "rm/cgi_handler.h"

#include "rm/cgi_page_text.h"
#include "rm/host_port.h"
#include "rm/record_text.h"

#include <cstring>

namespace rfidlink::rm {

namespace {

// Overwrites a secret so that it does not outlive its use in freed memory.
void Wipe(void *data, std::size_t size)
{
    // Writes through a volatile pointer count as side effects, so the compiler may not drop them
    // even though the memory is not read again.
    volatile auto *bytes = static_cast<volatile unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

} // namespace

// Members are built in the order the class declares them, so m_settings has to stay ahead of
// m_errors, which reads its trace setting. The parameter has been moved from by then.
CProxyCommandHandlerZQ::CProxyCommandHandlerZQ(const std::wstring &host, RmHandlerSettings settings)
    : m_settings(std::move(settings)), m_errors(m_settings.trace), m_host(host),
      m_monitor(m_errors, [this](UPDATE_STATUS_INFO &status, const std::stop_token &stop) {
          return PollUpdateStatus(status, stop);
      })
{
    // A host that cannot be split leaves m_hostName empty. The constructor reports nothing; LogIn
    // refuses the empty name later.
    if (std::optional<HostPort> split = SplitHostPort(host)) {
        m_hostName = split->host;
        m_httpPort = split->port;
    }
    m_errors.InitTrace((host + L"_RM").c_str(), m_settings.initialTraceLevel);
}

CProxyCommandHandlerZQ::~CProxyCommandHandlerZQ()
{
    Wipe(&m_login, sizeof m_login);
    Wipe(m_settings.adminPassword.data(), m_settings.adminPassword.size());
}

RFID_STATUS CProxyCommandHandlerZQ::SetTraceLevel(uint32_t mask)
{
    m_errors.SetTraceLevel(mask);
    return RFID_API_SUCCESS;
}

// The detail goes in as an argument of "%s", so a percent sign in it is not taken as a format. The
// line recorded is the one in this helper, so the function name is what tells callers apart.
RFID_STATUS CProxyCommandHandlerZQ::Fail(RFID_STATUS status, const char *function, const char *detail)
{
    m_errors.SetError(status, log::CallSite{function, __LINE__}, "%s", detail);
    return status;
}

// Both fields are encoded because a raw '&' would end the field early: the password "a&b" is sent
// as "a%26b".
std::string CProxyCommandHandlerZQ::LoginPage(std::string_view user, std::string_view password)
{
    return "/cgi-bin/loginProxy?oper=login&name=" + UrlEncode(user) + "&pswd=" + UrlEncode(password);
}

RFID_STATUS CProxyCommandHandlerZQ::LogIn(const LOGIN_INFO *login, bool secure)
{
    constexpr const char *kFunction = "CProxyCommandHandlerZQ::LogIn";
    if (login == nullptr)
        return Fail(RFID_API_PARAM_ERROR, kFunction, "pLoginInfo is NULL");
    if (m_hostName.empty())
        return Fail(RFID_API_PARAM_ERROR, kFunction, "Host name is not valid");
    {
        // The block ends before the login page is requested, because ProcessRequest takes this
        // same non-recursive mutex and would deadlock.
        std::lock_guard lock(m_requestLock);
        HttpClientSettings settings = m_settings.http;
        settings.port = m_httpPort;
        auto client = std::make_unique<CHttpClient>(settings);
        if (client->Open(CHttpClient::ModeGet, m_hostName.c_str(), secure) != 0) {
            m_errors.SetError(RFID_API_OPEN_CONNECTION_FAILED, RFIDLINK_SITE("CProxyCommandHandlerZQ::LogIn"),
                              "Cannot connect to %ls (%ls)", m_hostName.c_str(), client->LastErrorText());
            // Drops the client of an earlier login as well, so later requests fail as not
            // initialized instead of going out over the old connection.
            m_http.reset();
            return RFID_API_OPEN_CONNECTION_FAILED;
        }
        m_http = std::move(client);
    }

    std::string password = FieldUtf8(login->password);
    std::string page = LoginPage(FieldUtf8(login->userName), password);
    Wipe(password.data(), password.size());
    const CgiReply reply = ProcessRequest(page, true);
    Wipe(page.data(), page.size());
    if (reply.status != RFID_API_SUCCESS)
        return reply.status;
    // EvaluateReplyCode takes a page without a code as success, so the login counts only when the
    // text also has "mainPage".
    if (reply.text.find("mainPage") == std::string::npos)
        return Fail(RFID_API_RM_COMMAND_FAILED, kFunction, "Reader Type could be incorrect");
    // Stored last, so a failed login leaves the previous account in place for the FTP transfers.
    std::memcpy(&m_login, login, sizeof m_login);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerZQ::Logout()
{
    return ProcessRequest("/cgi-bin/loginProxy?oper=logout").status;
}

// A reply with code 119 (reinitialising) also comes back as success, since EvaluateReplyCode maps
// it so.
RFID_STATUS CProxyCommandHandlerZQ::Restart()
{
    return ProcessRequest("/cgi-bin/loginProxy?oper=shutdown&confirm=1&choice=1").status;
}

} // namespace rfidlink::rm
