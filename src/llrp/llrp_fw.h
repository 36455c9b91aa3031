// CLlrpFW: the LLRP session of one reader.
//
// One session per reader, created with the reader's per-reader data and
// driven only by it. The session wires its parts, each with a header of its own:
//   SessionCore         what every operation is built on: the connection and
//                       type registry, the state, the link watch and the
//                       transaction channel, and the request's one road
//   SessionState        the connection state (session_state.h)
//   LinkWatch           whether the current socket still carries frames
//   TransactionChannel  message IDs, sending, the response slot, transact
//   MessageQueue        reports and notifications for the processing thread
//   ReceiveLoop         the receive thread: reads and sorts every message
//   ProcessingLoop      the processing thread: works through the queue
//   KeepAliveMonitor    the keep-alive thread: acknowledgements, silence
// and the operations by concern, each a class over the core:
//   ReaderConfigOps     configuration queries, event registration, vendor steps
//   CapabilityOps       capability discovery and the capability tables
//   AntennaOps, RadioOps, GpioOps, PortalOps   the reader's settings
//   RadioUpdateOps      radio firmware and configuration updates
//   RoSpecOps           ROSpecs, with InventoryCommands and TriggerPorts
//   AccessSpecOps       AccessSpecs and their OpSpecs, the single access result
// It keeps connecting, registration, the receive side (what each message
// becomes) and the state changes.
//
// Threads: the receive and processing threads run from the first socket
// open of the session until disconnect; the keep-alive thread from
// keep-alive registration until disconnect. updateConnectionState(Closing)
// is their one owner: it stops and joins all three (the destructor calls it).
//
// Locks, in the order they may be taken: the connect lock (opening,
// adopting and closing, one at a time) -> the transaction lock -> the send
// lock -> the response slot's lock. The state lock, the link lock, the queue
// lock and the keep-alive count lock are leaves: nothing is taken while one
// of them is held. No thread of the session takes the connect lock.
//
// The files of CLlrpFW:
//   llrp_fw.cpp           construction, the parts' wiring, small helpers
//   connect.cpp           opening, adopting, connect-time initialisation
//   registration.cpp      what connect registers and what may be undone, keep-alive registration
//   connection_state.cpp  state changes, the reader's close, shutdown
//   receive_thread.cpp    where each received message goes
//   processing_thread.cpp what the processing thread does with each
//   event_handlers.cpp    reader event notifications into the caller's events
//   report_processing.cpp reports into tags
//   access_results.cpp    access results into records, outcomes and counts
#pragma once

#include "events/event_manager.h"
#include "events/rfid_global_data.h"
#include "llrp/accessspec_ops.h"
#include "llrp/antenna_ops.h"
#include "llrp/capability_ops.h"
#include "llrp/codec/element.h"
#include "llrp/codec/type_registry.h"
#include "llrp/gpio_ops.h"
#include "llrp/inventory_commands.h"
#include "llrp/keepalive_monitor.h"
#include "llrp/link_watch.h"
#include "llrp/message_queue.h"
#include "llrp/portal_ops.h"
#include "llrp/processing_loop.h"
#include "llrp/radio_ops.h"
#include "llrp/radio_update_ops.h"
#include "llrp/reader_config_ops.h"
#include "llrp/reader_data.h"
#include "llrp/reader_settings.h"
#include "llrp/receive_loop.h"
#include "llrp/rospec_ops.h"
#include "llrp/rospec_records.h"
#include "llrp/session_context.h"
#include "llrp/session_core.h"
#include "llrp/session_state.h"
#include "llrp/transaction_channel.h"
#include "llrp/trigger_ports.h"
#include "llrp/wire/connection.h"
#include "log/error_manager.h"

#include <rfidlink/rfidlink.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace rfidlink::llrp {

class CLlrpFW final : private ReceiveSink, private ProcessingSink {
public:
    explicit CLlrpFW(LlrpSessionContext context);
    // Closes the session (as a disconnect) and releases what is left.
    ~CLlrpFW();
    CLlrpFW(const CLlrpFW &) = delete;
    CLlrpFW &operator=(const CLlrpFW &) = delete;

    // --- connection and transactions
    RFID_STATUS openConnection(const std::string &host, uint16_t port);
    // Adopts a socket the reader connected to us; on success the session owns it.
    RFID_STATUS acceptConnection(int socketFd);
    RFID_STATUS postConnectInitialize(int openResult);
    RFID_STATUS checkConnectionStatus();
    RFID_STATUS registerNotificationsAndInitialize();
    RFID_STATUS deregisterNotificationsAndCleanup();

    // What every operation is built on: requests, transactions, the state.
    SessionCore &core() { return m_core; }

    // --- the operations, by concern
    ReaderConfigOps &config() { return m_config; }
    CapabilityOps &capabilities() { return m_capabilities; }
    AntennaOps &antennas() { return m_antennas; }
    RadioOps &radio() { return m_radio; }
    GpioOps &gpio() { return m_gpio; }
    PortalOps &portal() { return m_portal; }
    RadioUpdateOps &radioUpdates() { return m_radioUpdates; }
    RoSpecOps &roSpecs() { return m_roSpecs; }
    TriggerPorts &triggerPorts() { return m_triggerPorts; }
    AccessSpecOps &accessSpecs() { return m_accessSpecs; }

    // Keep-alive registration: on asks the reader for a KEEPALIVE every
    // keep-alive period and starts the keep-alive thread; off stops it.
    RFID_STATUS registerKeepAliveNotification(bool on);

    // --- connection state
    RFID_STATUS updateConnectionState(uint32_t newState);
    void closeKeepAliveMonitorThread() { m_keepAlive.Stop(); }

    // Reports handed to report processing so far.
    uint64_t reportsProcessed() const { return m_reportsProcessed.load(); }
    // What the bounds of the session dropped or merged so far.
    struct DropCounters {
        QueueCounters queue;
        uint64_t undecodableFrames = 0;     // whole frames that did not decode, dropped
        uint64_t lateResponses = 0;         // late answers that found the awaited one in the slot
        uint64_t reportRequestsSkipped = 0; // GET_REPORT not sent while one was outstanding
        uint64_t keepAlivesDropped = 0;     // KEEPALIVEs beyond kMaxPendingKeepAlives
    };
    DropCounters dropCounters() const;

protected:
    // Report processing into tags (report_processing.cpp); counts every report.
    // Runs on the processing thread, or on the receive thread while the
    // processing thread is idle (never both at once): nothing it calls may
    // send a request and wait for its answer, which the receive thread reads.
    void processTagReportData(const Message &report);

private:
    // ReceiveSink (receive_thread.cpp), called on the receive thread.
    void keepAliveArrived() override { m_keepAlive.KeepAliveArrived(); }
    void reportArrived(std::unique_ptr<Message> report, std::size_t frameBytes) override;
    void notificationArrived(std::unique_ptr<Message> notification, std::size_t frameBytes) override;
    void responseArrived(std::unique_ptr<Message> response) override;
    void receiveFailed(uint64_t link, const ReceiveResult &received) override;
    void undecodable(uint64_t link, const FrameHeader &header, const ErrorDetails &error) override;
    // `pending`: records of the report being processed not queued yet.
    bool discardTag(uint32_t pending = 0);
    void appendToQueue(std::unique_ptr<Message> message, std::size_t frameBytes);

    // ProcessingSink (processing_thread.cpp), called on the processing thread.
    void processQueued(const QueuedMessage &queued) override;

    // --- report processing (report_processing.cpp), on the processing thread
    // One tag: 1 when a tag record was queued.
    uint32_t processOneTagReportData(const Element &tagReportData);
    // A record of the report being processed; the report's records reach
    // the tag queue together (flushReportTags), in order.
    void queueReportTag(TAG_DATA *tag);
    void flushReportTags();
    // 1 when the tag has no AccessSpecID (or 0) or all its LLRP OpSpec results
    // succeeded; counts each result in the statistics.
    uint32_t processOneTagAccessReportAndPopulateStats(const Element &tagReportData);
    // A tag of an access operation (report modes 3 to 5): 1 when a record was queued.
    uint32_t processAccessResults(const Element &tagReportData, uint32_t eventType, uint64_t eventTime);
    // One LLRP OpSpec result, or one vendor OpSpec result, into `tag` (may
    // be NULL) and the single-access outcome; false when it failed. `current`
    // is the running operation's records when the caller already holds them
    // (inside WithResultTag, where reading them again would wait on the lock
    // it holds); NULL reads them.
    bool processOpSpecResult(const Element &result, TAG_DATA *tag,
                             const AccessOperationRecords *current = nullptr);
    bool processCustomOpSpecResult(const Element &result, TAG_DATA *tag,
                                   const AccessOperationRecords *current = nullptr);
    // Fills a new record from the tag's report as the tag storage settings ask.
    void populateTagDataFromTagReport(const Element &tagReportData, uint32_t eventType, uint64_t eventTime,
                                      TAG_DATA &tag);
    // The verbose trace of one tag; `accessSpecId` NULL when the tag has none.
    void LogTagDataFromTagReport(const Element &tagReportData, const Element *accessSpecId);

    // event_handlers.cpp
    void handleReaderEventNotification(const Element &data);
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

    // connection_state.cpp
    void handleConnectionCloseEvent(const Element &closeEvent);
    void stopThreadsAndEvents();
    void raiseDisconnection(uint32_t reason);
    // A loss (KeepAliveLost, ReceiveLost, ClosedByReader) while connected:
    // the socket is closed and the waiters woken; false when the session was
    // not connected any more.
    bool markConnectionLost(uint32_t newState, const char *why);
    // The keep-alive monitor's loss: declared while connected, and any wait
    // for the reader woken in every state.
    void keepAliveLost(const char *why);
    // A new connection begins on the connection object: what belonged to
    // the old one (answers, keep-alive counts, the link's failure) is gone.
    void beginLink();

    // connect.cpp
    RFID_STATUS prepareConnectionObject(std::size_t frameBufferBytes);
    uint32_t responseTimeoutForConnect() const;
    void startReceiveAndProcessingThreads();
    RFID_STATUS connectionFailureStatus(const Element &data);

    // Counts one in the reader's statistics while they are available.
    void countStat(uint32_t RFID_PRIVATE_STATS::*counter) { m_globalData.CountPrivateStat(counter); }

    // The parts, in the order they are built (and the reverse of their end).
    std::mutex m_connectLock; // one open, adoption or close at a time
    MessageQueue m_queue;
    ProcessingLoop m_processing;
    SessionCore m_core;
    // What the session is built on, from the core.
    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    events::CEventManager &m_events;
    LlrpReaderData *m_pGlobalData; // the session's part of the per-reader data
    ReaderConfigOps m_config;
    CapabilityOps m_capabilities;
    InventoryCommands m_inventory;
    AntennaOps m_antennas;
    RadioOps m_radio;
    GpioOps m_gpio;
    PortalOps m_portal;
    RadioUpdateOps m_radioUpdates;
    TriggerPorts m_triggerPorts;
    RoSpecOps m_roSpecs;
    AccessSpecOps m_accessSpecs;
    KeepAliveMonitor m_keepAlive;
    ReceiveLoop m_receive;

    // The tag storage settings as the report being processed found them,
    // read once per report rather than once per tag (reports are processed
    // one at a time).
    TAG_STORAGE_SETTINGS m_reportSettings{};
    // Records of the report being processed, queued under one pass of the
    // queue's lock at its end (or when this fills): the application thread
    // taking tags meets that lock once per report rather than once per tag.
    std::array<TAG_DATA *, 64> m_reportTags{};
    std::size_t m_reportTagCount = 0;
    // A GET_REPORT of the buffer handlers is outstanding since this tick.
    std::atomic<bool> m_reportRequested{false};
    std::atomic<uint32_t> m_reportRequestedAt{0};
    std::atomic<uint64_t> m_reportRequestsSkipped{0};
    std::atomic<uint64_t> m_undecodableFrames{0};
    std::atomic<uint64_t> m_reportsProcessed{0};
};

} // namespace rfidlink::llrp
