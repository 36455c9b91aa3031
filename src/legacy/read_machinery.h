// The per-handle machinery of tag reading: the entry lists, the read and
// filter threads and their command block, the tag filters. The threads run
// from the reader's opening to its closing, which ends and joins them.
//
// One lock (the list lock) guards the lists, the command and reply queues
// and the run and exit state, and one condition variable tells every waiter
// of a change; `interrupt` is the current-API event the read thread's
// collect loop waits on beside the reader's events, set whenever a read in
// progress must end (reads stopped or paused, a command waiting, the end).
#pragma once

#include "legacy/named_event.h"
#include "legacy/tag_filters.h"

#include <rfidlink/legacy.h>
#include <rfidlink/rfidlink.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rfidlink::legacy {

// The seven inventory parameters (method, outer and inner loop counts, outer
// loop wakes, loop post wakes, hop flag, sleeps).
using InventoryParams = std::array<uint8_t, RFID_INVENTORY_PARAM_COUNT>;

// Entries a list of the machinery holds at most: beyond it the reads of a
// continuous reading that nobody collects are dropped (and counted as
// dropped tags) instead of filling the memory.
inline constexpr std::size_t kMaxListedEntries = 10000;

struct ReadMachinery {
    ReadMachinery();
    ~ReadMachinery();
    ReadMachinery(const ReadMachinery &) = delete;
    ReadMachinery &operator=(const ReadMachinery &) = delete;

    // Under `lock`.
    std::mutex lock; // the list lock
    std::condition_variable changed;
    std::deque<TAG_ENTRY> allTags;        // raw entries of reads
    std::deque<TAG_ENTRY> filtered;       // entries that passed, for the application
    std::deque<TAG_ENTRY> readAfterWrite; // error entries set aside by an on-demand read
    uint32_t inFlight = 0;                // entries the filter thread moves between lists
    std::deque<int32_t> commands;
    std::deque<uint32_t> replies;
    bool run = false;        // reads are to be made
    bool running = false;    // the read state: continuous reading started
    bool exit = false;       // the read thread is to end
    bool filterExit = false; // the filter thread is to end
    bool threadEnded = true; // no read thread takes commands
    uint32_t keptStatus = 0; // status of the last continuous read
    InventoryParams params{};
    uint32_t carried10ms = 0; // read time below 10 ms not yet counted

    RFID_EVENT_HANDLE interrupt = nullptr; // manual-reset

    std::mutex commandLock; // one command at a time
    TagFilters filters;

    // The named read event and the name it was opened with (application threads, under the handle lock,
    // and the filter thread: guarded by eventLock).
    std::mutex eventLock;
    std::unique_ptr<NamedEvent> readEvent;
    std::wstring readEventName;

    std::thread readThread;
    std::thread filterThread;
    // Set by the filter thread for itself while it runs: calls made from a
    // filter's callback are told apart by it.
    std::atomic<std::thread::id> filterThreadId{};
};

} // namespace rfidlink::legacy
