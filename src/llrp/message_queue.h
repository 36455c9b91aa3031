// The queue between the receive thread and the processing thread: reports
// and reader event notifications, oldest first, with named bounds.
//
// At the bounds:
//  - more than kMaxQueuedReports reports: the new report is dropped and
//    counted (the reader keeps sending; the caller sees the tag queue full);
//  - a notification that only tells of the reader's report buffer (level
//    warning, overflow) while one such is still waiting, and adds nothing to
//    it (the waiting one asks for the reports already, or neither does): the
//    new one is merged into the waiting one and counted, since handling one
//    of them empties the reader's buffer as well as handling all. So at most
//    two buffer notices wait, however many the reader sends;
//  - more than kMaxQueuedNotifications other notifications, or a message
//    that would take the queue beyond kMaxQueuedBytes of frames: dropped and
//    counted. Notifications change the caller's state (GPI, antennas, ROSpec
//    starts and ends), so their bound is far above any burst a reader sends
//    (a slow machine must take 100,000 GPI and antenna events in a row
//    without losing one); only a flood reaches it.
//
// Threads: Push from the receive side, Pop from the processing,
// Clear from the thread that closes the session; one lock guards all, and no
// other lock is taken while it is held.
//
// The queue also knows whether a message is being worked on: from a Pop that
// returned one until the next Pop, or from a ClaimIdle that succeeded until
// ReleaseClaim. A report that finds the queue empty and nobody working may be
// worked on by the receive thread at once, which keeps its place among the
// messages and saves waking the processing thread for it.
#pragma once

#include "llrp/codec/element.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace rfidlink::llrp {

inline constexpr uint32_t RO_ACCESS_REPORT_QUEUE_MAX_SIZE = 4096;
inline constexpr uint32_t kMaxQueuedReports = RO_ACCESS_REPORT_QUEUE_MAX_SIZE;
inline constexpr uint32_t kMaxQueuedNotifications = 1u << 17;
inline constexpr std::size_t kMaxQueuedBytes = std::size_t{256} << 20;

// What became of a pushed message.
enum class QueueOutcome { Queued, Coalesced, Dropped };

struct QueueCounters {
    uint64_t droppedReports = 0;
    uint64_t droppedNotifications = 0;
    uint64_t coalescedNotifications = 0;
};

// One queued message with what the processing thread needs to know of it.
struct QueuedMessage {
    std::unique_ptr<Message> message;
    std::size_t frameBytes = 0;
    // A notification of the report buffer only (level warning or overflow).
    bool bufferOnly = false;
    // A buffer notice that asks for the reader's reports (overflow, or a
    // level from three quarters up).
    bool asksForReports = false;
};

class MessageQueue {
public:
    // `hook` is called (outside the queue's lock) when a message was queued
    // and whenever a claim ends with messages waiting; set before the queue
    // is shared.
    void SetReadyHook(std::function<void()> hook);

    // `frameBytes`: the size of the frame the message came in.
    QueueOutcome Push(std::unique_ptr<Message> message, std::size_t frameBytes);
    // The oldest message; empty when none waits. Returning one marks the
    // caller as working on it until its next Pop.
    QueuedMessage Pop();
    // When nothing waits and nobody works on a message: marks the caller as
    // working and returns true; it calls ReleaseClaim when done.
    bool ClaimIdle();
    void ReleaseClaim();
    // No longer working on what the last Pop returned (the processing thread stops).
    void StopWorking();
    bool Empty() const;
    void Clear();

    uint32_t QueuedReports() const;
    QueueCounters Counters() const;

    // Whether a notification tells of nothing but the reader's report buffer.
    static bool IsBufferOnly(const Message &notification);

private:
    void TellReady() const;

    std::function<void()> m_onReady;
    mutable std::mutex m_lock; // guards the fields below
    std::deque<QueuedMessage> m_messages;
    uint32_t m_reports = 0;
    uint32_t m_notifications = 0;
    std::size_t m_bytes = 0;
    // The buffer-only notification still waiting, if any (at most one).
    QueuedMessage *m_waitingBufferNotice = nullptr;
    QueueCounters m_counters;
    bool m_working = false; // a message is being worked on (see ClaimIdle)
};

} // namespace rfidlink::llrp
