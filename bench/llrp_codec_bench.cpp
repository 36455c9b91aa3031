// Cost of decoding and encoding an RO_ACCESS_REPORT of 100 TagReportData
// (EPC-96, AntennaID, PeakRSSI, first and last seen UTC, TagSeenCount), the
// report the reader sends at full read rate.
//
// Aim: at most 100 ns and at most one heap allocation per TagReportData for
// decoding, and the same for encoding, on one core. Each benchmark prints
// ns_per_tag and allocs_per_tag; allocations are counted by replacing the
// global operator new of this program.
#include "llrp/codec/codec.h"

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_allocations{0};
} // namespace

// The replaced operators pair malloc with free themselves; GCC cannot see that
// through the replacement and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace rfidlink::llrp;

constexpr int kTags = 100;

Message BuildReport()
{
    Message report(Msg::RO_ACCESS_REPORT, 9);
    std::array<uint8_t, 12> epc{0x30, 0x08, 0x33, 0xB2, 0xDD, 0xD9, 0x01, 0x40, 0x00, 0x00, 0x00, 0x00};
    for (int i = 0; i < kTags; ++i) {
        epc[11] = static_cast<uint8_t>(i);
        Element &tag = report.Add(Param::TagReportData);
        tag.Add(Param::EPC_96).SetBytes(Field::EPC, epc);
        tag.Add(Param::AntennaID).Set(Field::AntennaID, static_cast<uint16_t>(1 + i % 4));
        tag.Add(Param::PeakRSSI).Set(Field::PeakRSSI, static_cast<int8_t>(-40 - i % 30));
        tag.Add(Param::FirstSeenTimestampUTC).Set(Field::Microseconds, uint64_t{1700000000000000} + i);
        tag.Add(Param::LastSeenTimestampUTC).Set(Field::Microseconds, uint64_t{1700000000500000} + i);
        tag.Add(Param::TagSeenCount).Set(Field::TagCount, static_cast<uint16_t>(1 + i % 7));
    }
    return report;
}

std::vector<uint8_t> EncodedReport()
{
    std::vector<uint8_t> bytes;
    if (!Encode(BuildReport(), bytes).ok())
        std::abort();
    return bytes;
}

// `aimed`: the figure has a goal (decoding and encoding a received report);
// the others are shown for comparison.
void Report(benchmark::State &state, uint64_t allocationsBefore, bool aimed = true)
{
    uint64_t allocations = g_allocations.load() - allocationsBefore;
    double tags = static_cast<double>(state.iterations()) * kTags;
    state.counters["ns_per_tag"] =
        benchmark::Counter(kTags, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
    state.counters["allocs_per_tag"] = static_cast<double>(allocations) / tags;
    state.SetItemsProcessed(state.iterations() * kTags);
    if (aimed)
        state.SetLabel("aim: ns_per_tag <= 100, allocs_per_tag <= 1");
}

// Each report decoded into a message of its own, as the receive loop queues
// them.
void BM_DecodeReport(benchmark::State &state)
{
    const std::vector<uint8_t> bytes = EncodedReport();
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        Message report;
        ErrorDetails error = Decode(bytes, report);
        benchmark::DoNotOptimize(error.code);
        benchmark::DoNotOptimize(report.FirstChild());
    }
    Report(state, before);
}
BENCHMARK(BM_DecodeReport);

// A message reused for every report: its memory is kept between decodes.
void BM_DecodeReportReused(benchmark::State &state)
{
    const std::vector<uint8_t> bytes = EncodedReport();
    Message report;
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        ErrorDetails error = Decode(bytes, report);
        benchmark::DoNotOptimize(error.code);
    }
    Report(state, before);
}
BENCHMARK(BM_DecodeReportReused);

// Decoding plus reading every tag as the report processing does.
void BM_DecodeAndReadReport(benchmark::State &state)
{
    const std::vector<uint8_t> bytes = EncodedReport();
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        Message report;
        if (!Decode(bytes, report).ok())
            std::abort();
        uint64_t sum = 0;
        for (const Element &tag : report.Children(Param::TagReportData)) {
            sum += tag.Child(Param::EPC_96)->Bytes(Field::EPC)[11];
            sum += tag.Child(Param::AntennaID)->Get<uint16_t>(Field::AntennaID);
            sum += static_cast<uint64_t>(tag.Child(Param::PeakRSSI)->Get<int8_t>(Field::PeakRSSI) + 128);
            sum += tag.Child(Param::LastSeenTimestampUTC)->Get<uint64_t>(Field::Microseconds);
            sum += tag.Child(Param::TagSeenCount)->Get<uint16_t>(Field::TagCount);
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, before, false);
}
BENCHMARK(BM_DecodeAndReadReport);

// Encoding a built report into a reused buffer.
void BM_EncodeReport(benchmark::State &state)
{
    const Message report = BuildReport();
    std::vector<uint8_t> bytes;
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        ErrorDetails error = Encode(report, bytes);
        benchmark::DoNotOptimize(error.code);
        benchmark::DoNotOptimize(bytes.data());
    }
    Report(state, before);
}
BENCHMARK(BM_EncodeReport);

// Building the report through the model and encoding it, as the emulator
// sends reports.
void BM_BuildAndEncodeReport(benchmark::State &state)
{
    std::vector<uint8_t> bytes;
    uint64_t before = g_allocations.load();
    for (auto _ : state) {
        Message report = BuildReport();
        ErrorDetails error = Encode(report, bytes);
        benchmark::DoNotOptimize(error.code);
    }
    Report(state, before, false);
}
BENCHMARK(BM_BuildAndEncodeReport);

} // namespace
