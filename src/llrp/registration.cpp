// What connect registers with the reader and what may be undone before a
// disconnect. The vendor steps (tag purge, RSSI filter reset) are always
// tried and never fail a connect: a reader without the vendor extensions
// refuses them (ERROR_MESSAGE, or the capability is absent) and is still
// usable.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::registerNotificationsAndInitialize()
{
    LLRP_ENTER_LEAVE("registerNotificationsAndInitialize");
    const uint32_t state = m_core.connectionState();
    RFID_STATUS first = RFID_API_SUCCESS;
    if (state == Connecting) {
        first = deleteAllAccessSpecs();
        if (first == RFID_API_SUCCESS)
            first = deleteAllROSpecs();
    }
    if (state != Reconnecting && first == RFID_API_SUCCESS)
        first = registerKeepAliveNotification(true);

    purgeTags();
    setQuonRSSIFilter(nullptr);

    if (first == RFID_API_SUCCESS) {
        first = configureReportsAndEvents(true);
        if (first == RFID_API_SUCCESS)
            first = enableEventsAndReports();
        if (first == RFID_API_SUCCESS)
            first = getReport();
    }
    getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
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
        [](CLlrpFW &s) { return s.registerAntennaEventNotification(false); },
        [](CLlrpFW &s) { return s.registerGPIEventNotification(false); },
        [](CLlrpFW &s) { return s.configureReportsAndEvents(false); },
        [](CLlrpFW &s) { return s.deleteAllAccessSpecs(); },
        [](CLlrpFW &s) { return s.deleteAllROSpecs(); },
    };
    for (Step step : kSteps)
        if (RFID_STATUS status = step(*this); status != RFID_API_SUCCESS)
            return status;
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
