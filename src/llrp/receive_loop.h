// The receive side of one LLRP session: reads every message the reader
// sends and sorts it, so that transactions complete while reports are still
// being worked on.
//   KEEPALIVE                 -> ReceiveSink::keepAliveArrived
//   RO_ACCESS_REPORT          -> ReceiveSink::reportArrived
//   READER_EVENT_NOTIFICATION -> ReceiveSink::notificationArrived
//   anything else (answers)   -> ReceiveSink::responseArrived
// A receive failure goes to ReceiveSink::receiveFailed with the link it was
// seen on; after it the socket is watched again only after the lost-retry
// pause, since a failed link fails again at once until it is opened anew.
//
// The loop has no thread of its own: from Start until Stop, one of the
// shared reactors watches the connection and reads what arrived whenever
// it is readable, a bounded number of frames a turn, so that a reader that
// floods its socket leaves the other sessions of that reactor their turns.
// The owner keeps the connection and the type registry alive meanwhile.
// The sink is called on the reactor's thread (one at a time for a session)
// and must not wait: neither for the processing of queued messages nor for
// anything the reader has yet to send.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/codec/type_registry.h"
#include "llrp/link_watch.h"
#include "llrp/session_state.h"
#include "llrp/session_threads.h"
#include "llrp/wire/connection.h"
#include "platform/io_reactor.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace rfidlink::log {
class CErrorManager;
}
namespace rfidlink::events {
class CRfidGlobalData;
}

namespace rfidlink::llrp {

class ReceiveSink {
public:
    virtual void keepAliveArrived() = 0;
    // `frameBytes`: the size of the frame the message came in.
    virtual void reportArrived(std::unique_ptr<Message> report, std::size_t frameBytes) = 0;
    virtual void notificationArrived(std::unique_ptr<Message> notification, std::size_t frameBytes) = 0;
    virtual void responseArrived(std::unique_ptr<Message> response) = 0;
    // A receive of link `link` failed (never for the session's own close).
    virtual void receiveFailed(uint64_t link, const ReceiveResult &received) = 0;
    // A whole frame of link `link`, framed as `header` says, did not decode.
    // The stream is still in step: the frame is dropped and the next one read.
    virtual void undecodable(uint64_t link, const FrameHeader &header, const ErrorDetails &error) = 0;

protected:
    ~ReceiveSink() = default;
};

struct ReceivePauses {
    uint32_t lostRetryMs = 100;  // before each pass while the connection is lost or the link down
    uint32_t idleReceiveMs = 10; // before watching a socket again that is being closed
};

// Frames read in one turn of the reactor before the other sessions' turns.
inline constexpr int kFramesPerTurn = 64;

class ReceiveLoop final : private platform::IoReactor::Handler {
public:
    ReceiveLoop(log::CErrorManager &logger, events::CRfidGlobalData &globalData, const SessionState &state,
                LinkWatch &link, ReceiveSink &sink, ReceivePauses pauses);
    ~ReceiveLoop();
    ReceiveLoop(const ReceiveLoop &) = delete;
    ReceiveLoop &operator=(const ReceiveLoop &) = delete;

    // False, with the failure traced, when the connection cannot be watched
    // (no descriptor left for it).
    bool Start(Connection &connection, const TypeRegistry &registry);
    bool Running() const { return m_watch != platform::IoReactor::kNoWatch; }
    // Returns once no message of this session is being read or sorted.
    void Stop();
    // The largest frame taken; a longer one fails the link.
    void SetFrameLimit(std::size_t bytes) { m_frameLimit = bytes; }
    std::size_t FrameLimit() const { return m_frameLimit.load(); }
    // Called by the sink, during its call, with a message it is done with:
    // the next frame is decoded into it, reusing its memory, so that a
    // steady stream of reports takes nothing from the heap to decode.
    void Recycle(std::unique_ptr<Message> message) { m_spareMessage = std::move(message); }

private:
    platform::IoReactor::Next OnReadable() override;
    // One frame received and sorted; what the reactor should do next when
    // the turn ends here.
    std::optional<platform::IoReactor::Next> ReceiveOne();

    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    const SessionState &m_state;
    LinkWatch &m_link;
    ReceiveSink &m_sink;
    const ReceivePauses m_pauses;
    std::atomic<std::size_t> m_frameLimit{0};
    std::shared_ptr<SessionThreads> m_threads;
    // From Start until Stop.
    Connection *m_connection = nullptr;
    const TypeRegistry *m_registry = nullptr;
    platform::IoReactor *m_reactor = nullptr;
    platform::IoReactor::WatchId m_watch = platform::IoReactor::kNoWatch;
    std::atomic<bool> m_stopping{false};
    // The reactor's turns only: the message the next frame is decoded into.
    std::unique_ptr<Message> m_spareMessage;
};

} // namespace rfidlink::llrp
