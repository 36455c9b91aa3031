// CLlrpFW: the LLRP session of one reader.
//
// One session per reader, created with the reader's per-reader data and
// driven only by it. The session owns the connection, the type registry, the
// single response slot that every transaction waits on, the message queue
// of reports and notifications, and three threads:
//   receive    (awaitAndSignalLLRPFw)   reads every message and sorts it;
//   processing (processReportsAndEvents) works through the queue;
//   keep-alive (monitorKeepaliveEvents) acknowledges KEEPALIVEs and declares
//              the connection lost after three silent keep-alive periods.
// The receive and processing threads run from the first socket open of the
// session until disconnect; the keep-alive thread from keep-alive
// registration until disconnect. updateConnectionState(Closing) is their one
// owner: it stops and joins all three (the destructor calls it).
//
// Locks, where they nest: transaction lock -> send lock -> response lock. The
// state lock serialises state changes and openConnection; it is never held
// while a thread of the session is joined. The queue lock is never held with
// another lock.
//
// The files of the session, by concern:
//   llrp_fw.cpp           construction, message IDs, small helpers
//   report_processing.cpp reports into tags
//   connect.cpp           opening, adopting, connect-time initialisation
//   transact.cpp          sending, transactions, LLRP status mapping
//   receive_thread.cpp    the receive thread
//   processing_thread.cpp the processing thread
//   event_handlers.cpp    reader event notifications into the caller's events
//   keepalive.cpp         keep-alive registration and thread
//   connection_state.cpp  state changes, the reader's close, shutdown
//   capabilities.cpp      capability query and the scalar capabilities
//   capability_tables.cpp the capability tables and the caller's record
//   reader_config.cpp     configuration queries and the settings connect uses
//   registration.cpp      what connect registers and what may be undone
//   trigger_ports.cpp     GPI trigger ports switched off when an operation ends
//   vendor_types.cpp      the vendor types of the session's registry
#pragma once

#include "events/event_manager.h"
#include "events/rfid_global_data.h"
#include "llrp/codec/connection.h"
#include "llrp/codec/element.h"
#include "llrp/codec/registry.h"
#include "llrp/link_watch.h"
#include "llrp/message_queue.h"
#include "llrp/reader_data.h"
#include "llrp/response_slot.h"
#include "log/error_manager.h"
#include "platform/event_object.h"

#include <rfidlink/rfidlink.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rfidlink::llrp {

// Connection states; stored and compared as numbers.
enum ConnectionState : uint32_t {
    Idle = 0,
    Connecting = 1,
    Connected = 2,
    KeepAliveLost = 3,
    ReceiveLost = 4,
    ClosedByReader = 5,
    Reconnecting = 6,
    Closing = 7,
    Closed = 8,
};

inline constexpr uint32_t kMaxMessageId = 9999;
inline constexpr uint32_t kTransactWaits = 10;
// KEEPALIVEs waiting for their acknowledgement; beyond it a flood is
// acknowledged once per KEEPALIVE counted, the rest are dropped.
inline constexpr int32_t kMaxPendingKeepAlives = 64;
inline constexpr std::size_t kClientFrameBufferBytes = 524288;
// A reader-initiated connection carries the same reports as any other, so it
// gets the same room: a smaller frame buffer would drop whole reports of a
// busy field.
inline constexpr std::size_t kAcceptedFrameBufferBytes = kClientFrameBufferBytes;

// Waits of the session that are neither the response time-out nor the TCP
// connect time-out (both from the per-reader data). Each one can be
// shortened for one session (tests), none is global.
struct LlrpSessionTimings {
    // How long connect waits for the reader's ConnectionAttemptEvent.
    uint32_t connectionAttemptWaitMs = 10000;
    // Pause of the receive thread before each pass while the connection is lost.
    uint32_t lostRetryMs = 100;
    // Pause of the receive thread after a pass that brought nothing.
    uint32_t idleReceiveMs = 10;
    // The response time-out of transactions; 0 takes the per-reader data's
    // at each connect (what the caller gave to connect).
    uint32_t responseTimeoutMs = 0;
    // How many response time-outs a transaction waits for its answer.
    uint32_t transactWaits = kTransactWaits;
    // The keep-alive period asked of the reader; 0 derives it from the
    // response time-out (x 10 / 3).
    uint32_t keepAlivePeriodMs = 0;
};

// The longest keep-alive period asked of a reader (the protocol field is 32
// bits of milliseconds; beyond a day a dead reader would go unnoticed).
inline constexpr uint32_t kMaxKeepAlivePeriodMs = 24u * 3600u * 1000u;
// The keep-alive period for a response time-out: the configured period when
// one is set, else time-out x 10 / 3, at most kMaxKeepAlivePeriodMs.
uint32_t KeepAlivePeriodFor(uint32_t responseTimeoutMs, uint32_t configuredPeriodMs);

// Adds the vendor types to a new type registry.
using VendorTypeEnroller = std::function<ErrorDetails(TypeRegistry &)>;
// The enroller used when the context names none (vendor_types.cpp).
ErrorDetails EnrolDefaultVendorTypes(TypeRegistry &registry);

// The library status for an LLRP StatusCode.
RFID_STATUS MapLlrpStatusCode(uint16_t code);

// What a session is built on: the reader's per-reader data (with its error
// manager and event manager, which it must still hold: not after Deinit) and
// the session's part of it, both owned by the reader and outliving the
// session.
struct LlrpSessionContext {
    events::CRfidGlobalData &globalData;
    LlrpReaderData &data;
    LlrpSessionTimings timings{};
    VendorTypeEnroller enrolVendorTypes{};
};

class CLlrpFW {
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

    // Counts one in the reader's statistics while they are available.
    void countStat(uint32_t RFID_PRIVATE_STATS::*counter) { m_globalData.CountPrivateStat(counter); }
    void uncountStat(uint32_t RFID_PRIVATE_STATS::*counter) { m_globalData.UncountPrivateStat(counter); }

    // The next request MessageID: 1 to 9999, then 1 again.
    uint32_t nextMessageId();
    // A request of `type` carrying the next MessageID.
    Message newRequest(Msg type);
    RFID_STATUS sendMessage(const Message &message);
    // Sends `request` and waits for the response with its MessageID, which
    // passes to the caller on success.
    RFID_STATUS transact(const Message &request, std::unique_ptr<Message> &response);
    // `status` may be NULL; `context` names the caller in the log line.
    RFID_STATUS checkLLRPStatus(const Element *status, const char *context);
    // The LLRPStatus of a response (NULL when it has none).
    static const Element *StatusOf(const Message &response);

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
    RFID_STATUS deleteAllROSpecs();
    // Switches off the GPI ports the library enabled as triggers of the operation that ended.
    RFID_STATUS disableTriggerGPIPorts();

    // --- connection state
    RFID_STATUS updateConnectionState(uint32_t newState);
    void closeKeepAliveMonitorThread();

    // The response time-out of transactions; connect takes it from the per-reader data.
    void setResponseTimeout(uint32_t ms) { m_responseTimeoutMs = ms; }

    uint32_t connectionState() const { return m_connectionState.load(); }
    uint32_t previousConnectionState() const { return m_previousConnectionState.load(); }
    uint32_t configStateValue() const { return m_configStateValue.load(); }
    // Reports handed to report processing so far.
    uint64_t reportsProcessed() const { return m_reportsProcessed.load(); }
    // What the bounds of the session dropped or merged so far.
    struct DropCounters {
        QueueCounters queue;
        uint64_t lateResponses = 0;         // late answers that found the awaited one in the slot
        uint64_t reportRequestsSkipped = 0; // GET_REPORT not sent while one was outstanding
        uint64_t keepAlivesDropped = 0;     // KEEPALIVEs beyond kMaxPendingKeepAlives
    };
    DropCounters dropCounters() const;

    // --- fields the ROSpec, AccessSpec and report Parts of the session use
    std::atomic<uint32_t> m_currentROSpecId{kNoROSpec};
    std::atomic<uint32_t> m_tagsPerReport{0};
    std::atomic<uint32_t> m_accessSpecEndsItself{0};

protected:
    // Report processing into tags; counts and releases the report for now.
    void processTagReportData(const Message &report);

private:
    // receive_thread.cpp
    void awaitAndSignalLLRPFw();
    bool discardTag();
    void sortReaderEventNotification(std::unique_ptr<Message> message, std::size_t frameBytes);
    void putIntoResponseSlot(std::unique_ptr<Message> message);
    void appendToQueue(std::unique_ptr<Message> message, std::size_t frameBytes);
    // A receive of link `link` failed.
    void handleReceiveFailure(uint64_t link, const ReceiveResult &received);
    void countKeepAlive();
    // Waits up to `ms`; true when the receive thread is told to end meanwhile.
    bool receivePauseEnds(uint32_t ms);

    // processing_thread.cpp
    void processReportsAndEvents();
    void processQueued(const QueuedMessage &queued);

    // event_handlers.cpp
    void handleReaderEventNotification(const Element &data);
    void handleBufferFillEvent(const Element &event);
    void handleBufferOverflowEvent(const Element &event);
    void handleAntennaEvent(const Element &event);
    void handleReaderExceptionEvent(const Element &event);
    void handleGPIEvent(const Element &event);
    void handleROSpecEvent(const Element &event);
    void handleNXPEASAlarmEvent(const Element &event);
    // GET_REPORT for a buffer notification, unless one is still outstanding
    // (sent within the response time-out and not yet answered by a report).
    void requestReports();

    // keepalive.cpp
    // `period`: the keep-alive period in milliseconds, read when the thread starts.
    void monitorKeepaliveEvents(uint32_t period);
    // Sends the acknowledgements of the KEEPALIVEs counted so far.
    void acknowledgeKeepAlives(Message &ack);

    // connection_state.cpp
    void handleConnectionCloseEvent(const Element &closeEvent);
    void stopThreadsAndEvents();
    void raiseDisconnection(uint32_t reason);
    // A loss (KeepAliveLost, ReceiveLost, ClosedByReader) while connected;
    // false when the session was not connected any more.
    bool markConnectionLost(uint32_t newState);
    // A new connection begins on the connection object: what belonged to
    // the old one (answers, keep-alive counts, the link's failure) is gone.
    void beginLink();

    // connect.cpp
    RFID_STATUS prepareConnectionObject(std::size_t frameBufferBytes);
    uint32_t responseTimeoutForConnect() const;
    void startReceiveAndProcessingThreads();
    RFID_STATUS connectionFailureStatus(const Element &data);
    // Records a new state without acting on it (connect's own moves).
    void setState(uint32_t newState);

    // reader_config.cpp
    RFID_STATUS setReaderConfig(Message &request, RFID_STATUS statusFor5, const char *context,
                                const char *failureText);
    RFID_STATUS registerEventNotification(NotificationEventType type, bool on, const char *context,
                                          const char *failureText);
    RFID_STATUS deleteAllSpecs(Msg type, Field idField, const char *context);

    bool isLostState(uint32_t state) const
    {
        return state == KeepAliveLost || state == ReceiveLost || state == ClosedByReader ||
               state == Reconnecting;
    }
    // Waits for `event` while the link is up and the session is not shutting
    // down: RFID_WAIT_OBJECT_0 when the event came, RFID_WAIT_TIMEOUT, or
    // kWaitLinkDown when the link failed or the session shuts down first.
    uint32_t waitForReader(platform::EventObject &event, uint32_t timeoutMs);
    static constexpr uint32_t kWaitLinkDown = RFID_WAIT_FAILED;
    // Why a wait ended with kWaitLinkDown, for the trace.
    std::string linkDownReason() const;

    // 1
    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    events::CEventManager &m_events;
    const LlrpSessionTimings m_timings;
    VendorTypeEnroller m_enrolVendorTypes;
    // 2
    std::mutex m_messageIdLock; // guards m_lastMessageId
    uint32_t m_lastMessageId = 0;
    // 4
    std::atomic<uint32_t> m_configStateValue{0};
    // 7, 8
    std::recursive_mutex m_stateLock;
    std::mutex m_sendLock;
    // 9 to 11
    std::thread m_processingThread;
    std::thread m_receiveThread;
    std::thread m_keepAliveThread;
    // 12, 13
    std::shared_ptr<platform::EventObject> m_deregisterKeepAliveEventHandle;
    // 14, 15
    std::mutex m_transactionLock;
    std::shared_ptr<platform::EventObject> m_trafficEvent;
    // 16 to 18
    MessageQueue m_queue;
    // 19 to 21
    ResponseSlot m_responseSlot;
    LinkWatch m_link;
    // A GET_REPORT of the buffer handlers is outstanding since this tick.
    std::atomic<bool> m_reportRequested{false};
    std::atomic<uint32_t> m_reportRequestedAt{0};
    std::atomic<uint64_t> m_reportRequestsSkipped{0};
    // 22 to 24
    std::shared_ptr<platform::EventObject> m_keepAliveEvent;
    mutable std::mutex m_keepAliveCountLock; // guards m_pendingKeepAlives and m_keepAlivesDropped
    int32_t m_pendingKeepAlives = 0;
    uint64_t m_keepAlivesDropped = 0;
    // 25, 26
    std::shared_ptr<platform::EventObject> m_receiveStopEvent;
    std::shared_ptr<platform::EventObject> m_processingStopEvent;
    // 27, 28
    std::unique_ptr<Connection> m_pConnection;
    std::atomic<std::size_t> m_frameBufferBytes{kClientFrameBufferBytes};
    std::unique_ptr<TypeRegistry> m_pTypeRegistry;
    // 29 to 31 (m_pGlobalData is the session's part of the per-reader data)
    LlrpReaderData *m_pGlobalData;
    // The response time-out of the per-reader data, taken at each connect.
    std::atomic<uint32_t> m_responseTimeoutMs{events::CRfidGlobalData::kDefaultResponseTimeoutMs};
    std::atomic<uint32_t> m_connectionState{Idle};
    std::atomic<uint32_t> m_previousConnectionState{Idle};

    std::atomic<uint64_t> m_reportsProcessed{0};
};

} // namespace rfidlink::llrp
