// One reader of an inventory run, on a thread of its own: connects, sets
// the reader up, starts the inventory and hands each batch of tags to the
// sink until told to stop. It watches the library's disconnection event: a
// lost reader ends its part of the run with a failure, or with --reconnect
// is connected again after a capped, jittered back-off, the inventory
// started anew, and each step said on stderr.
#pragma once

#include "backoff.h"
#include "connected_reader.h"
#include "inventory_sink.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace rfidlink::tool {

struct InventoryPlan {
    ReaderAddress address;
    std::string name; // as the user wrote it; each record carries it
    ConnectOptions connect;
    std::vector<uint16_t> antennas; // empty: every antenna
    bool reconnect = false;
    BackoffSettings backoff;
    // Applies the user's settings once connected (again); 0 or an exit code.
    std::function<int(RFID_HANDLE32 handle, const std::string &name)> setup;
};

class InventoryReader {
public:
    InventoryReader(InventoryPlan plan, InventorySink &sink, const std::atomic<bool> &stop)
        : m_plan(std::move(plan)), m_sink(sink), m_stop(stop)
    {
    }
    ~InventoryReader() { Join(); }
    InventoryReader(const InventoryReader &) = delete;
    InventoryReader &operator=(const InventoryReader &) = delete;

    void Start();
    void Join();
    bool Done() const { return m_done.load(); }
    // The exit code of this reader's part: 0, or 1 after a failure.
    int Result() const { return m_result.load(); }

private:
    enum class Ending { Stopped, Lost, Failed };
    int Run();
    // One connection from connect to its end; `lostWhy` says how it was
    // lost, `connected` whether it came up, `again` that it is a reconnect.
    Ending Session(std::string &lostWhy, bool &connected, bool again);
    bool Pause(std::chrono::milliseconds pause) const;

    InventoryPlan m_plan;
    InventorySink &m_sink;
    const std::atomic<bool> &m_stop;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_result{0};
};

} // namespace rfidlink::tool
