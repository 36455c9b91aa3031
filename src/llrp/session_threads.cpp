// The shared session threads: their counts from the settings and the one
// set of the process.
#include "llrp/session_threads.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace rfidlink::llrp {

namespace {
std::size_t Setting(const char *name, std::size_t fallback, std::size_t most)
{
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value == 0)
        return fallback;
    return std::min<std::size_t>(value, most);
}
} // namespace

SessionThreadCounts ConfiguredSessionThreads()
{
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    SessionThreadCounts counts;
    counts.reactors = Setting("RFIDLINK_IO_THREADS", std::clamp<std::size_t>(cores / 8, 1, 4), 8);
    counts.workers = Setting("RFIDLINK_WORKER_THREADS", std::min<std::size_t>(cores, 8), 64);
    return counts;
}

SessionThreads::SessionThreads(SessionThreadCounts counts) : m_workers(counts.workers)
{
    for (std::size_t i = 0; i < std::max<std::size_t>(counts.reactors, 1); ++i) {
        auto reactor = std::make_unique<platform::IoReactor>(m_timers);
        if (reactor->Ok())
            m_reactors.push_back(std::move(reactor));
    }
}

SessionThreads::~SessionThreads()
{
    for (auto &reactor : m_reactors)
        reactor->Stop();
    m_timers.Stop();
    m_workers.Stop();
}

platform::IoReactor *SessionThreads::NextReactor()
{
    if (m_reactors.empty())
        return nullptr;
    return m_reactors[m_next.fetch_add(1, std::memory_order_relaxed) % m_reactors.size()].get();
}

std::shared_ptr<SessionThreads> SessionThreads::Acquire()
{
    static std::mutex lock;
    static std::weak_ptr<SessionThreads> current;
    std::lock_guard held(lock);
    std::shared_ptr<SessionThreads> threads = current.lock();
    if (!threads) {
        threads = std::make_shared<SessionThreads>(ConfiguredSessionThreads());
        current = threads;
    }
    return threads;
}

} // namespace rfidlink::llrp
