// The XML family's handler: construction, the session, restart, and the
// round-trip helpers the other operations share.
#include "rm/xml_handler.h"

#include "rm/host_port.h"
#include "rm/record_text.h"

#include <libxml/parser.h>

#include <cstring>

namespace rfidlink::rm {

namespace {

// Holds the session side of the handler and the helpers through which commands reach the exchange.
// LogIn comes first: it opens the HTTP client and stores the session identifier that Vendor
// commands then carry by default. Vendor and Standard wrap a command into a request, and ThenSave
// chains the configuration save onto a setter's status. Login and logout share one message id.
constexpr uint32_t kIdSession = 104;
constexpr uint32_t kIdShutDown = 865;
constexpr uint32_t kIdSaveConfig = 866;

// Overwrites a secret so that it does not outlive its use in freed memory.
void Wipe(void *data, std::size_t size)
{
    // Writing through volatile keeps the compiler from removing the stores as dead when the memory
    // is not read again.
    volatile auto *bytes = static_cast<volatile unsigned char *>(data);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

} // namespace

CProxyCommandHandlerVELTRA::CProxyCommandHandlerVELTRA(const std::wstring &host, RmHandlerSettings settings)
    : m_settings(std::move(settings)), m_errors(m_settings.trace), m_host(host),
      m_exchange(m_errors, m_settings.http),
      m_monitor(m_errors, [this](UPDATE_STATUS_INFO &status, const std::stop_token &stop) {
          return PollUpdateStatus(status, stop);
      })
{
    xmlInitParser();
    if (std::optional<HostPort> split = SplitHostPort(host)) {
        m_hostName = split->host;
        m_httpPort = split->port;
    }
    m_errors.InitTrace((host + L"_RM").c_str(), m_settings.initialTraceLevel);
}

CProxyCommandHandlerVELTRA::~CProxyCommandHandlerVELTRA()
{
    Wipe(&m_login, sizeof m_login);
}

RFID_STATUS CProxyCommandHandlerVELTRA::SetTraceLevel(uint32_t mask)
{
    m_errors.SetTraceLevel(mask);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::Refuse(const char *function, const char *detail)
{
    // The text is passed as an argument to "%s", so a percent sign in it is not taken as a format.
    m_errors.SetError(RFID_API_PARAM_ERROR, log::CallSite{function, __LINE__}, "%s", detail);
    return RFID_API_PARAM_ERROR;
}

RmXmlOutcome CProxyCommandHandlerVELTRA::Vendor(uint32_t id, std::string_view command,
                                                std::span<const RmXmlArgument> arguments, RmEnvelope envelope)
{
    // The request only holds views of this array and of the arguments. They stay valid because
    // Exchange finishes the whole round trip before returning.
    const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, command, arguments}};
    return m_exchange.Exchange({envelope, id, RmTarget::ReaderDevice, "", commands});
}

RmXmlOutcome CProxyCommandHandlerVELTRA::Standard(uint32_t id, RmTarget target, std::string_view targetName,
                                                  std::span<const RmXmlCommand> commands)
{
    return m_exchange.Exchange({RmEnvelope::Standard, id, target, targetName, commands});
}

RmXmlOutcome CProxyCommandHandlerVELTRA::Standard(uint32_t id, std::string_view command)
{
    const RmXmlCommand commands[] = {{RmVocabulary::Rm, command}};
    return Standard(id, RmTarget::ReaderDevice, "", commands);
}

RFID_STATUS CProxyCommandHandlerVELTRA::ThenSave(RFID_STATUS status)
{
    // The save is sent only after a setter that succeeded, and its own status then becomes the
    // result: a setter the reader accepted still reports failure if the save fails.
    if (status != RFID_API_SUCCESS)
        return status;
    const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, "saveConfigChanges"}};
    RmResponseRules rules;
    rules.tolerateError116 = true;
    return m_exchange
        .Exchange({RmEnvelope::VendorWithSession, kIdSaveConfig, RmTarget::ReaderDevice, "", commands}, rules)
        .status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::LogIn(const LOGIN_INFO *login, bool secure)
{
    if (login == nullptr)
        return Refuse("CProxyCommandHandlerVELTRA::LogIn", "pLoginInfo is NULL");
    if (m_hostName.empty())
        return Refuse("CProxyCommandHandlerVELTRA::LogIn", "Host name is not valid");
    if (RFID_STATUS status = m_exchange.Open(m_hostName, m_httpPort, secure); status != RFID_API_SUCCESS)
        return status;

    const std::string user = FieldUtf8(login->userName);
    std::string password = FieldUtf8(login->password);
    std::vector<RmXmlArgument> arguments = {{"username", user}, {"password", password}};
    if (login->forceLogin)
        arguments.push_back({"forceLogin", "true"});
    // The login command travels in the session envelope too, so an identifier from an earlier
    // login is cleared before it is sent.
    m_exchange.SetSession({});
    RmXmlOutcome outcome = Vendor(kIdSession, "doLogin", arguments);
    // Done before the status is checked, so this copy is cleared after a refused login as well.
    // The arguments still view this string and must not be used from here on.
    Wipe(password.data(), password.size());
    if (outcome.status != RFID_API_SUCCESS)
        return outcome.status;

    std::string session;
    // A reply without a readable identifier does not fail the login; the session just stays empty.
    if (!outcome.reply->ReadValue({"g1:reply", "g3:readerDevice", "g3:doLogin", "g3:sessionID"}, session,
                                  MAX_PATH - 1))
        session.clear();
    m_exchange.SetSession(std::move(session));
    // Reached only on success, so a failed attempt leaves the previously kept login in place.
    std::memcpy(&m_login, login, sizeof m_login);
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::Logout()
{
    // Only the reader is told; the stored session text, the kept login and the HTTP client remain
    // until the next LogIn or destruction.
    return Vendor(kIdSession, "doLogout").status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::Restart()
{
    const RmXmlArgument arguments[] = {{"restartNeeded", "1"}};
    return Vendor(kIdShutDown, "shutDown", arguments).status;
}

RFID_STATUS CProxyCommandHandlerVELTRA::UpdateRadioFirmware(std::wstring_view)
{
    // Answers without contacting the reader, and the file name is ignored.
    return NotSupported("CProxyCommandHandlerVELTRA::UpdateRadioFirmware");
}

RFID_STATUS CProxyCommandHandlerVELTRA::UpdateRadioConfig(std::wstring_view)
{
    return NotSupported("CProxyCommandHandlerVELTRA::UpdateRadioConfig");
}

} // namespace rfidlink::rm
