// GPI ports used as start and stop triggers of an operation: enabled on the
// reader when the ROSpec is built if they were not, and switched off again
// when the operation ends, but only those the library enabled itself.
#include "llrp/trigger_ports.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

namespace {

// The handheld trigger is wired to the reader's first GPI port.
constexpr uint16_t kHandheldTriggerPort = 1;

} // namespace

RFID_STATUS TriggerPorts::ensureGPIPortEnabled(uint16_t port, uint16_t &portOut, TriggerPortState &state)
{
    portOut = port;
    uint16_t level = 0;
    bool enabled = false;
    if (RFID_STATUS status = m_gpio.getGPIState(port, level, enabled); status != RFID_API_SUCCESS) {
        state = TriggerPortState::None;
        return status;
    }
    if (enabled) {
        state = TriggerPortState::AlreadyEnabled;
        return RFID_API_SUCCESS;
    }
    RFID_STATUS status = m_gpio.enableGPIPort(port, true);
    state = status == RFID_API_SUCCESS ? TriggerPortState::EnabledByLibrary : TriggerPortState::None;
    return status;
}

void TriggerPorts::prepareTriggerGPIPorts(const TRIGGER_INFO *triggerInfo)
{
    GpiTriggerPorts ports;
    if (triggerInfo) {
        ports.startTriggerType = triggerInfo->startTrigger.type;
        ports.stopTriggerType = triggerInfo->stopTrigger.type;
        bool startUsesPort = true;
        if (ports.startTriggerType == kStartGPI)
            ensureGPIPortEnabled(triggerInfo->startTrigger.gpi.port, ports.startPort, ports.startPortState);
        else if (ports.startTriggerType == kStartHandheld)
            ensureGPIPortEnabled(kHandheldTriggerPort, ports.startPort, ports.startPortState);
        else
            startUsesPort = false;
        uint16_t stopPort = 0;
        bool stopUsesPort = true;
        if (ports.stopTriggerType == kStopGPIWithTimeout)
            stopPort = triggerInfo->stopTrigger.gpi.port;
        else if (ports.stopTriggerType == kStopHandheldWithTimeout)
            stopPort = kHandheldTriggerPort;
        else
            stopUsesPort = false;
        if (stopUsesPort && startUsesPort && stopPort == ports.startPort) {
            // One port, enabled once: its state is the start trigger's.
            ports.stopPort = stopPort;
            ports.stopPortState = ports.startPortState;
        } else if (stopUsesPort) {
            ensureGPIPortEnabled(stopPort, ports.stopPort, ports.stopPortState);
        }
    }
    m_pGlobalData->triggerPorts.Set(ports);
}

RFID_STATUS TriggerPorts::disableTriggerGPIPorts()
{
    LLRP_ENTER_LEAVE("disableTriggerGPIPorts");
    // Taken, so that the end of the ROSpec and a stop of the operation
    // switch a port off once between them.
    const GpiTriggerPorts ports = m_pGlobalData->triggerPorts.Take();
    RFID_STATUS result = RFID_API_SUCCESS;
    const bool startReleased =
        ports.startTriggerType == kStartGPI && ports.startPortState == TriggerPortState::EnabledByLibrary;
    if (startReleased)
        result = m_gpio.enableGPIPort(ports.startPort, false);
    // A port that both triggers use was released with the start trigger's,
    // or is a handheld's, which stays enabled.
    if (ports.stopTriggerType == kStopGPIWithTimeout &&
        ports.stopPortState == TriggerPortState::EnabledByLibrary && ports.stopPort != ports.startPort)
        if (RFID_STATUS status = m_gpio.enableGPIPort(ports.stopPort, false); result == RFID_API_SUCCESS)
            result = status;
    return result;
}

} // namespace rfidlink::llrp
