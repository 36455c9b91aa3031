// The reader core's session link over the library's LLRP session (CLlrpFW):
// each step the core asks for is one session operation.
#include "core/session_link.h"

#include "events/rfid_global_data.h"
#include "llrp/llrp_fw.h"

#include <rfidlink/status.h>

namespace rfidlink::core {

namespace {

class LlrpSession final : public SessionLink {
public:
    // Both stores are kept by reference and also handed to m_fw through its context, so the two
    // sides work on the same data. The caller has to keep both alive for as long as this object
    // exists.
    LlrpSession(events::CRfidGlobalData &data, llrp::LlrpReaderData &sessionData,
                const SessionTimeouts &timeouts)
        : m_data(data), m_sessionData(sessionData),
          m_fw(llrp::LlrpSessionContext{data, sessionData, Timings(timeouts)})
    {
    }

    RFID_STATUS openConnection(const std::string &host, uint32_t port) override
    {
        // The session takes a 16-bit port and the cast keeps only the low 16 bits, so port has to
        // lie within 0 to 65535 to arrive unchanged.
        const RFID_STATUS status = m_fw.openConnection(host, static_cast<uint16_t>(port));
        // Runs before the status is returned, so a caller that sees success already finds the new
        // limits in place.
        AfterOpen(status);
        return status;
    }

    RFID_STATUS acceptConnection(int socket) override
    {
        // Takes a socket instead of a host and port, but shares AfterOpen with openConnection, so
        // the limits are filled alike whichever way the connection came about.
        const RFID_STATUS status = m_fw.acceptConnection(socket);
        AfterOpen(status);
        return status;
    }

    // Closing is requested as a change of connection state, and the status returned is the one
    // from that change.
    RFID_STATUS closeConnection() override { return m_fw.updateConnectionState(llrp::Closing); }

    SessionCapabilities capabilities() const override
    {
        // Reads the values held in the shared session data and asks the reader nothing. The limits
        // for prefilters, access operations and state-aware singulation are not part of this
        // result; they reach the core through m_data.limits.
        const llrp::ConnectCapabilities &caps = m_sessionData.caps;
        SessionCapabilities out;
        out.numAntennas = caps.numAntennas;
        out.numGPIs = caps.numGPIs;
        out.numGPOs = caps.numGPOs;
        out.modelName = caps.modelName;
        out.radioPowerControlSupported = caps.radioPowerControlSupported;
        out.portalDirectionalitySupported = caps.portalDirectionalitySupported;
        out.tagEventReportingSupported = caps.tagEventReportingSupported;
        out.rssiFilterSupported = caps.rssiFilterSupported;
        out.nxpCommandsSupported = caps.nxpCommandsSupported;
        out.tagLocatingSupported = caps.tagLocatingSupported;
        out.c1g2CapabilitiesKnown = caps.c1g2CapabilitiesKnown;
        out.blockWriteSupported = caps.blockWriteSupported;
        out.blockEraseSupported = caps.blockEraseSupported;
        out.recommissionSupported = caps.recommissionSupported;
        out.blockPermalockSupported = caps.blockPermalockSupported;
        out.fujitsuCommandsSupported = caps.fujitsuCommandsSupported;
        out.impinjCommandsSupported = caps.impinjCommandsSupported;
        return out;
    }

    RFID_STATUS PopulateReaderCapabilityTables() override
    {
        return m_fw.capabilities().PopulateReaderCapabilityTables();
    }

    RFID_STATUS registerGPIEventNotification(bool on) override
    {
        return m_fw.config().registerGPIEventNotification(on);
    }
    RFID_STATUS registerAntennaEventNotification(bool on) override
    {
        return m_fw.config().registerAntennaEventNotification(on);
    }

    RFID_STATUS getAllSingulationControls() override { return m_fw.antennas().getAllSingulationControls(); }
    RFID_STATUS setPortalDirectionality(bool on) override
    {
        // Switching on needs the portal's parameters (applyPortalDirectionality).
        return on ? RFID_API_PARAM_ERROR : m_fw.portal().setQuonPortalDirectionality(nullptr);
    }
    RFID_STATUS disableTriggerGPIPorts() override { return m_fw.triggerPorts().disableTriggerGPIPorts(); }
    RFID_STATUS disableROSpec(uint32_t id) override { return m_fw.roSpecs().disableROSpec(id); }
    RFID_STATUS deleteROSpec(uint32_t id) override { return m_fw.roSpecs().deleteROSpec(id); }
    RFID_STATUS removeRSSIFilter() override { return m_fw.config().setQuonRSSIFilter(nullptr); }

    RFID_STATUS addROSpec(uint32_t &roSpecId, const ANTENNA_INFO *antennaInfo,
                          const TRIGGER_INFO *triggerInfo, const uint8_t *tagId, uint32_t tagIdLength,
                          uint32_t type) override
    {
        return m_fw.roSpecs().addROSpec(roSpecId, antennaInfo, triggerInfo, tagId, tagIdLength, type);
    }
    RFID_STATUS enableROSpec(uint32_t id) override { return m_fw.roSpecs().enableROSpec(id); }
    RFID_STATUS startROSpec(uint32_t id) override { return m_fw.roSpecs().startROSpec(id); }
    RFID_STATUS deleteAllSpecs() override
    {
        m_fw.accessSpecs().deleteAllAccessSpecs();
        m_fw.roSpecs().deleteAllROSpecs();
        return RFID_API_SUCCESS;
    }
    RFID_STATUS addAccessSpec(uint32_t roSpecId, const ACCESS_SEQUENCE_OPERATION *single,
                              const ACCESS_FILTER *filter, uint32_t &accessSpecId) override
    {
        return m_fw.accessSpecs().addAccessSpec(roSpecId, single, filter, accessSpecId);
    }
    RFID_STATUS enableAccessSpec(uint32_t id) override { return m_fw.accessSpecs().enableAccessSpec(id); }
    RFID_STATUS setRSSIFilter(const RSSI_RANGE_FILTER &filter) override
    {
        llrp::RssiRangeFilter range;
        range.peakRSSILowerLimit = filter.peakRSSILowerLimit;
        range.peakRSSIUpperLimit = filter.peakRSSIUpperLimit;
        range.matchRange = filter.matchRange;
        return m_fw.config().setQuonRSSIFilter(&range);
    }
    RFID_STATUS applyPortalDirectionality(const PORTAL_DIRECTIONALITY_PARAMS &params) override
    {
        return m_fw.portal().setQuonPortalDirectionality(&params);
    }
    RFID_STATUS purgeTags() override { return m_fw.config().purgeTags(); }
    RFID_STATUS getNXPQuietCommands(bool &enabled) override
    {
        return m_fw.config().getNXPSetAndResetQuietCmdState(enabled);
    }
    RFID_STATUS setNXPQuietCommands(bool enable) override
    {
        return m_fw.config().setNXPSetAndResetQuietCmdState(enable);
    }
    RFID_STATUS waitForAccessResult() override { return m_fw.accessSpecs().waitForResponse(); }

    RFID_STATUS getAntennaRFSettings(uint16_t antenna, uint16_t &receiveSensitivity, uint16_t &transmitPower,
                                     uint16_t &frequency) override
    {
        return m_fw.antennas().getAntennaConfigRFSettings(antenna, receiveSensitivity, transmitPower,
                                                          frequency);
    }
    RFID_STATUS setAntennaRFSettings(uint16_t antenna, uint16_t receiveSensitivity, uint16_t transmitPower,
                                     uint16_t frequency) override
    {
        return m_fw.antennas().setAntennaConfigRFSettings(antenna, receiveSensitivity, transmitPower,
                                                          frequency);
    }
    RFID_STATUS getRFMode(uint16_t antenna, uint32_t &modeIndex, uint32_t &tari) override
    {
        return m_fw.antennas().getRFMode(antenna, modeIndex, tari);
    }
    RFID_STATUS setRFMode(uint16_t antenna, uint32_t modeIndex, uint32_t tari) override
    {
        return m_fw.antennas().setRFMode(antenna, modeIndex, tari);
    }
    RFID_STATUS getDutyCycle(uint16_t &index) override { return m_fw.radio().getDutyCycle(index); }
    RFID_STATUS setDutyCycle(uint16_t index) override { return m_fw.radio().setDutyCycle(index); }
    RFID_STATUS getRadioPowerState(bool &on) override { return m_fw.radio().getRadioPowerState(on); }
    RFID_STATUS setRadioPowerState(bool on) override { return m_fw.radio().setRadioPowerState(on); }
    RFID_STATUS updateRadioFirmware(std::string_view path) override
    {
        return m_fw.radioUpdates().updateRadioFirmware(path);
    }
    RFID_STATUS updateRadioConfig(std::string_view path) override
    {
        return m_fw.radioUpdates().updateRadioConfig(path);
    }
    RFID_STATUS getRadioUpdateStatus(llrp::RadioUpdateStatus &status) override
    {
        return m_fw.radioUpdates().getUpdateStatus(status);
    }
    RFID_STATUS getPortalEngineerParams(llrp::PortalEngineerParams &params) override
    {
        return m_fw.portal().getQuonPortalDirEngParams(params);
    }
    RFID_STATUS setPortalEngineerParams(const llrp::PortalEngineerParams &params) override
    {
        return m_fw.portal().setQuonPortalDirEngParams(&params);
    }
    RFID_STATUS getGPOState(uint16_t port, bool &state) override
    {
        return m_fw.gpio().getGPOState(port, state);
    }
    RFID_STATUS setGPOState(uint16_t port, bool state) override
    {
        return m_fw.gpio().setGPOState(port, state);
    }
    RFID_STATUS getGPIState(uint16_t port, uint16_t &state, bool &enabled) override
    {
        return m_fw.gpio().getGPIState(port, state, enabled);
    }
    RFID_STATUS enableGPIPort(uint16_t port, bool enable) override
    {
        return m_fw.gpio().enableGPIPort(port, enable);
    }
    RFID_STATUS getAntennaProperties(uint16_t antenna, bool &connected, int16_t &gain) override
    {
        uint16_t count = 0;
        return m_fw.antennas().getAntennaProperties(antenna, connected, gain, count);
    }
    RFID_STATUS resetToFactoryDefaults() override
    {
        return m_fw.radio().resetConfigurationToFactoryDefaults();
    }
    // A factory reset drops the keep-alive and the report and event settings
    // the connection made; the first failure is returned.
    RFID_STATUS registerNotificationsAgain() override
    {
        RFID_STATUS status = m_fw.registerKeepAliveNotification(true);
        const RFID_STATUS reports = m_fw.config().configureReportsAndEvents(true);
        return status != RFID_API_SUCCESS ? status : reports;
    }

private:
    // Static because the constructor calls it in its initializer list, before m_fw exists; it
    // depends on nothing but its argument.
    static llrp::LlrpSessionTimings Timings(const SessionTimeouts &timeouts)
    {
        llrp::LlrpSessionTimings timings;
        timings.connectionAttemptWaitMs = timeouts.connectionAttemptWaitMs;
        timings.responseTimeoutMs = timeouts.responseTimeoutMs;
        timings.transactWaits = timeouts.transactWaits;
        timings.keepAlivePeriodMs = timeouts.keepAlivePeriodMs;
        return timings;
    }

    // The stores are limited by what a fresh connect read.
    void AfterOpen(RFID_STATUS status)
    {
        // After a failed open the limits keep their previous values instead of taking capabilities
        // that no completed connect stands behind.
        if (status != RFID_API_SUCCESS)
            return;
        // These copies are what the core's checks read. If a reader reports no state-aware
        // singulation, for example, the false stored here makes SetSingulationControl refuse a
        // stateAware request.
        const llrp::ConnectCapabilities &caps = m_sessionData.caps;
        m_data.limits.numAntennas = caps.numAntennas;
        m_data.limits.maxNumPreFilters = caps.maxNumPreFilters;
        m_data.limits.maxNumOperationsInAccessSequence = caps.maxNumOperationsInAccessSequence;
        m_data.limits.stateAwareSingulationSupported = caps.stateAwareSingulationSupported;
    }

    // Neither store is owned here; m_fw was given the same two objects.
    events::CRfidGlobalData &m_data;
    llrp::LlrpReaderData &m_sessionData;
    // Held by value, so the protocol session is destroyed together with this link.
    llrp::CLlrpFW m_fw;
};

} // namespace

// The concrete class is visible only in this source, so callers work through SessionLink and own
// the result. Both stores must outlive it, as the link keeps references to them.
std::unique_ptr<SessionLink> MakeLlrpSession(events::CRfidGlobalData &data, llrp::LlrpReaderData &sessionData,
                                             const SessionTimeouts &timeouts)
{
    return std::make_unique<LlrpSession>(data, sessionData, timeouts);
}

} // namespace rfidlink::core
