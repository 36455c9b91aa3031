// The reader core's session link over the library's LLRP session (CLlrpFW).
//
// Steps of the configuration over LLRP that CLlrpFW does not offer yet
// (reading the singulation controls, portal directionality, ROSpec disable
// and delete) are answered here: the ones connect needs succeed without
// doing anything, the others report RFID_API_FEATURE_NOT_SUPPORTED.
#include "core/session_link.h"

#include "events/rfid_global_data.h"
#include "llrp/llrp_fw.h"

#include <rfidlink/status.h>

namespace rfidlink::core {

namespace {

class LlrpSession final : public SessionLink {
public:
    LlrpSession(events::CRfidGlobalData &data, llrp::LlrpReaderData &sessionData,
                const SessionTimeouts &timeouts)
        : m_data(data), m_sessionData(sessionData),
          m_fw(llrp::LlrpSessionContext{data, sessionData, Timings(timeouts)})
    {
    }

    RFID_STATUS openConnection(const std::string &host, uint32_t port) override
    {
        const RFID_STATUS status = m_fw.openConnection(host, static_cast<uint16_t>(port));
        AfterOpen(status);
        return status;
    }

    RFID_STATUS acceptConnection(int socket) override
    {
        const RFID_STATUS status = m_fw.acceptConnection(socket);
        AfterOpen(status);
        return status;
    }

    RFID_STATUS closeConnection() override { return m_fw.updateConnectionState(llrp::Closing); }

    SessionCapabilities capabilities() const override
    {
        const llrp::ConnectCapabilities &caps = m_sessionData.caps;
        SessionCapabilities out;
        out.numAntennas = caps.numAntennas;
        out.numGPIs = caps.numGPIs;
        out.numGPOs = caps.numGPOs;
        out.modelName = caps.modelName;
        out.radioPowerControlSupported = caps.radioPowerControlSupported;
        // portalDirectionalitySupported stays false until the session can
        // switch portal directionality off at connect (setPortalDirectionality).
        return out;
    }

    RFID_STATUS PopulateReaderCapabilityTables() override { return m_fw.PopulateReaderCapabilityTables(); }

    RFID_STATUS registerGPIEventNotification(bool on) override
    {
        return m_fw.registerGPIEventNotification(on);
    }
    RFID_STATUS registerAntennaEventNotification(bool on) override
    {
        return m_fw.registerAntennaEventNotification(on);
    }

    // Until the singulation read exists the store keeps its defaults.
    RFID_STATUS getAllSingulationControls() override { return RFID_API_SUCCESS; }
    RFID_STATUS setPortalDirectionality(bool) override { return RFID_API_FEATURE_NOT_SUPPORTED; }
    RFID_STATUS disableTriggerGPIPorts() override { return m_fw.disableTriggerGPIPorts(); }
    RFID_STATUS disableROSpec(uint32_t) override { return RFID_API_FEATURE_NOT_SUPPORTED; }
    RFID_STATUS deleteROSpec(uint32_t) override { return RFID_API_FEATURE_NOT_SUPPORTED; }
    RFID_STATUS removeRSSIFilter() override { return m_fw.setQuonRSSIFilter(nullptr); }

private:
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
        if (status != RFID_API_SUCCESS)
            return;
        const llrp::ConnectCapabilities &caps = m_sessionData.caps;
        m_data.limits.numAntennas = caps.numAntennas;
        m_data.limits.maxNumPreFilters = caps.maxNumPreFilters;
        m_data.limits.maxNumOperationsInAccessSequence = caps.maxNumOperationsInAccessSequence;
        m_data.limits.stateAwareSingulationSupported = caps.stateAwareSingulationSupported;
    }

    events::CRfidGlobalData &m_data;
    llrp::LlrpReaderData &m_sessionData;
    llrp::CLlrpFW m_fw;
};

} // namespace

std::unique_ptr<SessionLink> MakeLlrpSession(events::CRfidGlobalData &data, llrp::LlrpReaderData &sessionData,
                                             const SessionTimeouts &timeouts)
{
    return std::make_unique<LlrpSession>(data, sessionData, timeouts);
}

} // namespace rfidlink::core
