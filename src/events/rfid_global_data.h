// CRfidGlobalData: the per-reader data, one per reader object.
//
// A plain owner of parts: the connection settings, the private statistics,
// the stores (prefilters, singulation controls, access sequence) with the
// index counter they share, and the reader's event manager and tag memory
// manager. The reader core, the LLRP session and the event manager all work
// on it; the fields each of them adds live in their own parts here.
//
// Threads: the settings and stores are changed under the reader lock; the
// fields read by the LLRP session's threads without it are atomic (the
// wide-caller flag) or have their own lock (the statistics, the access
// sequence, the event and tag managers).
#pragma once

#include "events/access_sequence_store.h"
#include "events/event_log.h"
#include "events/event_manager.h"
#include "events/index_counter.h"
#include "events/prefilter_store.h"
#include "events/singulation_store.h"
#include "events/tag_memory_manager.h"

#include <rfidlink/rfidlink.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string_view>

namespace rfidlink::events {

// What the reader's capabilities allow the stores (filled when they are read at connect).
struct StoreLimits {
    uint16_t numAntennas = 0;
    uint16_t maxNumPreFilters = 0;
    uint16_t maxNumOperationsInAccessSequence = 0;
    bool stateAwareSingulationSupported = false;
};

class CRfidGlobalData {
public:
    static constexpr uint32_t kDefaultConnectTimeoutMs = 5000;
    static constexpr uint32_t kDefaultResponseTimeoutMs = 5000;
    static constexpr uint32_t kDefaultKeepAlivePeriodMs = 60000;

    // `errors` is the reader's CErrorManager (not owned); `tagBuffers` is
    // where tag record buffers come from (tests pass one that fails on demand).
    explicit CRfidGlobalData(ErrorManager *errors,
                             std::pmr::memory_resource *tagBuffers = std::pmr::new_delete_resource());
    ~CRfidGlobalData();
    CRfidGlobalData(const CRfidGlobalData &) = delete;
    CRfidGlobalData &operator=(const CRfidGlobalData &) = delete;

    // Releases everything owned, in order: statistics off, the access
    // sequence, the prefilters, the singulation entries, then the event
    // manager (its queued tags go back) and the tag memory manager (records
    // still held by the application with it). Safe to call twice.
    void Deinit();

    // --- Connection settings ---------------------------------------------------
    // Host name as narrow text; longer names are cut to MAX_PATH - 1 bytes.
    void SetHostName(std::string_view host);
    const char *HostName() const { return m_hostName.data(); }
    uint32_t port = 0;
    uint32_t connectTimeoutMs = kDefaultConnectTimeoutMs;
    uint32_t responseTimeoutMs = kDefaultResponseTimeoutMs;
    uint32_t keepAlivePeriodMs = kDefaultKeepAlivePeriodMs;
    uint32_t traceLevel = 0;
    RFID_HANDLE32 aliasHandle = 0; // 0: no alias
    // Set by the wide connect, cleared by the narrow one; decides the form of
    // texts in event records.
    std::atomic<bool> wideCaller{false};
    // The caller's API version (0 without one), kept here and in the event manager.
    void SetVersion(uint32_t version);
    uint32_t Version() const { return m_version; }

    // --- Private statistics ----------------------------------------------------
    // Zeroes the counters and makes them available (every connect).
    void ResetPrivateStats();
    void SetPrivateStatsAvailable(bool available);
    bool PrivateStatsAvailable() const;
    // Adds one to a counter while the statistics are available.
    void CountPrivateStat(uint32_t RFID_PRIVATE_STATS::*counter);
    // Takes one off a counter (never below 0) while the statistics are available.
    void UncountPrivateStat(uint32_t RFID_PRIVATE_STATS::*counter);
    // A copy of the counters; false when they are not available.
    bool GetPrivateStats(RFID_PRIVATE_STATS &out) const;

    // --- Owned parts -----------------------------------------------------------
    ErrorManager *ErrorManagerOf() const { return m_pErrorManager; }
    // NULL after Deinit.
    CEventManager *EventManager() const { return m_pEventManager.get(); }
    CTagMemoryManager *TagMemoryManager() const { return m_pTagMemoryManager.get(); }

    // --- Stores ----------------------------------------------------------------
    StoreLimits limits;
    // Creates the per-antenna stores for a fresh connection (kept on reconnect).
    void PrepareStores(uint16_t antennaCount);

    RFID_STATUS AddPrefilter(uint16_t antenna, const PRE_FILTER &filter, uint32_t *index);
    RFID_STATUS DeletePreFilter(uint16_t antenna, uint32_t index);
    RFID_STATUS GetPreFilter(uint16_t antenna, uint32_t index, const PRE_FILTER **filter) const;
    RFID_STATUS GetNumPreFilter(uint16_t antenna, uint32_t *count) const;
    RFID_STATUS SetSingulationControl(uint16_t antenna, const SINGULATION_CONTROL &control);
    RFID_STATUS GetSingulationControl(uint16_t antenna, SINGULATION_CONTROL *control) const;
    RFID_STATUS AddOperationToAccessSequence(const ACCESS_SEQUENCE_OPERATION &operation, uint32_t *index);
    RFID_STATUS DeleteOperationFromAccessSequence(uint32_t index);

    CPrefilterStore &Prefilters() { return m_prefilters; }
    const CPrefilterStore &Prefilters() const { return m_prefilters; }
    CSingulationStore &Singulation() { return m_singulation; }
    const CSingulationStore &Singulation() const { return m_singulation; }
    CAccessSequenceStore &AccessSequence() { return m_accessSequence; }
    const CAccessSequenceStore &AccessSequence() const { return m_accessSequence; }

private:
    PrefilterLimits PrefilterLimitsNow() const;

    ErrorManager *const m_pErrorManager;
    EventLog m_log;
    std::array<char, MAX_PATH> m_hostName{};
    uint32_t m_version = 0;

    mutable std::mutex m_statsLock; // guards the two below
    RFID_PRIVATE_STATS m_privateStats{};
    bool m_privateStatsAvailable = false;

    IndexCounter m_indexCounter;
    CPrefilterStore m_prefilters;
    CSingulationStore m_singulation;
    CAccessSequenceStore m_accessSequence;

    // The event manager refers to the tag memory manager, so it goes first.
    std::unique_ptr<CTagMemoryManager> m_pTagMemoryManager;
    std::unique_ptr<CEventManager> m_pEventManager;
};

} // namespace rfidlink::events
