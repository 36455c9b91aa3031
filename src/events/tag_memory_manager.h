// CTagMemoryManager: the owner of every TAG_DATA record of one reader, and
// of the tag queue that carries them from the LLRP session to the caller.
//
// The LLRP session allocates records here, fills them and queues them; the
// application allocates its own records here too (RFID_AllocateTag), takes
// queued tags into them or takes the queued records themselves, and gives
// records back. A record is valid exactly while the manager lists it, and the
// manager releases whatever it still lists when it ends, so a record is
// never leaked and a pointer the manager does not list is never written
// through. A record's buffers and attached blocks belong to the manager's
// bookkeeping (TagRecord), not to the pointers inside TAG_DATA: a caller that
// overwrites those pointers cannot make the library free or overrun memory
// it does not own.
//
// A listed record is in one of three places:
//  - new: allocated and not yet queued nor used by a caller (the session's
//    records while it fills them, and a caller's from AllocateTagMemory
//    until it first passes one back);
//  - queued (TagQueue);
//  - held: a caller's, found by address for every call that passes it.
// Two locks split the work so that the session and the draining caller
// never wait for each other per tag: the new lock guards the new records,
// the queue's producer end, the spares' taking end and the sizes, and is
// what the session takes; the held lock guards the held records, the
// queue's consumer end and the spares' releasing end, and is what the
// caller takes. The two ends of the queue and of the spares meet at no
// lock. Where both locks are needed the held lock comes first.
//
// Released records go back to the session for reuse (SpareRing), up to a
// bound, so that a steady stream of tags allocates nothing. All members may
// be called from any thread.
#pragma once

#include "events/event_log.h"
#include "events/record_set.h"
#include "events/spare_ring.h"
#include "events/tag_queue.h"
#include "events/tag_record.h"

#include <rfidlink/tag_data.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <mutex>
#include <span>
#include <vector>

namespace rfidlink::events {

// The padding keeps what the session writes and what the caller writes on
// lines of their own.
class CTagMemoryManager { // NOLINT(clang-analyzer-optin.performance.Padding)
public:
    // `buffers` provides the records and their buffers; tests pass one that fails on demand.
    explicit CTagMemoryManager(ErrorManager *errors,
                               std::pmr::memory_resource *buffers = std::pmr::new_delete_resource());
    ~CTagMemoryManager();
    CTagMemoryManager(const CTagMemoryManager &) = delete;
    CTagMemoryManager &operator=(const CTagMemoryManager &) = delete;

    // A zero-filled record with buffers of the current sizes; NULL (status 4
    // recorded) when memory runs out.
    TAG_DATA *AllocateTagMemory();
    // Releases a listed record that is not queued, with everything attached;
    // returns its former position among the records handed out and not
    // queued (in allocation order), or -1 (nothing released) when there is
    // no such record.
    std::ptrdiff_t FreeTagMemory(const TAG_DATA *tag);
    bool IsTagAllocated(const TAG_DATA *tag) const;
    // Buffer sizes in bytes for records allocated from now on; the reader
    // core keeps them within TAG_STORAGE_MAX_SIZE_EPC and
    // TAG_STORAGE_MAX_SIZE_MEMORY_BANK.
    void SetTagSizes(uint32_t epcCapacity, uint32_t memoryBankCapacity);

    // Blocks owned by a listed record that is not queued, released with it
    // (the LLRP session attaches them while it fills a record). An earlier
    // block of the same kind is replaced. NULL when the record is not such a
    // record or memory runs out.
    LOCATION_INFO *AttachLocation(TAG_DATA *tag);
    ACCESS_OPERATION_RESULT *AttachAccessResult(TAG_DATA *tag);
    PORTAL_EVENTS *AttachPortalEvents(TAG_DATA *tag, uint16_t count);

    // Copies a record that is not queued into a caller's record and releases
    // it. False, with nothing changed or released, when either is not listed
    // (or both are the same).
    bool DeliverTag(TAG_DATA *target, const TAG_DATA *queued);

    // Records listed now, wherever they are.
    std::size_t Count() const;

    // --- The tag queue -------------------------------------------------------
    // Appends the given records, in order; a record that is not listed or
    // already queued is skipped. The number appended.
    uint32_t QueueTags(std::span<TAG_DATA *const> tags);
    // Records queued now.
    uint32_t QueuedTags() const { return m_queue.Size(); }
    // The same when that is `mark` or more; below the mark it may be more
    // than are queued but stays below it (TagQueue::SizeFrom).
    uint32_t QueuedTagsFrom(uint32_t mark) const { return m_queue.SizeFrom(mark); }

    enum class Delivery { Delivered, NoTag, UnknownTarget };
    // Copies the oldest queued tag into the caller's record and releases the
    // queued one; the caller's record must be listed and not queued. Throws
    // std::bad_alloc, with nothing taken, when a caller's record used for the
    // first time cannot be listed as held.
    Delivery DeliverOldest(TAG_DATA *target);
    // Hands up to `wanted` of the oldest queued records themselves to the
    // caller, in order; the number written into `out`. Throws std::bad_alloc,
    // with nothing taken, when there is no room to list them as the caller's.
    uint32_t TakeOldest(uint32_t wanted, TAG_DATA **out);
    // Releases each of the caller's records that is listed and not queued;
    // others are skipped.
    void ReleaseTags(std::span<TAG_DATA *const> tags);
    // Releases every queued record.
    void PurgeQueued();

private:
    // Under m_newLock: the spare kept for the current sizes, or nullptr.
    TagRecord *TakeSpareLocked(uint32_t epcSize, uint32_t memorySize);
    // Under m_newLock: takes a new record out of m_new, newest first.
    TagRecord *TakeNewLocked(const TAG_DATA *tag);
    TagRecord *FindNewLocked(const TAG_DATA *tag) const;
    // Under m_heldLock: the caller's record at `tag`, made held if it was new.
    TagRecord *HeldOrNewLocked(const TAG_DATA *tag);
    // The record at `tag` if it is listed and not queued, with `lock`
    // holding whichever lock keeps it; nullptr when there is none.
    TagRecord *FindUnqueued(const TAG_DATA *tag, std::unique_lock<std::mutex> &lock);
    // Under m_heldLock: keeps a record taken out of every list for reuse,
    // or destroys it when enough are kept. `byCaller`: a caller may have
    // written into it (else only the library did, as far as its lengths say).
    void ReleaseLocked(TagRecord *record, bool byCaller = true) noexcept;

    EventLog m_log;
    std::pmr::memory_resource *const m_buffers;

    TagQueue m_queue;
    SpareRing m_spares; // released by the held lock's holder, taken by the new lock's

    // Guards m_new, the queue's producer end, the taking end of m_spares,
    // the sizes and the sequence.
    alignas(64) mutable std::mutex m_newLock;
    std::vector<TagRecord *> m_new; // in allocation order
    uint32_t m_maxSizeMemoryBank = 0;
    uint32_t m_maxSizeEPC = 0;
    uint64_t m_lastSequence = 0;

    // Guards m_held, the queue's consumer end and the releasing end of m_spares.
    alignas(64) mutable std::mutex m_heldLock;
    RecordSet m_held;
};

} // namespace rfidlink::events
