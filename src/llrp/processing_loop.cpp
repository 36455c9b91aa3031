// The processing: the queue, oldest first, on the shared workers, until the
// session closes.
#include "llrp/processing_loop.h"

namespace rfidlink::llrp {

ProcessingLoop::ProcessingLoop(MessageQueue &queue, ProcessingSink &sink)
    : m_queue(queue), m_sink(sink), m_threads(SessionThreads::Acquire()),
      m_processingStopEvent(platform::EventObject::CreateRequired(true)),
      m_job(m_threads->Workers(), [this] { Turn(); })
{
    m_queue.SetReadyHook([this] { m_job.Wake(); });
}

ProcessingLoop::~ProcessingLoop()
{
    Stop();
    m_queue.SetReadyHook(nullptr);
}

void ProcessingLoop::Start()
{
    if (m_accepting.load())
        return;
    m_processingStopEvent->Reset();
    m_job.Open();
    m_accepting.store(true);
    if (!m_queue.Empty())
        m_job.Wake();
}

void ProcessingLoop::Stop()
{
    m_accepting.store(false);
    m_processingStopEvent->Set();
    const bool fromTheProcessing = m_job.RunningHere();
    m_job.Close();
    // Whatever the last Pop returned is done with once no turn runs.
    if (!fromTheProcessing)
        m_queue.StopWorking();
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

void ProcessingLoop::Turn()
{
    for (int done = 0; done < kMessagesPerTurn; ++done) {
        if (!m_accepting.load(std::memory_order_relaxed)) {
            m_queue.StopWorking();
            return;
        }
        QueuedMessage queued = m_queue.Pop();
        if (!queued.message)
            return;
        m_sink.processQueued(queued);
    }
    // More may wait: another turn, behind the other sessions' work.
    m_job.Wake();
}

} // namespace rfidlink::llrp
