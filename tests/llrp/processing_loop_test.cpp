// Reports the receive side works on itself: only while the processing
// loop runs and neither holds nor works on a message, so that every message
// is still worked on in the order it came.
#include "llrp/processing_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace rfidlink::llrp {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Message> Report(uint32_t id)
{
    return std::make_unique<Message>(Msg::RO_ACCESS_REPORT, id);
}

// Notifications are what RecordingSink blocks on, so pushing one lets a test keep the loop busy
// for as long as it needs.
std::unique_ptr<Message> Gpi(uint32_t id)
{
    auto message = std::make_unique<Message>(Msg::READER_EVENT_NOTIFICATION, id);
    message->Add(Param::ReaderEventNotificationData)
        .Add(Param::GPIEvent)
        .Set(Field::GPIPortNumber, uint16_t{1})
        .Set(Field::GPIEvent, true);
    return message;
}

// Records what it worked on and on which thread; notifications hold it until released.
class RecordingSink final : public ProcessingSink {
public:
    struct Done {
        uint32_t id;
        std::thread::id thread;
    };

    // Runs on whichever thread does the work. The wait gives up m_mutex, so WaitUntilHolding and
    // Release can get in meanwhile. m_released is never reset, so once released, later
    // notifications pass straight through.
    void processQueued(const QueuedMessage &queued) override
    {
        std::unique_lock lock(m_mutex);
        if (queued.message->Is(Msg::READER_EVENT_NOTIFICATION)) {
            m_holding = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_released; });
            m_holding = false;
        }
        m_done.push_back({queued.message->Id(), std::this_thread::get_id()});
        m_changed.notify_all();
    }

    bool WaitUntilHolding()
    {
        std::unique_lock lock(m_mutex);
        // The time limit turns a loop that never gets here into a failed assertion instead of a
        // hanging test.
        return m_changed.wait_for(lock, 10s, [&] { return m_holding; });
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool WaitForDone(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return m_done.size() >= count; });
    }
    // Returns a copy made under the lock, since the loop thread may append while the caller reads.
    std::vector<Done> DoneSoFar()
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false;
    std::vector<Done> m_done;
};

TEST(MessageQueueTest, AClaimIsGrantedOnlyWhileNothingWaitsAndNobodyWorks)
{
    MessageQueue queue;
    int told = 0;
    queue.SetReadyHook([&] { ++told; });
    EXPECT_TRUE(queue.ClaimIdle());
    EXPECT_FALSE(queue.ClaimIdle()) << "one claimant at a time";
    queue.ReleaseClaim();
    EXPECT_EQ(told, 0) << "a claim that queued nothing wakes nobody";

    ASSERT_EQ(queue.Push(Report(1), 10), QueueOutcome::Queued);
    EXPECT_FALSE(queue.ClaimIdle()) << "a waiting message goes first";
    // Popping empties the queue but leaves message 1 counted as in work, so a claim is still
    // refused until the next Pop comes back empty.
    ASSERT_TRUE(queue.Pop().message);
    EXPECT_FALSE(queue.ClaimIdle()) << "the popped message is still being worked on";
    EXPECT_FALSE(queue.Pop().message);
    EXPECT_TRUE(queue.ClaimIdle()) << "the next Pop found nothing: the work is done";

    // A message queued during a claim still wakes the processing.
    told = 0;
    ASSERT_EQ(queue.Push(Report(2), 10), QueueOutcome::Queued);
    EXPECT_EQ(told, 1);
    // Message 2 still waits, so the release calls the hook a second time. The earlier release,
    // with an empty queue, left the count at 0.
    queue.ReleaseClaim();
    EXPECT_EQ(told, 2);
    ASSERT_TRUE(queue.Pop().message);
    queue.StopWorking();
    EXPECT_FALSE(queue.Pop().message);
    EXPECT_TRUE(queue.ClaimIdle());
    queue.ReleaseClaim();
}

TEST(ProcessingLoopTest, AReportIsWorkedOnByItsCallerOnlyWhileTheLoopIsIdle)
{
    MessageQueue queue;
    RecordingSink sink;
    ProcessingLoop loop(queue, sink);
    const std::thread::id caller = std::this_thread::get_id();

    QueuedMessage first{Report(1), 10};
    EXPECT_FALSE(loop.ProcessHereWhenIdle(first)) << "no loop running, nothing is worked on";
    EXPECT_TRUE(sink.DoneSoFar().empty());

    loop.Start();
    // The same message that was refused above is offered again, which relies on a refusal leaving
    // it with the caller. The moves out of `during` and `behind` into the queue rely on it too.
    EXPECT_TRUE(loop.ProcessHereWhenIdle(first));
    ASSERT_EQ(sink.DoneSoFar().size(), 1u);
    EXPECT_EQ(sink.DoneSoFar()[0].thread, caller);

    // A notification being handled: the next reports queue behind it.
    ASSERT_EQ(queue.Push(Gpi(2), 10), QueueOutcome::Queued);
    // Once the sink holds, message 2 has left the queue and is in work, so message 3 is refused
    // because of running work and not because something waits. Message 4 is then refused with
    // message 3 waiting as well.
    ASSERT_TRUE(sink.WaitUntilHolding());
    QueuedMessage during{Report(3), 10};
    EXPECT_FALSE(loop.ProcessHereWhenIdle(during));
    ASSERT_EQ(queue.Push(std::move(during.message), 10), QueueOutcome::Queued);
    QueuedMessage behind{Report(4), 10};
    EXPECT_FALSE(loop.ProcessHereWhenIdle(behind));
    ASSERT_EQ(queue.Push(std::move(behind.message), 10), QueueOutcome::Queued);
    sink.Release();
    ASSERT_TRUE(sink.WaitForDone(4));

    const std::vector<RecordingSink::Done> done = sink.DoneSoFar();
    ASSERT_EQ(done.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(done[i].id, i + 1) << "in the order they came";
    // Starts at 1 because entry 0 is the report its caller worked on; the other three came through
    // the queue and so ran on the loop's thread.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NE(done[i].thread, caller);

    loop.Stop();
    QueuedMessage late{Report(5), 10};
    EXPECT_FALSE(loop.ProcessHereWhenIdle(late)) << "a stopped loop takes nothing";
    EXPECT_EQ(sink.DoneSoFar().size(), 4u);
}

} // namespace
} // namespace rfidlink::llrp
