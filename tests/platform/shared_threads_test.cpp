// The threads many sessions share: the timer service, the worker pool with
// its serial jobs, and the reactor. Waits here end on what the threads do,
// with generous limits that only a fault reaches.
#include "platform/io_reactor.h"
#include "platform/timer_service.h"
#include "platform/worker_pool.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace rfidlink::platform {
namespace {

using namespace std::chrono_literals;

// A value threads change and others wait on.
template <typename T> class Shared {
public:
    void Set(T value)
    {
        std::lock_guard lock(m_lock);
        m_value = value;
        m_changed.notify_all();
    }
    // The change runs under the lock, so a push_back or a ++ is one step to other threads. It must
    // not call back into the same Shared, since the mutex is not recursive.
    void Change(const std::function<void(T &)> &change)
    {
        std::lock_guard lock(m_lock);
        change(m_value);
        m_changed.notify_all();
    }
    T Get()
    {
        std::lock_guard lock(m_lock);
        return m_value;
    }
    // The predicate is tested under the lock before the first sleep too, so a value set before the
    // wait began is seen. False means the 20 seconds ran out with the predicate still unmet.
    bool WaitFor(const std::function<bool(const T &)> &done)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 20s, [&] { return done(m_value); });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    T m_value{};
};

TEST(TimerServiceTest, TasksRunInTheOrderOfTheirTimesAndACancelledOneNever)
{
    TimerService timers;
    Shared<std::vector<int>> ran;
    // The lead of 50 ms lets the scheduling and the cancel finish before the first task is due.
    const auto base = TimerService::Clock::now() + 50ms;
    timers.Schedule(base + 20ms, [&] { ran.Change([](auto &v) { v.push_back(3); }); });
    // Shares its time, base + 10 ms, with the task that pushes 2, so the cancel has to pick by id
    // and not by time.
    const TimerService::TimerId dropped =
        timers.Schedule(base + 10ms, [&] { ran.Change([](auto &v) { v.push_back(99); }); });
    timers.Schedule(base, [&] { ran.Change([](auto &v) { v.push_back(1); }); });
    timers.Schedule(base + 10ms, [&] { ran.Change([](auto &v) { v.push_back(2); }); });
    EXPECT_TRUE(timers.Cancel(dropped));
    // With >= the wait also ends if the 99 slipped in; the comparison below then fails on the
    // contents.
    ASSERT_TRUE(ran.WaitFor([](const auto &v) { return v.size() >= 3; }));
    EXPECT_EQ(ran.Get(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(timers.Cancel(dropped)) << "gone already";
}

TEST(TimerServiceTest, ACancelWaitsForTheTaskRunningOnTheTimerThread)
{
    TimerService timers;
    Shared<int> stage; // 1: the task runs, 2: released, 3: the task ended
    const TimerService::TimerId id = timers.ScheduleAfter(0ms, [&] {
        stage.Set(1);
        stage.WaitFor([](int s) { return s >= 2; });
        stage.Set(3);
    });
    // Without this wait the cancel could find the task still pending and drop it, which is a
    // different case.
    ASSERT_TRUE(stage.WaitFor([](int s) { return s == 1; }));
    std::atomic<bool> cancelled{false};
    int seenAfterCancel = 0;
    std::thread canceller([&] {
        // False although it waited: the task had started, so there was nothing left to drop. If
        // the release below comes first the task may have ended already, and both expectations
        // still hold.
        EXPECT_FALSE(timers.Cancel(id));
        seenAfterCancel = stage.Get();
        cancelled = true;
    });
    stage.Set(2);
    canceller.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(seenAfterCancel, 3) << "Cancel returned while the task still ran";

    // From within a task a Cancel of itself returns at once.
    Shared<bool> selfCancelled;
    TimerService::TimerId self = TimerService::kNoTimer;
    // With a delay of 0 ms the task may start before ScheduleAfter has returned its id. Holding
    // this lock across the assignment makes the task read self after it is set.
    std::mutex selfLock;
    {
        std::lock_guard lock(selfLock);
        self = timers.ScheduleAfter(0ms, [&] {
            std::lock_guard inner(selfLock);
            timers.Cancel(self);
            selfCancelled.Set(true);
        });
    }
    // A Cancel that waited for its own task would keep the flag unset, and this wait would run
    // out.
    EXPECT_TRUE(selfCancelled.WaitFor([](bool b) { return b; }));
}

TEST(SerialJobTest, RunsOnOneThreadAtATimeAndOnceMoreForWakesWhileItRan)
{
    WorkerPool pool(4);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    Shared<int> runs;
    Shared<bool> release;
    SerialJob job(pool, [&] {
        // fetch_add returns the count before this run entered, so anything but 0 means another run
        // is still inside.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        runs.Change([](int &n) { ++n; });
        release.WaitFor([](bool b) { return b; });
        inside.fetch_sub(1);
    });
    job.Wake();
    EXPECT_EQ(runs.Get(), 0) << "a closed job is not posted";
    job.Open();
    job.Wake();
    // The first run now blocks on release, so the ten wakes below fall within it.
    ASSERT_TRUE(runs.WaitFor([](int n) { return n == 1; }));
    for (int i = 0; i < 10; ++i)
        job.Wake(); // while it runs: one more run for them all
    // Stays true from here on, so the second run and those of the waker threads pass without
    // blocking.
    release.Set(true);
    ASSERT_TRUE(runs.WaitFor([](int n) { return n == 2; }));
    job.Close();
    EXPECT_EQ(runs.Get(), 2);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(inside.load(), 0) << "Close returned while the job ran";

    // Waking from many threads at once never runs it on two.
    job.Open();
    std::vector<std::thread> wakers;
    for (int t = 0; t < 4; ++t)
        wakers.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
                job.Wake();
        });
    for (std::thread &waker : wakers)
        waker.join();
    // The 4 x 200 = 800 wakes merge into an unpredictable number of runs, so the overlaps are
    // checked and the runs are not.
    job.Close();
    EXPECT_EQ(overlaps.load(), 0);
}

// Reads a socket pair's bytes through a reactor, a few a turn.
class ReadingHandler final : public IoReactor::Handler {
public:
    explicit ReadingHandler(int fd) : m_fd(fd) {}
    // "abcde" arriving in one receive sets m_left to 5: four turns return Soon with 4, 3, 2 and 1
    // left, and the fifth returns Again.
    IoReactor::Next OnReadable() override
    {
        if (m_left == 0) {
            char chunk[64];
            // MSG_DONTWAIT keeps a turn that finds no bytes from blocking the calling thread. A
            // closed peer (0) and an error (-1) are treated alike.
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0)
                return IoReactor::Next::Again();
            m_left = static_cast<int>(n); // bytes "buffered", taken one a turn
        }
        --m_left;
        taken.Change([](int &n) { ++n; });
        return m_left > 0 ? IoReactor::Next::Soon() : IoReactor::Next::Again();
    }
    Shared<int> taken;

private:
    int m_fd;
    int m_left = 0;
};

TEST(IoReactorTest, AHandlerWithBytesOfItsOwnLeftIsCalledAgainWithoutNewOnes)
{
    TimerService timers;
    IoReactor reactor(timers);
    ASSERT_TRUE(reactor.Ok());
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ReadingHandler handler(pair[0]);
    const IoReactor::WatchId id = reactor.Watch(pair[0], handler);
    ASSERT_NE(id, IoReactor::kNoWatch);
    ASSERT_EQ(::send(pair[1], "abcde", 5, 0), 5);
    // The one receive emptied the socket, so turns two to five come from Soon and not from new
    // readiness.
    EXPECT_TRUE(handler.taken.WaitFor([](int n) { return n == 5; }))
        << "taken: " << handler.taken.Get() << " of the 5 bytes read in one receive";
    ASSERT_EQ(::send(pair[1], "fg", 2, 0), 2);
    EXPECT_TRUE(handler.taken.WaitFor([](int n) { return n == 7; })) << "watched again once done";
    reactor.Unwatch(id);
    ::close(pair[0]);
    ::close(pair[1]);
}

// Holds its turn until released; can unwatch itself.
class HoldingHandler final : public IoReactor::Handler {
public:
    // Leaves the byte unread, so the socket stays readable and the single byte sent serves all
    // three watches of the test.
    IoReactor::Next OnReadable() override
    {
        stage.Set(1);
        released.WaitFor([](bool r) { return r; });
        if (unwatchSelf)
            reactor->Unwatch(id.load());
        stage.Set(3);
        return IoReactor::Next::Again();
    }
    Shared<int> stage; // 1: running, 3: its turn ended
    Shared<bool> released;
    bool unwatchSelf = false;
    IoReactor *reactor = nullptr;
    // Atomic because the test stores it after Watch returns, when the handler's turn may already
    // be running on another thread.
    std::atomic<IoReactor::WatchId> id{IoReactor::kNoWatch};
};

TEST(IoReactorTest, UnwatchWaitsForARunningHandlerAndMayComeFromTheHandlerItself)
{
    TimerService timers;
    IoReactor reactor(timers);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(::send(pair[1], "x", 1, 0), 1);

    HoldingHandler held;
    const IoReactor::WatchId id = reactor.Watch(pair[0], held);
    ASSERT_TRUE(held.stage.WaitFor([](int s) { return s == 1; }));
    int seenAfterUnwatch = 0;
    std::thread unwatcher([&] {
        reactor.Unwatch(id);
        seenAfterUnwatch = held.stage.Get();
    });
    held.released.Set(true);
    unwatcher.join();
    EXPECT_EQ(seenAfterUnwatch, 3) << "Unwatch returned while the handler ran";

    HoldingHandler self;
    self.unwatchSelf = true;
    self.reactor = &reactor;
    self.id = reactor.Watch(pair[0], self);
    self.released.Set(true); // once it knows its identity
    // Stage 3 is set after the handler's own Unwatch call, so reaching it shows that the call
    // returned within the turn.
    ASSERT_TRUE(self.stage.WaitFor([](int s) { return s == 3; }));
    // The slot is given out again; the old identity names nothing.
    HoldingHandler next;
    next.released.Set(true);
    const IoReactor::WatchId nextId = reactor.Watch(pair[0], next);
    EXPECT_NE(nextId, self.id.load());
    reactor.Unwatch(self.id.load()); // a no-op, not the new watch
    ASSERT_TRUE(next.stage.WaitFor([](int s) { return s == 3; }));
    // The watch refers to next and to pair[0], so it ends before either goes.
    reactor.Unwatch(nextId);
    ::close(pair[0]);
    ::close(pair[1]);
}

} // namespace
} // namespace rfidlink::platform
