// The processing thread: the queue, oldest first, until the session closes.
#include "llrp/processing_loop.h"

#include <array>

namespace rfidlink::llrp {

ProcessingLoop::ProcessingLoop(MessageQueue &queue, ProcessingSink &sink)
    : m_queue(queue), m_sink(sink), m_processingStopEvent(platform::EventObject::CreateRequired(true))
{
}

ProcessingLoop::~ProcessingLoop()
{
    Stop();
}

void ProcessingLoop::Start()
{
    if (m_thread.joinable())
        return;
    m_processingStopEvent->Reset();
    m_thread = std::thread([this] { Run(); });
    m_accepting.store(true);
}

void ProcessingLoop::Stop()
{
    m_accepting.store(false);
    m_processingStopEvent->Set();
    if (m_thread.joinable())
        m_thread.join();
}

bool ProcessingLoop::ProcessHereWhenIdle(const QueuedMessage &queued)
{
    if (!m_accepting.load() || !m_queue.ClaimIdle())
        return false;
    struct Release {
        MessageQueue &queue;
        ~Release() { queue.ReleaseClaim(); }
    } release{m_queue};
    m_sink.processQueued(queued);
    return true;
}

void ProcessingLoop::Run()
{
    // Whatever the last Pop returned is done with once the thread ends.
    struct StopWorking {
        MessageQueue &queue;
        ~StopWorking() { queue.StopWorking(); }
    } stopWorking{m_queue};
    std::array<platform::EventObject *, 2> events{m_processingStopEvent.get(), &m_queue.Ready()};
    for (;;) {
        if (platform::EventObject::WaitMultiple(events, false, INFINITE) != RFID_WAIT_OBJECT_0 + 1)
            return;
        for (;;) {
            if (m_processingStopEvent->IsSignalled())
                return;
            QueuedMessage queued = m_queue.Pop();
            if (!queued.message)
                break;
            m_sink.processQueued(queued);
        }
        // Reset only after the queue was seen empty: a message appended since
        // then has set the event again or is seen by the look below.
        m_queue.Ready().Reset();
        if (!m_queue.Empty())
            m_queue.Ready().Set();
    }
}

} // namespace rfidlink::llrp
