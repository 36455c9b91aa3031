// The processing thread of one LLRP session: works through the queued
// reports and reader event notifications, oldest first, so the receive
// thread never waits for it.
//
// The loop runs one thread from Start until Stop, its owner. The sink is
// called on the loop's thread; it may run transactions (which wait for the
// receive thread) but must not wait for the processing thread itself.
// StopEvent() is set from Stop until the next Start: waits that must end
// when the session closes watch it.
#pragma once

#include "llrp/message_queue.h"
#include "platform/event_object.h"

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
    bool Running() const { return m_thread.joinable(); }
    // Sets the stop event and joins the thread.
    void Stop();
    platform::EventObject &StopEvent() { return *m_processingStopEvent; }

private:
    void Run();

    MessageQueue &m_queue;
    ProcessingSink &m_sink;
    std::shared_ptr<platform::EventObject> m_processingStopEvent; // manual reset
    std::thread m_thread;
};

} // namespace rfidlink::llrp
