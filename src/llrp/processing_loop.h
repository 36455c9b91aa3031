// The processing of one LLRP session: works through the queued reports and
// reader event notifications, oldest first, so that the receive side never
// waits for it.
//
// It has no thread of its own: from Start until Stop, a message queued
// wakes a job of the shared worker pool that works through the queue, a
// bounded number of messages a turn, and never runs on two workers at once,
// so the session's messages are still worked on one at a time in the order
// they came. The sink is called on a worker; it may run transactions (whose
// answers the reactors read) but must not wait for its own session's
// processing. StopEvent() is set from Stop until the next Start: waits that
// must end when the session closes watch it.
//
// ProcessHereWhenIdle lets the receive side work on a report itself while
// the loop runs, the queue is empty and nothing is being worked on: then
// the report is next in line anyway, and no worker is woken for it.
// Notifications never go that way: their handlers run transactions, whose
// answers the receive side must read.
#pragma once

#include "llrp/message_queue.h"
#include "llrp/session_threads.h"
#include "platform/event_object.h"
#include "platform/worker_pool.h"

#include <atomic>
#include <memory>

namespace rfidlink::llrp {

class ProcessingSink {
public:
    virtual void processQueued(const QueuedMessage &queued) = 0;

protected:
    ~ProcessingSink() = default;
};

// Messages worked on in one turn of a worker before other sessions' turns.
inline constexpr int kMessagesPerTurn = 32;

class ProcessingLoop {
public:
    ProcessingLoop(MessageQueue &queue, ProcessingSink &sink);
    ~ProcessingLoop();
    ProcessingLoop(const ProcessingLoop &) = delete;
    ProcessingLoop &operator=(const ProcessingLoop &) = delete;

    void Start();
    // Runs the sink on `queued` on the calling thread when the loop runs and
    // no message waits or is being worked on; false, with nothing done,
    // otherwise (the caller queues it). What the sink does with it must not
    // wait for the caller's thread.
    bool ProcessHereWhenIdle(const QueuedMessage &queued);
    bool Running() const { return m_accepting.load(); }
    // Sets the stop event and returns once no message is being worked on
    // (at once when called from the processing itself).
    void Stop();
    platform::EventObject &StopEvent() { return *m_processingStopEvent; }

private:
    void Turn();

    MessageQueue &m_queue;
    ProcessingSink &m_sink;
    std::shared_ptr<SessionThreads> m_threads;
    std::shared_ptr<platform::EventObject> m_processingStopEvent; // manual reset
    // From Start until Stop: read by other threads without the event's lock.
    std::atomic<bool> m_accepting{false};
    platform::SerialJob m_job;
};

} // namespace rfidlink::llrp
