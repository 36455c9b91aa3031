// The part of a reader's per-reader data that its LLRP session reads and
// writes: connection settings, statistics, the cached capability and
// configuration responses, the capability fields connect fills, and the
// operation state the receive and processing threads follow.
//
// The session never owns this data: the reader that owns the session owns
// it too and hands the session a reference at construction (LlrpSessionContext),
// so the reader core can hold it inside its own per-reader object.
//
// Threads: the application thread (through the reader, one call at a time)
// and the session's receive, processing and keep-alive threads all touch it.
// Values that several threads change are atomics; the statistics and the
// cached responses have their own locks.
#pragma once

#include "llrp/codec/element.h"

#include <rfidlink/stats.h>
#include <rfidlink/types.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace rfidlink::platform {
class EventObject;
}

namespace rfidlink::llrp {

inline constexpr uint32_t kDefaultResponseTimeoutMs = 5000;
inline constexpr uint32_t kNoROSpec = 0xFFFFFFFFu;

// Statistics counted by the session when the reader made them available.
class SessionStatistics {
public:
    using Counter = uint32_t RFID_PRIVATE_STATS::*;

    void SetAvailable(bool on) { m_available.store(on); }
    bool Available() const { return m_available.load(); }
    void Add(Counter counter, int32_t delta)
    {
        if (!Available())
            return;
        std::lock_guard lock(m_lock);
        m_stats.*counter += static_cast<uint32_t>(delta);
    }
    RFID_PRIVATE_STATS Snapshot() const
    {
        std::lock_guard lock(m_lock);
        return m_stats;
    }
    void Reset()
    {
        std::lock_guard lock(m_lock);
        m_stats = {};
    }

private:
    std::atomic<bool> m_available{false};
    mutable std::mutex m_lock; // guards m_stats
    RFID_PRIVATE_STATS m_stats{};
};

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

// The scalar capabilities connect needs; the capability record of the reader
// core is filled from the same cached response.
struct ConnectCapabilities {
    uint32_t readerIdType = 0;
    std::wstring readerId;
    std::wstring firmwareVersion;
    std::wstring modelName;
    uint16_t numAntennas = 0;
    uint16_t numGPIs = 0;
    uint16_t numGPOs = 0;
    bool utcClockSupported = false;
    // Vendor capabilities; stay false until the vendor capability parameters are read.
    std::atomic<bool> tagEventReportingSupported{false};
    std::atomic<bool> rssiFilterSupported{false};
};

// An RSSI range filter as the reader core gives it (peak RSSI limits in dBm).
struct RssiRangeFilter {
    int8_t peakRSSILowerLimit = 0;
    int8_t peakRSSIUpperLimit = 0;
    uint32_t matchRange = 0; // 0 within, 1 outside, 2 above the lower, 3 below the upper limit
};

// The single-tag access operation a caller waits for (waitForResponse).
struct CurrentAccessOpInfo {
    std::shared_ptr<platform::EventObject> singleAccessOpEvent;
    std::atomic<uint32_t> resultCode{0};
    std::atomic<uint8_t> opIndex{255};
    std::atomic<uint8_t> seqIndex{255};
};

struct LlrpReaderData {
    // --- connection settings
    std::string hostName; // as given to connect (or the peer of an accepted socket)
    uint16_t port = 5084;
    std::atomic<uint32_t> responseTimeoutMs{kDefaultResponseTimeoutMs};
    std::atomic<uint32_t> keepAlivePeriodMs{0};

    SessionStatistics stats;

    // --- cached responses
    CachedResponse capabilitiesResponse; // GET_READER_CAPABILITIES_RESPONSE
    CachedResponse readerConfig;         // GET_READER_CONFIG_RESPONSE (All or Identification)

    ConnectCapabilities caps;

    // --- operation state (set by the reader core, followed by the threads)
    std::atomic<uint32_t> currentOperation{0}; // 0 none, 1 inventory, 2 access, 3 locate, 4 EAS, 5 portal
    std::atomic<uint32_t> reportMode{0};
    std::atomic<bool> triggeredStart{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> rssiFilterActive{false};
    std::atomic<uint32_t> roSpecId{0};
    std::atomic<bool> startTriggerPeriodic{false};
    CurrentAccessOpInfo m_CurrentAccessOpInfo;
};

} // namespace rfidlink::llrp
