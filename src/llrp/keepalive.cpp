// Keep-alive registration: the reader is asked for a KEEPALIVE every
// keep-alive period, and the keep-alive monitor watches for them.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::registerKeepAliveNotification(bool on)
{
    LLRP_ENTER_LEAVE("registerKeepAliveNotification");
    Message request = m_core.newSetReaderConfig();
    Element &spec = request.Add(Param::KeepaliveSpec);
    spec.Set(Field::KeepaliveTriggerType, on ? KeepaliveTriggerType::Periodic : KeepaliveTriggerType::Null);
    spec.Set(Field::PeriodicTriggerValue, on ? m_globalData.keepAlivePeriodMs : 0u);
    RFID_STATUS status =
        m_core.setReaderConfig(request, RFID_API_SET_CONFIG_FAILED, "CLlrpFW::registerKeepAliveNotification",
                               "Failed to register for registerKeepAliveNotification");
    if (status != RFID_API_SUCCESS)
        return status;
    if (on)
        m_keepAlive.Start(m_globalData.keepAlivePeriodMs);
    else
        m_keepAlive.Stop();
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
