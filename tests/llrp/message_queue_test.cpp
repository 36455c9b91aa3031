// The queue between the receive and the processing thread at its bounds:
// reports and notifications dropped and counted, buffer notices merged while
// one waits, and a notice that asks for the reports never merged away.
#include "llrp/message_queue.h"

#include <gtest/gtest.h>

namespace rfidlink::llrp {
namespace {

// The message stays empty because Push takes the frame's size as its own argument, so each test
// can claim whatever byte count it needs.
std::unique_ptr<Message> Report()
{
    return std::make_unique<Message>(Msg::RO_ACCESS_REPORT, 0);
}

// A notification with the events `fill` adds.
template <class Fill> std::unique_ptr<Message> Notification(Fill fill)
{
    auto message = std::make_unique<Message>(Msg::READER_EVENT_NOTIFICATION, 0);
    Element &data = message->Add(Param::ReaderEventNotificationData);
    data.Add(Param::UTCTimestamp).Set(Field::Microseconds, uint64_t{1});
    fill(data);
    return message;
}

// Carries a buffer event and nothing else, which makes it mergeable, but a level warning does not
// ask for the reports.
std::unique_ptr<Message> BufferLevel(uint8_t percent)
{
    return Notification([&](Element &data) {
        data.Add(Param::ReportBufferLevelWarningEvent).Set(Field::ReportBufferPercentageFull, percent);
    });
}

// Stands for an ordinary notification: it is not a buffer notice, so repeated ones each take a
// place in the queue.
std::unique_ptr<Message> Gpi()
{
    return Notification([](Element &data) {
        data.Add(Param::GPIEvent).Set(Field::GPIPortNumber, uint16_t{1}).Set(Field::GPIEvent, true);
    });
}

TEST(MessageQueueTest, ReportsBeyondTheBoundAreDroppedAndCountedNotificationsStillQueue)
{
    MessageQueue queue;
    for (uint32_t i = 0; i < kMaxQueuedReports; ++i)
        ASSERT_EQ(queue.Push(Report(), 100), QueueOutcome::Queued);
    // One past the bound, the new report is refused and the count stays at kMaxQueuedReports. The
    // GPI event after it still fits, since notifications have a bound of their own.
    EXPECT_EQ(queue.Push(Report(), 100), QueueOutcome::Dropped);
    EXPECT_EQ(queue.Push(Gpi(), 100), QueueOutcome::Queued);
    EXPECT_EQ(queue.Counters().droppedReports, 1u);
    EXPECT_EQ(queue.QueuedReports(), kMaxQueuedReports);
    EXPECT_TRUE(queue.Pop().message->Is(Msg::RO_ACCESS_REPORT));
    EXPECT_EQ(queue.Push(Report(), 100), QueueOutcome::Queued) << "room again after one was taken";
}

TEST(MessageQueueTest, NotificationsAreBoundByCountAndAllFramesByBytes)
{
    MessageQueue queue;
    for (uint32_t i = 0; i < kMaxQueuedNotifications; ++i)
        ASSERT_EQ(queue.Push(Gpi(), 10), QueueOutcome::Queued);
    EXPECT_EQ(queue.Push(Gpi(), 10), QueueOutcome::Dropped);
    EXPECT_EQ(queue.Counters().droppedNotifications, 1u);

    // A second, empty queue, so that the full notification count above cannot be what refuses a
    // frame here.
    MessageQueue bytes;
    // Leaves exactly 10 bytes: 11 more are refused and 10 fit, so the byte bound itself may be
    // reached. Popping the report then leaves those 10 in use, and a frame of kMaxQueuedBytes - 10
    // fits exactly again.
    ASSERT_EQ(bytes.Push(Report(), kMaxQueuedBytes - 10), QueueOutcome::Queued);
    EXPECT_EQ(bytes.Push(Gpi(), 11), QueueOutcome::Dropped);
    EXPECT_EQ(bytes.Push(Gpi(), 10), QueueOutcome::Queued);
    bytes.Pop();
    EXPECT_EQ(bytes.Push(Report(), kMaxQueuedBytes - 10), QueueOutcome::Queued) << "bytes given back on Pop";
}

TEST(MessageQueueTest, BufferNoticesMergeIntoTheWaitingOneUnlessTheyAskForMore)
{
    MessageQueue queue;
    ASSERT_EQ(queue.Push(BufferLevel(50), 10), QueueOutcome::Queued);
    EXPECT_EQ(queue.Push(Gpi(), 10), QueueOutcome::Queued);
    // Merges into the waiting level notice although a GPI event was queued in between.
    EXPECT_EQ(queue.Push(BufferLevel(60), 10), QueueOutcome::Coalesced) << "adds nothing";
    auto overflow = [] {
        return Notification([](Element &d) { d.Add(Param::ReportBufferOverflowErrorEvent); });
    };
    EXPECT_EQ(queue.Push(overflow(), 10), QueueOutcome::Queued) << "asks for the reports";
    EXPECT_EQ(queue.Push(overflow(), 10), QueueOutcome::Coalesced);
    EXPECT_EQ(queue.Push(BufferLevel(90), 10), QueueOutcome::Coalesced);
    EXPECT_EQ(queue.Push(BufferLevel(10), 10), QueueOutcome::Coalesced);
    // The four are the level of 60, the second overflow, and the levels of 90 and 10. Three
    // messages remain: the level of 50, the GPI event and the first overflow.
    EXPECT_EQ(queue.Counters().coalescedNotifications, 4u);

    // Messages leave in the order they came. The first is still a plain level notice, so the
    // overflow was not folded into it, where its request would have had to wait for nothing but a
    // flag.
    EXPECT_FALSE(queue.Pop().asksForReports);
    EXPECT_FALSE(queue.Pop().bufferOnly);
    QueuedMessage last = queue.Pop();
    EXPECT_TRUE(last.bufferOnly);
    EXPECT_TRUE(last.asksForReports);
    EXPECT_TRUE(queue.Empty());
    // Once taken, the next notice is queued on its own.
    EXPECT_EQ(queue.Push(BufferLevel(10), 10), QueueOutcome::Queued);
}

TEST(MessageQueueTest, ANoticeCarryingAnyOtherEventIsNeverMerged)
{
    MessageQueue queue;
    ASSERT_EQ(queue.Push(BufferLevel(80), 10), QueueOutcome::Queued);
    // The overflow alone would be a buffer notice; the GPI event beside it would be lost in a
    // merge.
    auto mixed = Notification([](Element &data) {
        data.Add(Param::ReportBufferOverflowErrorEvent);
        data.Add(Param::GPIEvent).Set(Field::GPIPortNumber, uint16_t{2}).Set(Field::GPIEvent, false);
    });
    EXPECT_FALSE(MessageQueue::IsBufferOnly(*mixed));
    EXPECT_EQ(queue.Push(std::move(mixed), 10), QueueOutcome::Queued);
    queue.Clear();
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(queue.Push(BufferLevel(80), 10), QueueOutcome::Queued) << "Clear forgets the waiting notice";
}

} // namespace
} // namespace rfidlink::llrp
