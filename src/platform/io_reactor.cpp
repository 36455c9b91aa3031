// The reactor thread: epoll, one-shot watches, handlers outside the lock.
#include "platform/io_reactor.h"

#include "platform/thread_name.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <utility>

namespace rfidlink::platform {

namespace {
// One thread sits in epoll_wait and passes each ready identity to Dispatch, which looks up the
// slot under m_lock, calls the handler with the lock released, then acts on the Next it returns.
// An identity packs a slot index with that slot's generation, so events, timers and repeat calls
// carry a number instead of a pointer, and Find drops a stale one. Other threads may watch and
// unwatch meanwhile; m_lock guards the slots they share. A write to the wake eventfd ends the
// loop.
constexpr uint64_t kWakeIdentity = ~uint64_t{0};
constexpr int kEventsPerWait = 64;
// Edge-triggered: a handler that read until nothing was left is called
// again by the next bytes without a system call to watch it again.
constexpr uint32_t kWatchedEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;

// The low half: generation 3 in slot 5 gives the identity 0x0000000300000005, from which this
// takes 5 and GenerationOf takes 3.
uint32_t IndexOf(IoReactor::WatchId id)
{
    return static_cast<uint32_t>(id & 0xFFFFFFFFu);
}
uint32_t GenerationOf(IoReactor::WatchId id)
{
    return static_cast<uint32_t>(id >> 32);
}
} // namespace

IoReactor::IoReactor(TimerService &timers, const char *threadName) : m_timers(timers)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kWakeIdentity;
    // If any part fails, both descriptors end up as -1 and no thread starts: Ok() is then false,
    // Watch refuses and Stop finds nothing to join.
    if (m_epoll < 0 || m_wake < 0 || ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &event) != 0) {
        if (m_epoll >= 0)
            ::close(m_epoll);
        if (m_wake >= 0)
            ::close(m_wake);
        m_epoll = m_wake = -1;
        return;
    }
    m_thread = std::thread([this, threadName] {
        NameThisThread(threadName);
        Run();
    });
}

IoReactor::~IoReactor()
{
    Stop();
    if (m_epoll >= 0)
        ::close(m_epoll);
    if (m_wake >= 0)
        ::close(m_wake);
}

void IoReactor::Stop()
{
    if (!m_thread.joinable())
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

IoReactor::Slot *IoReactor::Find(WatchId id)
{
    const uint32_t index = IndexOf(id);
    if (id == kNoWatch || index >= m_slots.size())
        return nullptr;
    Slot &slot = m_slots[index];
    return slot.handler != nullptr && slot.generation == GenerationOf(id) ? &slot : nullptr;
}

void IoReactor::Arm(const Slot &slot, WatchId id, bool watched)
{
    epoll_event event{};
    event.events = watched ? kWatchedEvents : 0;
    event.data.u64 = id;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, slot.fd, &event);
}

IoReactor::WatchId IoReactor::Watch(int fd, Handler &handler)
{
    if (!Ok() || fd < 0)
        return kNoWatch;
    std::lock_guard lock(m_lock);
    uint32_t index = 0;
    if (!m_freeSlots.empty()) {
        index = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot &slot = m_slots[index];
    // Generation 0 is never used, so no watch is ever kNoWatch.
    if (++slot.generation == 0)
        slot.generation = 1;
    const WatchId id = (uint64_t{slot.generation} << 32) | index;
    epoll_event event{};
    event.events = kWatchedEvents;
    event.data.u64 = id;
    // The descriptor may be ready at once, but a Dispatch for it blocks on m_lock until the slot
    // is filled in below.
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        m_freeSlots.push_back(index);
        return kNoWatch;
    }
    slot.handler = &handler;
    slot.fd = fd;
    slot.running = false;
    slot.freeAfterRun = false;
    return id;
}

void IoReactor::Unwatch(WatchId id)
{
    std::unique_lock lock(m_lock);
    Slot *slot = Find(id);
    if (slot == nullptr)
        return;
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, slot->fd, nullptr);
    slot->handler = nullptr;
    if (slot->running && m_thread.get_id() == std::this_thread::get_id()) {
        slot->freeAfterRun = true; // from the handler itself: Dispatch frees it after
        return;
    }
    const uint32_t index = IndexOf(id);
    // Indexed afresh because a Watch during the wait can grow m_slots and move its elements. The
    // index is freed only afterwards, so no new watch takes the slot while Dispatch still has to
    // write to it.
    m_handlerEnded.wait(lock, [&] { return !m_slots[index].running; });
    m_slots[index].fd = -1;
    m_freeSlots.push_back(index);
}

void IoReactor::Rearm(WatchId id)
{
    std::lock_guard lock(m_lock);
    if (const Slot *slot = Find(id); slot != nullptr && !slot->running)
        Arm(*slot, id, true); // readiness is looked at anew: bytes that came meanwhile call it
}

void IoReactor::Dispatch(WatchId id)
{
    Handler *handler = nullptr;
    {
        std::lock_guard lock(m_lock);
        Slot *slot = Find(id);
        if (slot == nullptr)
            return;
        // Set under the same lock as the lookup: an Unwatch either came first and Find failed, or
        // it sees the flag and knows a call is under way.
        slot->running = true;
        handler = slot->handler;
    }
    const Next next = handler->OnReadable();
    std::lock_guard lock(m_lock);
    Slot &slot = m_slots[IndexOf(id)];
    slot.running = false;
    if (slot.handler == nullptr) {
        // The flag tells who gives the index back: this thread when the handler unwatched itself,
        // else the Unwatch that is waiting, so it enters m_freeSlots once.
        if (std::exchange(slot.freeAfterRun, false)) {
            slot.fd = -1;
            m_freeSlots.push_back(IndexOf(id));
        }
        // Whoever waits in Unwatch for the handler to end may go on.
        m_handlerEnded.notify_all();
        return;
    }
    switch (next.kind) {
    case Next::WatchAgain:
        break; // still watched
    case Next::CallAgain:
        m_callAgain.push_back(id);
        break;
    case Next::PauseThenWatch:
        Arm(slot, id, false);
        // This takes the timer service's lock while holding m_lock. Rearm cannot deadlock with it,
        // because the service runs its tasks with its own lock released.
        m_timers.ScheduleAfter(std::chrono::milliseconds(next.pauseMs), [this, id] { Rearm(id); });
        break;
    case Next::StopWatching:
        Arm(slot, id, false);
        break;
    }
}

void IoReactor::Run()
{
    std::array<epoll_event, kEventsPerWait> events{};
    std::vector<WatchId> again;
    for (;;) {
        // Handlers with work left are called after the descriptors ready now.
        const int n = ::epoll_wait(m_epoll, events.data(), kEventsPerWait, m_callAgain.empty() ? -1 : 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int i = 0; i < n; ++i) {
            if (events[static_cast<std::size_t>(i)].data.u64 == kWakeIdentity)
                return;
            // An earlier handler of this batch may have unwatched this one; Find then refuses the
            // identity, even if the slot is already in use again.
            Dispatch(events[static_cast<std::size_t>(i)].data.u64);
        }
        // Swapped out first, since Dispatch appends to m_callAgain: a handler that asks for yet
        // another turn gets it after the next epoll_wait, which then does not block.
        again.swap(m_callAgain);
        for (const WatchId id : again)
            Dispatch(id);
        again.clear();
    }
}

} // namespace rfidlink::platform
