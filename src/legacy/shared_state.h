// The system-wide blocks of the legacy layer in POSIX shared memory: the
// capability summary, the statistics and the latest tag list, and the
// monitor mutex that readers of whole blocks take. The mutex is
// process-shared and robust: a process that dies holding it leaves it to the
// next one, which makes it consistent again.
//
// Objects are named "/<prefix><Name>"; the prefix is "rfidlink." unless the
// environment variable RFIDLINK_SHM_PREFIX gives another (letters, digits,
// '.', '-' and '_', at most 64 characters), which lets test runs keep their
// objects apart. The objects are created by the first handle in the system
// and removed when the last attachment goes.
#pragma once

#include <rfidlink/legacy.h>

#include <cstdint>
#include <memory>
#include <string>

namespace rfidlink::legacy {

class SharedState {
public:
    // nullptr when the objects cannot be created or opened.
    static std::unique_ptr<SharedState> Attach();
    ~SharedState();
    SharedState(const SharedState &) = delete;
    SharedState &operator=(const SharedState &) = delete;

    // True when this attachment created the objects (the first in the system).
    bool Created() const { return m_created; }

    RFID_CAPS_BLOCK &Caps() { return *m_caps; }
    RFID_STATS_BLOCK &Stats() { return *m_stats; }
    TAG_LIST &Tags() { return *m_tags; }

    // The monitor mutex, waited for at most `timeoutMs`.
    bool LockMonitor(uint32_t timeoutMs);
    void UnlockMonitor();

    // Takes the system-wide open flag (0 to 1); false when already taken.
    bool TakeOpenFlag();
    void ClearOpenFlag();
    uint32_t OpenFlag();

    // The object name of `name` under the current prefix.
    static std::string ObjectName(const char *name);
    // Removes every object of the current prefix, named events included
    // (tests, after a crashed process).
    static void UnlinkAll();

    struct Control;

private:
    SharedState() = default;

    Control *m_control = nullptr;
    RFID_CAPS_BLOCK *m_caps = nullptr;
    RFID_STATS_BLOCK *m_stats = nullptr;
    TAG_LIST *m_tags = nullptr;
    bool m_created = false;
};

// Size of the system-wide tag block: a list of RFID_TAG_LIST_DEFAULT_CAPACITY entries.
inline constexpr std::size_t kTagBlockSize =
    offsetof(TAG_LIST, tags) + RFID_TAG_LIST_DEFAULT_CAPACITY * sizeof(TAG_ID);

} // namespace rfidlink::legacy
