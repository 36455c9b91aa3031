// ReceiveRouter: the session's receive side. The receive thread hands it
// every message it read (ReceiveSink) and the processing thread every
// message that was queued (ProcessingSink); it sends each where it belongs:
// KEEPALIVEs and traffic to the keep-alive monitor, reports into tags here
// while nothing waits in the queue and else into the queue, notifications
// to the queue or, while connecting, to the response slot, answers to the
// response slot, and a failed link to ConnectionLoss. Undecodable frames are
// dropped and counted, failing the request they answer at once.
//
// Its parts are the threads' (the queue, the processing and receive loops,
// the keep-alive monitor) and the handlers of what arrives (report
// processing, the reader event handlers, the connection loss); the session
// wires them and outlives it.
#pragma once

#include "llrp/connection_loss.h"
#include "llrp/event_handlers.h"
#include "llrp/keepalive_monitor.h"
#include "llrp/message_queue.h"
#include "llrp/processing_loop.h"
#include "llrp/receive_loop.h"
#include "llrp/report_processor.h"
#include "llrp/session_ops.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace rfidlink::llrp {

class ReceiveRouter final : public ReceiveSink, public ProcessingSink, private SessionOps {
public:
    // What the router hands messages to.
    struct Destinations {
        MessageQueue &queue;
        ProcessingLoop &processing;
        ReceiveLoop &receive;
        KeepAliveMonitor &keepAlive;
        ReportProcessor &reports;
        ReaderEventHandlers &eventHandlers;
        ConnectionLoss &loss;
    };
    ReceiveRouter(SessionCore &core, const Destinations &to)
        : SessionOps(core), m_queue(to.queue), m_processing(to.processing), m_receive(to.receive),
          m_keepAlive(to.keepAlive), m_reports(to.reports), m_eventHandlers(to.eventHandlers), m_loss(to.loss)
    {
    }

    // Whole frames that did not decode, dropped.
    uint64_t undecodableFrames() const { return m_undecodableFrames.load(); }

private:
    // ReceiveSink, called on the receive thread.
    void keepAliveArrived() override { m_keepAlive.KeepAliveArrived(); }
    void reportArrived(std::unique_ptr<Message> report, std::size_t frameBytes) override;
    void notificationArrived(std::unique_ptr<Message> notification, std::size_t frameBytes) override;
    void responseArrived(std::unique_ptr<Message> response) override;
    void receiveFailed(uint64_t link, const ReceiveResult &received) override;
    void undecodable(uint64_t link, const FrameHeader &header, const ErrorDetails &error) override;
    void appendToQueue(std::unique_ptr<Message> message, std::size_t frameBytes);

    // ProcessingSink, called on the processing thread.
    void processQueued(const QueuedMessage &queued) override;

    MessageQueue &m_queue;
    ProcessingLoop &m_processing;
    ReceiveLoop &m_receive;
    KeepAliveMonitor &m_keepAlive;
    ReportProcessor &m_reports;
    ReaderEventHandlers &m_eventHandlers;
    ConnectionLoss &m_loss;
    std::atomic<uint64_t> m_undecodableFrames{0};
};

} // namespace rfidlink::llrp
