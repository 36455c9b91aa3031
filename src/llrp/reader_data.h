// The LLRP session's part of a reader's per-reader data: the cached
// capability and configuration responses, the capability record connect
// fills and the tables built from it, and the operation state the receive and processing threads follow.
// The connection settings, statistics and event manager are those of the
// reader's CRfidGlobalData.
//
// The session never owns this data: the reader owns it beside its
// CRfidGlobalData and hands both to the session at construction
// (LlrpSessionContext).
//
// Threads: the application thread (through the reader, one call at a time)
// and the session's receive, processing and keep-alive threads all touch it.
// Values that several threads change are atomics; the statistics and the
// cached responses have their own locks.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/operation_types.h"

#include <rfidlink/access.h>
#include <rfidlink/caps.h>
#include <rfidlink/tag_data.h>
#include <rfidlink/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rfidlink::platform {
class EventObject;
}

namespace rfidlink::llrp {

inline constexpr uint32_t kNoROSpec = 0xFFFFFFFFu;

// An owned LLRP response kept for later readers (capabilities, configuration).
class CachedResponse {
public:
    // Replaces (and releases) the one kept before.
    void Replace(std::unique_ptr<Message> message)
    {
        std::lock_guard lock(m_lock);
        m_message = std::move(message);
    }
    // The kept message, shared so that a reader keeps it alive while a
    // replacement arrives.
    std::shared_ptr<const Message> Get() const
    {
        std::lock_guard lock(m_lock);
        return m_message;
    }

private:
    mutable std::mutex m_lock; // guards m_message
    std::shared_ptr<const Message> m_message;
};

// The reader's capability record: the scalar capabilities, copied from the
// cached capability response at every fresh connect. The application thread
// writes and reads them under the reader lock; the vendor flags are atomic
// because the session's threads also consult them.
struct ConnectCapabilities {
    uint32_t readerIdType = 0;
    std::wstring readerId;
    std::wstring firmwareVersion;
    std::wstring modelName;
    uint16_t numAntennas = 0;
    uint16_t numGPIs = 0;
    uint16_t numGPOs = 0;
    bool utcClockSupported = false;
    bool blockEraseSupported = false;
    bool blockWriteSupported = false;
    bool c1g2CapabilitiesKnown = false; // the two above were announced
    bool stateAwareSingulationSupported = false;
    uint16_t maxNumOperationsInAccessSequence = 0;
    uint16_t maxNumPreFilters = 0;
    uint16_t countryCode = 0;
    uint32_t communicationStandard = 0;
    // Vendor capabilities; stay false until the vendor capability parameters are read.
    std::atomic<bool> tagEventReportingSupported{false};
    std::atomic<bool> rssiFilterSupported{false};
    std::atomic<bool> recommissionSupported{false};
    std::atomic<bool> blockPermalockSupported{false};
    std::atomic<bool> writeUMISupported{false};
    std::atomic<bool> radioPowerControlSupported{false};
    std::atomic<bool> nxpCommandsSupported{false};
    std::atomic<bool> fujitsuCommandsSupported{false};
    std::atomic<bool> impinjCommandsSupported{false};
    std::atomic<bool> tagLocatingSupported{false};
    std::atomic<bool> portalDirectionalitySupported{false};
};

// The variable-length capability tables, in the caller's record shapes so
// that their pointers can be handed out as they are. Each table is built once,
// the first time it is needed while it is still empty, and never changes
// after: the pointers stay valid for the life of the reader. Built and read
// by the application thread under the reader lock only.
struct CapabilityTables {
    std::vector<int32_t> receiveSensitivity;
    std::vector<int16_t> transmitPower;
    // The reader's own index of each entry above, which the reader's
    // configuration names them by.
    std::vector<uint16_t> receiveSensitivityIndexes;
    std::vector<uint16_t> transmitPowerIndexes;
    std::vector<RF_MODE_TABLE> rfModeTables;
    std::vector<std::vector<RF_MODE_TABLE_ENTRY>> rfModeEntries; // one per header
    bool hoppingEnabled = false;
    std::vector<FREQ_HOP_TABLE> hopTables;
    std::vector<std::vector<uint32_t>> hopFrequencies; // one per header
    std::vector<uint32_t> fixedFrequencies;
    std::vector<uint16_t> dutyCycles;
    std::unique_ptr<DUTY_CYCLE_TABLE> dutyCycleTable; // none until built
    // Built at connect from the vendor version list.
    std::vector<VERSION_INFO> versions;
    std::unique_ptr<VERSION_LIST> versionList;
    // The narrow copy of the version list, built on the first narrow request.
    std::vector<VERSION_INFOA> narrowVersions;
    std::unique_ptr<VERSION_LISTA> narrowVersionList;
};

// An RSSI range filter as the reader core gives it (peak RSSI limits in dBm).
struct RssiRangeFilter {
    int8_t peakRSSILowerLimit = 0;
    int8_t peakRSSIUpperLimit = 0;
    uint32_t matchRange = 0; // 0 within, 1 outside, 2 above the lower, 3 below the upper limit
};

// The records of the running single access operation, as the reader core
// copied them before the operation started.
struct AccessOperationRecords {
    uint32_t operationCode = kNoAccessOperation; // an ACCESS_OPERATION_CODE
    READ_ACCESS_PARAMS read{};
    WRITE_ACCESS_PARAMS write{};               // pWriteData is not kept
    BLOCK_PERMALOCK_ACCESS_PARAMS permalock{}; // pMask is not kept
    // The caller's record that a single-tag result fills, or NULL.
    TAG_DATA *resultTag = nullptr;
};

// The access operation a caller runs: the reader core sets it before the
// ROSpec starts and clears it after the operation ended; the processing
// thread reads it while the operation runs and stores the result.
struct CurrentAccessOpInfo {
    std::atomic<std::shared_ptr<platform::EventObject>> singleAccessOpEvent;
    std::atomic<uint32_t> resultCode{0};
    std::atomic<uint8_t> opIndex{kNoAccessOperation};
    std::atomic<uint8_t> seqIndex{kNoAccessOperation};

    void SetRecords(const AccessOperationRecords &records)
    {
        std::lock_guard lock(m_lock);
        m_records = records;
    }
    AccessOperationRecords Records() const
    {
        std::lock_guard lock(m_lock);
        return m_records;
    }
    // Runs `fill` on the caller's result record, if one is set, with the
    // records held: the reader core clears them the same way, so a late
    // result never writes into a record its caller has taken back.
    template <class Fill> bool WithResultTag(Fill &&fill)
    {
        std::lock_guard lock(m_lock);
        if (!m_records.resultTag)
            return false;
        fill(*m_records.resultTag);
        return true;
    }

private:
    mutable std::mutex m_lock; // guards m_records
    AccessOperationRecords m_records;
};

// Who enabled a GPI port that a trigger of the current ROSpec uses.
enum class TriggerPortState : uint8_t {
    AlreadyEnabled = 0,   // the reader had it enabled: left as it is afterwards
    EnabledByLibrary = 1, // switched off again when the operation ends
    None = 2,             // no GPI port, or its state could not be learnt
};

// The GPI ports of the current ROSpec's triggers: written by addROSpec on the
// application thread, taken by disableTriggerGPIPorts on the processing thread
// (the ROSpec's end) or the application thread (a stop), whichever comes first.
struct GpiTriggerPorts {
    uint32_t startTriggerType = 0;
    uint32_t stopTriggerType = 0;
    uint16_t startPort = 0;
    uint16_t stopPort = 0;
    TriggerPortState startPortState = TriggerPortState::None;
    TriggerPortState stopPortState = TriggerPortState::None;
};

class GpiTriggerBookkeeping {
public:
    void Set(const GpiTriggerPorts &ports)
    {
        std::lock_guard lock(m_lock);
        m_ports = ports;
    }
    GpiTriggerPorts Get() const
    {
        std::lock_guard lock(m_lock);
        return m_ports;
    }
    // The record as it was, leaving one that owns no port, so that a port is
    // switched off once even when the ROSpec's end and a stop both ask.
    GpiTriggerPorts Take()
    {
        std::lock_guard lock(m_lock);
        GpiTriggerPorts taken = m_ports;
        m_ports.startPortState = TriggerPortState::None;
        m_ports.stopPortState = TriggerPortState::None;
        return taken;
    }

private:
    mutable std::mutex m_lock; // guards m_ports
    GpiTriggerPorts m_ports;
};

struct LlrpReaderData {
    // --- cached responses
    CachedResponse capabilitiesResponse; // GET_READER_CAPABILITIES_RESPONSE
    CachedResponse readerConfig;         // GET_READER_CONFIG_RESPONSE (All or Identification)

    ConnectCapabilities caps;
    CapabilityTables tables;

    // --- operation state (set by the reader core, followed by the threads)
    std::atomic<uint32_t> currentOperation{0}; // an Operation
    std::atomic<uint32_t> reportMode{0};       // a ReportMode
    std::atomic<bool> triggeredStart{false};
    std::atomic<bool> stopRequested{false};
    // The operation a stop ended before the reader's end of its ROSpec was
    // handled: that end still owes the application its stop event.
    std::atomic<uint32_t> stoppedOperation{0};
    std::atomic<bool> rssiFilterActive{false};
    std::atomic<bool> portalDirectionalityActive{false};
    std::atomic<uint32_t> roSpecId{0};
    // A reader reports a ROSpec's start and end when it likes, maybe only
    // after the application stopped that operation and began the next. The
    // processing thread holds this lock from matching an event to roSpecId
    // to the last thing that operation's end undoes (trigger ports, RSSI
    // filter); the reader core forgets the ROSpec under it before it starts
    // the next operation. An event of the ROSpec before is thereby dealt
    // with completely first, or finds roSpecId no longer naming its ROSpec.
    std::mutex roSpecEventLock;
    std::atomic<bool> startTriggerPeriodic{false};
    GpiTriggerBookkeeping triggerPorts;
    CurrentAccessOpInfo m_CurrentAccessOpInfo;
    // The access operation's AccessSpec and its tag counts (the processing
    // thread counts; the reader core clears them at each start).
    std::atomic<uint32_t> accessSpecId{0};
    std::atomic<uint32_t> accessSuccessCount{0};
    std::atomic<uint32_t> accessFailureCount{0};

    // Called before an operation changes any of the state above: from here
    // on no event of the earlier ROSpec counts.
    void ForgetROSpec()
    {
        std::lock_guard lock(roSpecEventLock);
        roSpecId = kNoROSpec;
    }
};

// The capability record in the caller's wide shape, with the tables built so
// far (capability_tables.cpp). Under the reader lock.
void CopyReaderCaps(LlrpReaderData &data, READER_CAPS &out);
// The version list with narrow texts, built on the first call that finds a
// version list and the same on every later call; NULL without a version list.
VERSION_LISTA *NarrowVersionList(LlrpReaderData &data);

} // namespace rfidlink::llrp
