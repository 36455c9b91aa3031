// The receive side: on each readable turn, frames from the socket to their
// places, decoded into the last message the sink gave back when there is one.
#include "llrp/receive_loop.h"

#include "events/rfid_global_data.h"
#include "llrp/codec/decoder.h"
#include "llrp/session_trace.h"

namespace rfidlink::llrp {

using Next = platform::IoReactor::Next;

// Takes frames from the connection on a shared reactor's thread, decodes them and passes each
// message on to the sink by its type. Start registers the connection with a reactor, which then
// calls OnReadable; that runs ReceiveOne until a result ends the turn or the frame quota is used
// up. The stop flag is shared between the stopping thread and the reactor's, while the spare
// message belongs to the reactor's turns.
ReceiveLoop::ReceiveLoop(log::CErrorManager &logger, events::CRfidGlobalData &globalData,
                         const SessionState &state, LinkWatch &link, ReceiveSink &sink, ReceivePauses pauses)
    : m_pLogger(&logger), m_globalData(globalData), m_state(state), m_link(link), m_sink(sink),
      m_pauses(pauses), m_threads(SessionThreads::Acquire())
{
}

ReceiveLoop::~ReceiveLoop()
{
    Stop();
}

bool ReceiveLoop::Start(Connection &connection, const TypeRegistry &registry)
{
    // A loop that already runs keeps its present connection and registry; the arguments are
    // ignored until after a Stop.
    if (Running())
        return true;
    m_connection = &connection;
    m_registry = &registry;
    // The flag, connection and registry must be set before Watch, since a turn may begin on the
    // reactor's thread at once.
    m_stopping.store(false);
    m_reactor = m_threads->NextReactor();
    const int fd = connection.ReadinessHandle();
    if (m_reactor != nullptr && fd >= 0)
        m_watch = m_reactor->Watch(fd, *this);
    if (!Running()) {
        LLRP_WARNING("startReceiveAndProcessingThreads", "the connection cannot be watched: %s",
                     m_reactor == nullptr ? "no reactor" : "no descriptor for it");
        return false;
    }
    return true;
}

void ReceiveLoop::Stop()
{
    if (!Running())
        return;
    // Set before Unwatch so that a turn in progress ends at its next check instead of working
    // through its remaining frames.
    m_stopping.store(true);
    m_reactor->Unwatch(m_watch);
    m_watch = platform::IoReactor::kNoWatch;
}

Next ReceiveLoop::OnReadable()
{
    if (m_stopping.load() || m_state.Current() == Closing)
        return Next::Stop();
    for (int frames = 0; frames < kFramesPerTurn; ++frames) {
        // An empty result means go on with the next frame. With 100 frames waiting, one turn takes
        // 64 and asks for another soon; that one takes 36, meets the timeout and goes back to
        // watching.
        if (std::optional<Next> next = ReceiveOne())
            return *next;
    }
    // Frames may wait in the connection's buffer, which no readiness tells of.
    return Next::Soon();
}

std::optional<Next> ReceiveLoop::ReceiveOne()
{
    // Read before receiving, so that a failure is reported against the link the attempt began on,
    // even if a new one opens meanwhile.
    const uint64_t link = m_link.Current();
    ReceiveResult received = m_connection->Receive(0, m_frameLimit.load());
    if (!received.ok()) {
        if (m_state.Current() == Closing)
            return Next::Stop();
        switch (received.error.code) {
        case ResultCode::ReceiveTimeout:
            return Next::Again(); // all that arrived is taken
        case ResultCode::NotConnected:
            // Our own close (a loss being handled, a reconnect): the next open begins a new link.
            return Next::After(m_pauses.idleReceiveMs);
        default:
            m_sink.receiveFailed(link, received);
            // The pause is chosen after the sink has handled the failure, so a link it marks down
            // gets the longer retry pause.
            return Next::After(m_link.IsDown() ? m_pauses.lostRetryMs : m_pauses.idleReceiveMs);
        }
    }
    const std::size_t frameBytes = received.frame.size();
    std::unique_ptr<Message> owned = m_spareMessage ? std::move(m_spareMessage) : std::make_unique<Message>();
    if (ErrorDetails decoded = Decode(received.frame, *owned, *m_registry); !decoded.ok()) {
        // Kept for the next frame, since a failed decode does not use the message up. The dropped
        // frame still counts towards the turn's quota, but not in messagesReceived.
        m_spareMessage = std::move(owned);
        m_sink.undecodable(link, received.header, decoded);
        return std::nullopt;
    }
    // A message decoded while a stop is under way is dropped, neither counted nor delivered.
    if (m_stopping.load())
        return Next::Stop();
    m_globalData.CountPrivateStat(&RFID_PRIVATE_STATS::messagesReceived);

    if (owned->Is(Msg::KEEPALIVE)) {
        LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
        m_spareMessage = std::move(owned);
        m_sink.keepAliveArrived();
    } else if (owned->Is(Msg::RO_ACCESS_REPORT)) {
        // Ownership passes to the sink. Unless it gives a message back through Recycle, the next
        // frame is decoded into a newly allocated one.
        m_sink.reportArrived(std::move(owned), frameBytes);
    } else if (owned->Is(Msg::READER_EVENT_NOTIFICATION)) {
        LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s", owned->TypeName());
        m_sink.notificationArrived(std::move(owned), frameBytes);
    } else {
        LLRP_VERBOSE("awaitAndSignalLLRPFw", "Message received  %s for a transact", owned->TypeName());
        m_sink.responseArrived(std::move(owned));
    }
    return std::nullopt;
}

} // namespace rfidlink::llrp
