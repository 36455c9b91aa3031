// Who in this process uses the CPU, and how many threads the library runs,
// read from /proc/self/task: the emulator's threads carry the name
// "rfidlink-sim", the benchmark's helpers a name starting "bench-" (see
// NameBenchThread), and every other thread counts as the library's, the
// application's draining thread (this process's main thread) included for
// CPU time. The library's thread count leaves out the main thread too: it
// is the application's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace rfidlink::bench {

enum class ThreadRole : uint8_t { Library, Emulator, Bench };

struct TaskUsage {
    uint64_t cpuNs = 0;
    ThreadRole role = ThreadRole::Library;
    bool main = false;
};

// Every thread of the process now, by task id.
using TaskTable = std::map<int, TaskUsage>;
TaskTable ReadTasks();

struct CpuSplit {
    double librarySeconds = 0;
    double emulatorSeconds = 0;
};

// CPU used between two readings; a thread born meanwhile counts from zero,
// one gone meanwhile is lost (the readings bracket the readers' running).
CpuSplit CpuBetween(const TaskTable &before, const TaskTable &after);

// The library's own threads in a reading: not the emulator's, not the
// benchmark's, not the main thread.
std::size_t LibraryThreads(const TaskTable &tasks);

// Names the calling thread "bench-<what>" (at most 15 characters in all).
void NameBenchThread(const char *what);

// The most library threads seen while it runs: a thread of its own
// ("bench-census") reads the task list every `every`.
class LibraryThreadPeak {
public:
    explicit LibraryThreadPeak(std::chrono::milliseconds every = std::chrono::milliseconds(50));
    ~LibraryThreadPeak();
    LibraryThreadPeak(const LibraryThreadPeak &) = delete;
    LibraryThreadPeak &operator=(const LibraryThreadPeak &) = delete;

    // Ends the sampling (taking a last reading) and gives the peak.
    std::size_t Stop();

private:
    void Sample(std::chrono::milliseconds every);

    std::mutex m_lock; // guards m_stopping and m_peak
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::size_t m_peak = 0;
    std::thread m_thread;
};

} // namespace rfidlink::bench
