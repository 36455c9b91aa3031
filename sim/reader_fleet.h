// Many emulated readers in one process, for tests and benchmarks: each a
// ReaderEmulator of its own (its tags, log, faults and client) on an
// ephemeral loopback port, all served by a few shared loops instead of a
// thread each.
//
//   sim::ReaderFleet fleet(64);                 // 64 readers, one loop per core
//   fleet[i].Tags().Set(...);  fleet[i].SetThroughput(10, 2000);
//   ASSERT_TRUE(fleet.Start());                 // ports known from here on
//   for (uint16_t port : fleet.Ports()) connect to 127.0.0.1:port ...
//
// Start raises the process's descriptor limit when hundreds of readers and
// their clients in the same process would not fit it. Stop (or destruction)
// stops every reader, then the loops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/reader_emulator.h"
#include "sim/serve_loop.h"

namespace rfidlink::sim {

class ReaderFleet {
public:
    // `threads` loops serve the readers (0: one per core), never more than
    // there are readers. Every reader gets the same options.
    explicit ReaderFleet(std::size_t readers, const EmulatorOptions &options = {}, std::size_t threads = 0);
    ~ReaderFleet();
    ReaderFleet(const ReaderFleet &) = delete;
    ReaderFleet &operator=(const ReaderFleet &) = delete;

    bool Start(std::string *error = nullptr);
    void Stop();

    std::size_t Size() const { return readers_.size(); }
    ReaderEmulator &operator[](std::size_t i) { return *readers_[i]; }
    std::vector<uint16_t> Ports() const;
    std::size_t Threads() const { return loops_.Size(); }

private:
    ServeLoops loops_;
    std::vector<std::unique_ptr<ReaderEmulator>> readers_;
};

} // namespace rfidlink::sim
