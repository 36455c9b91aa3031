// The inventory calls of the older function set: on-demand reads into the
// caller's list, collecting what continuous reading gathered, the
// system-wide tag block, and single tags.
#include "legacy/entry_frame.h"
#include "legacy/read_control.h"
#include "legacy/statistics.h"
#include "legacy/tag_records.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>

using namespace rfidlink::legacy;

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait for the lock on the shared tag block. When it runs out, RFID_GetTagList returns
// RFID_ENGINE_BUSY and leaves the caller's list as it was.
constexpr uint32_t kMonitorWaitMs = 500;
// Entry i names the capability that fills parameter i when the caller passes 0. The order must
// match the argument order of RFID_ReadTagInventoryParamList, or a default would land in the wrong
// parameter.
constexpr std::array<uint32_t, RFID_INVENTORY_PARAM_COUNT> kParamCaps{
    RFID_READCAP_METHOD,        RFID_READCAP_OUTLOOP,    RFID_READCAP_INLOOP, RFID_READCAP_OUTLOOPWAKES,
    RFID_READCAP_LOOPPOSTWAKES, RFID_READCAP_HOP_FLAG_1, RFID_READCAP_SLEEPS};

// A zero byte means "take the handle's capability", so a caller cannot ask for a literal 0 this
// way. Given {1, 5, 3, 1, 1, 0, 1}, only the sixth value comes from a capability,
// RFID_READCAP_HOP_FLAG_1. The cast keeps the low byte of a capability: 256 would become 0.
InventoryParams ResolveParams(ReaderContext &context, const uint8_t *given)
{
    InventoryParams params{};
    for (std::size_t i = 0; i < params.size(); ++i)
        params[i] = given[i] != 0 ? given[i] : static_cast<uint8_t>(context.caps.Value(kParamCaps[i]));
    return params;
}

// A snapshot: the lock is released on return, so the answer may be outdated at once. Code that
// goes on to touch the queues takes the lock again.
bool Running(ReadMachinery &machinery)
{
    std::lock_guard lock(machinery.lock);
    return machinery.running;
}

// The statistic counts units of 10 ms, and the remainder is carried to the next read so that many
// short reads still add up. With 7 ms carried and 26 ms elapsed, the total of 33 adds 3 units and
// carries 3 ms.
void CountReadTime(ReadMachinery &machinery, ReaderContext &context, Clock::time_point start)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const uint64_t total = machinery.carried10ms + static_cast<uint64_t>(elapsed.count());
    CountStat(*context.shared, &RFID_STATS_BLOCK::readTime10ms, static_cast<uint32_t>(total / 10));
    machinery.carried10ms = static_cast<uint32_t>(total % 10);
}

// The block is shared, hence the atomic access: increments of the sequence made through several
// handles are not lost. Calls that return before reading or collecting do not come here, so they
// leave both fields alone.
void FinishInventoryCall(ReaderContext &context, RFID_STATUS status)
{
    RFID_CAPS_BLOCK &caps = context.shared->Caps();
    std::atomic_ref<uint32_t>(caps.lastStatus).store(status, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(caps.commandSequence).fetch_add(1, std::memory_order_relaxed);
}

// What continuous reading gathered, into a classic list.
void CollectContinuous(ReaderContext &context, ReadMachinery &machinery, TAG_LIST &list)
{
    // The baseline for `added`, because a list that was not cleared already holds entries from
    // earlier calls.
    const uint32_t before = list.count;
    std::deque<TAG_ENTRY> setAside;
    bool emptied = false;
    {
        std::lock_guard lock(machinery.lock);
        while (!machinery.filtered.empty()) {
            // Copied before the pop, which ends the life of the front element.
            const TAG_ENTRY entry = machinery.filtered.front();
            machinery.filtered.pop_front();
            // Entries flagged 255 do not go through AddToList. They join those already waiting in
            // readAfterWrite and are appended after the ordinary tags below.
            if (entry.flags == 255) {
                machinery.readAfterWrite.push_back(entry);
                continue;
            }
            TAG_ID id{};
            if (TagIdFromEntry(entry, id) && !AddToList(list, id))
                break; // the list is full: this entry is lost
        }
        // Stays false when a full list ended the loop with entries still queued. The read event is
        // then not reset, so it can go on telling the application that more is waiting.
        emptied = machinery.filtered.empty();
        // Takes the whole queue and leaves an empty one behind, so the copying below needs no
        // lock.
        setAside.swap(machinery.readAfterWrite);
    }
    if (emptied)
        ResetReadEvent(context, machinery);
    list.added = list.count - before;
    const uint32_t capacity = EffectiveCapacity(list.capacity);
    TAG_ID *tags = list.tags;
    // Set-aside entries go into the slots after the counted ones and raise `added` but not
    // `count`. If count went from 4 to 6 and two entries were set aside, they land in tags[6] and
    // tags[7], leaving count at 6 and added at 4.
    uint32_t slot = list.count;
    for (const TAG_ENTRY &entry : setAside) {
        // What does not fit is dropped, since setAside ends with this call.
        if (slot >= capacity)
            break;
        TAG_ID id{};
        id.flags = entry.flags;
        id.antenna = entry.antenna;
        id.status = entry.status;
        tags[slot++] = id;
        ++list.added;
    }
}

// One on-demand read for either list type; `add` does the conversion and insertion that differ
// between them. The caller runs PrepareList first, so `added` is already 0 if this returns early.
template <typename List, typename Add>
RFID_STATUS ReadIntoList(ReaderContext &context, ReadMachinery &machinery, const InventoryParams &params,
                         List &list, Add add)
{
    // An event still set from before is used up instead of reading: the queue is emptied, the
    // event reset, and the call reports no tag. The next call then finds the event clear and
    // performs a read.
    if (ReadEventIsSet(context, machinery)) {
        {
            std::lock_guard lock(machinery.lock);
            machinery.filtered.clear();
        }
        ResetReadEvent(context, machinery);
        return RFID_NO_TAG_FOUND;
    }
    const uint32_t before = list.count;
    const bool eventAllTags = context.caps.Value(RFID_READCAP_EVENT_ALLTAGS) != 0;
    const Clock::time_point start = Clock::now();
    const RFID_STATUS status = ReadOnDemand(context, params, [&](const TAG_ENTRY &entry) {
        if (entry.flags == 255)
            return;
        // Comparing the count before and after shows whether `add` put in a new entry. One that
        // leaves the count as it was sets the event only if RFID_READCAP_EVENT_ALLTAGS is nonzero.
        const uint32_t count = list.count;
        add(list, entry);
        if (list.count != count || eventAllTags)
            SetReadEvent(context, machinery);
    });
    // Reached whatever status the read returned, so the time of a failed read counts too.
    CountReadTime(machinery, context, start);
    list.added = list.count - before;
    return status;
}

// Without `clear` the count and the entries stay, and the coming read adds to them. Clearing also
// writes tags[0], so the caller's list needs room for at least one entry.
void PrepareList(TAG_LIST &list, bool clear)
{
    list.added = 0;
    if (clear) {
        list.count = 0;
        list.totalReads = 0;
        list.newTags = 0;
        list.readDuration = 0;
        list.tags[0] = TAG_ID{};
    } else {
        list.newTags = 0;
    }
}

// Same contract as for the classic list, but the first slot gets BlankEntry() instead of a zeroed
// value.
void PrepareList(TAG_LIST_EX &list, bool clear)
{
    list.added = 0;
    if (clear) {
        list.count = 0;
        list.totalReads = 0;
        list.newTags = 0;
        list.reserved1[0] = 0;
        list.tags[0] = BlankEntry();
    } else {
        list.newTags = 0;
    }
}

// The radio switched on for one read when duty cycling leaves it off.
class RadioForRead {
public:
    // Acts only if the off-time capability is 0, the power state could be read and the radio is
    // off. m_switched records a successful switch-on, so the destructor leaves alone a radio that
    // was already on.
    explicit RadioForRead(ReaderContext &context) : m_context(context)
    {
        BOOLEAN on = 1;
        if (context.caps.Value(RFID_READCAP_DUTYCYCLE_OFFTIME_PCNT) == 0 &&
            RFID_GetRadioPowerState(context.reader, &on) == RFID_API_SUCCESS && on == 0)
            m_switched = RFID_SetRadioPowerState(context.reader, 1) == RFID_API_SUCCESS;
    }
    // Runs on each way out of the scope, exceptions included. The result is ignored, so the status
    // of the read stands.
    ~RadioForRead()
    {
        if (m_switched)
            RFID_SetRadioPowerState(m_context.reader, 0);
    }
    // A copy would switch the radio off a second time, possibly while the first object still needs
    // it.
    RadioForRead(const RadioForRead &) = delete;
    RadioForRead &operator=(const RadioForRead &) = delete;

private:
    ReaderContext &m_context;
    bool m_switched = false;
};

// The size must match the capacity exactly: for an effective capacity of 10 it is the offset of
// `tags` plus ten entries. The sum is made in 64 bits so that a huge capacity cannot wrap round to
// a small, matching size.
bool ExListHeaderValid(const TAG_LIST_EX &list)
{
    const uint64_t size =
        offsetof(TAG_LIST_EX, tags) + uint64_t{EffectiveCapacity(list.capacity)} * sizeof(TAG_ENTRY);
    return list.header.signature == RFID_LEGACY_SIGNATURE && list.header.reserved == 0 &&
           list.header.size == size;
}

} // namespace

// The other TAG_LIST inventory calls end up here. Arguments are checked before the handle, so a
// null list is reported as a parameter error even with a bad handle. The list is not touched until
// the reader is known to be open.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryArray(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear,
                                                    uint32_t paramCount, const uint8_t *pParams)
{
    if (pList == nullptr || paramCount != RFID_INVENTORY_PARAM_COUNT || pParams == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(
        hHandle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReaderContext &context = frame.context();
            ReadMachinery *machinery = Machinery(context);
            if (!context.readerOpen || machinery == nullptr)
                return RFID_PORT_OPEN_ERROR;
            const InventoryParams params = ResolveParams(context, pParams);
            PrepareList(*pList, clear != 0);
            RFID_STATUS status = RFID_SUCCESS;
            // While continuous reading runs, the call starts no read of its own. It hands over
            // what is queued and returns success even if that is nothing.
            if (Running(*machinery)) {
                CollectContinuous(context, *machinery, *pList);
            } else {
                // Lives to the end of this branch, so the radio is back in its earlier state
                // before the status is published.
                RadioForRead radio(context);
                status = ReadIntoList(context, *machinery, params, *pList,
                                      [](TAG_LIST &list, const TAG_ENTRY &entry) {
                                          TAG_ID id{};
                                          if (TagIdFromEntry(entry, id))
                                              AddToList(list, id);
                                      });
            }
            FinishInventoryCall(context, status);
            return status;
        },
        RFID_NOMEM_ERROR);
}

// Packs the arguments in the order of kParamCaps; any that is 0 is replaced by its capability.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryParamList(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear,
                                                        uint8_t method, uint8_t outLoop, uint8_t inLoop,
                                                        uint8_t outLoopWakes, uint8_t loopPostWakes,
                                                        uint8_t hopFlag, uint8_t sleeps)
{
    const std::array<uint8_t, RFID_INVENTORY_PARAM_COUNT> params{method,        outLoop, inLoop, outLoopWakes,
                                                                 loopPostWakes, hopFlag, sleeps};
    return RFID_ReadTagInventoryArray(hHandle, pList, clear, RFID_INVENTORY_PARAM_COUNT, params.data());
}

// Seven zeros: each parameter comes from the handle's capabilities.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventory(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear)
{
    return RFID_ReadTagInventoryParamList(hHandle, pList, clear, 0, 0, 0, 0, 0, 0, 0);
}

// Fixed values apart from the hop flag, whose 0 lets the capability decide.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryScroll(RFID_HANDLE32 hHandle, TAG_LIST *pList, BOOL clear)
{
    return RFID_ReadTagInventoryParamList(hHandle, pList, clear, 1, 5, 3, 1, 1, 0, 1);
}

// The header is checked before the handle, because the capacity it vouches for bounds the writes
// into the list.
RFIDLINK_API RFID_STATUS RFID_ReadTagInventoryEX(RFID_HANDLE32 hHandle, TAG_LIST_EX *pList, BOOL clear)
{
    if (pList == nullptr || !ExListHeaderValid(*pList))
        return RFID_PARAM_ERROR;
    return InFrame(
        hHandle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReaderContext &context = frame.context();
            ReadMachinery *machinery = Machinery(context);
            if (!context.readerOpen || machinery == nullptr)
                return RFID_PORT_OPEN_ERROR;
            // All zeros, so ResolveParams takes each value from the capabilities.
            static constexpr std::array<uint8_t, RFID_INVENTORY_PARAM_COUNT> kFromCaps{};
            const InventoryParams params = ResolveParams(context, kFromCaps.data());
            PrepareList(*pList, clear != 0);
            RFID_STATUS status = RFID_SUCCESS;
            if (Running(*machinery)) {
                // What continuous reading gathered; error entries are kept as they are.
                const uint32_t before = pList->count;
                bool emptied = false;
                {
                    std::lock_guard lock(machinery->lock);
                    while (!machinery->filtered.empty()) {
                        const TAG_ENTRY entry = machinery->filtered.front();
                        machinery->filtered.pop_front();
                        // The entry has already left the queue, so one that finds the list full is
                        // lost; those behind it stay for the next call.
                        if (!AddToList(*pList, entry))
                            break;
                    }
                    emptied = machinery->filtered.empty();
                }
                if (emptied)
                    ResetReadEvent(context, *machinery);
                pList->added = pList->count - before;
            } else {
                status =
                    ReadIntoList(context, *machinery, params, *pList,
                                 [](TAG_LIST_EX &list, const TAG_ENTRY &entry) { AddToList(list, entry); });
            }
            FinishInventoryCall(context, status);
            return status;
        },
        RFID_NOMEM_ERROR);
}

// Copies the shared tag block without starting a read. The handle is checked before the pointer,
// so a bad handle wins over a null list.
RFIDLINK_API RFID_STATUS RFID_GetTagList(RFID_HANDLE32 hHandle, TAG_LIST *pList)
{
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    if (pList == nullptr)
        return RFID_PARAM_ERROR;
    return InFrame(
        hHandle, OpenCheck::None,
        [&](EntryFrame &frame) -> RFID_STATUS {
            SharedState &shared = *frame.context().shared;
            // The caller's count says how many entries it has room for; its
            // capacity stays its own, and the count it gets back is what was
            // copied, so that neither a walk of the list nor a later read into
            // it goes past the caller's buffer.
            const uint32_t room = pList->capacity == 0 ? RFID_TAG_LIST_DEFAULT_CAPACITY : pList->capacity;
            // With count 10 and capacity 5, at most 5 entries are wanted, and the default capacity
            // caps the result further. Both fields must be read here, since the memcpy below
            // overwrites them.
            const uint32_t wanted = std::min({pList->count, room, RFID_TAG_LIST_DEFAULT_CAPACITY});
            const uint32_t capacity = pList->capacity;
            if (!shared.LockMonitor(kMonitorWaitMs))
                return RFID_ENGINE_BUSY;
            const TAG_LIST &tags = shared.Tags();
            std::memcpy(static_cast<void *>(pList), &tags, offsetof(TAG_LIST, tags));
            // The shared count is capped as well, so a larger value there cannot lead past the
            // block's own array. If 5 are wanted and the block holds 3, then 3 are copied.
            const uint32_t copied = std::min(wanted, std::min(tags.count, RFID_TAG_LIST_DEFAULT_CAPACITY));
            std::copy_n(tags.tags, copied, pList->tags);
            shared.UnlockMonitor();
            pList->capacity = capacity;
            pList->count = copied;
            return RFID_SUCCESS;
        },
        RFID_NOMEM_ERROR);
}

// While continuous reading runs, one entry is popped under the machinery's lock alone, with no
// EntryFrame. Otherwise a frame is opened and a short read made, from which the first usable tag
// is kept.
RFIDLINK_API RFID_STATUS RFID_GetTagIDEX(RFID_HANDLE32 hHandle, TAG_ENTRY *pTag)
{
    const std::shared_ptr<ReaderContext> looked = LookupReader(hHandle);
    if (!looked)
        return RFID_INVALID_HANDLE;
    if (pTag == nullptr || !HeaderIs(pTag->header, sizeof(TAG_ENTRY)))
        return RFID_PARAM_ERROR;
    try {
        ReadMachinery *machinery = Machinery(*looked);
        if (machinery != nullptr && Running(*machinery)) {
            bool found = false;
            bool emptied = false;
            {
                std::lock_guard lock(machinery->lock);
                if (!machinery->filtered.empty()) {
                    *pTag = machinery->filtered.front();
                    machinery->filtered.pop_front();
                    found = true;
                }
                // Also true when nothing was queued, so an event left set over an empty queue is
                // reset.
                emptied = machinery->filtered.empty();
            }
            if (emptied)
                ResetReadEvent(*looked, *machinery);
            return found ? RFID_SUCCESS : RFID_NO_TAG_FOUND;
        }
        EntryFrame frame(hHandle, OpenCheck::MustBeOpen);
        if (frame.status() != RFID_SUCCESS)
            return frame.status();
        ReaderContext &context = frame.context();
        machinery = Machinery(context);
        if (!context.readerOpen || machinery == nullptr)
            return RFID_PORT_OPEN_ERROR;
        if (ReadEventIsSet(context, *machinery)) {
            ResetReadEvent(context, *machinery);
            return RFID_NO_TAG_FOUND;
        }
        // One outer and one inner loop. These values bypass ResolveParams, so the zeros stay zeros
        // instead of turning into capabilities.
        const InventoryParams params{
            static_cast<uint8_t>(context.caps.Value(RFID_READCAP_METHOD)), 1, 1, 0, 0, 0, 0};
        std::optional<TAG_ENTRY> one;
        // Later tags are ignored, but the callback has no way to end the read early.
        RFID_STATUS status = ReadOnDemand(context, params, [&](const TAG_ENTRY &entry) {
            if (!one && entry.flags != 255)
                one = entry;
        });
        if (status == RFID_SUCCESS && !one)
            status = RFID_NO_TAG_FOUND;
        *pTag = one.value_or(BlankEntry());
        // The entry carries the failure too: after a read without tags it is blank, with
        // RFID_NO_TAG_FOUND as its status.
        if (status != RFID_SUCCESS)
            pTag->status = status;
        return status;
    } catch (...) {
        // No exception may leave an exported function, so whatever was thrown becomes a status.
        return RFID_NOMEM_ERROR;
    }
}

// On an invalid handle *pTag is left untouched. On other results it is written: an entry that does
// not convert gives a zeroed TAG_ID, and the status field is taken from the entry in either case.
RFIDLINK_API RFID_STATUS RFID_GetTagID(RFID_HANDLE32 hHandle, TAG_ID *pTag)
{
    if (pTag == nullptr)
        return RFID_PARAM_ERROR;
    TAG_ENTRY entry = BlankEntry();
    const RFID_STATUS status = RFID_GetTagIDEX(hHandle, &entry);
    if (status == RFID_INVALID_HANDLE)
        return status;
    if (!TagIdFromEntry(entry, *pTag))
        *pTag = TAG_ID{};
    pTag->status = entry.status;
    return status;
}
