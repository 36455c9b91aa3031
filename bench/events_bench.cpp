// Tag records through the event manager: QueueTagData -> GetTagData, the path
// every tag takes from the LLRP processing thread to RFID_GetReadTag.
//
// Aim: at least 1,000,000 records per second when one thread queues and
// fetches in turn, and at least 100,000 per second with a producer thread
// racing a consumer thread (a reader reports at most a few thousand tags per
// second, so the queue never limits it). Each benchmark prints
// records_per_second.
#include "events/event_manager.h"
#include "events/tag_memory_manager.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

using rfidlink::events::CEventManager;
using rfidlink::events::CTagMemoryManager;

// The producer's share of a record: allocate, fill as a report would, queue.
bool ProduceOne(CTagMemoryManager &tags, CEventManager &events, uint32_t id)
{
    if (!events.HasRoomForTag())
        return false;
    TAG_DATA *tag = tags.AllocateTagMemory();
    std::memcpy(tag->epc, &id, sizeof id);
    tag->epcLength = 12;
    tag->antennaId = 1;
    tag->peakRssi = -60;
    tag->accessOperation = ACCESS_OPERATION_NONE;
    tag->memoryBank = MEMORY_BANK_EPC;
    tag->tagEvent = TAG_EVENT_NONE;
    events.QueueTagData(tag);
    return true;
}

// One thread queues a record and takes it again: the cost of both halves.
void BM_QueueThenFetchOnOneThread(benchmark::State &state)
{
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    TAG_DATA *mine = tags.AllocateTagMemory();
    uint32_t id = 0;
    for (auto _ : state) {
        ProduceOne(tags, events, id++);
        benchmark::DoNotOptimize(events.GetTagData(mine));
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueueThenFetchOnOneThread);

// A producer thread and the consumer (the benchmark thread) at the same
// time, the producer holding back while the queue is full.
void BM_ProducerAndConsumerThreads(benchmark::State &state)
{
    constexpr uint32_t kBatch = 100000;
    CTagMemoryManager tags(nullptr);
    std::atomic<bool> wide{true};
    CEventManager events(tags, nullptr, wide);
    TAG_DATA *mine = tags.AllocateTagMemory();
    uint64_t records = 0;
    for (auto _ : state) {
        std::thread producer([&] {
            for (uint32_t id = 0; id < kBatch;)
                if (ProduceOne(tags, events, id))
                    ++id;
                else
                    std::this_thread::yield();
        });
        for (uint32_t received = 0; received < kBatch;)
            if (events.GetTagData(mine) == RFID_API_SUCCESS)
                ++received;
            else
                std::this_thread::yield();
        producer.join();
        records += kBatch;
    }
    state.counters["records_per_second"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProducerAndConsumerThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
