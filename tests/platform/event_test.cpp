// Event objects: release rules of auto- and manual-reset events, multiple
// waits, the pollable descriptor, and the C functions' handling of bad input.
#include "platform/event_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

using rfidlink::platform::EventObject;

namespace {

// Closes the handle at the end of a test.
struct Handle {
    // Holds the only reference a test keeps to its event. Pass it by reference or through a
    // pointer, because a copy would close the same handle a second time.
    RFID_EVENT_HANDLE value;
    Handle(bool manualReset, bool initialState) : value(RFID_CreateEvent(manualReset, initialState)) {}
    // A create that failed leaves a null handle here, and closing null only returns false.
    ~Handle() { RFID_CloseEvent(value); }
    // Lets a Handle go straight into the C functions and into plain arrays of handles.
    operator RFID_EVENT_HANDLE() const { return value; }
};

// Polls with a zero time-out, so it reports the state of this moment. Polling takes nothing from
// the event, so a signal seen here is still there for the next wait. An invalid handle gives
// descriptor -1, which poll skips, so the answer is false.
bool Readable(RFID_EVENT_HANDLE event)
{
    pollfd fd{RFID_GetEventFd(event), POLLIN, 0};
    return ::poll(&fd, 1, 0) == 1 && (fd.revents & POLLIN) != 0;
}

// Counts waits that returned, so the test can wait for the n-th without sleeping.
class Returns {
public:
    void Add(uint32_t result)
    {
        std::lock_guard lock(m_mutex);
        m_results.push_back(result);
        m_changed.notify_all();
    }
    // Blocks until at least `count` results are in and returns how many there really are. A caller
    // expecting exactly n compares the returned number with n to notice an extra release.
    std::size_t WaitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        // The condition is tested before sleeping, so results that arrived earlier count too. With
        // >= an overshoot ends the wait instead of hanging it.
        m_changed.wait(lock, [&] { return m_results.size() >= count; });
        return m_results.size();
    }
    // Hands out a copy made under the lock, so a test can sort or walk it while waiters may still
    // be adding.
    std::vector<uint32_t> Results()
    {
        std::lock_guard lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<uint32_t> m_results;
};

// Waiter threads on one event; closing the event wakes them (their waits then
// fail), so they are joined however the test ends.
class Waiters {
public:
    // Takes over closing the event: a test that gives its handle to Waiters does not wrap it in a
    // Handle as well.
    explicit Waiters(RFID_EVENT_HANDLE event) : m_event(event) {}
    ~Waiters() { CloseAndJoin(); }
    void Start(std::function<void()> body) { m_threads.emplace_back(std::move(body)); }
    // May run twice, once from the test and once from the destructor. The second close is refused
    // as a stale handle and the thread list is already empty.
    void CloseAndJoin()
    {
        // Must come before the joins: a waiter blocked with INFINITE returns only once the event
        // is closed.
        RFID_CloseEvent(m_event);
        for (std::thread &thread : m_threads)
            thread.join();
        // Joining a thread a second time throws, so the finished ones are dropped.
        m_threads.clear();
    }

private:
    RFID_EVENT_HANDLE m_event;
    std::vector<std::thread> m_threads;
};

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet)
{
    constexpr std::size_t kWaiters = 4;
    constexpr std::size_t kRounds = 200;
    const RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_NE(event, nullptr);
    // Declared before the waiters so that it is destroyed after them; their threads write into it
    // until they are joined.
    Returns returns;
    Waiters waiters(event);
    for (std::size_t i = 0; i < kWaiters; ++i)
        waiters.Start([&] {
            // Each waiter goes back to waiting after a release, so the threads compete again in
            // the next round.
            for (;;) {
                const uint32_t result = RFID_WaitForEvent(event, INFINITE);
                if (result != RFID_WAIT_OBJECT_0)
                    return; // the event was closed
                returns.Add(result);
            }
        });
    // The next Set comes only after the previous signal was consumed and recorded. Sets made
    // faster than that would merge into one signal and the counts would fall short.
    for (std::size_t round = 1; round <= kRounds; ++round) {
        ASSERT_TRUE(RFID_SetEvent(event));
        // After round n there must be n returns in total: if the third Set released two waiters,
        // WaitFor(3) could give 4. An extra return that arrives later shows up in a following
        // round or in the final count.
        ASSERT_EQ(returns.WaitFor(round), round) << "one Set released more than one waiter";
    }
    // Closing wakes the remaining waiters, which then fail instead of hanging.
    waiters.CloseAndJoin();
    // All threads are joined by now, so no late return can be missed.
    EXPECT_EQ(returns.Results().size(), kRounds);
}

TEST(Event, WaiterThatLosesTheSignalKeepsWaitingUntilItsTimeOut)
{
    const RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_NE(event, nullptr);
    Returns returns;
    {
        // The inner scope closes the event and joins the threads before the results are judged.
        Waiters waiters(event);
        for (int i = 0; i < 2; ++i)
            waiters.Start([&] { returns.Add(RFID_WaitForEvent(event, 300)); });
        // It does not matter whether a waiter is already blocked: the signal stays until the first
        // wait takes it, and the other waiter runs into its 300 ms limit.
        ASSERT_TRUE(RFID_SetEvent(event));
        // Both results must be in before the scope ends, since closing the event earlier would
        // turn the expected time-out into a failure.
        returns.WaitFor(2);
    }
    std::vector<uint32_t> results = returns.Results();
    // Which waiter reports first is up to scheduling, so the results are compared in sorted order.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<uint32_t>{RFID_WAIT_OBJECT_0, RFID_WAIT_TIMEOUT}));
}

TEST(Event, CreateFailsCleanlyWhenDescriptorsRunOut)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // dup returns the lowest free number, so every number below it is in use.
    const int next = ::dup(0); // the lowest free descriptor number
    ASSERT_GE(next, 0);
    ::close(next);
    rlimit none = saved;
    // The soft limit is one more than the highest descriptor allowed. If `next` is 5, then 0 to 4
    // are taken and 5 is refused, so the next attempt to open anything fails.
    none.rlim_cur = static_cast<rlim_t>(next); // no descriptor left
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const RFID_EVENT_HANDLE refused = RFID_CreateEvent(FALSE, FALSE);
    // An event the library cannot run without fails what is being built
    // (a reader's connect) instead of ending the process.
    bool requiredThrew = false;
    // CreateRequired reports the shortage by throwing, where the C function returns a null handle.
    try {
        (void)EventObject::CreateRequired(false);
    } catch (const std::bad_alloc &) {
        requiredThrew = true;
    }
    // The limit is put back before the outcomes are checked, so that reporting and the rest of the
    // test have descriptors again.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(refused, nullptr);
    EXPECT_TRUE(requiredThrew);

    // Shows that the refused attempts left nothing behind that prevents creating a working event.
    const RFID_EVENT_HANDLE later = RFID_CreateEvent(FALSE, TRUE);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(RFID_WaitForEvent(later, 0), RFID_WAIT_OBJECT_0);
    EXPECT_TRUE(RFID_CloseEvent(later));
}

TEST(Event, ManualResetReleasesEveryWaiterUntilReset)
{
    constexpr std::size_t kWaiters = 4;
    Handle event(true, false);
    Returns returns;
    std::vector<std::thread> waiters;
    for (std::size_t i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] { returns.Add(RFID_WaitForEvent(event, INFINITE)); });
    // One Set serves all four threads, including any that begin to wait only afterwards, because
    // nothing resets the event until they are joined.
    ASSERT_TRUE(RFID_SetEvent(event));
    for (std::thread &waiter : waiters)
        waiter.join();
    for (uint32_t result : returns.Results())
        EXPECT_EQ(result, RFID_WAIT_OBJECT_0);
    EXPECT_EQ(RFID_WaitForEvent(event, 0), RFID_WAIT_OBJECT_0) << "a manual-reset event stays signalled";
    // Comes after the joins: an earlier reset could leave a late thread waiting without end.
    ASSERT_TRUE(RFID_ResetEvent(event));
    EXPECT_EQ(RFID_WaitForEvent(event, 0), RFID_WAIT_TIMEOUT);
}

TEST(Event, WaitTimesOutWhenNotSignalled)
{
    Handle autoEvent(false, false);
    // A zero time-out only tests the state, while the 20 ms wait below has to block and expire.
    EXPECT_EQ(RFID_WaitForEvent(autoEvent, 0), RFID_WAIT_TIMEOUT);
    EXPECT_EQ(RFID_WaitForEvent(autoEvent, 20), RFID_WAIT_TIMEOUT);
    Handle initiallySet(false, true);
    EXPECT_EQ(RFID_WaitForEvent(initiallySet, 0), RFID_WAIT_OBJECT_0);
    EXPECT_EQ(RFID_WaitForEvent(initiallySet, 0), RFID_WAIT_TIMEOUT) << "the wait consumed the signal";
}

TEST(Event, DescriptorIsReadableExactlyWhileSignalled)
{
    Handle autoEvent(false, false);
    Handle manualEvent(true, true);
    EXPECT_FALSE(Readable(autoEvent));
    EXPECT_TRUE(Readable(manualEvent));

    ASSERT_TRUE(RFID_SetEvent(autoEvent));
    EXPECT_TRUE(Readable(autoEvent));
    ASSERT_TRUE(RFID_SetEvent(autoEvent)); // setting twice is still one signal
    ASSERT_EQ(RFID_WaitForEvent(autoEvent, 0), RFID_WAIT_OBJECT_0);
    EXPECT_FALSE(Readable(autoEvent)) << "consumed by the wait";

    ASSERT_EQ(RFID_WaitForEvent(manualEvent, 0), RFID_WAIT_OBJECT_0);
    EXPECT_TRUE(Readable(manualEvent)) << "a wait leaves a manual-reset event set";
    ASSERT_TRUE(RFID_ResetEvent(manualEvent));
    EXPECT_FALSE(Readable(manualEvent));
    // Resetting an event that is already clear succeeds and changes nothing.
    ASSERT_TRUE(RFID_ResetEvent(manualEvent));
    EXPECT_FALSE(Readable(manualEvent));

    ASSERT_TRUE(RFID_SetEvent(autoEvent));
    const RFID_EVENT_HANDLE list[] = {manualEvent, autoEvent};
    // The manual-reset event at index 0 was cleared above, so the signalled one at index 1 is
    // reported.
    ASSERT_EQ(RFID_WaitForMultipleEvents(2, list, FALSE, 0), RFID_WAIT_OBJECT_0 + 1);
    EXPECT_FALSE(Readable(autoEvent)) << "consumed by the multiple wait";
}

TEST(Event, MultipleWaitReportsTheLowestSignalledIndex)
{
    std::vector<std::unique_ptr<Handle>> owned;
    std::vector<RFID_EVENT_HANDLE> events;
    for (bool manual : {false, true, false, false}) {
        // Held by pointer so that growth of the vector never copies or moves a Handle, whose
        // destructor closes the event.
        owned.push_back(std::make_unique<Handle>(manual, false));
        events.push_back(*owned.back());
    }
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 10), RFID_WAIT_TIMEOUT);

    // Index 3 is set before index 2, yet 2 is reported first: position in the list decides, not
    // the order of setting.
    ASSERT_TRUE(RFID_SetEvent(events[3]));
    ASSERT_TRUE(RFID_SetEvent(events[2]));
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 0), RFID_WAIT_OBJECT_0 + 2);
    EXPECT_TRUE(Readable(events[3])) << "only the reported event is consumed";
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 0), RFID_WAIT_OBJECT_0 + 3);

    ASSERT_TRUE(RFID_SetEvent(events[1])); // manual-reset: reported again and again
    ASSERT_TRUE(RFID_SetEvent(events[3]));
    // The manual-reset event at index 1 is not cleared by a wait, so it hides the signal at index
    // 3 until it is reset. That signal is kept meanwhile and is reported two waits later.
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 0), RFID_WAIT_OBJECT_0 + 1);
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 0), RFID_WAIT_OBJECT_0 + 1);
    ASSERT_TRUE(RFID_ResetEvent(events[1]));
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 0), RFID_WAIT_OBJECT_0 + 3);
    EXPECT_EQ(RFID_WaitForMultipleEvents(4, events.data(), FALSE, 0), RFID_WAIT_TIMEOUT);
}

TEST(Event, MultipleWaitWakesWhenAnotherThreadSets)
{
    Handle first(false, false);
    Handle second(false, false);
    const RFID_EVENT_HANDLE list[] = {first, second};
    // The set may land before or during the wait; either way the call must return index 1.
    std::thread setter([&] { RFID_SetEvent(second); });
    EXPECT_EQ(RFID_WaitForMultipleEvents(2, list, FALSE, INFINITE), RFID_WAIT_OBJECT_0 + 1);
    setter.join();
}

TEST(Event, WaitAllNeedsEveryEventAndConsumesTheAutoResetOnes)
{
    Handle autoEvent(false, true);
    Handle manualEvent(true, true);
    Handle last(false, false);
    const RFID_EVENT_HANDLE list[] = {autoEvent, manualEvent, last};
    // Two of the three events are signalled, which is not enough for a wait-all.
    EXPECT_EQ(RFID_WaitForMultipleEvents(3, list, TRUE, 10), RFID_WAIT_TIMEOUT);
    EXPECT_TRUE(Readable(autoEvent)) << "a wait-all that timed out consumes nothing";

    std::thread setter([&] { RFID_SetEvent(last); });
    // A successful wait-all returns RFID_WAIT_OBJECT_0 itself, as no single index is meant.
    EXPECT_EQ(RFID_WaitForMultipleEvents(3, list, TRUE, INFINITE), RFID_WAIT_OBJECT_0);
    setter.join();
    EXPECT_FALSE(Readable(autoEvent));
    EXPECT_FALSE(Readable(last));
    EXPECT_TRUE(Readable(manualEvent));
}

TEST(Event, WaitAllRacingWaitAnyNeverSplitsASignal)
{
    // A wait-all over {a, b} and a wait-any over {a} compete for a; every round
    // exactly one of them wins a, and the wait-all only with b as well.
    constexpr int kRounds = 200;
    auto a = EventObject::Create(false, false);
    auto b = EventObject::Create(false, false);
    ASSERT_TRUE(a && b);
    int allWins = 0;
    int anyWins = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<uint32_t> allResult{0};
        std::atomic<uint32_t> anyResult{0};
        ASSERT_TRUE(a->Set());
        ASSERT_TRUE(b->Set());
        std::thread all([&] {
            EventObject *const both[] = {a.get(), b.get()};
            // Both waits use a zero time-out, so the loser returns at once instead of waiting for
            // a signal that will not come.
            allResult = EventObject::WaitMultiple(both, true, 0);
        });
        std::thread any([&] { anyResult = a->Wait(0); });
        all.join();
        any.join();
        const bool allWon = allResult == RFID_WAIT_OBJECT_0;
        const bool anyWon = anyResult == RFID_WAIT_OBJECT_0;
        // Two winners would mean that one signal of a was consumed twice, and no winner that it
        // was lost.
        ASSERT_NE(allWon, anyWon) << "round " << round;
        EXPECT_FALSE(a->IsSignalled());
        EXPECT_EQ(b->IsSignalled(), anyWon) << "b is consumed only together with a";
        // When the wait-any won, b is still set; clearing it lets every round start with both
        // events clear.
        b->Reset();
        (allWon ? allWins : anyWins)++;
    }
    // How the wins divide depends on scheduling, so only their sum is checked.
    EXPECT_EQ(allWins + anyWins, kRounds);
}

TEST(Event, LibraryCodeSetsACallersEventThroughItsHandle)
{
    Handle event(false, false);
    const std::shared_ptr<EventObject> object = EventObject::FromHandle(event);
    ASSERT_TRUE(object);
    // Looking a handle up twice gives the same object, so state changed through one reference is
    // seen through the other.
    EXPECT_EQ(EventObject::FromHandle(event), object);
    EXPECT_EQ(object->Fd(), RFID_GetEventFd(event));
    EXPECT_FALSE(object->IsManualReset());
    std::thread library([&] { EXPECT_TRUE(EventObject::SetHandle(event)); });
    EXPECT_EQ(RFID_WaitForEvent(event, INFINITE), RFID_WAIT_OBJECT_0);
    library.join();
}

TEST(Event, HandlesAreNoAddressesAndAClosedOneNeverReachesALaterEvent)
{
    // Each round frees the closed event, whose memory the allocator is free
    // to give to the next one; its handle must stay dead all the same.
    constexpr int kRounds = 256;
    std::set<RFID_EVENT_HANDLE> closed;
    for (int round = 0; round < kRounds; ++round) {
        const RFID_EVENT_HANDLE event = RFID_CreateEvent(TRUE, FALSE);
        ASSERT_NE(event, nullptr);
        ASSERT_FALSE(closed.contains(event)) << "round " << round << " got a closed handle back";
        {
            // The reference is dropped at the end of this scope, before the close, so the test
            // itself does not keep the event's memory from being reused.
            const std::shared_ptr<EventObject> object = EventObject::FromHandle(event);
            ASSERT_TRUE(object);
            EXPECT_NE(static_cast<const void *>(event), static_cast<const void *>(object.get()));
        }
        ASSERT_TRUE(RFID_CloseEvent(event));
        closed.insert(event);
    }

    // Created after all the closings and manual-reset, so a signal that reached it through any
    // stale handle would stay visible in the checks below.
    Handle live(true, false);
    for (const RFID_EVENT_HANDLE stale : closed) {
        EXPECT_FALSE(RFID_SetEvent(stale));
        EXPECT_FALSE(RFID_CloseEvent(stale));
    }
    EXPECT_FALSE(Readable(live));
    EXPECT_EQ(RFID_WaitForEvent(live, 0), RFID_WAIT_TIMEOUT);
}

TEST(Event, ClosingWakesAWaiterWhichFails)
{
    const RFID_EVENT_HANDLE event = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_NE(event, nullptr);
    // Keeps the object alive past the close, when its handle no longer leads to it.
    const std::shared_ptr<EventObject> held = EventObject::FromHandle(event);
    std::atomic<uint32_t> result{0};
    std::thread waiter([&] { result = held->Wait(INFINITE); });
    // The waiter may be blocked already or may start only after the close; its wait fails in both
    // cases.
    ASSERT_TRUE(RFID_CloseEvent(event));
    waiter.join();
    EXPECT_EQ(result, RFID_WAIT_FAILED);
    EXPECT_FALSE(held->Set()) << "a closed event cannot be set through a kept reference";
}

TEST(Event, SettingASignalledEventAddsNoSecondSignalAndAClosedOneStaysRefused)
{
    const std::shared_ptr<EventObject> event = EventObject::Create(false, false);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->Set());
    ASSERT_TRUE(event->Set()) << "a second Set before any wait succeeds";
    EXPECT_EQ(event->Wait(0), RFID_WAIT_OBJECT_0);
    EXPECT_EQ(event->Wait(0), RFID_WAIT_TIMEOUT) << "two Sets before a wait are one signal";
    EXPECT_FALSE(event->IsSignalled());
    struct pollfd readable {
        event->Fd(), POLLIN, 0
    };
    // The descriptor must agree with the waits: had the second Set added to it, it would still be
    // readable after one wait.
    EXPECT_EQ(::poll(&readable, 1, 0), 0);

    // Close leaves the event signalled so that waiters wake; it is refused all the same.
    ASSERT_TRUE(event->Set());
    event->Close();
    EXPECT_TRUE(event->IsSignalled());
    EXPECT_FALSE(event->Set());
    EXPECT_FALSE(event->Reset());
    // Being closed takes precedence over being signalled, so this wait fails although IsSignalled
    // is true.
    EXPECT_EQ(event->Wait(0), RFID_WAIT_FAILED);
}

TEST(Event, MultipleWaitTakesAnEventSetWhileTheOthersStayQuiet)
{
    std::vector<std::shared_ptr<EventObject>> held;
    std::vector<EventObject *> events;
    // Fills the list to the largest size a multiple wait accepts.
    for (uint32_t i = 0; i < RFID_MAXIMUM_WAIT_OBJECTS; ++i) {
        held.push_back(EventObject::Create(false, false));
        ASSERT_NE(held.back(), nullptr);
        events.push_back(held.back().get());
    }
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_TIMEOUT);
    const std::size_t last = events.size() - 1;
    std::thread setter([&] { events[last]->Set(); });
    // The signal comes from the very last entry, so the wait has to watch the whole list.
    EXPECT_EQ(EventObject::WaitMultiple(events, false, INFINITE), RFID_WAIT_OBJECT_0 + last);
    setter.join();
    EXPECT_FALSE(events[last]->IsSignalled()) << "the auto-reset event was taken";
    events[3]->Set();
    events[7]->Set();
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_OBJECT_0 + 3);
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_OBJECT_0 + 7);
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_TIMEOUT);
    // One closed entry fails the entire call, even though the other events are valid and merely
    // unsignalled.
    events[5]->Close();
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_FAILED);
}

// A thread that waits on many events keeps what it registered from one wait
// to the next; an event replaced in its list, even by one that got the
// same descriptor number, must still wake it.
TEST(Event, AManyEventWaitFollowsTheEventsOfEachCall)
{
    std::vector<std::shared_ptr<EventObject>> held;
    std::vector<EventObject *> events;
    for (int i = 0; i < 12; ++i) {
        held.push_back(EventObject::Create(false, false));
        ASSERT_NE(held.back(), nullptr);
        events.push_back(held.back().get());
    }
    // The first wait makes this thread register all twelve events, which the replacement below
    // then puts out of date.
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_TIMEOUT);
    const int oldFd = held.back()->Fd();
    // Released before the new event is created, so that its descriptor number is free to be given
    // out again.
    held.back().reset();
    held.back() = EventObject::Create(false, false);
    ASSERT_NE(held.back(), nullptr);
    // The list holds plain pointers, so it has to be pointed at the new object by hand.
    events.back() = held.back().get();
    std::thread setter([&] { events.back()->Set(); });
    // Only a failure waits the whole time.
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 30000), RFID_WAIT_OBJECT_0 + 11)
        << "descriptor " << oldFd << " became " << held.back()->Fd();
    setter.join();
    EXPECT_EQ(EventObject::WaitMultiple(events, false, 0), RFID_WAIT_TIMEOUT);
}

TEST(Event, BadInputFailsCleanly)
{
    Handle good(false, false);
    const RFID_EVENT_HANDLE closed = RFID_CreateEvent(FALSE, FALSE);
    ASSERT_TRUE(RFID_CloseEvent(closed));
    int notAnEvent = 0;
    // The address of an ordinary variable serves as a handle that was never issued. It must be
    // refused without being written through, which the check of `notAnEvent` after the loop
    // confirms.
    const auto foreign = reinterpret_cast<RFID_EVENT_HANDLE>(&notAnEvent);

    for (RFID_EVENT_HANDLE bad : {static_cast<RFID_EVENT_HANDLE>(nullptr), closed, foreign}) {
        EXPECT_FALSE(RFID_SetEvent(bad));
        EXPECT_FALSE(RFID_ResetEvent(bad));
        EXPECT_FALSE(RFID_CloseEvent(bad));
        EXPECT_EQ(RFID_WaitForEvent(bad, 0), RFID_WAIT_FAILED);
        EXPECT_EQ(RFID_GetEventFd(bad), -1);
        // The valid event is unsignalled, so a call that merely skipped the bad entry would time
        // out instead of failing.
        const RFID_EVENT_HANDLE withBad[] = {good, bad};
        EXPECT_EQ(RFID_WaitForMultipleEvents(2, withBad, FALSE, 0), RFID_WAIT_FAILED);
        EXPECT_EQ(RFID_WaitForMultipleEvents(2, withBad, TRUE, 0), RFID_WAIT_FAILED);
    }
    EXPECT_EQ(notAnEvent, 0);

    // Every entry is the same valid handle, so one list serves for the checks of the count and of
    // duplicates.
    std::vector<RFID_EVENT_HANDLE> tooMany(RFID_MAXIMUM_WAIT_OBJECTS + 1, good.value);
    EXPECT_EQ(RFID_WaitForMultipleEvents(0, tooMany.data(), FALSE, 0), RFID_WAIT_FAILED);
    EXPECT_EQ(RFID_WaitForMultipleEvents(RFID_MAXIMUM_WAIT_OBJECTS + 1, tooMany.data(), FALSE, 0),
              RFID_WAIT_FAILED);
    // Here the count is acceptable and only the missing list is at fault.
    EXPECT_EQ(RFID_WaitForMultipleEvents(1, nullptr, FALSE, 0), RFID_WAIT_FAILED);
    // The same event twice: allowed when waiting for any, refused when waiting for all.
    EXPECT_EQ(RFID_WaitForMultipleEvents(RFID_MAXIMUM_WAIT_OBJECTS, tooMany.data(), FALSE, 0),
              RFID_WAIT_TIMEOUT);
    EXPECT_EQ(RFID_WaitForMultipleEvents(2, tooMany.data(), TRUE, 0), RFID_WAIT_FAILED);

    // The C++ interface refuses an empty list and a null entry in the same way as the C functions.
    EXPECT_EQ(EventObject::WaitMultiple({}, false, 0), RFID_WAIT_FAILED);
    EventObject *const nullEntry[] = {nullptr};
    EXPECT_EQ(EventObject::WaitMultiple(nullEntry, false, 0), RFID_WAIT_FAILED);
    EXPECT_FALSE(EventObject::SetHandle(nullptr));
    EXPECT_FALSE(EventObject::FromHandle(nullptr));
}

} // namespace
