// Event objects: the library's form of a Windows event, backed by an eventfd.
//
// An event is signalled (Set) or not (Reset). A manual-reset event stays
// signalled and releases every waiter; an auto-reset event releases exactly
// one waiter per signal and is cleared by the wait that returns with it. The
// eventfd is readable exactly while the event is signalled, so callers can
// poll it; a wait polls the descriptors and then claims the event under its
// lock, so two waiters that both see an auto-reset descriptor readable cannot
// both return with it: the loser goes back to waiting for what remains of its
// time-out.
//
// An application holds an event as RFID_EVENT_HANDLE: an opaque value, not the
// object's address. CreateHandle takes it from a process-wide 64-bit counter
// (never 0, never given out twice while the process lives) and enters the
// event under it in a process-wide table; the C functions and FromHandle look
// a handle up there. So a NULL, closed or made-up handle is refused without
// anything being touched, a closed handle stays refused even after its
// event's memory went to a new event, and a waiter keeps the object alive
// while another thread closes it (the waiter then returns RFID_WAIT_FAILED).
//
// All members may be called from any thread.
#pragma once

#include <rfidlink/event.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace rfidlink::platform {

class EventObject {
    struct Private {};

public:
    // A new event that is not in the handle table (for the library's own use);
    // nullptr when no descriptor or memory is left.
    static std::shared_ptr<EventObject> Create(bool manualReset, bool initialState) noexcept;
    // As Create, not signalled, for parts that cannot run without their
    // events at all: with no descriptor or memory left it throws
    // std::bad_alloc, so that what was being built is not built (a reader
    // that cannot be made fails its connect) instead of running without.
    static std::shared_ptr<EventObject> CreateRequired(bool manualReset);

    EventObject(Private, int fd, bool manualReset, bool initialState);
    ~EventObject();
    EventObject(const EventObject &) = delete;
    EventObject &operator=(const EventObject &) = delete;

    // False once the event is closed.
    bool Set();
    bool Reset();

    // RFID_WAIT_OBJECT_0, RFID_WAIT_TIMEOUT, or RFID_WAIT_FAILED once closed.
    // INFINITE waits without limit.
    uint32_t Wait(uint32_t timeoutMilliseconds);

    // Waits on 1 to RFID_MAXIMUM_WAIT_OBJECTS events. Without waitAll: the
    // lowest index among the signalled events wins and only that event is
    // consumed. With waitAll: returns when all are signalled at once and
    // consumes the auto-reset ones together; one event listed twice is refused.
    // RFID_WAIT_FAILED for a bad list or a closed event.
    static uint32_t WaitMultiple(std::span<EventObject *const> events, bool waitAll,
                                 uint32_t timeoutMilliseconds);

    // Readable exactly while signalled. Owned by the event.
    int Fd() const { return m_fd; }
    bool IsManualReset() const { return m_manualReset; }
    bool IsSignalled() const;

    // Marks the event closed and wakes every waiter, which then fails. The
    // descriptor stays open until the last reference goes.
    void Close();

    // --- Handles of applications -------------------------------------------
    // Creates an event and enters it in the handle table; NULL on failure.
    static RFID_EVENT_HANDLE CreateHandle(bool manualReset, bool initialState) noexcept;
    // The live event behind `handle`, or nullptr for NULL, closed or unknown handles.
    static std::shared_ptr<EventObject> FromHandle(RFID_EVENT_HANDLE handle) noexcept;
    // The events behind several handles, looked up together; false (and
    // `events` partly filled) when one of them is not live.
    static bool FromHandles(std::span<const RFID_EVENT_HANDLE> handles,
                            std::span<std::shared_ptr<EventObject>> events) noexcept;
    // Sets the event behind `handle`; false when the handle is not live.
    static bool SetHandle(RFID_EVENT_HANDLE handle) noexcept;
    // Removes `handle` from the table and closes its event; false when not live.
    static bool CloseHandle(RFID_EVENT_HANDLE handle) noexcept;

private:
    enum class Claim { Taken, NotSignalled, Closed };

    // Under m_mutex: takes the signal (clearing it for auto-reset).
    Claim ClaimLocked();
    void SignalLocked();
    void ClearLocked();

    // Whether a wait may take the event, read without m_mutex: set (under
    // it) before the descriptor becomes readable, cleared only after it
    // stopped being. A wait that reads "no" waits on the descriptor instead,
    // which turns readable whenever the answer changes to "yes", so the
    // unlocked read never makes a wait miss a signal.
    bool MayBeTaken() const { return m_mayBeTaken.load(std::memory_order_acquire); }

    const int m_fd;
    const bool m_manualReset;
    const uint64_t m_identity;  // unique in the process, for kept wait sets
    mutable std::mutex m_mutex; // guards m_signalled, m_closed and the descriptor's count
    bool m_signalled = false;
    bool m_closed = false;
    std::atomic<bool> m_mayBeTaken{false};
};

} // namespace rfidlink::platform
