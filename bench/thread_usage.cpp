// Thread roles, CPU time and the library's thread count from /proc/self/task.
#include "thread_usage.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace rfidlink::bench {

namespace {

constexpr std::string_view kEmulatorName = "rfidlink-sim";
constexpr std::string_view kBenchPrefix = "bench-";

// Only the emulator's name must match in full; a helper needs just the prefix, and an unrecognised
// name, the main thread's included, falls to Library.
ThreadRole RoleOf(std::string_view name)
{
    if (name == kEmulatorName)
        return ThreadRole::Emulator;
    if (name.starts_with(kBenchPrefix))
        return ThreadRole::Bench;
    return ThreadRole::Library;
}

} // namespace

TaskTable ReadTasks()
{
    TaskTable tasks;
    const int self = static_cast<int>(getpid());
    std::error_code error;
    // With the error code passed in, a directory that cannot be opened gives an empty table
    // instead of an exception.
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        // A thread that ends while the list is read is left out.
        std::ifstream schedstat(task.path() / "schedstat");
        std::ifstream comm(task.path() / "comm");
        uint64_t ns = 0;
        std::string name;
        if (!(schedstat >> ns) || !std::getline(comm, name))
            continue;
        const int id = std::stoi(task.path().filename().string());
        // On Linux the main thread's task id equals the process id.
        tasks[id] = TaskUsage{ns, RoleOf(name), id == self};
    }
    return tasks;
}

CpuSplit CpuBetween(const TaskTable &before, const TaskTable &after)
{
    CpuSplit split;
    for (const auto &[id, usage] : after) {
        const auto earlier = before.find(id);
        // The minimum keeps the unsigned subtraction from wrapping when an id now belongs to a
        // younger thread: 5000 ns before and 2000 ns after counts as 0.
        const uint64_t from = earlier != before.end() ? std::min(earlier->second.cpuNs, usage.cpuNs) : 0;
        const double seconds = static_cast<double>(usage.cpuNs - from) * 1e-9;
        if (usage.role == ThreadRole::Library)
            split.librarySeconds += seconds;
        else if (usage.role == ThreadRole::Emulator)
            split.emulatorSeconds += seconds;
    }
    return split;
}

std::size_t LibraryThreads(const TaskTable &tasks)
{
    return static_cast<std::size_t>(std::count_if(tasks.begin(), tasks.end(), [](const auto &task) {
        return task.second.role == ThreadRole::Library && !task.second.main;
    }));
}

void NameBenchThread(const char *what)
{
    // Linux allows 16 bytes with the terminator, so after the six of the prefix nine characters of
    // `what` fit; snprintf cuts the rest, as pthread_setname_np would reject a longer name.
    char name[16];
    std::snprintf(name, sizeof name, "%.*s%s", static_cast<int>(kBenchPrefix.size()), kBenchPrefix.data(),
                  what);
    pthread_setname_np(pthread_self(), name);
}

// The first reading is taken before the sampling thread exists, so it cannot count that thread.
LibraryThreadPeak::LibraryThreadPeak(std::chrono::milliseconds every)
    : m_peak(LibraryThreads(ReadTasks())), m_thread(&LibraryThreadPeak::Sample, this, every)
{
}

LibraryThreadPeak::~LibraryThreadPeak()
{
    Stop();
}

// A second call, such as the destructor's after an explicit one, skips the join and just takes
// another reading.
std::size_t LibraryThreadPeak::Stop()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    const std::size_t last = LibraryThreads(ReadTasks());
    std::lock_guard lock(m_lock);
    m_peak = std::max(m_peak, last);
    return m_peak;
}

void LibraryThreadPeak::Sample(std::chrono::milliseconds every)
{
    NameBenchThread("census");
    std::unique_lock lock(m_lock);
    // A time-out with m_stopping still false yields a sample; a stop ends the loop without waiting
    // out the interval.
    while (!m_wake.wait_for(lock, every, [this] { return m_stopping; })) {
        // Unlocked during the slow reading so that Stop can set the flag; the next wait tests it
        // before sleeping, so a notification missed here does no harm.
        lock.unlock();
        const std::size_t now = LibraryThreads(ReadTasks());
        lock.lock();
        m_peak = std::max(m_peak, now);
    }
}

} // namespace rfidlink::bench
