// Event objects over eventfd, their waits, and the table of application handles.
#include "platform/event_object.h"

#include <new>

#include "platform/epoll_wait_set.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <unordered_map>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace rfidlink::platform {
namespace {

using Clock = std::chrono::steady_clock;
using PollSet = std::array<pollfd, RFID_MAXIMUM_WAIT_OBJECTS>;

class Deadline {
public:
    explicit Deadline(uint32_t timeoutMilliseconds)
        : m_infinite(timeoutMilliseconds == INFINITE),
          m_end(Clock::now() + std::chrono::milliseconds(timeoutMilliseconds))
    {
    }

    bool Expired() const { return !m_infinite && Clock::now() >= m_end; }

    // What is left, rounded up so that a wait never ends early; -1 for no limit.
    int PollTimeout() const
    {
        if (m_infinite)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now()).count();
        return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
    }

private:
    bool m_infinite;
    Clock::time_point m_end;
};

// Waits of more events than this go through the thread's kept epoll set.
constexpr std::size_t kPollLimit = 8;

// Runs `attempt` until it gives a result; between attempts it waits, for
// what remains of the time-out, for one of the descriptors the attempt
// listed (`targets`, all of the wait's events, when it lists many) to
// become readable.
template <class Attempt>
uint32_t WaitLoop(uint32_t timeoutMilliseconds, std::span<const WaitTarget> targets, Attempt attempt)
{
    const Deadline deadline(timeoutMilliseconds);
    PollSet fds{};
    for (;;) {
        std::size_t count = 0;
        if (const std::optional<uint32_t> result = attempt(fds, count))
            return *result;
        if (deadline.Expired())
            return RFID_WAIT_TIMEOUT;
        const int woke = targets.empty() ? ::poll(fds.data(), count, deadline.PollTimeout())
                                         : WaitReadable(targets, deadline.PollTimeout());
        if (woke < 0 && errno != EINTR)
            return RFID_WAIT_FAILED;
    }
}

std::atomic<uint64_t> g_lastIdentity{0};

// Lives until the process ends: handles may be used from other static objects'
// destructors, whatever the order of destruction.
template <class T> union NoDestroy {
    T value;
    NoDestroy() : value() {}
    ~NoDestroy() {}
};

// Handle values are counted in 64 bits, which no process uses up; the
// pointer type of RFID_EVENT_HANDLE carries them whole on LP64.
static_assert(sizeof(RFID_EVENT_HANDLE) >= sizeof(uint64_t));

struct HandleTable {
    std::mutex mutex; // guards events and lastHandle
    std::unordered_map<uint64_t, std::shared_ptr<EventObject>> events;
    uint64_t lastHandle = 0;
};

uint64_t KeyOf(RFID_EVENT_HANDLE handle)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

HandleTable &Handles()
{
    static NoDestroy<HandleTable> table;
    return table.value;
}

} // namespace

std::shared_ptr<EventObject> EventObject::Create(bool manualReset, bool initialState) noexcept
{
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        return nullptr;
    try {
        return std::make_shared<EventObject>(Private{}, fd, manualReset, initialState);
    } catch (...) {
        ::close(fd);
        return nullptr;
    }
}

std::shared_ptr<EventObject> EventObject::CreateRequired(bool manualReset)
{
    std::shared_ptr<EventObject> event = Create(manualReset, false);
    if (!event)
        throw std::bad_alloc();
    return event;
}

EventObject::EventObject(Private, int fd, bool manualReset, bool initialState)
    : m_fd(fd), m_manualReset(manualReset), m_identity(g_lastIdentity.fetch_add(1) + 1)
{
    if (initialState)
        SignalLocked();
}

EventObject::~EventObject()
{
    ::close(m_fd);
}

void EventObject::SignalLocked()
{
    if (m_signalled)
        return;
    const uint64_t one = 1;
    // The count is 0 here, so a non-blocking write of 1 succeeds; only an
    // application writing to the descriptor against the rules could make it fail.
    // Marked first: a waiter woken by the write must not find the mark
    // still unset and go back to a descriptor that stays readable.
    m_mayBeTaken.store(true, std::memory_order_release);
    [[maybe_unused]] const ssize_t written = ::write(m_fd, &one, sizeof one);
    m_signalled = true;
}

void EventObject::ClearLocked()
{
    if (!m_signalled)
        return;
    // Reading takes the count back to 0. It finds nothing only if an
    // application drained the descriptor itself; the event is cleared either way.
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t drained = ::read(m_fd, &count, sizeof count);
    m_signalled = false;
    m_mayBeTaken.store(m_closed, std::memory_order_release);
}

EventObject::Claim EventObject::ClaimLocked()
{
    if (m_closed)
        return Claim::Closed;
    if (!m_signalled)
        return Claim::NotSignalled;
    if (!m_manualReset)
        ClearLocked();
    return Claim::Taken;
}

bool EventObject::Set()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    SignalLocked();
    return true;
}

bool EventObject::Reset()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return false;
    ClearLocked();
    return true;
}

bool EventObject::IsSignalled() const
{
    std::lock_guard lock(m_mutex);
    return m_signalled;
}

void EventObject::Close()
{
    std::lock_guard lock(m_mutex);
    if (m_closed)
        return;
    m_closed = true;
    m_mayBeTaken.store(true, std::memory_order_release);
    // Leave the descriptor readable so that every waiter wakes and sees the close.
    SignalLocked();
}

uint32_t EventObject::Wait(uint32_t timeoutMilliseconds)
{
    EventObject *const self = this;
    return WaitMultiple({&self, 1}, false, timeoutMilliseconds);
}

uint32_t EventObject::WaitMultiple(std::span<EventObject *const> events, bool waitAll,
                                   uint32_t timeoutMilliseconds)
{
    if (events.empty() || events.size() > RFID_MAXIMUM_WAIT_OBJECTS ||
        std::find(events.begin(), events.end(), nullptr) != events.end())
        return RFID_WAIT_FAILED;

    if (!waitAll) {
        std::array<WaitTarget, RFID_MAXIMUM_WAIT_OBJECTS> targets{};
        std::size_t targetCount = 0;
        if (events.size() > kPollLimit) {
            for (EventObject *event : events)
                targets[targetCount++] = WaitTarget{event->m_identity, event->m_fd};
        }
        return WaitLoop(timeoutMilliseconds, std::span<const WaitTarget>(targets.data(), targetCount),
                        [&](PollSet &fds, std::size_t &count) -> std::optional<uint32_t> {
                            for (std::size_t i = 0; i < events.size(); ++i) {
                                EventObject &event = *events[i];
                                if (!event.MayBeTaken()) {
                                    fds[count++] = pollfd{event.m_fd, POLLIN, 0};
                                    continue;
                                }
                                std::lock_guard lock(event.m_mutex);
                                switch (event.ClaimLocked()) {
                                case Claim::Taken:
                                    return RFID_WAIT_OBJECT_0 + static_cast<uint32_t>(i);
                                case Claim::Closed:
                                    return RFID_WAIT_FAILED;
                                case Claim::NotSignalled:
                                    fds[count++] = pollfd{event.m_fd, POLLIN, 0};
                                    break;
                                }
                            }
                            return std::nullopt;
                        });
    }

    // All at once: the events are locked together, in address order so that
    // two such waits on overlapping sets cannot deadlock.
    std::array<EventObject *, RFID_MAXIMUM_WAIT_OBJECTS> sorted{};
    const auto end = std::copy(events.begin(), events.end(), sorted.begin());
    std::sort(sorted.begin(), end, std::less<>());
    if (std::adjacent_find(sorted.begin(), end) != end)
        return RFID_WAIT_FAILED;
    const std::span<EventObject *const> ordered(sorted.data(), events.size());

    return WaitLoop(timeoutMilliseconds, {},
                    [&](PollSet &fds, std::size_t &count) -> std::optional<uint32_t> {
                        std::array<std::unique_lock<std::mutex>, RFID_MAXIMUM_WAIT_OBJECTS> locks;
                        bool all = true;
                        for (std::size_t i = 0; i < ordered.size(); ++i) {
                            EventObject &event = *ordered[i];
                            locks[i] = std::unique_lock(event.m_mutex);
                            if (event.m_closed)
                                return RFID_WAIT_FAILED;
                            if (!event.m_signalled) {
                                all = false;
                                fds[count++] = pollfd{event.m_fd, POLLIN, 0};
                            }
                        }
                        if (!all)
                            return std::nullopt;
                        for (EventObject *event : ordered)
                            event->ClaimLocked();
                        return RFID_WAIT_OBJECT_0;
                    });
}

RFID_EVENT_HANDLE EventObject::CreateHandle(bool manualReset, bool initialState) noexcept
{
    std::shared_ptr<EventObject> event = Create(manualReset, initialState);
    if (!event)
        return nullptr;
    try {
        HandleTable &table = Handles();
        std::lock_guard lock(table.mutex);
        const uint64_t key = table.lastHandle + 1;
        table.events.emplace(key, std::move(event));
        table.lastHandle = key;
        // The public handle type is a pointer; its value is the key, never an address.
        return reinterpret_cast<RFID_EVENT_HANDLE>( // NOLINT(performance-no-int-to-ptr)
            static_cast<uintptr_t>(key));
    } catch (...) {
        return nullptr;
    }
}

std::shared_ptr<EventObject> EventObject::FromHandle(RFID_EVENT_HANDLE handle) noexcept
{
    if (handle == nullptr)
        return nullptr;
    HandleTable &table = Handles();
    std::lock_guard lock(table.mutex);
    const auto it = table.events.find(KeyOf(handle));
    return it == table.events.end() ? nullptr : it->second;
}

bool EventObject::FromHandles(std::span<const RFID_EVENT_HANDLE> handles,
                              std::span<std::shared_ptr<EventObject>> events) noexcept
{
    if (events.size() < handles.size())
        return false;
    HandleTable &table = Handles();
    std::lock_guard lock(table.mutex);
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const auto it = handles[i] == nullptr ? table.events.end() : table.events.find(KeyOf(handles[i]));
        if (it == table.events.end())
            return false;
        events[i] = it->second;
    }
    return true;
}

bool EventObject::SetHandle(RFID_EVENT_HANDLE handle) noexcept
{
    const std::shared_ptr<EventObject> event = FromHandle(handle);
    return event && event->Set();
}

bool EventObject::CloseHandle(RFID_EVENT_HANDLE handle) noexcept
{
    if (handle == nullptr)
        return false;
    std::shared_ptr<EventObject> event;
    {
        HandleTable &table = Handles();
        std::lock_guard lock(table.mutex);
        const auto it = table.events.find(KeyOf(handle));
        if (it == table.events.end())
            return false;
        event = std::move(it->second);
        table.events.erase(it);
    }
    event->Close();
    return true;
}

} // namespace rfidlink::platform
