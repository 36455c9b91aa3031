// Every configured reader kept connected by one loop thread: it waits on
// the event descriptors of all readers at once (epoll), drains whichever has
// tags, notices losses, and schedules reconnects by back-off on the given
// clock; the blocking connect and disconnect calls run on a few workers.
#pragma once

#include "backoff.h"
#include "clock.h"
#include "config.h"
#include "listen_socket.h"
#include "reader_observer.h"
#include "reader_session.h"
#include "work_queue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::gateway {

struct PoolSettings {
    uint32_t batchMaxTags = 500;
    uint32_t connectThreads = 4;
    BackoffSettings backoff;
    uint64_t seed = 0; // of the back-off jitter
};

// One reader as the pool sees it, for metrics and tests.
struct ReaderView {
    std::string name;
    bool online = false;
    uint64_t connects = 0; // connections made
    uint64_t failures = 0; // attempts that failed
    uint64_t tags = 0;     // tags taken
    std::optional<TimePoint> nextAttempt;
    std::string reason; // why offline
};

class ReaderPool {
public:
    ReaderPool(std::vector<ReaderSettings> readers, PoolSettings settings, Clock &clock,
               ReaderObserver &observer);
    ~ReaderPool();
    ReaderPool(const ReaderPool &) = delete;
    ReaderPool &operator=(const ReaderPool &) = delete;

    bool Start(std::string &why);
    // Stops every inventory, hands on the tags still queued, disconnects.
    void Stop();
    // A new reader list: readers no longer in it, or changed, are
    // disconnected (a changed one is then connected anew), new ones are
    // added, and the others keep their connections. Any thread.
    void Reload(std::vector<ReaderSettings> readers);
    std::vector<ReaderView> View() const;

private:
    enum class Phase { Waiting, Connecting, Online, Closing, Removed };
    struct Entry {
        Entry(ReaderSettings s, Backoff b) : settings(std::move(s)), backoff(b) {}
        ReaderSettings settings;
        Backoff backoff;
        Phase phase = Phase::Waiting;
        TimePoint retryAt{};
        std::unique_ptr<ReaderSession> session;
        std::unique_ptr<ListenSocket> listener;
        ReaderView view;
        bool retiring = false; // taken out of the list: Removed once its connection is closed
        std::optional<ReaderSettings> replacement; // a changed reader's new settings, taken up then
    };
    struct Outcome {
        std::size_t index = 0;
        std::unique_ptr<ReaderSession> session; // a connection made, or none
        std::string why;                        // why none
        bool closed = false;                    // a disconnect finished
    };

    void Loop();
    void Wake();
    void StartDue(TimePoint now);
    int WaitMs(TimePoint now) const;
    void HandleReady(uint64_t key);
    void HandleOutcomes();
    void GoOffline(std::size_t index, const std::string &reason);
    void Publish(std::size_t index);
    void Watch(int fd, uint64_t key);
    void WatchSession(std::size_t index);
    void UnwatchSession(std::size_t index);
    void Unwatch(int fd);
    void Finish();
    void ApplyReload();
    void Add(ReaderSettings settings);
    void AddWithListener(ReaderSettings settings);
    void FinishRetirement(std::size_t index);
    void Retire(std::size_t index, const std::string &reason);
    void PostClose(std::size_t index, std::unique_ptr<ReaderSession> session);

    std::vector<Entry> m_entries;
    PoolSettings m_settings;
    Clock &m_clock;
    ReaderObserver &m_observer;
    int m_epoll = -1;
    int m_wake = -1;
    int m_waker = 0; // the clock's number for Wake()
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<WorkQueue> m_workers;
    std::thread m_loop;

    std::mutex m_outcomeLock; // guards m_outcomes
    std::vector<Outcome> m_outcomes;
    mutable std::mutex m_viewLock; // guards m_views and m_removed
    std::vector<ReaderView> m_views;
    std::vector<bool> m_removed;
    std::mutex m_reloadLock; // guards m_reload
    std::optional<std::vector<ReaderSettings>> m_reload;
};

} // namespace rfidlink::gateway
