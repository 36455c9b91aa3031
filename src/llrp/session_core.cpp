// The session core: what it is built on, the connection object and type
// registry, and the one road of every request (transact, then check the
// reader's LLRPStatus), with its forms for configuration changes and the
// reader configuration messages.
#include "llrp/session_core.h"

#include "llrp/session_trace.h"

#include <cstdarg>
#include <cstdio>

namespace rfidlink::llrp {

FailureText::FailureText(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(m_text.data(), m_text.size(), format, args);
    va_end(args);
}

SessionCore::SessionCore(LlrpSessionContext context, platform::EventObject &shutdown)
    : m_pLogger(context.globalData.ErrorManagerOf()), m_globalData(context.globalData),
      m_events(*context.globalData.EventManager()), m_pGlobalData(&context.data), m_timings(context.timings),
      m_enrolVendorTypes(context.enrolVendorTypes ? std::move(context.enrolVendorTypes)
                                                  : VendorTypeEnroller(EnrolDefaultVendorTypes)),
      m_channel(*m_pLogger, m_globalData, m_state, m_link, shutdown, m_timings.transactWaits)
{
}

RFID_STATUS SessionCore::prepareConnection()
{
    RFID_STATUS status = RFID_API_SUCCESS;
    if (!m_pTypeRegistry) {
        auto registry = std::make_unique<TypeRegistry>();
        ErrorDetails enrolled = m_enrolVendorTypes(*registry);
        if (enrolled.ok())
            m_pTypeRegistry = std::move(registry);
        else
            status = LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "openConnection", "getTheTypeRegistry failed");
    }
    if (!m_pConnection) {
        m_pConnection = std::make_unique<Connection>();
        m_channel.Attach(m_pConnection.get());
    }
    return status;
}

void SessionCore::releaseConnection()
{
    m_channel.Attach(nullptr);
    m_pConnection.reset();
    m_pTypeRegistry.reset();
}

Message SessionCore::newSetReaderConfig()
{
    Message request = newRequest(Msg::SET_READER_CONFIG);
    request.Set(Field::ResetToFactoryDefault, false);
    return request;
}

RFID_STATUS SessionCore::transactChecked(const Message &request, const char *context,
                                         std::unique_ptr<Message> &response)
{
    if (RFID_STATUS status = transact(request, response); status != RFID_API_SUCCESS)
        return status;
    return checkLLRPStatus(StatusOf(*response), context);
}

RFID_STATUS SessionCore::transactChecked(const Message &request, const Refusal &refusal,
                                         std::unique_ptr<Message> &response)
{
    const RFID_STATUS status = transactChecked(request, refusal.context, response);
    if (!response || status == RFID_API_SUCCESS)
        return status;
    if (refusal.scope == Refusal::Any || status == RFID_API_UNKNOWN_ERROR)
        return refused(refusal);
    return status;
}

RFID_STATUS SessionCore::refused(const Refusal &refusal)
{
    const log::CallSite site{refusal.context, __LINE__};
    if (refusal.failureText)
        m_pLogger->SetError(refusal.status, site, "%s", refusal.failureText);
    else
        m_pLogger->SetError(refusal.status, site);
    return refusal.status;
}

RFID_STATUS SessionCore::counted(RFID_STATUS status)
{
    if (status == RFID_API_SUCCESS)
        countConfigChange();
    return status;
}

RFID_STATUS SessionCore::transactChange(const Message &request, const char *context,
                                        std::unique_ptr<Message> &response)
{
    return counted(transactChecked(request, context, response));
}

RFID_STATUS SessionCore::transactChange(const Message &request, const Refusal &refusal,
                                        std::unique_ptr<Message> &response)
{
    return counted(transactChecked(request, refusal, response));
}

RFID_STATUS SessionCore::queryReaderConfig(GetReaderConfigRequestedData requestedData, uint16_t antennaId,
                                           uint16_t gpiPort, const Refusal &refusal,
                                           std::unique_ptr<Message> &response)
{
    Message request = newRequest(Msg::GET_READER_CONFIG);
    request.Set(Field::AntennaID, antennaId)
        .Set(Field::RequestedData, requestedData)
        .Set(Field::GPIPortNum, gpiPort)
        .Set(Field::GPOPortNum, uint16_t{0});
    return transactChecked(request, refusal, response);
}

RFID_STATUS SessionCore::setReaderConfig(const Message &request, const Refusal &refusal)
{
    std::unique_ptr<Message> response;
    return transactChange(request, refusal, response);
}

RFID_STATUS SessionCore::deleteAllSpecs(Msg type, Field idField, const char *context)
{
    Message request = newRequest(type);
    request.Set(idField, uint32_t{0});
    std::unique_ptr<Message> response;
    return transactChange(request, context, response);
}

} // namespace rfidlink::llrp
