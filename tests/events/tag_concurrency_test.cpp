// The tag queue under threads: an application draining tags while another
// thread holds the reader, and a producer racing two fetching threads.
#include "events/event_manager.h"
#include "events/tag_memory_manager.h"

#include "events_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace rfidlink::events;

// Drives the tag queue and the event signals from several threads and checks that no queued tag is
// lost, doubled or leaked, and that a handle stays quiet once deregistered. Every tag carries a
// number in the first four bytes of its EPC: Produce copies it in and IdOf copies it out, so order
// and completeness can be checked on plain integers. The memory manager is built before the event
// manager that refers to it, so it is also destroyed after it.
uint32_t IdOf(const TAG_DATA &tag)
{
    uint32_t id;
    std::memcpy(&id, tag.epc, sizeof id);
    return id;
}

// The producing side, as the LLRP processing thread does it.
bool Produce(CTagMemoryManager &tags, CEventManager &events, uint32_t id)
{
    // Asked before allocating, so a refusal leaves no record to free. With one producer the queue
    // can only shrink between this check and the queueing, so the limit still holds.
    if (!events.HasRoomForTag())
        return false;
    TAG_DATA *tag = tags.AllocateTagMemory();
    if (tag == nullptr)
        return false;
    std::memcpy(tag->epc, &id, sizeof id);
    tag->epcLength = sizeof id;
    // From here on the record belongs to the queue: a fetching thread may copy and release it at
    // once, so it must not be touched again. The signal follows the queueing so that a woken
    // thread finds the tag.
    events.QueueTagData(tag);
    events.SignalEvent(TAG_READ_EVENT);
    return true;
}

TEST(TagConcurrencyTest, TagsDrainWhileAnotherThreadHoldsTheReader)
{
    // Below the default limit of 4096, so every Produce succeeds although nothing is fetched until
    // the producer is joined.
    constexpr uint32_t kTags = 500;
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    std::recursive_mutex readerLock; // stands for the reader lock of a long call
    std::promise<void> drained;
    std::promise<void> holding;

    // A long call: holds the reader until the application has drained.
    std::thread longCall([&] {
        std::lock_guard lock(readerLock);
        holding.set_value();
        drained.get_future().wait();
    });
    holding.get_future().wait();

    std::thread producer([&] {
        for (uint32_t id = 0; id < kTags; ++id)
            ASSERT_TRUE(Produce(tags, events, id));
    });
    producer.join();

    TAG_DATA *mine = tags.AllocateTagMemory();
    for (uint32_t id = 0; id < kTags; ++id) {
        ASSERT_EQ(events.GetTagData(mine), RFID_API_SUCCESS);
        ASSERT_EQ(IdOf(*mine), id);
    }
    EXPECT_EQ(events.GetTagData(mine), RFID_API_NO_TAGS_READ);
    // Fails because another thread owns the mutex; being recursive helps the owner alone. This
    // shows that the whole drain ran while the lock was held.
    EXPECT_FALSE(readerLock.try_lock());
    drained.set_value();
    longCall.join();
    // What is left is the caller's own record; the 500 queued ones were released as they were
    // delivered.
    EXPECT_EQ(tags.Count(), 1u);
}

// The producer queues its records one by one or, as a report does, a batch
// at a time (batch 1 is QueueTagData).
class TagRaceTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(TagRaceTest, HundredThousandTagsRaceTwoFetchersWithoutLossOrLeak)
{
    constexpr uint32_t kTags = 100000;
    const uint32_t batch = GetParam();
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    AppEvent tagRead;
    events.SetEventHandle(TAG_READ_EVENT, tagRead.handle());

    std::atomic<bool> produced{false};
    std::vector<uint32_t> queuedIds;
    std::vector<uint32_t> received[2];

    // Waits on the tag-read event between empty fetches; the time-out only
    // bounds the wait for the final signal.
    auto waitForTags = [&] {
        RFID_WaitForEvent(tagRead.handle(), 20);
        tagRead.reset();
    };

    auto singleFetcher = [&](std::vector<uint32_t> &out) {
        TAG_DATA *mine = tags.AllocateTagMemory();
        for (;;) {
            const RFID_STATUS status = events.GetTagData(mine);
            if (status == RFID_API_SUCCESS) {
                out.push_back(IdOf(*mine));
                continue;
            }
            ASSERT_EQ(status, RFID_API_NO_TAGS_READ);
            if (produced.load() && events.TagQueueSize() == 0)
                break;
            waitForTags();
        }
        tags.FreeTagMemory(mine);
    };
    // Alternates single fetches with bulk takes given back afterwards.
    auto mixedFetcher = [&](std::vector<uint32_t> &out) {
        TAG_DATA *mine = tags.AllocateTagMemory();
        TAG_DATA *bulk[16];
        for (bool single = true;; single = !single) {
            bool got = false;
            if (single) {
                got = events.GetTagData(mine) == RFID_API_SUCCESS;
                if (got)
                    out.push_back(IdOf(*mine));
            } else {
                uint32_t count = 0;
                ASSERT_EQ(events.GetReadTags(16, bulk, &count), RFID_API_SUCCESS);
                for (uint32_t i = 0; i < count; ++i)
                    out.push_back(IdOf(*bulk[i]));
                ASSERT_EQ(events.DeallocateTags(bulk, count), RFID_API_SUCCESS);
                got = count != 0;
            }
            if (got)
                continue;
            if (produced.load() && events.TagQueueSize() == 0)
                break;
            waitForTags();
        }
        tags.FreeTagMemory(mine);
    };

    std::thread first(singleFetcher, std::ref(received[0]));
    std::thread second(mixedFetcher, std::ref(received[1]));
    std::vector<TAG_DATA *> records;
    for (uint32_t id = 0; id < kTags;) {
        if (batch == 1) {
            if (Produce(tags, events, id))
                queuedIds.push_back(id);
            ++id;
            continue;
        }
        // A report: queued whole when there is room as it starts.
        records.clear();
        const bool room = events.HasRoomForTag();
        for (uint32_t i = 0; i < batch && id < kTags; ++i, ++id) {
            if (!room)
                continue;
            TAG_DATA *tag = tags.AllocateTagMemory();
            ASSERT_NE(tag, nullptr);
            std::memcpy(tag->epc, &id, sizeof id);
            tag->epcLength = sizeof id;
            records.push_back(tag);
            queuedIds.push_back(id);
        }
        events.QueueTagBatch(records);
        events.SignalEvent(TAG_READ_EVENT);
    }
    produced.store(true);
    RFID_SetEvent(tagRead.handle());
    first.join();
    second.join();

    // Each fetcher saw its tags in queue order; together they saw every
    // queued tag exactly once.
    std::vector<uint32_t> all;
    for (const auto &ids : received) {
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, queuedIds);
    EXPECT_EQ(tags.Count(), 0u);
    EXPECT_EQ(events.TagQueueSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(OneByOneAndInBatches, TagRaceTest, ::testing::Values(1u, 100u));

TEST(EventSignalConcurrencyTest, AHandleIsNeverSetAfterItsDeregistrationReturned)
{
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    AppEvent event;
    events.SetEventHandle(ANTENNA_EVENT, event.handle());

    std::atomic<bool> stop{false};
    std::atomic<uint64_t> signals{0};
    std::thread session([&] {
        while (!stop.load()) {
            events.SignalEvent(ANTENNA_EVENT);
            signals.fetch_add(1);
        }
    });
    // Makes sure the session thread is really signalling the registered handle before it is taken
    // away.
    while (signals.load() < 100)
        std::this_thread::yield();
    events.SetEventHandle(ANTENNA_EVENT, nullptr);
    // Clears what was set while the handle was registered, so a set event at the end can only come
    // from a signal after the deregistration returned.
    event.reset();
    // Many more signals after the deregistration returned: none may reach the handle.
    const uint64_t after = signals.load();
    while (signals.load() < after + 10000)
        std::this_thread::yield();
    stop.store(true);
    session.join();
    EXPECT_FALSE(event.signalled());
}

} // namespace
