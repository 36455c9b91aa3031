// Inventory end to end: the reader emulator in this process streams
// RO_ACCESS_REPORTs over loopback TCP and the library, reached through its
// public C API only, carries every tag to an application thread draining
// with RFID_GetReadTag.
//
// Aims, printed beside the figures:
//  - one reader, one thread calling RFID_GetReadTag: at least 2,000,000 tags
//    per second of library core time with 100 tags per report, 1,000,000
//    with 10 (tags_per_library_core_second);
//  - one reader, rfid_GetReadTags in batches of 256: at least 5,000,000 tags
//    per second of library core time;
//  - report-to-caller latency under 200 us at the 99th percentile at
//    100,000 tags per second;
//  - at most 64 bytes of heap per queued tag beyond the record itself (the
//    TAG_DATA and its two buffers);
//  - 64 readers at 2,000 tags per second each: under a quarter of one core of
//    library time.
//
// Library time is the CPU time of every thread of this process except the
// emulator's (named "rfidlink-sim"), read from /proc/self/task/*/schedstat,
// so it includes the application's draining thread. Latency runs from the
// moment the emulator made the report (a steady-clock stamp in each tag ID)
// to the tag's arrival at the caller. Heap is glibc's count of bytes in use
// (mallinfo2) before and after a known number of tags was queued and left
// undrained, chunk headers included.
#include "print_aim.h"
#include "sim/reader_emulator.h"
#include "sim/tag_population.h"

#include <benchmark/benchmark.h>

#include <rfidlink/rfidlink.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace rfidlink;
using bench::PrintAim;
using Clock = std::chrono::steady_clock;

// --- CPU time by thread role ------------------------------------------------

struct CpuSnapshot {
    std::map<std::string, uint64_t> byTask; // task id -> ns on CPU
    std::map<std::string, bool> isEmulator;
};

CpuSnapshot TakeCpuSnapshot()
{
    CpuSnapshot snapshot;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream schedstat(task.path() / "schedstat");
        std::ifstream comm(task.path() / "comm");
        uint64_t ns = 0;
        std::string name;
        if (!(schedstat >> ns) || !std::getline(comm, name))
            continue;
        const std::string id = task.path().filename().string();
        snapshot.byTask[id] = ns;
        snapshot.isEmulator[id] = name == "rfidlink-sim";
    }
    return snapshot;
}

struct CpuSplit {
    double librarySeconds = 0;
    double emulatorSeconds = 0;
};

// CPU used between two snapshots; a thread born meanwhile counts from zero.
CpuSplit CpuBetween(const CpuSnapshot &before, const CpuSnapshot &after)
{
    CpuSplit split;
    for (const auto &[id, ns] : after.byTask) {
        const auto earlier = before.byTask.find(id);
        const uint64_t used = ns - (earlier != before.byTask.end() ? std::min(earlier->second, ns) : 0);
        (after.isEmulator.at(id) ? split.emulatorSeconds : split.librarySeconds) +=
            static_cast<double>(used) * 1e-9;
    }
    return split;
}

// --- one reader ---------------------------------------------------------------

uint64_t NowNs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

// The stream number and making time the emulator put into a stamped tag ID.
struct Stamp {
    uint32_t sequence = 0;
    uint64_t madeNs = 0;
};

bool ReadStamp(const TAG_DATA &tag, Stamp &stamp)
{
    if (tag.epcLength < 12)
        return false;
    const uint8_t *b = tag.epc;
    stamp.sequence = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    stamp.madeNs = 0;
    for (int i = 4; i < 12; ++i)
        stamp.madeNs = (stamp.madeNs << 8) | b[i];
    return true;
}

// An emulated reader and a library handle connected to it, with a tag-read
// event registered and a record to receive tags into.
class ConnectedReader {
public:
    ConnectedReader(uint32_t tagsPerReport, uint32_t tagsPerSecond, bool stamps, uint32_t maxTagCount = 0)
    {
        m_reader.Tags().Set(sim::TagPopulation::Generate(64, 4));
        m_reader.SetThroughput(tagsPerReport, tagsPerSecond, stamps);
        std::string error;
        if (!m_reader.Start(&error)) {
            std::fprintf(stderr, "emulator: %s\n", error.c_str());
            return;
        }
        if (RFID_ConnectA(&m_handle, "127.0.0.1", m_reader.Port(), 0, nullptr) != RFID_API_SUCCESS) {
            m_handle = 0;
            return;
        }
        if (maxTagCount != 0) {
            TAG_STORAGE_SETTINGS settings{};
            RFID_GetTagStorageSettings(m_handle, &settings);
            settings.maxTagCount = maxTagCount;
            RFID_SetTagStorageSettings(m_handle, &settings);
        }
        m_event = RFID_CreateEvent(FALSE, FALSE);
        RFID_RegisterEventNotification(m_handle, TAG_READ_EVENT, m_event);
        m_tag = RFID_AllocateTag(m_handle);
    }
    ~ConnectedReader()
    {
        if (m_handle != 0) {
            RFID_StopInventory(m_handle);
            if (m_tag != nullptr)
                RFID_DeallocateTag(m_handle, m_tag);
            RFID_Disconnect(m_handle);
        }
        if (m_event != nullptr)
            RFID_CloseEvent(m_event);
        m_reader.Stop();
    }
    ConnectedReader(const ConnectedReader &) = delete;
    ConnectedReader &operator=(const ConnectedReader &) = delete;

    bool Ok() const { return m_handle != 0 && m_event != nullptr && m_tag != nullptr; }
    bool StartInventory()
    {
        return RFID_PerformInventory(m_handle, nullptr, nullptr, nullptr) == RFID_API_SUCCESS;
    }
    void StopInventory() { RFID_StopInventory(m_handle); }
    RFID_HANDLE32 Handle() const { return m_handle; }
    RFID_EVENT_HANDLE Event() const { return m_event; }
    TAG_DATA &Tag() { return *m_tag; }
    sim::ReaderEmulator &Emulator() { return m_reader; }

    // Every tag queued now, each handed to `take`; the number taken.
    template <class Take> uint64_t Drain(Take &&take)
    {
        uint64_t taken = 0;
        while (RFID_GetReadTag(m_handle, m_tag) == RFID_API_SUCCESS) {
            take(*m_tag);
            ++taken;
        }
        return taken;
    }
    // The same in bulk: the queued records themselves, `batch` at a time,
    // given back after `take` saw them.
    template <class Take> uint64_t DrainBulk(uint32_t batch, Take &&take)
    {
        std::vector<TAG_DATA *> records(batch);
        uint64_t taken = 0;
        for (;;) {
            uint32_t count = 0;
            if (rfid_GetReadTags(m_handle, batch, records.data(), &count) != RFID_API_SUCCESS || count == 0)
                return taken;
            for (uint32_t i = 0; i < count; ++i)
                take(*records[i]);
            rfid_DeallocateTags(m_handle, records.data(), count);
            taken += count;
            if (count < batch)
                return taken;
        }
    }

private:
    sim::ReaderEmulator m_reader;
    RFID_HANDLE32 m_handle = 0;
    RFID_EVENT_HANDLE m_event = nullptr;
    TAG_DATA *m_tag = nullptr;
};

// Tags seen, tags missing from the stream, and latencies.
struct StreamTally {
    uint64_t tags = 0;
    uint64_t missing = 0;
    bool started = false;
    uint32_t next = 0;
    std::vector<uint32_t> latencyNs;

    void Take(const TAG_DATA &tag, bool timed)
    {
        ++tags;
        Stamp stamp;
        if (!ReadStamp(tag, stamp))
            return;
        if (started && stamp.sequence != next)
            missing += static_cast<uint32_t>(stamp.sequence - next);
        started = true;
        next = stamp.sequence + 1;
        if (timed) {
            const uint64_t now = NowNs();
            latencyNs.push_back(static_cast<uint32_t>(std::min<uint64_t>(now - stamp.madeNs, UINT32_MAX)));
        }
    }
    double PercentileUs(double p)
    {
        if (latencyNs.empty())
            return 0;
        const auto at = static_cast<std::size_t>(p * static_cast<double>(latencyNs.size() - 1));
        std::nth_element(latencyNs.begin(), latencyNs.begin() + static_cast<std::ptrdiff_t>(at),
                         latencyNs.end());
        return latencyNs[at] * 1e-3;
    }
};

// One reader streaming as fast as the socket takes; the caller drains for a
// fixed time with `drain` (returns the tags it took, each handed to its
// argument) and waits on the tag-read event whenever nothing was there.
template <class DrainAll>
void MeasureThroughput(benchmark::State &state, ConnectedReader &reader, double aim, DrainAll &&drain)
{
    StreamTally tally;
    double seconds = 0;
    CpuSplit cpu;
    auto ignore = [](const TAG_DATA &) {};
    auto count = [&](const TAG_DATA &tag) { tally.Take(tag, false); };
    for (auto _ : state) {
        // Warm up: the stream flowing and the queues at their working size.
        const auto warm = Clock::now() + 300ms;
        while (Clock::now() < warm)
            if (drain(ignore) == 0)
                RFID_WaitForEvent(reader.Event(), 100);
        const CpuSnapshot before = TakeCpuSnapshot();
        const auto start = Clock::now();
        const auto end = start + 3s;
        while (Clock::now() < end)
            if (drain(count) == 0)
                RFID_WaitForEvent(reader.Event(), 100);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = CpuBetween(before, TakeCpuSnapshot());
    }
    reader.StopInventory();
    state.counters["tags_per_second"] = static_cast<double>(tally.tags) / seconds;
    state.counters["library_cores"] = cpu.librarySeconds / seconds;
    state.counters["emulator_cores"] = cpu.emulatorSeconds / seconds;
    state.counters["tags_per_library_core_second"] =
        cpu.librarySeconds > 0 ? static_cast<double>(tally.tags) / cpu.librarySeconds : 0;
    state.counters["tags_missing"] = static_cast<double>(tally.missing);
    state.counters["aim_tags_per_library_core_second"] = aim;
}

// One thread calling RFID_GetReadTag.
void BM_OneReaderThroughput(benchmark::State &state)
{
    PrintAim("one reader, RFID_GetReadTag: tags_per_library_core_second >= 2,000,000 with 100 tags per "
             "report, >= 1,000,000 with 10");
    const auto tagsPerReport = static_cast<uint32_t>(state.range(0));
    ConnectedReader reader(tagsPerReport, 0, true);
    if (!reader.Ok() || !reader.StartInventory()) {
        state.SkipWithError("connect or inventory failed");
        return;
    }
    MeasureThroughput(state, reader, tagsPerReport >= 100 ? 2e6 : 1e6,
                      [&](auto &&take) { return reader.Drain(take); });
}
BENCHMARK(BM_OneReaderThroughput)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One thread taking the queued records in bulk with rfid_GetReadTags, 256 at
// a time, 100 tags per report.
void BM_OneReaderBulkThroughput(benchmark::State &state)
{
    PrintAim("one reader, rfid_GetReadTags by 256: tags_per_library_core_second >= 5,000,000");
    const auto batch = static_cast<uint32_t>(state.range(0));
    ConnectedReader reader(100, 0, true);
    if (!reader.Ok() || !reader.StartInventory()) {
        state.SkipWithError("connect or inventory failed");
        return;
    }
    MeasureThroughput(state, reader, 5e6, [&](auto &&take) { return reader.DrainBulk(batch, take); });
}
BENCHMARK(BM_OneReaderBulkThroughput)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One reader paced below saturation, so that the sockets and queues are not
// full: the time from a report's making to each of its tags at the caller.
void BM_OneReaderLatency(benchmark::State &state)
{
    PrintAim("report-to-caller latency at 100,000 tags/s: p99_us < 200");
    const auto tagsPerReport = static_cast<uint32_t>(state.range(0));
    const auto tagsPerSecond = static_cast<uint32_t>(state.range(1));
    ConnectedReader reader(tagsPerReport, tagsPerSecond, true);
    if (!reader.Ok() || !reader.StartInventory()) {
        state.SkipWithError("connect or inventory failed");
        return;
    }
    StreamTally tally;
    tally.latencyNs.reserve(static_cast<std::size_t>(tagsPerSecond) * 4);
    for (auto _ : state) {
        const auto warm = Clock::now() + 300ms;
        while (Clock::now() < warm)
            if (reader.Drain([](const TAG_DATA &) {}) == 0)
                RFID_WaitForEvent(reader.Event(), 100);
        const auto end = Clock::now() + 3s;
        while (Clock::now() < end)
            if (reader.Drain([&](const TAG_DATA &tag) { tally.Take(tag, true); }) == 0)
                RFID_WaitForEvent(reader.Event(), 100);
    }
    reader.StopInventory();
    state.counters["tags"] = static_cast<double>(tally.tags);
    state.counters["tags_missing"] = static_cast<double>(tally.missing);
    state.counters["p50_us"] = tally.PercentileUs(0.50);
    state.counters["p99_us"] = tally.PercentileUs(0.99);
    state.counters["aim_p99_us"] = 200;
}
BENCHMARK(BM_OneReaderLatency)
    ->Args({1, 2000})
    ->Args({10, 100000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Heap held per queued tag: a known number of tags queued and left there.
void BM_HeapPerQueuedTag(benchmark::State &state)
{
    PrintAim("heap per queued tag beyond TAG_DATA and its two buffers: bytes_beyond_record <= 64");
    constexpr uint32_t kTags = 100000;
    constexpr uint32_t kPerReport = 100;
    // Normal inventory with no tags in the field: only the burst below arrives.
    sim::ReaderEmulator *emulator = nullptr;
    ConnectedReader reader(0, 0, false, kTags + 1000);
    if (!reader.Ok()) {
        state.SkipWithError("connect failed");
        return;
    }
    emulator = &reader.Emulator();
    emulator->Tags().Set({});
    TAG_STORAGE_SETTINGS settings{};
    RFID_GetTagStorageSettings(reader.Handle(), &settings);
    if (!reader.StartInventory()) {
        state.SkipWithError("inventory failed");
        return;
    }
    double perTag = 0;
    uint64_t drained = 0;
    for (auto _ : state) {
        std::this_thread::sleep_for(200ms);
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        emulator->SendReportBurst(kTags / kPerReport, kPerReport);
        // Queued when the heap stops changing (the burst is worked through).
        std::size_t now = mallinfo2().uordblks, last = 0;
        for (int still = 0; still < 5;) {
            std::this_thread::sleep_for(100ms);
            last = now;
            now = mallinfo2().uordblks;
            still = now == last ? still + 1 : 0;
        }
        drained = reader.Drain([](const TAG_DATA &) {});
        perTag = drained != 0 ? static_cast<double>(now - before) / static_cast<double>(drained) : 0;
    }
    reader.StopInventory();
    const double record = sizeof(TAG_DATA) + settings.maxSizeEPC + settings.maxSizeMemoryBank;
    state.counters["tags_queued"] = static_cast<double>(drained);
    state.counters["bytes_per_tag"] = perTag;
    state.counters["record_bytes"] = record;
    state.counters["bytes_beyond_record"] = perTag - record;
    state.counters["aim_bytes_beyond_record"] = 64;
}
BENCHMARK(BM_HeapPerQueuedTag)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- 64 readers -------------------------------------------------------------

// 64 readers at 2,000 tags per second each, one application thread waiting on
// all 64 tag-read events and draining whichever is signalled.
void BM_SixtyFourReaders(benchmark::State &state)
{
    PrintAim("64 readers at 2,000 tags/s each: library_cores < 0.25");
    constexpr std::size_t kReaders = 64;
    constexpr uint32_t kRate = 2000;
    const auto tagsPerReport = static_cast<uint32_t>(state.range(0));
    std::vector<std::unique_ptr<ConnectedReader>> readers;
    std::vector<RFID_EVENT_HANDLE> events;
    for (std::size_t i = 0; i < kReaders; ++i) {
        readers.push_back(std::make_unique<ConnectedReader>(tagsPerReport, kRate, true));
        if (!readers.back()->Ok() || !readers.back()->StartInventory()) {
            state.SkipWithError("connect or inventory failed");
            return;
        }
        events.push_back(readers.back()->Event());
    }
    std::vector<StreamTally> tallies(kReaders);
    double seconds = 0;
    CpuSplit cpu;
    auto pass = [&](Clock::duration length, bool counted) {
        const auto end = Clock::now() + length;
        while (Clock::now() < end) {
            const uint32_t woke =
                RFID_WaitForMultipleEvents(static_cast<uint32_t>(kReaders), events.data(), FALSE, 100);
            if (woke >= RFID_WAIT_OBJECT_0 + kReaders)
                continue;
            const std::size_t i = woke - RFID_WAIT_OBJECT_0;
            readers[i]->Drain([&](const TAG_DATA &tag) {
                if (counted)
                    tallies[i].Take(tag, true);
            });
        }
    };
    for (auto _ : state) {
        pass(500ms, false);
        const CpuSnapshot before = TakeCpuSnapshot();
        const auto start = Clock::now();
        pass(5s, true);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        cpu = CpuBetween(before, TakeCpuSnapshot());
    }
    StreamTally all;
    for (StreamTally &t : tallies) {
        all.tags += t.tags;
        all.missing += t.missing;
        all.latencyNs.insert(all.latencyNs.end(), t.latencyNs.begin(), t.latencyNs.end());
    }
    for (auto &reader : readers)
        reader->StopInventory();
    state.counters["tags_per_second"] = static_cast<double>(all.tags) / seconds;
    state.counters["tags_missing"] = static_cast<double>(all.missing);
    state.counters["library_cores"] = cpu.librarySeconds / seconds;
    state.counters["emulator_cores"] = cpu.emulatorSeconds / seconds;
    state.counters["p50_us"] = all.PercentileUs(0.50);
    state.counters["p99_us"] = all.PercentileUs(0.99);
    state.counters["aim_library_cores"] = 0.25;
}
BENCHMARK(BM_SixtyFourReaders)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
