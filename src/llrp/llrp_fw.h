// CLlrpFW: the LLRP session of one reader, as the wiring of its parts.
//
// One session per reader, created with the reader's per-reader data and
// driven only by it. It builds its parts, each with a header of its own,
// hands each the others it works with, connects and closes, and is the one
// owner of the threads:
//   SessionCore          what every operation is built on: the connection
//                        and type registry, the state (SessionState), the
//                        link watch (LinkWatch), the transaction channel
//                        (TransactionChannel) and the one road of a request
//   MessageQueue         reports and notifications for the processing thread
//   ProcessingLoop       the processing: works through the queue on a shared worker
//   ReceiveLoop          the receive side: reads and sorts every message on a shared reactor
//   KeepAliveMonitor     the keep-alive watch: acknowledgements, silence, on the shared timer
//   ReceiveRouter        where each message goes, on those threads
//   ReportProcessor      reports into tags and access results
//   ReaderEventHandlers  reader event notifications into the caller's events
//   ConnectionLoss       what a lost connection means for the session
// and the operations, by concern (each a class over the core):
//   ReaderConfigOps      configuration queries, event registration, vendor steps
//   CapabilityOps        capability discovery and the capability tables
//   AntennaOps, RadioOps, GpioOps, PortalOps   the reader's settings
//   RadioUpdateOps       radio firmware and configuration updates
//   RoSpecOps            ROSpecs, with InventoryCommands and TriggerPorts
//   AccessSpecOps        AccessSpecs and their OpSpecs, the single access result
//
// Threads: the session has none of its own; its receive side, processing
// and keep-alive watch run on the threads every session of the process
// shares (SessionThreads), one at a time each. The receive side and the
// processing run from the first socket open of the session until
// disconnect; the keep-alive watch from keep-alive registration until
// disconnect. updateConnectionState(Closing) stops all three and returns
// once none of them runs (the destructor calls it).
//
// Locks, in the order they may be taken: the connect lock (opening,
// adopting and closing, one at a time) -> the transaction lock -> the send
// lock -> the response slot's lock. The state lock, the link lock, the queue
// lock and the keep-alive count lock are leaves: nothing is taken while one
// of them is held. No thread of the session takes the connect lock. The
// per-reader data's ROSpec event lock, held by the processing thread while
// it takes a ROSpec event (transactions included), comes before the
// transaction lock; the reader core takes it only outside transactions.
//
// Its files: llrp_fw.cpp (construction, wiring, end), connect.cpp (opening,
// adopting, connect-time initialisation), registration.cpp (what connect
// registers and a disconnect may undo), connection_state.cpp (state changes,
// closing).
#pragma once

#include "llrp/accessspec_ops.h"
#include "llrp/antenna_ops.h"
#include "llrp/capability_ops.h"
#include "llrp/connection_loss.h"
#include "llrp/event_handlers.h"
#include "llrp/gpio_ops.h"
#include "llrp/inventory_commands.h"
#include "llrp/keepalive_monitor.h"
#include "llrp/message_queue.h"
#include "llrp/portal_ops.h"
#include "llrp/processing_loop.h"
#include "llrp/radio_ops.h"
#include "llrp/radio_update_ops.h"
#include "llrp/reader_config_ops.h"
#include "llrp/receive_loop.h"
#include "llrp/receive_router.h"
#include "llrp/report_processor.h"
#include "llrp/rospec_ops.h"
#include "llrp/session_context.h"
#include "llrp/session_core.h"
#include "llrp/trigger_ports.h"

#include <rfidlink/status.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace rfidlink::llrp {

class CLlrpFW final {
public:
    explicit CLlrpFW(LlrpSessionContext context);
    // Closes the session (as a disconnect) and releases what is left.
    ~CLlrpFW();
    CLlrpFW(const CLlrpFW &) = delete;
    CLlrpFW &operator=(const CLlrpFW &) = delete;

    // --- connection
    RFID_STATUS openConnection(const std::string &host, uint16_t port);
    // Adopts a socket the reader connected to us; on success the session owns it.
    RFID_STATUS acceptConnection(int socketFd);
    RFID_STATUS updateConnectionState(uint32_t newState);
    RFID_STATUS registerNotificationsAndInitialize();
    RFID_STATUS deregisterNotificationsAndCleanup();
    // On asks the reader for a KEEPALIVE every keep-alive period and starts
    // the keep-alive thread; off stops it.
    RFID_STATUS registerKeepAliveNotification(bool on);
    void closeKeepAliveMonitorThread() { m_keepAlive.Stop(); }

    // --- the parts callers use
    // Requests and transactions, the connection state, the running specs.
    SessionCore &core() { return m_core; }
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

    // Reports handed to report processing so far.
    uint64_t reportsProcessed() const { return m_reports.reportsProcessed(); }
    // What the bounds of the session dropped or merged so far.
    struct DropCounters {
        QueueCounters queue;
        uint64_t undecodableFrames = 0;     // whole frames that did not decode, dropped
        uint64_t lateResponses = 0;         // late answers that found the awaited one in the slot
        uint64_t reportRequestsSkipped = 0; // GET_REPORT not sent while one was outstanding
        uint64_t keepAlivesDropped = 0;     // KEEPALIVEs beyond kMaxPendingKeepAlives
    };
    DropCounters dropCounters() const;

private:
    // connect.cpp
    RFID_STATUS prepareConnectionObject(std::size_t frameBufferBytes);
    uint32_t responseTimeoutForConnect() const;
    RFID_STATUS postConnectInitialize(int openResult);
    RFID_STATUS checkConnectionStatus();
    RFID_STATUS connectionFailureStatus(const Element &data);
    bool startReceiveAndProcessingThreads();
    // A new connection begins on the connection object: what belonged to
    // the old one (answers, keep-alive counts, the link's failure) is gone.
    void beginLink();
    // connection_state.cpp
    void stopThreadsAndEvents();

    // The parts, in the order they are built (and the reverse of their end).
    std::mutex m_connectLock; // one open, adoption or close at a time
    MessageQueue m_queue;
    ProcessingLoop m_processing; // its sink: m_router
    SessionCore m_core;
    // From the core, under the names the trace macros and connect use.
    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    LlrpReaderData *m_pGlobalData;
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
    ConnectionLoss m_loss;
    ReportProcessor m_reports;
    ReaderEventHandlers m_eventHandlers;
    ReceiveRouter m_router; // hands messages to the keep-alive monitor and the receive loop below
    KeepAliveMonitor m_keepAlive;
    ReceiveLoop m_receive;
};

} // namespace rfidlink::llrp
