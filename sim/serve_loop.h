// The threads that serve emulated readers: a ServeLoop is one thread waiting
// in epoll on the sockets of any number of clients (readers) and running
// each client's timers when they are due; ServeLoops is a fixed set of them
// that readers are spread over, so a process can emulate hundreds of readers
// on a few threads.
//
// A client is driven only from its loop's thread: OnReady when one of the
// sockets it watches is ready, Run when the time it last asked for has come
// or when another thread poked it (Poke, after changing what the client
// should do). Attach and Detach run on the loop too, from Add and Remove,
// which return once they have. A client guards with its own lock whatever
// other threads touch besides Poke.
//
// Every socket is watched under a token; a token unwatched while an event
// for it is still being dispatched is skipped, so a client can close one of
// its sockets at any time on the loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "sim/reader_session.h"

namespace rfidlink::sim {

class ServeLoop {
public:
    using Now = SimClock::time_point;

    class Client {
    public:
        virtual ~Client() = default;

    protected:
        Client() = default;
        Client(const Client &) = delete;
        Client &operator=(const Client &) = delete;

        // On the loop, from Add and Remove: take up and give up the sockets.
        virtual void Attach(ServeLoop &) {}
        virtual void Detach(ServeLoop &) {}
        // A watched socket is ready (epoll events).
        virtual void OnReady(uint64_t token, uint32_t events) = 0;
        // Does what is due by now; returns when it next has work
        // (Now::max(): only on an event or a poke).
        virtual Now Run(Now now) = 0;

    private:
        friend class ServeLoop;
        std::atomic<bool> poked_{false};
        Now next_ = Now::min(); // loop thread only
    };

    // With a grain, the loop wakes for its clients' times on a grid of that
    // step (a time is served up to one grain late), so that the timers of
    // many readers are served in one wake-up instead of one each.
    explicit ServeLoop(SimClock::duration grain = SimClock::duration::zero()) : grain_(grain) {}
    ~ServeLoop();
    ServeLoop(const ServeLoop &) = delete;
    ServeLoop &operator=(const ServeLoop &) = delete;

    bool Start(std::string &error);
    // Detaches the clients still there and ends the thread.
    void Stop();
    bool Running() const;

    // From any thread; they return once the loop has run Attach / Detach.
    void Add(Client &client);
    void Remove(Client &client);
    // Has the loop run the client soon, from any thread.
    void Poke(Client &client);

    // On the loop's thread only (a client's Attach, OnReady or Run).
    uint64_t Watch(int fd, uint32_t events, Client &client);
    void Change(uint64_t token, uint32_t events);
    void Unwatch(uint64_t token);

private:
    struct Registration {
        int fd = -1;
        Client *client = nullptr;
    };

    void Loop();
    // Runs the task on the loop and waits for it (at once on the loop's
    // own thread, or when the loop does not run).
    void Call(const std::function<void()> &task);
    void RunTasks();
    void Wake();

    const SimClock::duration grain_;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::thread thread_;
    std::atomic<std::thread::id> loopThread_{};
    std::atomic<bool> stopping_{false};

    mutable std::mutex tasksLock_; // guards tasks_ and running_
    std::vector<std::function<void()>> tasks_;
    bool running_ = false;

    // The loop thread's own (and Start's and Stop's, when it does not run).
    std::vector<Client *> clients_;
    std::unordered_map<uint64_t, Registration> watches_;
    uint64_t nextToken_ = 1;
};

// A fixed set of loops; Next() hands them out in turn.
class ServeLoops {
public:
    // The grain of loops that many readers share: a paced report or a timer
    // is up to this late, and a loop wakes a thousand times a second at
    // most, however many readers it serves.
    static constexpr SimClock::duration kSharedGrain = std::chrono::milliseconds(1);

    // threads == 0: one per core; each loop with the grain.
    explicit ServeLoops(std::size_t threads = 0, SimClock::duration grain = kSharedGrain);
    ~ServeLoops();
    ServeLoops(const ServeLoops &) = delete;
    ServeLoops &operator=(const ServeLoops &) = delete;

    bool Start(std::string &error);
    void Stop();
    ServeLoop &Next();
    std::size_t Size() const { return loops_.size(); }

private:
    std::vector<std::unique_ptr<ServeLoop>> loops_;
    std::atomic<std::size_t> next_{0};
};

// Raises this process's limit of open descriptors (the soft one, up to the
// hard one) to at least `descriptors`, for hundreds of readers and their
// clients; false when the hard limit is lower.
bool EnsureDescriptorLimit(std::size_t descriptors);

} // namespace rfidlink::sim
