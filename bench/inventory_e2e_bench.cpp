// Inventory end to end, one reader: the reader emulator in this process
// streams RO_ACCESS_REPORTs over loopback TCP and the library, reached
// through its public C API only, carries every tag to an application thread
// draining with RFID_GetReadTag. Beside it, the bare loop: the same stream
// read by a raw client and decoded with our codec, no session, which is what
// the library's path is held against. Many readers: inventory_readers_bench.cpp.
//
// Aims, printed beside the figures:
//  - one reader, one thread calling RFID_GetReadTag: at least 2,000,000 tags
//    per second of library core time with 100 tags per report, 1,000,000
//    with 10 (tags_per_library_core_second);
//  - one reader, rfid_GetReadTags in batches of 256: at least 5,000,000 tags
//    per second of library core time;
//  - the full path (100 tags per report, RFID_GetReadTag) costs at most twice
//    the bare loop per tag (full_cost_over_bare_loop);
//  - report-to-caller latency under 200 us at the 99th percentile at
//    100,000 tags per second;
//  - at most 64 bytes of heap per queued tag beyond the record itself (the
//    TAG_DATA and its two buffers).
//
// Library time is the CPU time of every thread of this process except the
// emulator's and the benchmark's helpers' (thread_usage.h), so it includes
// the application's draining thread. The bare loop's time is its own
// thread's. Latency runs from the moment the emulator made the report (a
// steady-clock stamp in each tag ID) to the tag's arrival at the caller.
// Heap is glibc's count of bytes in use (mallinfo2) before and after a known
// number of tags was queued and left undrained, chunk headers included.
#include "e2e_reader.h"
#include "llrp/codec/codec.h"
#include "print_aim.h"
#include "raw_llrp_reader.h"
#include "sim/reader_emulator.h"
#include "sim/tag_population.h"
#include "thread_usage.h"

#include <benchmark/benchmark.h>

#include <rfidlink/rfidlink.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace rfidlink;
using bench::CpuSplit;
using bench::PrintAim;
using bench::ReaderClient;
using bench::StreamTally;
using Clock = std::chrono::steady_clock;

constexpr auto kWarmUp = 300ms;
constexpr auto kMeasured = 3s;

// An emulated reader streaming stamped tags of a 64-tag field, started
// before the client that derives from it connects and stopped after it went.
struct StreamingEmulator {
    StreamingEmulator(uint32_t tagsPerReport, uint32_t tagsPerSecond, bool stamps)
    {
        emulator.Tags().Set(sim::TagPopulation::Generate(64, 4));
        emulator.SetThroughput(tagsPerReport, tagsPerSecond, stamps);
        std::string error;
        started = emulator.Start(&error);
        if (!started)
            std::fprintf(stderr, "emulator: %s\n", error.c_str());
    }
    uint16_t PortIfStarted() const { return started ? emulator.Port() : 0; }

    sim::ReaderEmulator emulator;
    bool started = false;
};

// That emulator and a library handle connected to it.
class ConnectedReader : private StreamingEmulator, public ReaderClient {
public:
    ConnectedReader(uint32_t tagsPerReport, uint32_t tagsPerSecond, bool stamps, uint32_t maxTagCount = 0)
        : StreamingEmulator(tagsPerReport, tagsPerSecond, stamps), ReaderClient(PortIfStarted(), maxTagCount)
    {
    }
    sim::ReaderEmulator &Emulator() { return emulator; }
};

// What one measured stretch of a stream gave.
struct ThroughputRun {
    StreamTally tally;
    double seconds = 0;
    CpuSplit cpu;
};

// One reader streaming as fast as the socket takes; the caller drains with
// `drain` (returns the tags it took, each handed to its argument) for a
// warm-up and then a measured stretch, and waits on the tag-read event
// whenever nothing was there.
template <class DrainAll> ThroughputRun RunThroughput(ConnectedReader &reader, DrainAll &&drain)
{
    ThroughputRun run;
    auto ignore = [](const TAG_DATA &) {};
    auto count = [&](const TAG_DATA &tag) { run.tally.Take(tag, false); };
    // Warm up: the stream flowing and the queues at their working size.
    const auto warm = Clock::now() + kWarmUp;
    while (Clock::now() < warm)
        if (drain(ignore) == 0)
            RFID_WaitForEvent(reader.Event(), 100);
    const bench::TaskTable before = bench::ReadTasks();
    const auto start = Clock::now();
    const auto end = start + kMeasured;
    while (Clock::now() < end)
        if (drain(count) == 0)
            RFID_WaitForEvent(reader.Event(), 100);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpu = bench::CpuBetween(before, bench::ReadTasks());
    reader.StopInventory();
    return run;
}

double TagsPerLibraryCoreSecond(const ThroughputRun &run)
{
    return run.cpu.librarySeconds > 0 ? static_cast<double>(run.tally.tags) / run.cpu.librarySeconds : 0;
}

template <class DrainAll>
void MeasureThroughput(benchmark::State &state, ConnectedReader &reader, double aim, DrainAll &&drain)
{
    ThroughputRun run;
    for (auto _ : state)
        run = RunThroughput(reader, drain);
    state.counters["tags_per_second"] = static_cast<double>(run.tally.tags) / run.seconds;
    state.counters["library_cores"] = run.cpu.librarySeconds / run.seconds;
    state.counters["emulator_cores"] = run.cpu.emulatorSeconds / run.seconds;
    state.counters["tags_per_library_core_second"] = TagsPerLibraryCoreSecond(run);
    state.counters["tags_missing"] = static_cast<double>(run.tally.missing);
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

// --- the bare loop ----------------------------------------------------------

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct BareLoopRun {
    StreamTally tally;
    uint64_t undecoded = 0; // frames the codec refused
    double seconds = 0;
    double cpuSeconds = 0;
    bool ok = false;
};

// The same stream as the full path's, taken by a raw client on this thread:
// every frame decoded into one reused Message and every tag's EPC read (its
// stamp checked), for a warm-up and then a measured stretch.
BareLoopRun RunBareLoop(uint32_t tagsPerReport)
{
    BareLoopRun run;
    StreamingEmulator stream(tagsPerReport, 0, true);
    bench::RawReader reader(stream.PortIfStarted());
    if (!stream.started || !reader.StartInventory())
        return run;
    llrp::Message message;
    bool counted = false;
    auto take = [&](std::span<const uint8_t> frame, const llrp::FrameHeader &) {
        if (!llrp::Decode(frame, message).ok()) {
            ++run.undecoded;
            return;
        }
        if (!counted || !message.Is(llrp::Msg::RO_ACCESS_REPORT))
            return;
        for (const llrp::Element &tag : message.Children(llrp::Param::TagReportData)) {
            const llrp::Element *epc = tag.Child(llrp::Param::EPC_96);
            if (epc == nullptr)
                epc = tag.Child(llrp::Param::EPCData);
            run.tally.Take(epc != nullptr ? epc->Bytes(llrp::Field::EPC) : std::span<const uint8_t>(), false);
        }
    };
    run.ok = reader.Read(Clock::now() + kWarmUp, take);
    counted = true;
    const double cpu0 = ThreadCpuSeconds();
    const auto start = Clock::now();
    run.ok = run.ok && reader.Read(start + kMeasured, take);
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.cpuSeconds = ThreadCpuSeconds() - cpu0;
    return run;
}

// The bare loop and then the full path (one thread calling RFID_GetReadTag)
// on the same stream, back to back, and what a tag costs on the full path
// against the bare loop.
void BM_BareLoopAgainstFullPath(benchmark::State &state)
{
    PrintAim("full path against the bare loop, 100 tags per report: full_cost_over_bare_loop <= 2");
    const auto tagsPerReport = static_cast<uint32_t>(state.range(0));
    BareLoopRun bare;
    ThroughputRun full;
    for (auto _ : state) {
        bare = RunBareLoop(tagsPerReport);
        if (!bare.ok) {
            state.SkipWithError("the bare loop's stream failed");
            return;
        }
        ConnectedReader reader(tagsPerReport, 0, true);
        if (!reader.Ok() || !reader.StartInventory()) {
            state.SkipWithError("connect or inventory failed");
            return;
        }
        full = RunThroughput(reader, [&](auto &&take) { return reader.Drain(take); });
    }
    const double bareRate = bare.cpuSeconds > 0 ? static_cast<double>(bare.tally.tags) / bare.cpuSeconds : 0;
    const double fullRate = TagsPerLibraryCoreSecond(full);
    state.counters["bare_tags_per_second"] = static_cast<double>(bare.tally.tags) / bare.seconds;
    state.counters["bare_tags_per_cpu_second"] = bareRate;
    state.counters["bare_tags_missing"] = static_cast<double>(bare.tally.missing);
    state.counters["bare_frames_undecoded"] = static_cast<double>(bare.undecoded);
    state.counters["full_tags_per_second"] = static_cast<double>(full.tally.tags) / full.seconds;
    state.counters["full_tags_per_library_core_second"] = fullRate;
    state.counters["full_tags_missing"] = static_cast<double>(full.tally.missing);
    // Cost per tag is the inverse of tags per CPU second.
    state.counters["full_cost_over_bare_loop"] = fullRate > 0 ? bareRate / fullRate : 0;
    state.counters["aim_full_cost_over_bare_loop"] = 2;
}
BENCHMARK(BM_BareLoopAgainstFullPath)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
