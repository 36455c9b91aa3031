// The emulator's report stream as a raw reader takes it: the emulator in
// this process streams RO_ACCESS_REPORTs (--throughput mode) over loopback
// TCP to a client that does the least an LLRP client can (one ADD_ROSPEC and
// ENABLE_ROSPEC, then frames found with the wire framing and the
// TagReportData of each counted, nothing decoded). Whatever the library
// benchmarks measure against the emulator, the emulator must not be what
// limits them.
//
// Aims, printed beside the figures:
//  - unpaced, 100 and 10 tags per report: at least 10,000,000 tags per second;
//  - stamped tags (each ID its number in the stream): none missing;
//  - paced: the rate asked for, within 5 %;
//  - 64 and 256 readers of one emulator at 2,000 tags/s each (10 tags per
//    report), one raw reader taking all their streams: every tag, on the
//    emulator's 4 serving threads.
//
// Emulator time is this process's CPU time less the reading thread's.
// With RFIDLINK_SIM_PORT set the reader connects to an rfidlink-sim program
// listening on that port of 127.0.0.1 instead (started with --throughput N);
// the emulator's CPU is then not known here.
#include "print_aim.h"
#include "raw_llrp_reader.h"
#include "sim/reader_emulator.h"
#include "sim/reader_fleet.h"
#include "sim/tag_population.h"

#include <benchmark/benchmark.h>

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "llrp/wire/frame.h"

namespace {

using namespace std::chrono_literals;
using namespace rfidlink;
using Clock = std::chrono::steady_clock;
using bench::PrintAim;
using bench::RawReader;

constexpr uint16_t kTagReportData = 240;
constexpr uint8_t kEpc96Tv = 0x80 | 13;

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

uint32_t ReadU32(const uint8_t *b)
{
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

// Tags of the stream, and the stamped ones that never came.
struct Tally {
    uint64_t tags = 0;
    uint64_t reports = 0;
    uint64_t missing = 0;
    bool started = false;
    uint32_t next = 0;

    void Take(std::span<const uint8_t> frame, const llrp::FrameHeader &header, bool stamped)
    {
        if (header.messageType != static_cast<uint16_t>(llrp::Msg::RO_ACCESS_REPORT))
            return;
        ++reports;
        for (std::size_t at = llrp::kFrameHeaderBytes; at + 4 <= frame.size();) {
            const uint8_t *p = frame.data() + at;
            if (p[0] & 0x80)
                break; // no TV parameters at this level
            const uint16_t type = static_cast<uint16_t>(((p[0] & 0x03) << 8) | p[1]);
            const std::size_t length = (std::size_t{p[2]} << 8) | p[3];
            if (length < 4)
                break;
            if (type == kTagReportData) {
                ++tags;
                if (stamped && length >= 4 + 13 && p[4] == kEpc96Tv)
                    Count(ReadU32(p + 5));
            }
            at += length;
        }
    }
    void Count(uint32_t sequence)
    {
        if (started && sequence != next)
            missing += static_cast<uint32_t>(sequence - next);
        started = true;
        next = sequence + 1;
    }
};

// The stream of one emulated reader, read for three seconds after a warm-up.
void RunStream(benchmark::State &state, uint32_t tagsPerReport, uint32_t tagsPerSecond, bool stamps)
{
    std::unique_ptr<sim::ReaderEmulator> emulator;
    uint16_t port = 0;
    if (const char *external = std::getenv("RFIDLINK_SIM_PORT")) {
        port = static_cast<uint16_t>(std::atoi(external));
    } else {
        emulator = std::make_unique<sim::ReaderEmulator>();
        emulator->Tags().Set(sim::TagPopulation::Generate(64, 4));
        emulator->SetThroughput(tagsPerReport, tagsPerSecond, stamps);
        std::string error;
        if (!emulator->Start(&error)) {
            state.SkipWithError(("emulator: " + error).c_str());
            return;
        }
        port = emulator->Port();
    }
    RawReader reader(port);
    if (!reader.StartInventory()) {
        state.SkipWithError("connect or handshake failed");
        return;
    }
    Tally tally;
    double seconds = 0, totalCpu = 0, readerCpu = 0;
    bool ok = true;
    for (auto _ : state) {
        ok = reader.Read(Clock::now() + 300ms, [](std::span<const uint8_t>, const llrp::FrameHeader &) {});
        const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double own0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = Clock::now();
        ok = ok &&
             reader.Read(start + 3s, [&](std::span<const uint8_t> frame, const llrp::FrameHeader &header) {
                 tally.Take(frame, header, stamps);
             });
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        readerCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - own0;
        totalCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    }
    if (!ok)
        state.SkipWithError("the stream ended or broke");
    state.counters["tags_per_second"] = static_cast<double>(tally.tags) / seconds;
    state.counters["reports_per_second"] = static_cast<double>(tally.reports) / seconds;
    state.counters["reader_cores"] = readerCpu / seconds;
    if (emulator)
        state.counters["emulator_cores"] = (totalCpu - readerCpu) / seconds;
    if (stamps)
        state.counters["tags_missing"] = static_cast<double>(tally.missing);
    if (tagsPerSecond != 0)
        state.counters["aim_tags_per_second"] = tagsPerSecond;
    else
        state.counters["aim_tags_per_second"] = 1e7;
}

void BM_RawStream(benchmark::State &state)
{
    PrintAim("unpaced stream to a raw reader: tags_per_second >= 10,000,000");
    RunStream(state, static_cast<uint32_t>(state.range(0)), 0, false);
}
BENCHMARK(BM_RawStream)->Arg(100)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stamped tags, as the end-to-end benchmark asks for them.
void BM_RawStreamStamped(benchmark::State &state)
{
    PrintAim("stamped stream: tags_per_second >= 10,000,000 with tags_missing == 0");
    RunStream(state, static_cast<uint32_t>(state.range(0)), 0, true);
}
BENCHMARK(BM_RawStreamStamped)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The paced stream keeps to its rate.
void BM_RawStreamPaced(benchmark::State &state)
{
    PrintAim("paced stream: tags_per_second within 5 % of aim_tags_per_second");
    RunStream(state, static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)), true);
}
BENCHMARK(BM_RawStreamPaced)
    ->Args({10, 100000})
    ->Args({100, 2000000})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Readers of one emulator at a reader's pace each, all read by one thread.
void BM_RawReaders(benchmark::State &state)
{
    PrintAim("readers x 2,000 tags/s: tags_per_second == aim_tags_per_second, tags_missing == 0, "
             "emulator_threads == 4");
    const auto readers = static_cast<std::size_t>(state.range(0));
    constexpr uint32_t kRate = 2000;
    constexpr std::size_t kThreads = 4;
    sim::ReaderFleet fleet(readers, {}, kThreads);
    for (std::size_t i = 0; i < readers; ++i) {
        fleet[i].Tags().Set(sim::TagPopulation::Generate(64, 4));
        fleet[i].SetThroughput(10, kRate, true);
    }
    std::string error;
    if (!fleet.Start(&error)) {
        state.SkipWithError(("emulator: " + error).c_str());
        return;
    }
    std::vector<std::unique_ptr<RawReader>> clients;
    std::vector<pollfd> polled;
    for (std::size_t i = 0; i < readers; ++i) {
        clients.push_back(std::make_unique<RawReader>(fleet[i].Port(), 64u << 10));
        if (!clients.back()->StartInventory()) {
            state.SkipWithError("connect or handshake failed");
            return;
        }
        polled.push_back(pollfd{clients.back()->Fd(), POLLIN, 0});
    }
    std::vector<Tally> tallies(readers);
    bool ok = true;
    auto pump = [&](Clock::duration length, bool counted) {
        const auto until = Clock::now() + length;
        while (ok && Clock::now() < until) {
            if (poll(polled.data(), polled.size(), 100) <= 0)
                continue;
            for (std::size_t i = 0; i < readers; ++i)
                if (polled[i].revents != 0)
                    ok = ok && clients[i]->ReadOnce(
                                   [&](std::span<const uint8_t> frame, const llrp::FrameHeader &header) {
                                       if (counted)
                                           tallies[i].Take(frame, header, true);
                                   });
        }
    };
    double seconds = 0, totalCpu = 0, readerCpu = 0;
    std::size_t threads = 0;
    for (auto _ : state) {
        pump(300ms, false);
        const double cpu0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double own0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = Clock::now();
        pump(3s, true);
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        readerCpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - own0;
        totalCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        for ([[maybe_unused]] const auto &task : std::filesystem::directory_iterator("/proc/self/task"))
            ++threads;
    }
    if (!ok)
        state.SkipWithError("a stream ended or broke");
    Tally all;
    for (const Tally &t : tallies) {
        all.tags += t.tags;
        all.missing += t.missing;
    }
    state.counters["tags_per_second"] = static_cast<double>(all.tags) / seconds;
    state.counters["aim_tags_per_second"] = static_cast<double>(readers * kRate);
    state.counters["tags_missing"] = static_cast<double>(all.missing);
    state.counters["emulator_cores"] = (totalCpu - readerCpu) / seconds;
    state.counters["reader_cores"] = readerCpu / seconds;
    state.counters["emulator_threads"] = static_cast<double>(threads - 1); // less the reading one
}
BENCHMARK(BM_RawReaders)->Arg(64)->Arg(256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
