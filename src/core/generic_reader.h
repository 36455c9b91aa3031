// CGenericReader: the object behind one reader handle.
//
// It owns everything that belongs to one reader: the trace and last-error
// object (CErrorManager), the per-reader data (CRfidGlobalData with its
// stores, event manager and tag memory manager), the LLRP session and the
// reader lock. The exports call its operations (reader_slots.h) with the
// reader lock held for the whole call; each operation checks the request
// against the reader's capabilities and current operation before it asks
// the LLRP session to act, and records every refusal through SetError.
//
// Construction order: error object, per-reader data, session, lock; the
// destructor closes the connection first, then releases them in reverse.
#pragma once

#include "core/reader_base.h"
#include "core/session_link.h"
#include "events/rfid_global_data.h"
#include "llrp/operation_types.h"
#include "llrp/reader_data.h"
#include "log/error_manager.h"

#include <rfidlink/management.h>
#include <rfidlink/operation.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::core {

using llrp::kNoAccessOperation;
using llrp::Operation;

// Process-wide choices for readers created from now on (tests change them).
struct ReaderEnvironment {
    SessionFactory makeSession; // empty: the library's LLRP session
    SessionTimeouts timeouts;
    log::TraceOptions trace;
    // The trace level a new reader starts with (0: tracing off until the
    // application sets one); tests trace connect itself this way.
    uint32_t initialTraceLevel = 0;
};
ReaderEnvironment CurrentReaderEnvironment();
// Returns the previous environment.
ReaderEnvironment SetReaderEnvironment(ReaderEnvironment environment);

// Four-character model codes that mark a handheld reader (see IsHandheldReader).
const std::vector<std::wstring> &HandheldModelCodes();

class CGenericReader final : public CReaderBase {
public:
    CGenericReader();
    ~CGenericReader() override;

#define RFIDLINK_OWN_SLOT(name, params) RFID_STATUS name params override;
    RFIDLINK_READER_SLOTS(RFIDLINK_OWN_SLOT)
#undef RFIDLINK_OWN_SLOT

    // Adopts a reader-initiated connection (the port, host and time-out are
    // already in the per-reader data).
    RFID_STATUS AcceptConnection(int socket, uint32_t version);

    // Checks shared by the operations; each refusal is recorded.
    RFID_STATUS CanOperationStart();
    // The antenna list and triggers of an operation of `type` (None: a
    // single access operation). With API version 0 it clears the trigger
    // record's tag event settings.
    RFID_STATUS ValidateTriggerSettings(AntennaInfoRef antennaInfo, TriggerInfoRef triggerInfo,
                                        uint32_t type);
    RFID_STATUS ValidateRSSIFilter(const RSSI_RANGE_FILTER *filter);
    RFID_STATUS IsValidWriteSpecificAccessParams(const WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *params);
    bool IsValidAntenna(uint16_t antenna);
    // Antenna check, then the reader's antenna properties.
    RFID_STATUS GetPhysicalAntennaProperties(uint16_t antenna, BOOLEAN *connected, int32_t *gain);
    bool IsHandheldReader() const;

    // The terminal engine's radio updates through the LLRP session (UTF-8
    // file names of the engine), and their progress.
    RFID_STATUS UpdateRadioFirmware(std::string_view path);
    RFID_STATUS UpdateRadioConfig(std::string_view path);
    RFID_STATUS GetRadioUpdateStatus(UPDATE_STATUS_INFO &status);
    // The portal directionality engine's tuning (8 recorded on readers without portal directionality).
    RFID_STATUS GetPortalDirEngParams(PORTAL_DIR_ENG_PARAMS &params);
    RFID_STATUS SetPortalDirEngParams(const PORTAL_DIR_ENG_PARAMS &params);

    // The reader lock: recursive, held by each export for its whole call.
    std::recursive_mutex &Lock()
    {
        return m_lock;
    }
    log::CErrorManager &Errors()
    {
        return m_errors;
    }
    events::CRfidGlobalData &Data()
    {
        return m_data;
    }
    // The reader's version list with narrow texts (NULL without one); built
    // on the first call, the same on every later one.
    VERSION_LISTA *NarrowVersionList();
    // The part of the per-reader data that the LLRP session reads and writes.
    llrp::LlrpReaderData &SessionData()
    {
        return m_sessionData;
    }
    // The capabilities read at the last fresh connect.
    const SessionCapabilities &Capabilities() const
    {
        return m_caps;
    }
    bool AccessSequenceInitialized() const
    {
        return m_accessSequenceInitialized;
    }

private:
    explicit CGenericReader(const ReaderEnvironment &environment);

    enum class PrepareMode { Fresh, Reconnect };
    RFID_STATUS PrepareConnection(PrepareMode mode);
    void StoreVersion(uint32_t version);
    void RefreshCapabilityTables();
    // The reader's part of an operation start: the ROSpec, the AccessSpec
    // the operation needs, enable and (for an immediate start) start.
    // The message naming the capability an access operation needs and the
    // reader lacks, or NULL; a sequence words some of them its own way.
    const char *MissingAccessCapability(ACCESS_OPERATION_CODE code, bool inSequence) const;
    // Switches the reader's NXP quiet commands on unless they are.
    RFID_STATUS EnableNXPQuietCommands();
    // The reader's part of a single access operation: its ROSpec and
    // AccessSpec, enabled and started.
    RFID_STATUS StartAccessOnReader(const ACCESS_SEQUENCE_OPERATION &operation, const uint8_t *tagId,
                                    uint32_t tagIdLength, const ACCESS_FILTER *filter,
                                    AntennaInfoRef antennaInfo, TRIGGER_INFO &trigger);
    // Clears the running access operation's state after it ended or failed to start.
    void EndAccessOperation();
    RFID_STATUS StartOnReader(uint32_t type, const uint8_t *tagId, uint32_t tagIdLength,
                              PostFilterRef postFilter, AccessFilterRef accessFilter,
                              AntennaInfoRef antennaInfo, TriggerInfoRef triggerInfo);
    // Port check of the GPIO operations: 1 to `count`, else status 3 recorded.
    bool IsValidPort(log::CallSite site, uint16_t port, uint16_t count, bool gpo);

    bool m_accessSequenceInitialized = false;
    log::CErrorManager m_errors;
    events::CRfidGlobalData m_data;
    llrp::LlrpReaderData m_sessionData;
    SessionCapabilities m_caps; // as read at the last fresh connect
    std::unique_ptr<SessionLink> m_session;
    std::recursive_mutex m_lock;
};

} // namespace rfidlink::core
