// Tag records through the event manager: the path every tag takes from the
// LLRP session to RFID_GetReadTag or rfid_GetReadTags.
//
// Aims, printed beside the figures (records_per_second):
//  - one thread queueing and fetching in turn: at least 1,000,000;
//  - a producer thread racing a consumer thread, one record at a time: at
//    least 100,000 (a reader reports at most a few thousand tags per second
//    one by one);
//  - the same with the records of report-sized batches (100), as the
//    session queues them: at least 5,000,000, and as many with the consumer
//    taking them in bulk (256 at a time): the hand-over must not be what
//    holds back a reader's 5,000,000 tags per second of library time.
#include "events/event_manager.h"
#include "events/tag_memory_manager.h"
#include "print_aim.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using rfidlink::bench::PrintAim;
using rfidlink::events::CEventManager;
using rfidlink::events::CTagMemoryManager;

// The producer's share of a record: allocate and fill as a report would.
TAG_DATA *MakeOne(CTagMemoryManager &tags, uint32_t id)
{
    TAG_DATA *tag = tags.AllocateTagMemory();
    std::memcpy(tag->epc, &id, sizeof id);
    tag->epcLength = 12;
    tag->antennaId = 1;
    tag->peakRssi = -60;
    tag->accessOperation = ACCESS_OPERATION_NONE;
    tag->memoryBank = MEMORY_BANK_EPC;
    tag->tagEvent = TAG_EVENT_NONE;
    return tag;
}

// One report of `count` records, queued one by one (count 1) or as a batch;
// false when the queue had no room.
bool ProduceReport(CTagMemoryManager &tags, CEventManager &events, uint32_t id, uint32_t count)
{
    if (!events.HasRoomForTag())
        return false;
    if (count == 1) {
        events.QueueTagData(MakeOne(tags, id));
        return true;
    }
    TAG_DATA *records[128];
    for (uint32_t i = 0; i < count; ++i)
        records[i] = MakeOne(tags, id + i);
    events.QueueTagBatch(std::span<TAG_DATA *const>(records, count));
    return true;
}

// One thread queues a record and takes it again: the cost of both halves.
void BM_QueueThenFetchOnOneThread(benchmark::State &state)
{
    PrintAim("one thread: records_per_second >= 1,000,000");
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    TAG_DATA *mine = tags.AllocateTagMemory();
    uint32_t id = 0;
    for (auto _ : state) {
        ProduceReport(tags, events, id++, 1);
        benchmark::DoNotOptimize(events.GetTagData(mine));
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["aim_records_per_second"] = 1e6;
}
BENCHMARK(BM_QueueThenFetchOnOneThread);

// A producer thread and the consumer (the benchmark thread) at the same
// time, the producer holding back while the queue is full. Arguments: the
// records of a report, and whether the consumer takes them in bulk.
void BM_ProducerAndConsumerThreads(benchmark::State &state)
{
    PrintAim("two threads: records_per_second >= 100,000 one by one, >= 5,000,000 in reports of 100");
    constexpr uint32_t kRecords = 100000;
    const auto perReport = static_cast<uint32_t>(state.range(0));
    const bool bulk = state.range(1) != 0;
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    TAG_DATA *mine = tags.AllocateTagMemory();
    std::vector<TAG_DATA *> taken(256);
    uint64_t records = 0;
    for (auto _ : state) {
        std::thread producer([&] {
            for (uint32_t id = 0; id < kRecords;)
                if (ProduceReport(tags, events, id, perReport))
                    id += perReport;
                else
                    std::this_thread::yield();
        });
        for (uint32_t received = 0; received < kRecords;) {
            uint32_t count = 0;
            if (bulk) {
                events.GetReadTags(256, taken.data(), &count);
                events.DeallocateTags(taken.data(), count);
            } else if (events.GetTagData(mine) == RFID_API_SUCCESS) {
                count = 1;
            }
            if (count == 0)
                std::this_thread::yield();
            received += count;
        }
        producer.join();
        records += kRecords;
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["aim_records_per_second"] = perReport == 1 ? 1e5 : 5e6;
}
BENCHMARK(BM_ProducerAndConsumerThreads)
    ->ArgNames({"per_report", "bulk"})
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
