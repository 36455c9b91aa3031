// One thread that waits on many descriptors at once (epoll) and calls the
// handler of each that became readable: the sockets of many sessions are
// read by a few shared threads instead of a thread each.
//
// A descriptor belongs to one reactor, whose one thread calls its handler,
// so a handler never runs on two threads at once. Watches are edge-
// triggered: a handler that asks to be watched again must have read until
// nothing was left, and is called when new bytes come; one that stopped at
// its bound asks to be called again after the others' turns (so a flooding
// descriptor leaves every other one of the reactor its turn); one that asks
// for a pause is not watched until the timer service watches it again,
// which reports bytes that came meanwhile.
//
// Unwatch returns once the handler cannot be called any more: when it runs
// on the reactor's thread at that moment, Unwatch waits for it to end (from
// within the handler itself it returns at once). A watch is told by an
// identity that is never given out twice, so a late pause of a descriptor
// that is gone re-arms nothing.
#pragma once

#include "platform/timer_service.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace rfidlink::platform {

class IoReactor {
public:
    using WatchId = uint64_t;
    static constexpr WatchId kNoWatch = 0;

    // What a handler asks for after its turn.
    struct Next {
        enum Kind : uint8_t { WatchAgain, CallAgain, PauseThenWatch, StopWatching };
        Kind kind = WatchAgain;
        uint32_t pauseMs = 0;
        // Still watched (the handler read all there was): called when new bytes come.
        static Next Again() { return {}; }
        // Called again after the other descriptors ready now, readable or not:
        // for a handler that stopped at its bound with bytes of its own left.
        static Next Soon() { return {CallAgain, 0}; }
        static Next After(uint32_t ms) { return {PauseThenWatch, ms}; }
        static Next Stop() { return {StopWatching, 0}; }
    };

    class Handler {
    public:
        virtual Next OnReadable() = 0;

    protected:
        ~Handler() = default;
    };

    IoReactor(TimerService &timers, const char *threadName = "rfidlink-io");
    ~IoReactor();
    IoReactor(const IoReactor &) = delete;
    IoReactor &operator=(const IoReactor &) = delete;

    // Whether the reactor could be made (its epoll set and wake-up).
    bool Ok() const { return m_epoll >= 0; }
    // Starts watching `fd` for `handler`; kNoWatch when it cannot be added.
    // The descriptor must stay open until Unwatch.
    WatchId Watch(int fd, Handler &handler);
    void Unwatch(WatchId id);
    // Watches a descriptor left unwatched (StopWatching) again.
    void Rearm(WatchId id);
    void Stop();

private:
    struct Slot {
        Handler *handler = nullptr;
        int fd = -1;
        uint32_t generation = 0;
        bool running = false;
        bool freeAfterRun = false; // unwatched by its own handler
    };
    void Run();
    void Dispatch(WatchId id);
    // Under m_lock: the slot `id` names while it is watched, else NULL.
    Slot *Find(WatchId id);
    // Watched (or not) from now; a watch armed anew reports bytes already there.
    void Arm(const Slot &slot, WatchId id, bool watched);

    TimerService &m_timers;
    int m_epoll = -1;
    int m_wake = -1;
    std::mutex m_lock; // guards the slots
    std::condition_variable m_handlerEnded;
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_freeSlots;
    // The reactor's thread only: watches to call again after this round.
    std::vector<WatchId> m_callAgain;
    std::thread m_thread;
};

} // namespace rfidlink::platform
