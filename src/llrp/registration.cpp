// What connect registers with the reader and what may be undone before a
// disconnect. The vendor steps (tag purge, RSSI filter reset) are always
// tried and never fail a connect: a reader without the vendor extensions
// refuses them (ERROR_MESSAGE, or the capability is absent) and is still
// usable. The keep-alive registration asks the reader for a KEEPALIVE every
// keep-alive period and starts the keep-alive monitor that watches for them.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::registerNotificationsAndInitialize()
{
    LLRP_ENTER_LEAVE("registerNotificationsAndInitialize");
    const uint32_t state = m_core.connectionState();
    RFID_STATUS first = RFID_API_SUCCESS;
    if (state == Connecting) {
        first = m_accessSpecs.deleteAllAccessSpecs();
        if (first == RFID_API_SUCCESS)
            first = m_roSpecs.deleteAllROSpecs();
    }
    if (state != Reconnecting && first == RFID_API_SUCCESS)
        first = registerKeepAliveNotification(true);

    m_config.purgeTags();
    m_config.setQuonRSSIFilter(nullptr);

    if (first == RFID_API_SUCCESS) {
        first = m_config.configureReportsAndEvents(true);
        if (first == RFID_API_SUCCESS)
            first = m_config.enableEventsAndReports();
        if (first == RFID_API_SUCCESS)
            first = m_config.getReport();
    }
    m_config.getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
    return first;
}

RFID_STATUS CLlrpFW::deregisterNotificationsAndCleanup()
{
    LLRP_ENTER_LEAVE("deregisterNotificationsAndCleanup");
    if (m_core.connectionState() != Connected)
        return LLRP_ERROR_NO_TEXT(RFID_API_NO_CONNECTION, "deregisterNotificationsAndCleanup");
    using Step = RFID_STATUS (*)(CLlrpFW &);
    static constexpr Step kSteps[] = {
        [](CLlrpFW &s) { return s.registerKeepAliveNotification(false); },
        [](CLlrpFW &s) { return s.config().registerAntennaEventNotification(false); },
        [](CLlrpFW &s) { return s.config().registerGPIEventNotification(false); },
        [](CLlrpFW &s) { return s.config().configureReportsAndEvents(false); },
        [](CLlrpFW &s) { return s.accessSpecs().deleteAllAccessSpecs(); },
        [](CLlrpFW &s) { return s.roSpecs().deleteAllROSpecs(); },
    };
    for (Step step : kSteps)
        if (RFID_STATUS status = step(*this); status != RFID_API_SUCCESS)
            return status;
    return RFID_API_SUCCESS;
}

RFID_STATUS CLlrpFW::registerKeepAliveNotification(bool on)
{
    LLRP_ENTER_LEAVE("registerKeepAliveNotification");
    Message request = m_core.newSetReaderConfig();
    Element &spec = request.Add(Param::KeepaliveSpec);
    spec.Set(Field::KeepaliveTriggerType, on ? KeepaliveTriggerType::Periodic : KeepaliveTriggerType::Null);
    spec.Set(Field::PeriodicTriggerValue, on ? m_globalData.keepAlivePeriodMs : 0u);
    RFID_STATUS status =
        m_core.setReaderConfig(request, {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::registerKeepAliveNotification",
                                         "Failed to register for registerKeepAliveNotification"});
    if (status != RFID_API_SUCCESS)
        return status;
    if (on)
        m_keepAlive.Start(m_globalData.keepAlivePeriodMs);
    else
        m_keepAlive.Stop();
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
