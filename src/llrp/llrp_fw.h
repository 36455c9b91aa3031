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
// and keeps the operations that connect, the reader core and the threads
// name (opening, registration, configuration, capabilities, the event
// handlers, state changes).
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
// The files of the session, by concern:
//   llrp_fw.cpp           construction, the parts' wiring, small helpers
//   connect.cpp           opening, adopting, connect-time initialisation
//   session_core.cpp      requests: transact, check the LLRPStatus, configuration changes
//   llrp_status.cpp       LLRP status mapping
//   receive_thread.cpp    where each received message goes
//   processing_thread.cpp what the processing thread does with each
//   event_handlers.cpp    reader event notifications into the caller's events
//   keepalive.cpp         keep-alive registration
//   connection_state.cpp  state changes, the reader's close, shutdown
//   capabilities.cpp      capability query and the scalar capabilities
//   capability_tables.cpp the capability tables and the caller's record
//   reader_config.cpp     configuration queries and the settings connect uses
//   portal_config.cpp     portal directionality on the reader
//   portal_tuning.cpp     the engineering parameters of portal directionality
//   antenna_settings.cpp  antenna RF settings, RF mode, singulation read, antenna properties
//   radio_settings.cpp    duty cycle, radio power, factory reset
//   gpio_settings.cpp     GPO port state
//   radio_update.cpp      radio firmware and configuration updates, their progress
//   quiet_commands.cpp    the NXP set-quiet and reset-quiet command option
//   accessspec_build.cpp  AccessSpecs: their C1G2TagSpec, enabling, deleting, the single access result
//   opspec_build.cpp      the OpSpecs of each access operation
//   registration.cpp      what connect registers and what may be undone
//   report_processing.cpp reports into tags
//   access_results.cpp    access results into records, outcomes and counts
//   trigger_ports.cpp     GPI trigger ports switched off when an operation ends
//   vendor_types.cpp      the vendor types of the session's registry
#pragma once

#include "events/event_manager.h"
#include "events/rfid_global_data.h"
#include "llrp/codec/element.h"
#include "llrp/codec/type_registry.h"
#include "llrp/keepalive_monitor.h"
#include "llrp/link_watch.h"
#include "llrp/message_queue.h"
#include "llrp/processing_loop.h"
#include "llrp/reader_data.h"
#include "llrp/reader_settings.h"
#include "llrp/receive_loop.h"
#include "llrp/rospec_records.h"
#include "llrp/session_context.h"
#include "llrp/session_core.h"
#include "llrp/session_state.h"
#include "llrp/transaction_channel.h"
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

    RFID_STATUS getConfigurations(GetReaderConfigRequestedData requestedData);
    RFID_STATUS GetReaderID(uint32_t &idType, std::wstring &text);
    RFID_STATUS waitForResponse();

    // --- capabilities
    RFID_STATUS getAllCapabilities();
    RFID_STATUS PopulateReaderCapabilities();
    // Builds the capability tables that are still empty from the cached response.
    RFID_STATUS PopulateReaderCapabilityTables();

    // --- configuration used at connect and by the event handlers
    RFID_STATUS registerKeepAliveNotification(bool on);
    RFID_STATUS registerAntennaEventNotification(bool on);
    RFID_STATUS registerGPIEventNotification(bool on);
    RFID_STATUS configureReportsAndEvents(bool on);
    RFID_STATUS enableEventsAndReports();
    RFID_STATUS getReport();
    RFID_STATUS purgeTags();
    // NULL: no filter (filtering off).
    RFID_STATUS setQuonRSSIFilter(const RssiRangeFilter *filter);
    RFID_STATUS deleteAllAccessSpecs();
    RFID_STATUS deleteAccessSpec(uint32_t id);
    // The reader's NXP set-quiet and reset-quiet command option (quiet_commands.cpp);
    // `enabled` is left as it is when the reader's answer lacks it.
    RFID_STATUS getNXPSetAndResetQuietCmdState(bool &enabled);
    RFID_STATUS setNXPSetAndResetQuietCmdState(bool enable);
    // NULL: portal directionality off (portal_config.cpp).
    RFID_STATUS setQuonPortalDirectionality(const PORTAL_DIRECTIONALITY_PARAMS *params);
    RFID_STATUS deleteAllROSpecs();
    // Switches off the GPI ports the library enabled as triggers of the operation that ended.
    RFID_STATUS disableTriggerGPIPorts();

    // --- reader settings (antenna_settings.cpp, radio_settings.cpp,
    // gpio_settings.cpp, portal_tuning.cpp, radio_update.cpp). Each is one
    // transaction; a failed transaction is returned as it is, and a
    // successful setting (not a radio update) counts in the configuration
    // state value. Outputs stay as they are when the reader's answer lacks
    // what they come from.
    // Indexes are the reader's own (its capability tables), passed through.
    // The last argument is a hop table ID on a hopping reader, else a channel index.
    RFID_STATUS setAntennaConfigRFSettings(uint16_t antennaId, uint16_t receiveSensitivity,
                                           uint16_t transmitPower, uint16_t hopTableOrChannel);
    RFID_STATUS getAntennaConfigRFSettings(uint16_t antennaId, uint16_t &receiveSensitivity,
                                           uint16_t &transmitPower, uint16_t &hopTableOrChannel);
    // Mode index and tari travel in 16 bits; larger ones are refused (3).
    RFID_STATUS setRFMode(uint16_t antennaId, uint32_t modeIndex, uint32_t tari);
    RFID_STATUS getRFMode(uint16_t antennaId, uint32_t &modeIndex, uint32_t &tari);
    // Every antenna's singulation as the reader holds it, into the singulation store.
    RFID_STATUS getAllSingulationControls();
    // The index travels in one byte; a larger one is refused (3).
    RFID_STATUS setDutyCycle(uint16_t index);
    RFID_STATUS getDutyCycle(uint16_t &index);
    RFID_STATUS setRadioPowerState(bool on);
    RFID_STATUS getRadioPowerState(bool &on);
    RFID_STATUS resetConfigurationToFactoryDefaults();
    RFID_STATUS setGPOState(uint16_t port, bool state);
    RFID_STATUS getGPOState(uint16_t port, bool &state);
    // NULL: the parameter's defaults.
    RFID_STATUS setQuonPortalDirEngParams(const PortalEngineerParams *params);
    RFID_STATUS getQuonPortalDirEngParams(PortalEngineerParams &params);
    // `path` names a file on the reader: UTF-8 without zero bytes, at most
    // kMaxRadioFilePathBytes; it is sent with its terminating zero byte.
    RFID_STATUS updateRadioFirmware(std::string_view path);
    RFID_STATUS updateRadioConfig(std::string_view path);
    // 602 while the radio reports no update running.
    RFID_STATUS getUpdateStatus(RadioUpdateStatus &status);
    // The longest radio update path: MAX_PATH characters, terminator included,
    // of up to four UTF-8 bytes each.
    static constexpr std::size_t kMaxRadioFilePathBytes = std::size_t{4} * (MAX_PATH - 1);

    // --- ROSpecs (rospec_build.cpp, rospec_antennas.cpp, rospec_control.cpp, trigger_ports.cpp)
    // One ADD_ROSPEC for an operation: triggers, one AISpec over the
    // antennas, per-antenna prefilters and singulation from the stores,
    // vendor parameters and the report settings. `roSpecId` gets the new ID
    // whatever the reader answers. `antennaInfo` and `triggerInfo` may be
    // NULL; `operationType` is an Operation (None: a single access operation).
    RFID_STATUS addROSpec(uint32_t &roSpecId, const ANTENNA_INFO *antennaInfo,
                          const TRIGGER_INFO *triggerInfo, const uint8_t *tagId, uint32_t tagIdLength,
                          uint32_t operationType);
    // Adds an AntennaConfiguration for the antenna to `inventoryParameterSpec`
    // when the application changed its singulation or gave it prefilters;
    // `built` tells whether it did. Fails (adding nothing) when a stored value
    // cannot be carried by the protocol.
    RFID_STATUS createPrefiltersAndSingulationParams(uint16_t antennaId, Element &inventoryParameterSpec,
                                                     bool &built);
    RFID_STATUS populateC1G2SingulationControl(uint16_t antennaId, Element &inventoryCommand);
    RFID_STATUS populateC1G2Filters(uint16_t antennaId, Element &inventoryCommand);
    // `tagIdLength` bytes, at most kMaxTagIdBytes (the caller checks).
    void createPrefilterForSpecificTag(uint16_t antennaId, const uint8_t *tagId, uint32_t tagIdLength,
                                       Element &inventoryParameterSpec);
    bool isStateAwareInventory(uint16_t antennaId) const;
    // The GPI bookkeeping of the ROSpec about to be built.
    void prepareTriggerGPIPorts(const TRIGGER_INFO *triggerInfo);
    RFID_STATUS ensureGPIPortEnabled(uint16_t port, uint16_t &portOut, TriggerPortState &state);
    RFID_STATUS enableROSpec(uint32_t id);
    RFID_STATUS startROSpec(uint32_t id);
    RFID_STATUS disableROSpec(uint32_t id);
    // id 0: every ROSpec.
    RFID_STATUS deleteROSpec(uint32_t id);
    // The transaction of the four above for ROSpec `id`, with their log lines.
    RFID_STATUS roSpecCommand(Msg type, uint32_t id);
    // The reader's GPI port: its State (0 low, 1 high, 2 unknown) and whether it is enabled.
    RFID_STATUS getGPIState(uint16_t port, uint16_t &state, bool &config);
    RFID_STATUS enableGPIPort(uint16_t port, bool enable);
    // Antenna 0: `count` gets the number of connected antennas; otherwise
    // `connected` and `gain` of that antenna.
    RFID_STATUS getAntennaProperties(uint16_t antennaId, bool &connected, int16_t &gain, uint16_t &count);
    // --- AccessSpecs (accessspec_build.cpp)
    // The AccessSpec of ROSpec `roSpecId`: `single` alone, or the stored
    // access sequence when it is NULL; `filter` NULL matches every tag.
    // `accessSpecId` gets the new ID once the request is built.
    RFID_STATUS addAccessSpec(uint32_t roSpecId, const ACCESS_SEQUENCE_OPERATION *single,
                              const ACCESS_FILTER *filter, uint32_t &accessSpecId);
    RFID_STATUS addOpSpec(uint16_t opSpecId, const ACCESS_SEQUENCE_OPERATION &operation,
                          Element &accessCommand);
    RFID_STATUS createTagSpec(const ACCESS_FILTER *filter, Element &accessCommand);
    // One C1G2TargetTag; a NULL pattern matches every tag.
    void AddTargetTag(const TAG_PATTERN *pattern, bool match, Element &tagSpec);
    RFID_STATUS enableAccessSpec(uint32_t id);

    // The longest tag ID a specific-tag prefilter takes: a Gen2 EPC of 496 bits.
    static constexpr uint32_t kMaxTagIdBytes = 62;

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

    // reader_config.cpp
    RFID_STATUS registerEventNotification(NotificationEventType type, bool on, const char *context,
                                          const char *failureText);
    RFID_STATUS deleteAllSpecs(Msg type, Field idField, const char *context);

    // --- reader settings helpers
    // Whether the cached capabilities say the reader hops (FrequencyInformation).
    bool readerHops() const;
    // One radio update message carrying `path` in `pathField`; the reader's status mapped.
    RFID_STATUS sendRadioUpdate(const TypeDef &type, Field pathField, std::string_view path,
                                const char *context);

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
