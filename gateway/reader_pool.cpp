// The reader loop: one thread for every reader's tags and losses.
#include "reader_pool.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace rfidlink::gateway {
namespace {

// Keeps connections to a set of readers and passes what they report to one observer. A single
// thread runs Loop: it starts due connects, waits on epoll, handles ready descriptors, then takes
// in finished outcomes and any new reader list. Connects run on a WorkQueue, as do closes until
// the loop ends; a job leaves an Outcome under m_outcomeLock and wakes the loop, so only the loop
// changes entries. An entry goes from Waiting through Connecting, Online and Closing back to
// Waiting, or ends as Removed. Epoll keys and outcomes carry its index, which therefore stays
// fixed.
constexpr uint64_t kWakeKey = ~uint64_t{0};
enum Kind : uint64_t { kTags = 0, kNotice = 1, kListen = 2, kBufferWarning = 3, kBufferFull = 4 };
constexpr int kKindBits = 3;
// Packs a reader's index and the descriptor's kind into epoll's 64 bits: index 5 with kListen is 5
// * 8 + 2 = 42, which HandleReady splits again into 42 >> 3 = 5 and 42 & 7 = 2.
constexpr uint64_t Key(std::size_t index, Kind kind)
{
    return (static_cast<uint64_t>(index) << kKindBits) | kind;
}
// Batches one reader is drained of before the others get their turn.
constexpr int kBatchesPerTurn = 4;
// The longest the loop sleeps without looking at the clock.
constexpr int kMaxWaitMs = 1000;

} // namespace

ReaderPool::ReaderPool(std::vector<ReaderSettings> readers, PoolSettings settings, Clock &clock,
                       ReaderObserver &observer)
    : m_settings(settings), m_clock(clock), m_observer(observer)
{
    for (ReaderSettings &reader : readers)
        Add(std::move(reader));
}

void ReaderPool::Add(ReaderSettings settings)
{
    // The seed differs for each entry, so readers lost together need not retry together: with seed
    // 7 the third reader gets 9.
    Entry entry{std::move(settings), Backoff(m_settings.backoff, m_settings.seed + m_entries.size())};
    entry.view.name = entry.settings.name;
    entry.view.reason = "not connected yet";
    m_entries.push_back(std::move(entry));
    // m_views and m_removed grow in step with m_entries, so one index means the same reader in all
    // three.
    std::lock_guard<std::mutex> hold(m_viewLock);
    m_views.push_back(m_entries.back().view);
    m_removed.push_back(false);
}

ReaderPool::~ReaderPool()
{
    Stop();
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_wake >= 0)
        ::close(m_wake);
}

bool ReaderPool::Start(std::string &why)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_epoll < 0 || m_wake < 0) {
        why = "cannot make the reader loop's descriptors";
        return false;
    }
    Watch(m_wake, kWakeKey);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (!entry.settings.accept)
            continue;
        entry.listener = std::make_unique<ListenSocket>();
        // A listener that cannot open fails the whole start, unlike in AddWithListener; what was
        // opened so far stays open until the pool is destroyed.
        if (!entry.listener->Listen(entry.settings.host, entry.settings.port, why)) {
            why.insert(0, "reader " + entry.settings.name + ": ");
            return false;
        }
        Watch(entry.listener->Fd(), Key(i, kListen));
    }
    m_waker = m_clock.OnAdvance([this] { Wake(); });
    m_workers = std::make_unique<WorkQueue>(m_settings.connectThreads);
    m_loop = std::thread([this] { Loop(); });
    return true;
}

void ReaderPool::Stop()
{
    if (!m_loop.joinable())
        return;
    m_stopping = true;
    Wake();
    m_loop.join();
    m_clock.Forget(m_waker);
}

std::vector<ReaderView> ReaderPool::View() const
{
    std::lock_guard<std::mutex> hold(m_viewLock);
    std::vector<ReaderView> views;
    // Removed entries keep their place in the vectors and are only skipped here.
    for (std::size_t i = 0; i < m_views.size(); ++i)
        if (!m_removed[i])
            views.push_back(m_views[i]);
    return views;
}

// Only stores the list; the loop applies it. A second call before that replaces the first list.
void ReaderPool::Reload(std::vector<ReaderSettings> readers)
{
    {
        std::lock_guard<std::mutex> hold(m_reloadLock);
        m_reload = std::move(readers);
    }
    Wake();
}

void ReaderPool::ApplyReload()
{
    std::optional<std::vector<ReaderSettings>> readers;
    {
        std::lock_guard<std::mutex> hold(m_reloadLock);
        // Swapped with an empty optional, so each list is applied once and the lock is not held
        // meanwhile.
        readers.swap(m_reload);
    }
    if (!readers)
        return;
    auto live = [](const Entry &entry) { return entry.phase != Phase::Removed && !entry.retiring; };
    std::set<std::string> handled;
    // Retiring a waiting reader can append its replacement to m_entries at once, so the size is
    // read afresh each time. The new entry is then visited too, matches the list and is left
    // alone.
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (!live(m_entries[i]))
            continue;
        const std::string name = m_entries[i].settings.name;
        const auto same = std::find_if(readers->begin(), readers->end(),
                                       [&](const ReaderSettings &r) { return r.name == name; });
        if (same == readers->end())
            Retire(i, "removed from the configuration");
        else if (!(*same == m_entries[i].settings)) {
            // Connected anew once the old connection is closed, so the two never meet at the reader.
            m_entries[i].replacement = *same;
            handled.insert(name);
            Retire(i, "configuration changed");
        } else {
            handled.insert(name);
        }
    }
    for (ReaderSettings &reader : *readers)
        if (handled.count(reader.name) == 0)
            AddWithListener(std::move(reader));
}

void ReaderPool::AddWithListener(ReaderSettings settings)
{
    Add(std::move(settings));
    const std::size_t index = m_entries.size() - 1;
    Entry &entry = m_entries[index];
    if (!entry.settings.accept)
        return;
    std::string why;
    entry.listener = std::make_unique<ListenSocket>();
    if (entry.listener->Listen(entry.settings.host, entry.settings.port, why)) {
        Watch(entry.listener->Fd(), Key(index, kListen));
    } else {
        // A port that cannot be opened does not undo the reload: the reader stays listed, offline
        // with this reason.
        entry.view.reason = why;
        Publish(index);
        m_observer.OnStatus(entry.settings.name, false, why);
    }
}

// The entry stays as a marker so that later indexes, and the epoll keys built from them, do not
// shift.
void ReaderPool::FinishRetirement(std::size_t index)
{
    m_entries[index].phase = Phase::Removed;
    Publish(index);
    if (std::optional<ReaderSettings> next = std::move(m_entries[index].replacement)) {
        // Moving out of an optional leaves it engaged, so it is emptied by hand, before
        // AddWithListener appends to m_entries.
        m_entries[index].replacement.reset();
        AddWithListener(std::move(*next));
    }
}

void ReaderPool::Retire(std::size_t index, const std::string &reason)
{
    Entry &entry = m_entries[index];
    entry.retiring = true;
    // Closed first, so no new connection comes in and a replacement can bind the same port.
    if (entry.listener) {
        Unwatch(entry.listener->Fd());
        entry.listener.reset();
    }
    if (entry.phase == Phase::Online) {
        GoOffline(index, reason); // Removed once closed
    } else if (entry.phase == Phase::Waiting) {
        entry.view.reason = reason;
        m_observer.OnStatus(entry.settings.name, false, reason);
        FinishRetirement(index);
    }
    // Connecting or closing: its outcome finishes it.
}

void ReaderPool::PostClose(std::size_t index, std::unique_ptr<ReaderSession> session)
{
    // Closes on a worker so the loop goes on serving the other readers. The shared_ptr keeps the
    // job copyable, which a unique_ptr would not.
    m_workers->Post([this, index, closing = std::shared_ptr<ReaderSession>(std::move(session))]() mutable {
        // The session must be gone before the outcome is queued: the outcome lets the reader
        // reconnect, and old and new connections must not overlap.
        closing.reset();
        Outcome outcome;
        outcome.index = index;
        outcome.closed = true;
        std::lock_guard<std::mutex> hold(m_outcomeLock);
        m_outcomes.push_back(std::move(outcome));
        Wake();
    });
}

void ReaderPool::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
}

void ReaderPool::Watch(int fd, uint64_t key)
{
    epoll_event watch{};
    // Level-triggered: a descriptor with something left to read is reported again, so a handler
    // may stop early, as the tag case does after kBatchesPerTurn.
    watch.events = EPOLLIN;
    watch.data.u64 = key;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &watch);
}

void ReaderPool::Unwatch(int fd)
{
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
}

void ReaderPool::WatchSession(std::size_t index)
{
    const ReaderSession &session = *m_entries[index].session;
    Watch(session.TagFd(), Key(index, kTags));
    Watch(session.NoticeFd(), Key(index, kNotice));
    Watch(session.BufferWarningFd(), Key(index, kBufferWarning));
    Watch(session.BufferFullFd(), Key(index, kBufferFull));
}

void ReaderPool::UnwatchSession(std::size_t index)
{
    const ReaderSession &session = *m_entries[index].session;
    for (const int fd :
         {session.TagFd(), session.NoticeFd(), session.BufferWarningFd(), session.BufferFullFd()})
        Unwatch(fd);
}

// Copies the loop's own view to where View() can read it; a change to an entry is not seen outside
// before this call.
void ReaderPool::Publish(std::size_t index)
{
    Entry &entry = m_entries[index];
    entry.view.online = entry.phase == Phase::Online;
    entry.view.nextAttempt = entry.phase == Phase::Waiting && !entry.settings.accept
                                 ? std::optional<TimePoint>(entry.retryAt)
                                 : std::nullopt;
    std::lock_guard<std::mutex> hold(m_viewLock);
    m_views[index] = entry.view;
    m_removed[index] = entry.phase == Phase::Removed;
}

void ReaderPool::Loop()
{
    epoll_event ready[64];
    while (!m_stopping) {
        StartDue(m_clock.Now());
        const int n = ::epoll_wait(m_epoll, ready, 64, WaitMs(m_clock.Now()));
        // An event earlier in the batch may take a reader offline while later ones still name its
        // session, so HandleReady checks the phase first.
        for (int k = 0; k < n && !m_stopping; ++k)
            HandleReady(ready[k].data.u64);
        HandleOutcomes();
        ApplyReload();
    }
    Finish();
}

void ReaderPool::StartDue(TimePoint now)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.settings.accept || entry.phase != Phase::Waiting || now < entry.retryAt)
            continue;
        // Leaving Waiting keeps the next pass from posting a second connect. The job gets a copy
        // of the settings, since m_entries belongs to the loop.
        entry.phase = Phase::Connecting;
        Publish(i);
        m_workers->Post([this, i, settings = entry.settings] {
            Outcome outcome;
            outcome.index = i;
            outcome.session = ReaderSession::Connect(settings, outcome.why);
            std::lock_guard<std::mutex> hold(m_outcomeLock);
            m_outcomes.push_back(std::move(outcome));
            Wake();
        });
    }
}

int ReaderPool::WaitMs(TimePoint now) const
{
    int wait = kMaxWaitMs;
    for (const Entry &entry : m_entries) {
        if (entry.settings.accept || entry.phase != Phase::Waiting)
            continue;
        // Rounded up so the loop does not wake just short of the due time. With readers due in
        // 2500 and 400 ms, wait stays at 1000 for the first and drops to 400 for the second.
        const auto due = std::chrono::ceil<std::chrono::milliseconds>(entry.retryAt - now).count();
        wait = static_cast<int>(std::clamp<int64_t>(due, 0, wait));
    }
    return wait;
}

void ReaderPool::HandleReady(uint64_t key)
{
    if (key == kWakeKey) {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wake, &count, sizeof count);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(key >> kKindBits);
    if (index >= m_entries.size())
        return;
    Entry &entry = m_entries[index];
    switch (static_cast<Kind>(key & ((1u << kKindBits) - 1))) {
    case kTags:
        if (entry.phase == Phase::Online) {
            entry.session->Drain(m_settings.batchMaxTags, kBatchesPerTurn, [&](std::vector<TagRead> &&tags) {
                entry.view.tags += tags.size();
                m_observer.OnTags(entry.settings.name, std::move(tags));
            });
            Publish(index); // the count of tags taken
        }
        break;
    case kNotice:
        if (entry.phase == Phase::Online) {
            std::vector<ReaderEvent> events;
            // A reason means the connection has ended. The observer gets the pending events first,
            // "disconnected" last among them, and the offline status only after that.
            const std::optional<std::string> reason = entry.session->TakeNotices(events);
            if (reason)
                events.push_back({"disconnected", UtcNowIso(), {{"reason", *reason}}});
            if (!events.empty())
                m_observer.OnEvents(entry.settings.name, std::move(events));
            if (reason)
                GoOffline(index, *reason);
        }
        break;
    case kBufferWarning:
    case kBufferFull:
        if (entry.phase == Phase::Online)
            m_observer.OnEvents(entry.settings.name, {entry.session->TakeBufferEvent(
                                                         (key & ((1u << kKindBits) - 1)) == kBufferFull)});
        break;
    case kListen: {
        if (!entry.listener)
            break;
        const int socket = entry.listener->Accept();
        if (socket < 0)
            break;
        if (entry.phase == Phase::Online)
            // The reader came back before its old connection was seen to end.
            GoOffline(index, "reader connected again");
        // After the GoOffline above the phase is Closing, so this socket is closed too; the reader
        // can be taken when it connects again after the old session's close.
        if (entry.phase != Phase::Waiting) {
            ::close(socket);
            break;
        }
        entry.phase = Phase::Connecting;
        Publish(index);
        m_workers->Post([this, index, socket, settings = entry.settings] {
            Outcome outcome;
            outcome.index = index;
            outcome.session = ReaderSession::Adopt(settings, socket, outcome.why);
            std::lock_guard<std::mutex> hold(m_outcomeLock);
            m_outcomes.push_back(std::move(outcome));
            Wake();
        });
        break;
    }
    }
}

void ReaderPool::HandleOutcomes()
{
    std::vector<Outcome> outcomes;
    {
        std::lock_guard<std::mutex> hold(m_outcomeLock);
        outcomes.swap(m_outcomes);
    }
    const TimePoint now = m_clock.Now();
    for (Outcome &outcome : outcomes) {
        Entry &entry = m_entries[outcome.index];
        if (outcome.closed && entry.retiring) {
            FinishRetirement(outcome.index);
        } else if (outcome.closed) {
            // Due from the loss, whenever the close finished.
            entry.phase = Phase::Waiting;
            Publish(outcome.index);
        } else if (entry.retiring) {
            // Taken out of the list while it connected.
            m_observer.OnStatus(entry.settings.name, false,
                                entry.replacement ? "configuration changed"
                                                  : "removed from the configuration");
            // A session made for a retired reader does not go online; its close posts another
            // outcome, which ends the retirement.
            if (outcome.session) {
                entry.phase = Phase::Closing;
                Publish(outcome.index);
                PostClose(outcome.index, std::move(outcome.session));
            } else {
                FinishRetirement(outcome.index);
            }
        } else if (outcome.session) {
            entry.session = std::move(outcome.session);
            entry.phase = Phase::Online;
            entry.backoff.Connected(now);
            ++entry.view.connects;
            entry.view.reason.clear();
            WatchSession(outcome.index);
            // What the pool shows is brought up to date before anyone is told.
            Publish(outcome.index);
            m_observer.OnStatus(entry.settings.name, true, "");
        } else {
            ++entry.view.failures;
            entry.phase = Phase::Waiting;
            entry.retryAt = now + entry.backoff.NextDelay();
            // Ten failed attempts in a row with the same text count as ten failures but give the
            // observer one status.
            const bool changed = entry.view.reason != outcome.why;
            entry.view.reason = outcome.why;
            Publish(outcome.index);
            if (changed)
                m_observer.OnStatus(entry.settings.name, false, outcome.why);
        }
    }
}

void ReaderPool::GoOffline(std::size_t index, const std::string &reason)
{
    Entry &entry = m_entries[index];
    // What the library queued before the loss is still the reader's.
    while (entry.session->Drain(m_settings.batchMaxTags, kBatchesPerTurn, [&](std::vector<TagRead> &&tags) {
        entry.view.tags += tags.size();
        m_observer.OnTags(entry.settings.name, std::move(tags));
    })) {
    }
    // The descriptors are the session's, so they leave epoll while it still exists.
    UnwatchSession(index);
    const TimePoint now = m_clock.Now();
    entry.backoff.Lost(now);
    // Counted from the loss: lost at 100 s with a delay of 5 s, a close that takes 3 s leads to a
    // connect at 105 s, one that takes 8 s to a connect at about 108 s.
    entry.retryAt = now + entry.backoff.NextDelay();
    entry.phase = Phase::Closing;
    entry.view.reason = reason;
    Publish(index);
    m_observer.OnStatus(entry.settings.name, false, reason);
    PostClose(index, std::move(entry.session));
}

// Last work on the loop's thread, so Stop returns only after the last tags and statuses have been
// passed on.
void ReaderPool::Finish()
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        if (entry.phase != Phase::Online)
            continue;
        // Stopped before draining, so that the reader does not keep refilling the queue.
        entry.session->StopInventory();
        while (
            entry.session->Drain(m_settings.batchMaxTags, kBatchesPerTurn, [&](std::vector<TagRead> &&tags) {
                m_observer.OnTags(entry.settings.name, std::move(tags));
            })) {
        }
        UnwatchSession(i);
        entry.session.reset();
        entry.phase = Phase::Waiting;
        m_observer.OnStatus(entry.settings.name, false, "gateway stopped");
    }
    // Connects still running finish here; what they made is closed with the outcomes.
    m_workers.reset();
    // Sessions left here are closed when the function returns, after the lock is released.
    std::vector<Outcome> left;
    {
        std::lock_guard<std::mutex> hold(m_outcomeLock);
        left.swap(m_outcomes);
    }
}

} // namespace rfidlink::gateway
