// RM XML round trips (see xml_exchange.h).
#include "rm/xml_exchange.h"

#include "platform/text.h"

namespace rfidlink::rm {

namespace {

constexpr log::CallSite kProcessRequest = RFIDLINK_SITE("CProxyCommandHandlerVELTRA::ProcessRequest");
constexpr long kHttpOk = 200;

bool IsSuccess(long httpStatus)
{
    return httpStatus >= 200 && httpStatus <= 299;
}

} // namespace

CXmlExchange::CXmlExchange(log::CErrorManager &errors, HttpClientSettings settings)
    : m_errors(errors), m_settings(settings)
{
}

RFID_STATUS CXmlExchange::Open(const std::wstring &host, uint16_t port, bool secure)
{
    std::lock_guard lock(m_lock);
    // The port goes into a copy, so the configured settings stay unchanged for a later Open.
    HttpClientSettings settings = m_settings;
    settings.port = port;
    auto client = std::make_unique<CHttpClient>(settings);
    if (client->Open(CHttpClient::ModePost, host.c_str(), secure) != 0) {
        m_errors.SetError(RFID_API_OPEN_CONNECTION_FAILED, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::LogIn"),
                          "Cannot connect to %ls (%ls)", host.c_str(), client->LastErrorText());
        // A failed Open also drops the earlier client, so later requests end with "HTTP object is
        // not initialized" instead of reaching the previous host.
        m_http.reset();
        return RFID_API_OPEN_CONNECTION_FAILED;
    }
    m_http = std::move(client);
    return RFID_API_SUCCESS;
}

void CXmlExchange::SetSession(std::string session)
{
    std::lock_guard lock(m_lock);
    m_session = std::move(session);
}

std::string CXmlExchange::Session() const
{
    std::lock_guard lock(m_lock);
    return m_session;
}

RFID_STATUS CXmlExchange::ProcessRequest(const std::string &body, std::string_view commandName,
                                         const std::stop_token &stop)
{
    if (!m_http) {
        m_errors.SetError(RFID_API_UNKNOWN_ERROR, kProcessRequest, "HTTP object is not initialized");
        return RFID_API_UNKNOWN_ERROR;
    }
    if (m_http->OpenRequest(L"Control") != 0) {
        m_errors.SetError(RFID_API_UNKNOWN_ERROR, kProcessRequest, "Cannot create request (%ls)",
                          m_http->LastErrorText());
        return RFID_API_UNKNOWN_ERROR;
    }
    std::wstring wideBody;
    platform::Utf8ToWide(body, wideBody);
    if (m_http->Send(wideBody.c_str(), wideBody.size(), stop) != 0) {
        m_errors.SetError(RFID_API_SEND_FAILED, kProcessRequest, "Cannot send request (%ls)",
                          m_http->LastErrorText());
        return RFID_API_SEND_FAILED;
    }
    const std::string name(commandName);
    if (m_http->ReadResponse() != 0) {
        m_errors.SetError(RFID_API_RECEIVE_FAILED, kProcessRequest,
                          "Cannot get command response for %s (%ls)", name.c_str(), m_http->LastErrorText());
        return RFID_API_RECEIVE_FAILED;
    }
    // An error page, a login demand or a redirect is not the reader's answer
    // to the command, whatever its body holds.
    if (const long status = m_http->HttpStatus(); !IsSuccess(status)) {
        m_errors.SetError(RFID_API_RECEIVE_FAILED, kProcessRequest,
                          "Cannot get command response for %s (HTTP status %ld)", name.c_str(), status);
        return RFID_API_RECEIVE_FAILED;
    }
    return RFID_API_SUCCESS;
}

RmXmlOutcome CXmlExchange::Exchange(const RmXmlRequest &request, const RmResponseRules &rules)
{
    std::lock_guard lock(m_lock);
    RmXmlOutcome outcome;
    std::string body;
    RmXmlBuildResult built;
    if (request.envelope == RmEnvelope::Standard) {
        built = BuildStandardRequest(request.id, request.target, request.targetName, request.commands, body);
    } else {
        std::optional<std::string_view> session;
        if (request.envelope == RmEnvelope::VendorWithSession)
            session = m_session;
        built = BuildVendorRequest(request.id, request.target, request.targetName, session, request.commands,
                                   body);
    }
    if (built.status != RFID_API_SUCCESS) {
        // Only the element is named: the refused text may be a password.
        m_errors.SetError(built.status, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::BuildRequest"),
                          "Text for %s cannot be sent", built.element.c_str());
        outcome.status = built.status;
        return outcome;
    }
    const std::string_view commandName =
        request.commands.empty() ? std::string_view("request") : request.commands.front().name;
    outcome.status = ProcessRequest(body, commandName, request.stop);
    if (outcome.status != RFID_API_SUCCESS)
        return outcome;
    outcome.reply.emplace(m_http->Response());
    // Only a 200 without an RM reply counts as the reader's silent success;
    // another 2xx must carry one.
    const RmReplyState state = outcome.reply->State();
    if (const long status = m_http->HttpStatus();
        status != kHttpOk && (state == RmReplyState::Empty || state == RmReplyState::NotXml)) {
        const std::string name(commandName);
        m_errors.SetError(RFID_API_RECEIVE_FAILED, kProcessRequest,
                          "Cannot get command response for %s (HTTP status %ld without a reply document)",
                          name.c_str(), status);
        outcome.status = RFID_API_RECEIVE_FAILED;
        return outcome;
    }
    outcome.status = ProcessResponse(*outcome.reply, m_errors, rules);
    return outcome;
}

} // namespace rfidlink::rm
