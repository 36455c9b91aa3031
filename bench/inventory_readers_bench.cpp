// Inventory end to end, many readers: one emulator process side (a
// ReaderFleet, its readers served by a few shared loops) streams stamped
// tags to as many library handles, and one application thread waits on all
// their tag-read events and drains whichever reader was signalled.
//
// Aims, printed beside the figures, for readers at 2,000 tags per second
// each, 10 tags per report:
//  - library_cores under 0.25 with 64 readers, under 1 (aim 0.5) with 256;
//  - library_threads_peak at most 16 whatever the reader count;
//  - tags_lost 0.
//
// Library time and threads as thread_usage.h says: the threads counted are
// every one but the emulator's ("rfidlink-sim"), the benchmark's helpers
// ("bench-*") and the main thread, which is the application's draining one;
// the peak is sampled from the moment every reader streams to the end of the
// measured stretch. Every tag ID carries its number in its reader's stream,
// from 0, so after the inventories are stopped and the queues drained, the
// numbers up to each reader's highest one that never arrived are tags lost;
// what the emulator sent after a reader's last delivered tag cannot be told
// from here.
#include "e2e_reader.h"
#include "print_aim.h"
#include "sim/reader_fleet.h"
#include "sim/tag_population.h"
#include "thread_usage.h"

#include <benchmark/benchmark.h>

#include <rfidlink/rfidlink.h>

#include <sys/epoll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace rfidlink;
using bench::PrintAim;
using bench::ReaderClient;
using bench::StreamTally;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kTagsPerSecond = 2000;
constexpr uint32_t kTagsPerReport = 10;
// As many serving loops as the emulator's own benchmark shows are enough.
constexpr std::size_t kEmulatorThreads = 4;
constexpr int kEventsPerWait = 256;

// The readers' tag-read events waited on at once by their descriptors in one
// epoll set (a multiple wait takes 64 events at most, and favours the first).
class EventPump {
public:
    explicit EventPump(std::vector<std::unique_ptr<ReaderClient>> &readers)
        : m_readers(readers), m_epoll(epoll_create1(EPOLL_CLOEXEC))
    {
        for (std::size_t i = 0; i < readers.size(); ++i) {
            epoll_event watch{};
            watch.events = EPOLLIN;
            watch.data.u64 = i;
            const int fd = RFID_GetEventFd(readers[i]->Event());
            if (m_epoll < 0 || fd < 0 || epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &watch) != 0)
                m_ok = false;
        }
    }
    ~EventPump()
    {
        if (m_epoll >= 0)
            close(m_epoll);
    }
    EventPump(const EventPump &) = delete;
    EventPump &operator=(const EventPump &) = delete;

    bool Ok() const { return m_ok && m_epoll >= 0; }

    // Waits up to a tenth of a second and drains every reader signalled,
    // handing take(reader, tag) each tag; the tags taken.
    template <class Take> uint64_t Once(Take &&take)
    {
        epoll_event ready[kEventsPerWait];
        const int n = epoll_wait(m_epoll, ready, kEventsPerWait, 100);
        uint64_t taken = 0;
        for (int k = 0; k < n; ++k) {
            const auto i = static_cast<std::size_t>(ready[k].data.u64);
            // Polling leaves the event set: clear it before draining, so a
            // tag queued from here on sets it again.
            RFID_ResetEvent(m_readers[i]->Event());
            taken += m_readers[i]->Drain([&](const TAG_DATA &tag) { take(i, tag); });
        }
        return taken;
    }
    // Once until `until` passes.
    template <class Take> void Until(Clock::time_point until, Take &&take)
    {
        while (Clock::now() < until)
            Once(take);
    }
    // Once while `control` runs on a thread of its own; false when it failed.
    template <class Take> bool During(const std::function<bool()> &control, Take &&take)
    {
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread helper([&] {
            bench::NameBenchThread("control");
            ok = control();
            done = true;
        });
        while (!done)
            Once(take);
        helper.join();
        return ok;
    }
    // Once until no tag came for a while (the streams are stopped).
    template <class Take> void UntilQuiet(Take &&take)
    {
        for (auto quietSince = Clock::now(); Clock::now() - quietSince < 300ms;)
            if (Once(take) != 0)
                quietSince = Clock::now();
    }

private:
    std::vector<std::unique_ptr<ReaderClient>> &m_readers;
    int m_epoll = -1;
    bool m_ok = true;
};

void BM_ManyReaders(benchmark::State &state)
{
    PrintAim("readers at 2,000 tags/s each, 10 tags per report: library_cores < 0.25 with 64 readers, < 1 "
             "(limit_library_cores) with 256, aim 0.5; library_threads_peak <= 16; tags_lost == 0");
    const auto count = static_cast<std::size_t>(state.range(0));
    sim::ReaderFleet fleet(count, {}, kEmulatorThreads);
    for (std::size_t i = 0; i < count; ++i) {
        fleet[i].Tags().Set(sim::TagPopulation::Generate(64, 4));
        fleet[i].SetThroughput(kTagsPerReport, kTagsPerSecond, true);
    }
    std::string error;
    if (!fleet.Start(&error)) {
        state.SkipWithError(("emulator: " + error).c_str());
        return;
    }
    std::vector<std::unique_ptr<ReaderClient>> readers;
    for (const uint16_t port : fleet.Ports()) {
        readers.push_back(std::make_unique<ReaderClient>(port));
        if (!readers.back()->Ok()) {
            state.SkipWithError("connect failed");
            return;
        }
    }
    EventPump pump(readers);
    if (!pump.Ok()) {
        state.SkipWithError("cannot wait on the readers' events");
        return;
    }
    std::vector<StreamTally> tallies(count);
    for (StreamTally &t : tallies)
        t.latencyNs.reserve(kTagsPerSecond * 6); // the measured stretch's, with room
    bool timed = false;
    auto take = [&](std::size_t i, const TAG_DATA &tag) { tallies[i].Take(tag, timed); };
    // Every reader from its stream's first tag: the inventories are started
    // (and later stopped) one by one on a helper while this thread drains.
    auto startAll = [&] {
        bool ok = true;
        for (auto &reader : readers)
            ok = reader->StartInventory() && ok;
        return ok;
    };
    auto stopAll = [&] {
        for (auto &reader : readers)
            reader->StopInventory();
        return true;
    };
    if (!pump.During(startAll, take)) {
        state.SkipWithError("inventory failed");
        return;
    }
    uint64_t windowTags = 0;
    double seconds = 0;
    std::size_t threadPeak = 0;
    bench::CpuSplit cpu;
    for (auto _ : state) {
        pump.Until(Clock::now() + 500ms, take);
        bench::LibraryThreadPeak peak;
        const bench::TaskTable before = bench::ReadTasks();
        uint64_t tagsBefore = 0;
        for (const StreamTally &t : tallies)
            tagsBefore += t.tags;
        timed = true;
        const auto start = Clock::now();
        pump.Until(start + 5s, take);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const bench::TaskTable after = bench::ReadTasks();
        timed = false;
        cpu = bench::CpuBetween(before, after);
        threadPeak = std::max(peak.Stop(), bench::LibraryThreads(after));
        for (const StreamTally &t : tallies)
            windowTags += t.tags;
        windowTags -= tagsBefore;
    }
    pump.During(stopAll, take);
    pump.UntilQuiet(take);
    StreamTally all;
    uint64_t lost = 0;
    for (const StreamTally &t : tallies) {
        all.Add(t);
        lost += t.Lost();
    }
    state.counters["readers"] = static_cast<double>(count);
    state.counters["tags_per_second"] = static_cast<double>(windowTags) / seconds;
    state.counters["aim_tags_per_second"] = static_cast<double>(count * kTagsPerSecond);
    state.counters["library_cores"] = cpu.librarySeconds / seconds;
    // 64 readers: under a quarter of a core; more (256): under one, aiming at half.
    state.counters["aim_library_cores"] = count <= 64 ? 0.25 : 0.5;
    if (count > 64)
        state.counters["limit_library_cores"] = 1;
    state.counters["emulator_cores"] = cpu.emulatorSeconds / seconds;
    state.counters["library_threads_peak"] = static_cast<double>(threadPeak);
    state.counters["aim_library_threads_peak"] = 16;
    state.counters["tags_sent_up_to_last_delivered"] = static_cast<double>(all.streamed);
    state.counters["tags_delivered"] = static_cast<double>(all.tags);
    state.counters["tags_lost"] = static_cast<double>(lost);
    state.counters["aim_tags_lost"] = 0;
    state.counters["p50_us"] = all.PercentileUs(0.50);
    state.counters["p99_us"] = all.PercentileUs(0.99);
}
BENCHMARK(BM_ManyReaders)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
