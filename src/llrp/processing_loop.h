// The processing thread of one LLRP session: works through the queued
// reports and reader event notifications, oldest first, so the receive
// thread never waits for it.
//
// The loop runs one thread from Start until Stop, its owner. The sink is
// called on the loop's thread; it may run transactions (which wait for the
// receive thread) but must not wait for the processing thread itself.
// StopEvent() is set from Stop until the next Start: waits that must end
// when the session closes watch it.
//
// ProcessHereWhenIdle lets the receive thread work on a report itself while
// the loop runs, the queue is empty and the loop's thread works on nothing:
// then the report is next in line anyway, and one thread wakes per report
// instead of two. Notifications never go that way: their handlers run
// transactions, whose answers the receive thread must read.
#pragma once

#include "llrp/message_queue.h"
#include "platform/event_object.h"

#include <atomic>
#include <memory>
#include <thread>

namespace rfidlink::llrp {

class ProcessingSink {
public:
    virtual void processQueued(const QueuedMessage &queued) = 0;

protected:
    ~ProcessingSink() = default;
};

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
    bool Running() const { return m_thread.joinable(); }
    // Sets the stop event and joins the thread.
    void Stop();
    platform::EventObject &StopEvent() { return *m_processingStopEvent; }

private:
    void Run();

    MessageQueue &m_queue;
    ProcessingSink &m_sink;
    std::shared_ptr<platform::EventObject> m_processingStopEvent; // manual reset
    // From Start until Stop: read by other threads without the event's lock.
    std::atomic<bool> m_accepting{false};
    std::thread m_thread;
};

} // namespace rfidlink::llrp
