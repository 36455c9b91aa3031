// The receive thread of one LLRP session: reads every message the reader
// sends and sorts it, so that transactions complete while reports are still
// being worked on.
//   KEEPALIVE                 -> ReceiveSink::keepAliveArrived
//   RO_ACCESS_REPORT          -> ReceiveSink::reportArrived
//   READER_EVENT_NOTIFICATION -> ReceiveSink::notificationArrived
//   anything else (answers)   -> ReceiveSink::responseArrived
// The receive waits without limit; closing the socket wakes it. A receive
// failure goes to ReceiveSink::receiveFailed with the link it was seen on;
// while the link is down the loop idles at the lost-retry pause, since a
// failed link fails again at once until it is opened anew.
//
// The loop runs one thread from Start until Stop, its owner, who keeps the
// connection and the type registry alive meanwhile. The sink is called on
// the loop's thread and must not wait for the processing thread.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/codec/type_registry.h"
#include "llrp/link_watch.h"
#include "llrp/session_state.h"
#include "llrp/wire/connection.h"
#include "platform/event_object.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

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
    uint32_t idleReceiveMs = 10; // after a pass that brought nothing
};

class ReceiveLoop {
public:
    ReceiveLoop(log::CErrorManager &logger, events::CRfidGlobalData &globalData, const SessionState &state,
                LinkWatch &link, ReceiveSink &sink, ReceivePauses pauses);
    ~ReceiveLoop();
    ReceiveLoop(const ReceiveLoop &) = delete;
    ReceiveLoop &operator=(const ReceiveLoop &) = delete;

    void Start(Connection &connection, const TypeRegistry &registry);
    bool Running() const { return m_thread.joinable(); }
    void Stop();
    // The largest frame taken; a longer one fails the link.
    void SetFrameLimit(std::size_t bytes) { m_frameLimit = bytes; }
    std::size_t FrameLimit() const { return m_frameLimit.load(); }
    // Called by the sink, on the loop's thread, with a message it is done
    // with: the next frame is decoded into it, reusing its memory, so that a
    // steady stream of reports takes nothing from the heap to decode.
    void Recycle(std::unique_ptr<Message> message) { m_spareMessage = std::move(message); }

private:
    void Run(Connection &connection, const TypeRegistry &registry);
    bool PauseEnds(uint32_t ms);

    log::CErrorManager *m_pLogger;
    events::CRfidGlobalData &m_globalData;
    const SessionState &m_state;
    LinkWatch &m_link;
    ReceiveSink &m_sink;
    const ReceivePauses m_pauses;
    std::atomic<std::size_t> m_frameLimit{0};
    std::shared_ptr<platform::EventObject> m_receiveStopEvent; // auto reset
    // The loop's thread only: the message the next frame is decoded into.
    std::unique_ptr<Message> m_spareMessage;
    std::thread m_thread;
};

} // namespace rfidlink::llrp
