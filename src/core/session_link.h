// SessionLink: what the reader core asks of its LLRP session.
//
// CGenericReader drives the reader only through this interface: open or
// adopt a connection, close it, the capability fields it checks requests
// against, and the few configuration steps that connect and stop need. The
// LLRP session (CLlrpFW) provides it; until every step it names exists
// there, the steps that are not there answer RFID_API_FEATURE_NOT_SUPPORTED
// or, where connect needs them to succeed, do nothing and return success.
//
// Every call is made by the application thread that holds the reader lock;
// the session's own threads never call back into the reader core.
#pragma once

#include <rfidlink/access.h>
#include <rfidlink/operation.h>
#include <rfidlink/status.h>
#include <rfidlink/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace rfidlink::events {
class CRfidGlobalData;
}
namespace rfidlink::llrp {
struct LlrpReaderData;
struct RadioUpdateStatus;
struct PortalEngineerParams;
} // namespace rfidlink::llrp

namespace rfidlink::core {

// The capability fields the reader core reads, as read at the last fresh connect.
struct SessionCapabilities {
    uint16_t numAntennas = 0;
    uint16_t numGPIs = 0;
    uint16_t numGPOs = 0;
    std::wstring modelName;
    bool radioPowerControlSupported = false;
    bool portalDirectionalitySupported = false;
    bool tagEventReportingSupported = false;
    bool rssiFilterSupported = false;
    bool nxpCommandsSupported = false;
    bool tagLocatingSupported = false;
    bool c1g2CapabilitiesKnown = false; // block write and erase support were announced
    bool blockWriteSupported = false;
    bool blockEraseSupported = false;
    bool recommissionSupported = false;
    bool blockPermalockSupported = false;
    bool fujitsuCommandsSupported = false;
    bool impinjCommandsSupported = false;
};

class SessionLink {
public:
    virtual ~SessionLink() = default;

    // Client-initiated connection to `host` (narrow text) and `port` (already
    // defaulted). In a lost state this reconnects. Statuses of the session.
    virtual RFID_STATUS openConnection(const std::string &host, uint32_t port) = 0;
    // Adopts a connected socket that the reader opened to the application.
    virtual RFID_STATUS acceptConnection(int socket) = 0;
    // Moves the session to closing: the socket is closed and the session's
    // threads end before it returns. Harmless when nothing is open.
    virtual RFID_STATUS closeConnection() = 0;

    virtual SessionCapabilities capabilities() const = 0;
    // Builds the capability tables still empty in the session's data (the
    // capability record the reader hands out); a session without them answers
    // RFID_API_FEATURE_NOT_SUPPORTED.
    virtual RFID_STATUS PopulateReaderCapabilityTables() { return RFID_API_FEATURE_NOT_SUPPORTED; }

    // The reader's GPI and antenna event notifications on or off.
    virtual RFID_STATUS registerGPIEventNotification(bool on) = 0;
    virtual RFID_STATUS registerAntennaEventNotification(bool on) = 0;

    // Configuration over LLRP that connect and stop use.
    virtual RFID_STATUS getAllSingulationControls() = 0;
    virtual RFID_STATUS setPortalDirectionality(bool on) = 0;
    virtual RFID_STATUS disableTriggerGPIPorts() = 0;
    virtual RFID_STATUS disableROSpec(uint32_t roSpecId) = 0;
    virtual RFID_STATUS deleteROSpec(uint32_t roSpecId) = 0;
    virtual RFID_STATUS removeRSSIFilter() = 0;

    // The steps of an operation start. A session that lacks one answers
    // RFID_API_FEATURE_NOT_SUPPORTED.
    // `roSpecId` gets the new ROSpec's ID whatever the reader answers.
    virtual RFID_STATUS addROSpec(uint32_t & /*roSpecId*/, const ANTENNA_INFO *, const TRIGGER_INFO *,
                                  const uint8_t * /*tagId*/, uint32_t /*tagIdLength*/, uint32_t /*type*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS enableROSpec(uint32_t) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS startROSpec(uint32_t) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    // Every ROSpec and every AccessSpec on the reader.
    virtual RFID_STATUS deleteAllSpecs() { return RFID_API_FEATURE_NOT_SUPPORTED; }
    // An AccessSpec for ROSpec `roSpecId`: one operation, or the stored
    // access sequence when `single` is NULL; `filter` NULL matches every tag.
    virtual RFID_STATUS addAccessSpec(uint32_t /*roSpecId*/, const ACCESS_SEQUENCE_OPERATION * /*single*/,
                                      const ACCESS_FILTER * /*filter*/, uint32_t & /*accessSpecId*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS enableAccessSpec(uint32_t) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS setRSSIFilter(const RSSI_RANGE_FILTER &) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS applyPortalDirectionality(const PORTAL_DIRECTIONALITY_PARAMS &)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS purgeTags() { return RFID_API_FEATURE_NOT_SUPPORTED; }

    // The steps of a single access operation.
    virtual RFID_STATUS getNXPQuietCommands(bool & /*enabled*/) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS setNXPQuietCommands(bool) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    // Waits for the single-tag result: its status, RFID_API_COMMAND_TIMEOUT
    // after the response time-out, or the loss of the connection.
    virtual RFID_STATUS waitForAccessResult() { return RFID_API_FEATURE_NOT_SUPPORTED; }

    // Reader settings. Indexes here are the reader's own entry indexes, not
    // positions in the capability tables.
    virtual RFID_STATUS getAntennaRFSettings(uint16_t /*antenna*/, uint16_t & /*receiveSensitivity*/,
                                             uint16_t & /*transmitPower*/, uint16_t & /*frequency*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS setAntennaRFSettings(uint16_t /*antenna*/, uint16_t /*receiveSensitivity*/,
                                             uint16_t /*transmitPower*/, uint16_t /*frequency*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS getRFMode(uint16_t /*antenna*/, uint32_t & /*modeIndex*/, uint32_t & /*tari*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS setRFMode(uint16_t /*antenna*/, uint32_t /*modeIndex*/, uint32_t /*tari*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS getDutyCycle(uint16_t & /*index*/) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS setDutyCycle(uint16_t /*index*/) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS getRadioPowerState(bool & /*on*/) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS setRadioPowerState(bool /*on*/) { return RFID_API_FEATURE_NOT_SUPPORTED; }
    virtual RFID_STATUS getGPOState(uint16_t /*port*/, bool & /*state*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS setGPOState(uint16_t /*port*/, bool /*state*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    // `state`: 0 low, 1 high, 2 unknown.
    virtual RFID_STATUS getGPIState(uint16_t /*port*/, uint16_t & /*state*/, bool & /*enabled*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS enableGPIPort(uint16_t /*port*/, bool /*enable*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS getAntennaProperties(uint16_t /*antenna*/, bool & /*connected*/, int16_t & /*gain*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS resetToFactoryDefaults() { return RFID_API_FEATURE_NOT_SUPPORTED; }
    // What connect registers on the reader, again (after a factory reset).
    virtual RFID_STATUS registerNotificationsAgain() { return RFID_API_FEATURE_NOT_SUPPORTED; }
    // The terminal engine's radio updates: a file of the engine's own, and the progress.
    virtual RFID_STATUS updateRadioFirmware(std::string_view /*path*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS updateRadioConfig(std::string_view /*path*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS getRadioUpdateStatus(llrp::RadioUpdateStatus & /*status*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    // The portal directionality engine's tuning.
    virtual RFID_STATUS getPortalEngineerParams(llrp::PortalEngineerParams & /*params*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
    virtual RFID_STATUS setPortalEngineerParams(const llrp::PortalEngineerParams & /*params*/)
    {
        return RFID_API_FEATURE_NOT_SUPPORTED;
    }
};

// Time-outs of new sessions; tests shorten them.
struct SessionTimeouts {
    // How long connect waits for the reader's connection attempt event.
    uint32_t connectionAttemptWaitMs = 10000;
    // The response time-out of transactions; 0: the one given to connect.
    uint32_t responseTimeoutMs = 0;
    // Response time-outs a transaction waits for its answer.
    uint32_t transactWaits = 10;
    // The keep-alive period; 0: derived from the response time-out.
    uint32_t keepAlivePeriodMs = 0;
};

// Builds the session of a new reader on the reader's per-reader data and
// its session part, both owned by the reader and outliving the session.
using SessionFactory = std::function<std::unique_ptr<SessionLink>(
    events::CRfidGlobalData &, llrp::LlrpReaderData &, const SessionTimeouts &)>;

// The library's LLRP session (CLlrpFW).
std::unique_ptr<SessionLink> MakeLlrpSession(events::CRfidGlobalData &data, llrp::LlrpReaderData &sessionData,
                                             const SessionTimeouts &timeouts);

} // namespace rfidlink::core
