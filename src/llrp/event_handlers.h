// ReaderEventHandlers: reader event notifications into the caller's events,
// on the processing thread: buffer levels (which ask the reader for its
// reports), antennas, reader exceptions, GPI changes, ROSpec start and end
// (the operation state, the stop events, the trigger ports, the RSSI filter
// and the configuration state value), and the vendor's NXP EAS alarms.
// Handlers never fail the processing thread: missing data is logged and
// the notification dropped.
#pragma once

#include "llrp/reader_config_ops.h"
#include "llrp/session_ops.h"
#include "llrp/trigger_ports.h"

#include <atomic>
#include <cstdint>

namespace rfidlink::llrp {

class ReaderEventHandlers final : private SessionOps {
public:
    ReaderEventHandlers(SessionCore &core, ReaderConfigOps &config, TriggerPorts &triggerPorts)
        : SessionOps(core), m_config(config), m_triggerPorts(triggerPorts)
    {
    }

    // The ReaderEventNotificationData of one notification.
    void handleReaderEventNotification(const Element &data);
    // No GET_REPORT is outstanding any more: a report answered it (receive
    // thread) or a new link began.
    void forgetReportRequest() { m_reportRequested = false; }
    // GET_REPORTs not sent while one was outstanding.
    uint64_t reportRequestsSkipped() const { return m_reportRequestsSkipped.load(); }

private:
    void handleBufferFillEvent(const Element &event);
    void handleBufferOverflowEvent(const Element &event);
    void handleAntennaEvent(const Element &event);
    void handleReaderExceptionEvent(const Element &event);
    void handleGPIEvent(const Element &event);
    void handleROSpecEvent(const Element &event);
    void handleNXPEASAlarmEvent(const Element &event);
    // GET_REPORT for a buffer notice, unless one is still outstanding (sent
    // within the response time-out and not yet answered by a report).
    void requestReports();

    ReaderConfigOps &m_config;
    TriggerPorts &m_triggerPorts;
    // A GET_REPORT of the buffer handlers is outstanding since this tick.
    std::atomic<bool> m_reportRequested{false};
    std::atomic<uint32_t> m_reportRequestedAt{0};
    std::atomic<uint64_t> m_reportRequestsSkipped{0};
};

} // namespace rfidlink::llrp
