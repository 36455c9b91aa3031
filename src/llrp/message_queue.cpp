// The bounded queue of reports and notifications, with buffer notices
// coalesced while one of them still waits.
#include "llrp/message_queue.h"

namespace rfidlink::llrp {

namespace {
constexpr uint8_t kBufferLevelForReport = 75;

bool AsksForReports(const Message &notification)
{
    const Element *data = notification.Child(Param::ReaderEventNotificationData);
    if (!data)
        return false;
    // An overflow counts whatever level comes with it. Without one the level decides: 75 asks for
    // the reports, 74 does not.
    if (data->Child(Param::ReportBufferOverflowErrorEvent))
        return true;
    const Element *level = data->Child(Param::ReportBufferLevelWarningEvent);
    return level && level->Get<uint8_t>(Field::ReportBufferPercentageFull) >= kBufferLevelForReport;
}
} // namespace

void MessageQueue::SetReadyHook(std::function<void()> hook)
{
    m_onReady = std::move(hook);
}

void MessageQueue::TellReady() const
{
    if (m_onReady)
        m_onReady();
}

bool MessageQueue::IsBufferOnly(const Message &notification)
{
    const Element *data = notification.Child(Param::ReaderEventNotificationData);
    if (!data || !notification.Is(Msg::READER_EVENT_NOTIFICATION))
        return false;
    // Stays false when the notification holds only a timestamp or uptime, so such a one is queued
    // and not merged.
    bool buffer = false;
    // The first child of another kind ends the search with false: a notice that also carries, say,
    // a GPI event must not be merged, or that event would be lost.
    for (const Element &child : data->Children()) {
        if (child.Is(Param::ReportBufferLevelWarningEvent) || child.Is(Param::ReportBufferOverflowErrorEvent))
            buffer = true;
        else if (!child.Is(Param::UTCTimestamp) && !child.Is(Param::Uptime))
            return false;
    }
    return buffer;
}

QueueOutcome MessageQueue::Push(std::unique_ptr<Message> message, std::size_t frameBytes)
{
    const bool isReport = message->Is(Msg::RO_ACCESS_REPORT);
    const bool bufferOnly = !isReport && IsBufferOnly(*message);
    {
        std::lock_guard lock(m_lock);
        // Merged when it adds nothing to the waiting notice: that one asks for
        // the reports already, or this one does not either.
        if (bufferOnly && m_waitingBufferNotice &&
            (m_waitingBufferNotice->asksForReports || !AsksForReports(*message))) {
            ++m_counters.coalescedNotifications;
            return QueueOutcome::Coalesced;
        }
        const bool full =
            isReport ? m_reports >= kMaxQueuedReports : m_notifications >= kMaxQueuedNotifications;
        if (full || m_bytes + frameBytes > kMaxQueuedBytes) {
            ++(isReport ? m_counters.droppedReports : m_counters.droppedNotifications);
            return QueueOutcome::Dropped;
        }
        ++(isReport ? m_reports : m_notifications);
        m_bytes += frameBytes;
        const bool asks = bufferOnly && AsksForReports(*message);
        m_messages.push_back(QueuedMessage{std::move(message), frameBytes, bufferOnly, asks});
        if (bufferOnly)
            m_waitingBufferNotice = &m_messages.back();
    }
    TellReady();
    return QueueOutcome::Queued;
}

QueuedMessage MessageQueue::Pop()
{
    std::lock_guard lock(m_lock);
    m_working = !m_messages.empty();
    if (m_messages.empty())
        return {};
    QueuedMessage oldest = std::move(m_messages.front());
    // Compared while the front element still exists. A popped notice takes no more merges, so a
    // later one is queued in its own right.
    if (m_waitingBufferNotice == &m_messages.front())
        m_waitingBufferNotice = nullptr;
    m_messages.pop_front();
    --(oldest.message->Is(Msg::RO_ACCESS_REPORT) ? m_reports : m_notifications);
    m_bytes -= oldest.frameBytes;
    return oldest;
}

bool MessageQueue::ClaimIdle()
{
    std::lock_guard lock(m_lock);
    if (m_working || !m_messages.empty())
        return false;
    m_working = true;
    return true;
}

void MessageQueue::ReleaseClaim()
{
    bool waiting = false;
    {
        std::lock_guard lock(m_lock);
        m_working = false;
        waiting = !m_messages.empty();
    }
    // Only the claimant could have pushed meanwhile; its message still wakes the processing.
    if (waiting)
        TellReady();
}

void MessageQueue::StopWorking()
{
    std::lock_guard lock(m_lock);
    m_working = false;
}

bool MessageQueue::Empty() const
{
    std::lock_guard lock(m_lock);
    return m_messages.empty();
}

void MessageQueue::Clear()
{
    // The drop and merge counters survive, and so does the working flag. The pointer to the
    // waiting notice must go with the elements it points into.
    std::lock_guard lock(m_lock);
    m_messages.clear();
    m_waitingBufferNotice = nullptr;
    m_reports = 0;
    m_notifications = 0;
    m_bytes = 0;
}

uint32_t MessageQueue::QueuedReports() const
{
    std::lock_guard lock(m_lock);
    return m_reports;
}

QueueCounters MessageQueue::Counters() const
{
    std::lock_guard lock(m_lock);
    return m_counters;
}

} // namespace rfidlink::llrp
