// The session core: what it is built on, the connection object and type
// registry, and the one road of every request (transact, then check the
// reader's LLRPStatus), with its forms for configuration changes and the
// reader configuration messages.
#include "llrp/session_core.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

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

RFID_STATUS SessionCore::queryReaderConfig(GetReaderConfigRequestedData requestedData, uint16_t antennaId,
                                           uint16_t gpiPort, const char *context,
                                           std::unique_ptr<Message> &response)
{
    Message request = newRequest(Msg::GET_READER_CONFIG);
    request.Set(Field::AntennaID, antennaId)
        .Set(Field::RequestedData, requestedData)
        .Set(Field::GPIPortNum, gpiPort)
        .Set(Field::GPOPortNum, uint16_t{0});
    return transactChecked(request, context, response);
}

RFID_STATUS SessionCore::transactChange(const Message &request, const char *context,
                                        std::unique_ptr<Message> &response)
{
    const RFID_STATUS status = transactChecked(request, context, response);
    if (status == RFID_API_SUCCESS)
        countConfigChange();
    return status;
}

RFID_STATUS SessionCore::refused(RFID_STATUS status, const char *context, const char *failureText)
{
    if (failureText)
        m_pLogger->SetError(status, log::CallSite{context, __LINE__}, "%s", failureText);
    else
        m_pLogger->SetError(status, log::CallSite{context, __LINE__});
    return status;
}

RFID_STATUS SessionCore::setReaderConfig(const Message &request, RFID_STATUS statusFor5, const char *context,
                                         const char *failureText)
{
    std::unique_ptr<Message> response;
    const RFID_STATUS status = transactChange(request, context, response);
    if (response && status == RFID_API_UNKNOWN_ERROR)
        return refused(statusFor5, context, failureText);
    return status;
}

RFID_STATUS SessionCore::setVendorReaderConfig(const Message &request, const char *context,
                                               const char *failureText)
{
    std::unique_ptr<Message> response;
    const RFID_STATUS status = transactChange(request, context, response);
    if (response && status != RFID_API_SUCCESS)
        return refused(RFID_API_SET_CONFIG_FAILED, context, failureText);
    return status;
}

} // namespace rfidlink::llrp
