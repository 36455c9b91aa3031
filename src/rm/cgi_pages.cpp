// Page requests of the CGI family's handler and the table of reply codes.
//
// Pages are requested by their path on the reader's web server (the host
// and port are the client's). A page whose query holds a password (the
// logins, the software update) is named by its path alone in every trace
// line and error text.
#include "rm/cgi_handler.h"

#include "rm/cgi_page_text.h"

#include <algorithm>

namespace rfidlink::rm {

namespace {

// Pages are fetched one at a time over the handler's shared HTTP client, and each reply is turned
// into a status. ProcessRequest needs the client that LogIn creates; it opens, sends and reads
// under m_requestLock, then passes its own copy of the text to EvaluateReplyCode. SendBackWhole
// serves the step before a request, when a name read from one page has to go into the query of the
// next. Failures are recorded in m_errors where they are found, so callers can simply pass the
// status on.
constexpr log::CallSite kProcessRequest = RFIDLINK_SITE("CProxyCommandHandlerZQ::ProcessRequest");

// Reply codes of the reader's pages.
constexpr long kCodeCommitted = 3009;
// Not a failure, although it is not zero: EvaluateReplyCode traces it and returns success, as it
// does for kCodeCommitted.
constexpr long kCodeReinitialising = 119;
constexpr long kCodeBadLogin = 17;
// Compared with the number after "err=" in the page text, not with the HTTP status.
constexpr long kCodeNotFound = 404;
constexpr long kCodeNoFile = 113;

} // namespace

CgiReply CProxyCommandHandlerZQ::ProcessRequest(const std::string &page, bool secret,
                                                const std::stop_token &stop)
{
    // For a secret page "/cgi-bin/loginProxy?oper=login&..." this is "/cgi-bin/loginProxy".
    // Without a '?', find gives npos and substr keeps the whole page.
    const std::string shown = secret ? page.substr(0, page.find('?')) : page;
    CgiReply reply;
    {
        // Held until the text is copied out: the response and LastErrorText belong to the shared
        // client, and another thread's exchange could replace them.
        std::lock_guard lock(m_requestLock);
        if (!m_http) {
            m_errors.SetError(RFID_API_UNKNOWN_ERROR, kProcessRequest, "HTTP object is not initialized");
            reply.status = RFID_API_UNKNOWN_ERROR;
            return reply;
        }
        RFIDLINK_TRACE_VERBOSE(m_errors, "CProxyCommandHandlerZQ::ProcessRequest", "GET %s", shown.c_str());
        std::wstring widePage(page.begin(), page.end()); // the page is ASCII: values are URL-encoded
        const int opened = m_http->OpenRequest(widePage.c_str());
        // Done before the result is tested, so the failure return below is covered as well.
        std::fill(widePage.begin(), widePage.end(), L'\0');
        if (opened != 0) {
            m_errors.SetError(RFID_API_OPEN_CONNECTION_FAILED, kProcessRequest,
                              "Cannot create request %s (%ls)", shown.c_str(), m_http->LastErrorText());
            reply.status = RFID_API_OPEN_CONNECTION_FAILED;
            return reply;
        }
        if (m_http->Send(L"", 0, stop) != 0) {
            m_errors.SetError(RFID_API_SEND_FAILED, kProcessRequest, "Cannot send request %s (%ls)",
                              shown.c_str(), m_http->LastErrorText());
            reply.status = RFID_API_SEND_FAILED;
            return reply;
        }
        if (m_http->ReadResponse() != 0) {
            m_errors.SetError(RFID_API_RECEIVE_FAILED, kProcessRequest,
                              "Cannot get command response for %s (%ls)", shown.c_str(),
                              m_http->LastErrorText());
            reply.status = RFID_API_RECEIVE_FAILED;
            return reply;
        }
        reply.text = m_http->Response();
    }
    // Set even if the reply code then turns out to be an error, so callers can tell a refusal by
    // the reader from a failed exchange.
    reply.received = true;
    // Passes the shortened name, because the default case of EvaluateReplyCode writes it into the
    // error text.
    reply.status = EvaluateReplyCode(shown, reply.text);
    return reply;
}

RFID_STATUS CProxyCommandHandlerZQ::SendBackWhole(const char *function, const char *what,
                                                  std::string_view value, std::string &encoded)
{
    // Counts the bytes before encoding: 128 pass and 129 are refused, and 128 bytes that all need
    // escaping take 384 in the query.
    if (value.size() > kMaxCgiValue) {
        m_errors.SetError(RFID_API_RM_COMMAND_FAILED, log::CallSite{function, __LINE__},
                          "%s is %zu bytes long; at most %zu can be sent back", what, value.size(),
                          kMaxCgiValue);
        return RFID_API_RM_COMMAND_FAILED;
    }
    // Bytes from 0x80 up are let through and escaped, so a UTF-8 name goes back byte for byte. On
    // a refusal `encoded` is left untouched.
    if (std::any_of(value.begin(), value.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        })) {
        m_errors.SetError(RFID_API_RM_COMMAND_FAILED, log::CallSite{function, __LINE__},
                          "%s holds control characters and cannot be sent back", what);
        return RFID_API_RM_COMMAND_FAILED;
    }
    encoded = UrlEncode(value);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerZQ::EvaluateReplyCode(const std::string &page, std::string_view text)
{
    // No code at all is treated like "err=0", as success. An operation that needs a certain page
    // must check the text itself, as LogIn does.
    const long code = CgiReplyCode(text).value_or(0);
    switch (code) {
    case 0:
        return RFID_API_SUCCESS;
    case kCodeCommitted:
        m_errors.TraceInfo(kProcessRequest, " Changes committed successfully");
        return RFID_API_SUCCESS;
    case kCodeReinitialising:
        m_errors.TraceInfo(kProcessRequest, " Reader Reinitialising");
        return RFID_API_SUCCESS;
    case kCodeBadLogin:
        m_errors.SetError(RFID_API_INVALID_LOGIN, kProcessRequest, "Invalid UserName/Password");
        return RFID_API_INVALID_LOGIN;
    case kCodeNotFound:
        m_errors.SetError(RFID_API_RM_COMMAND_FAILED, kProcessRequest, "Reader Type could be incorrect");
        return RFID_API_RM_COMMAND_FAILED;
    case kCodeNoFile:
        m_errors.SetError(RFID_API_RM_COMMAND_FAILED, kProcessRequest,
                          "Files or Path do not exist or are inaccessible or incorrect username/password");
        return RFID_API_RM_COMMAND_FAILED;
    // Negative codes end up here too, since CgiReplyCode keeps the sign.
    default:
        m_errors.SetError(RFID_API_UNKNOWN_ERROR, kProcessRequest,
                          "Invalid response received,Errocode=%ld (%s)", code, page.c_str());
        return RFID_API_UNKNOWN_ERROR;
    }
}

} // namespace rfidlink::rm
