// The LLRP session's part of a reader's per-reader data: the cached
// capability and configuration responses, the capability fields connect
// fills, and the operation state the receive and processing threads follow.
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
    // Set by the reader core before the operation starts, read by the processing thread.
    std::atomic<std::shared_ptr<platform::EventObject>> singleAccessOpEvent;
    std::atomic<uint32_t> resultCode{0};
    std::atomic<uint8_t> opIndex{255};
    std::atomic<uint8_t> seqIndex{255};
};

struct LlrpReaderData {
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
