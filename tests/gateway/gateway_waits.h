// Waiting on conditions the gateway's threads make true, with a generous
// limit instead of a fixed pause, and the EPCs of an emulated tag population.
#pragma once

#include "sim/tag_population.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::gateway::testing {

constexpr std::chrono::seconds kPatience{20};

// Something the test waits on: changed under its lock, waited on with a predicate.
class Waitable {
public:
    template <class Change> void Update(Change &&change)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            change();
        }
        m_changed.notify_all();
    }
    bool WaitFor(const std::function<bool()> &done, std::chrono::milliseconds limit = kPatience)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, limit, done);
    }
    template <class Reader> auto Read(Reader &&read)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return read();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Polls `done` (state without a notification of its own) until it holds or
// the limit passes.
inline bool Eventually(const std::function<bool()> &done, std::chrono::milliseconds limit = kPatience)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::set<std::string> EpcsOf(const std::vector<sim::Gen2Tag> &tags)
{
    std::set<std::string> epcs;
    for (const sim::Gen2Tag &tag : tags) {
        std::string hex;
        for (const uint16_t word : tag.Epc()) {
            char part[5];
            std::snprintf(part, sizeof part, "%04x", word);
            hex += part;
        }
        epcs.insert(hex);
    }
    return epcs;
}

} // namespace rfidlink::gateway::testing
