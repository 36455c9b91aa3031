// The filter thread of a legacy handle (see the header).
#include "legacy/filter_thread.h"

#include "legacy/read_control.h"
#include "legacy/statistics.h"
#include "legacy/tag_records.h"

#include <thread>

namespace rfidlink::legacy {
namespace {

// Takes raw tag entries one at a time from the handle's incoming list, counts and filters them,
// publishes those that pass in the shared tag block and queues them for the application. The lists
// and flags in ReadMachinery are handled under its lock, which is let go while an entry is being
// filtered and while the read event is set.
constexpr uint32_t kMonitorWaitMs = 500;

void AddToSharedTags(ReaderContext &context, const TAG_ENTRY &entry)
{
    TAG_ID id{};
    // The conversion comes first, so an entry without a usable id never takes the monitor lock.
    // When the lock is not had within 500 ms the entry is missing from the shared list only; the
    // application still gets it.
    if (!TagIdFromEntry(entry, id) || !context.shared->LockMonitor(kMonitorWaitMs))
        return;
    TAG_LIST &tags = context.shared->Tags();
    tags.capacity = RFID_TAG_LIST_DEFAULT_CAPACITY;
    AddToList(tags, id);
    context.shared->UnlockMonitor();
}

// Passes one entry taken from the "All Tags List": false when it is dropped.
bool FilterEntry(ReaderContext &context, ReadMachinery &machinery, TAG_ENTRY &entry)
{
    // Entries already marked 255 go straight through, neither counted, filtered nor published.
    if (entry.flags == 255)
        return true;
    // The type is about to index the per-type counters, so one beyond the array is marked 255 and
    // passed on instead.
    if (entry.tagType >= std::size(RFID_STATS_BLOCK{}.tagTypeReadTotal)) {
        entry.flags = 255;
        return true;
    }
    // Counting precedes the filters, so the totals include entries the filters then drop.
    CountTagTypeRead(*context.shared, entry.tagType);
    CountStat(*context.shared, &RFID_STATS_BLOCK::totalReads);
    if (!machinery.filters.Passes(entry))
        return false;
    AddToSharedTags(context, entry);
    return true;
}

} // namespace

void FilterThread(ReaderContext &context, ReadMachinery &machinery)
{
    machinery.filterThreadId = std::this_thread::get_id();
    struct Ended {
        ReadMachinery &machinery;
        ~Ended() { machinery.filterThreadId = std::thread::id(); }
    } ended{machinery};
    std::unique_lock lock(machinery.lock);
    for (;;) {
        machinery.changed.wait(lock, [&] { return machinery.filterExit || !machinery.allTags.empty(); });
        // Exit wins over waiting work: entries still in allTags are left there.
        if (machinery.filterExit)
            return;
        TAG_ENTRY entry = machinery.allTags.front();
        machinery.allTags.pop_front();
        // While unlocked, the entry is in neither list; this count is the only sign that it
        // exists.
        ++machinery.inFlight;
        // Filtering may wait for the monitor lock, and others need the lists meanwhile.
        lock.unlock();
        const bool keep = FilterEntry(context, machinery, entry);
        lock.lock();
        if (keep) {
            // Nobody collects: the oldest entry makes room.
            if (machinery.filtered.size() >= kMaxListedEntries) {
                machinery.filtered.pop_front();
                CountStat(*context.shared, &RFID_STATS_BLOCK::droppedTags);
            }
            machinery.filtered.push_back(entry);
        }
        // Lowered only after the push and under the same lock, so nobody can see a count of 0 with
        // the entry still missing.
        --machinery.inFlight;
        // Copied while locked, since it is used after the waiters have been woken. A dropped entry
        // wakes them too, but sets no event.
        const bool continuous = machinery.running;
        machinery.changed.notify_all();
        if (keep && continuous) {
            lock.unlock();
            SetReadEvent(context, machinery);
            lock.lock();
        }
    }
}

} // namespace rfidlink::legacy
