// CTagMemoryManager: the owner of every TAG_DATA record of one reader.
//
// The LLRP session allocates records here, fills them and queues them in the
// event manager; the application allocates its own records here too
// (RFID_AllocateTag) and gives them back. A record is valid exactly while the
// manager lists it, and the manager releases whatever it still lists when it
// ends, so a record is never leaked and a pointer the manager does not list
// is never written through. The record's buffers and attached blocks belong
// to the manager's bookkeeping, not to the pointers inside TAG_DATA: a caller
// that overwrites those pointers cannot make the library free or overrun
// memory it does not own.
//
// A record is two blocks of the buffer resource, the TAG_DATA with two
// pointers of bookkeeping and one block for both buffers, and whatever is
// attached sits behind one of those pointers: a queued tag costs little more
// than the bytes the caller sees, however many tags wait.
//
// All members may be called from any thread; m_lock guards the list.
#pragma once

#include "events/event_log.h"

#include <rfidlink/tag_data.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <vector>

namespace rfidlink::events {

struct TagRecord;

// Gives a record's blocks back to the resource they came from.
struct TagRecordDeleter {
    std::pmr::memory_resource *resource = nullptr;
    void operator()(TagRecord *record) const noexcept;
};
using TagRecordPtr = std::unique_ptr<TagRecord, TagRecordDeleter>;

class CTagMemoryManager {
public:
    // `buffers` provides the tag ID and memory bank buffers; tests pass one that fails on demand.
    explicit CTagMemoryManager(ErrorManager *errors,
                               std::pmr::memory_resource *buffers = std::pmr::new_delete_resource());
    ~CTagMemoryManager();
    CTagMemoryManager(const CTagMemoryManager &) = delete;
    CTagMemoryManager &operator=(const CTagMemoryManager &) = delete;

    // A zero-filled record with buffers of the current sizes; NULL (status 4
    // recorded) when memory runs out.
    TAG_DATA *AllocateTagMemory();
    // Releases a listed record with everything attached; returns its former
    // position in the list, or -1 (nothing released) when it is not listed.
    std::ptrdiff_t FreeTagMemory(const TAG_DATA *tag);
    bool IsTagAllocated(const TAG_DATA *tag) const;
    // Buffer sizes in bytes for records allocated from now on; the reader
    // core keeps them within TAG_STORAGE_MAX_SIZE_EPC and
    // TAG_STORAGE_MAX_SIZE_MEMORY_BANK.
    void SetTagSizes(uint32_t epcCapacity, uint32_t memoryBankCapacity);

    // Blocks owned by a listed record and released with it (the LLRP session
    // attaches them while it fills a record). An earlier block of the same
    // kind is replaced. NULL when the record is not listed or memory runs out.
    LOCATION_INFO *AttachLocation(TAG_DATA *tag);
    ACCESS_OPERATION_RESULT *AttachAccessResult(TAG_DATA *tag);
    PORTAL_EVENTS *AttachPortalEvents(TAG_DATA *tag, uint16_t count);

    // Copies a queued tag into a caller's record and releases the queued one.
    // False, with nothing changed or released, when `target` is not listed.
    bool DeliverTag(TAG_DATA *target, const TAG_DATA *queued);

    std::size_t Count() const;

private:
    // Under m_lock.
    TagRecord *FindLocked(const TAG_DATA *tag, bool newestFirst) const;
    // Takes a record out of the list (position -1 when not listed); the
    // caller destroys it once the lock is released.
    TagRecordPtr ReleaseLocked(const TAG_DATA *tag, std::ptrdiff_t *position);
    // Keeps a released record for reuse while the spare list has room; what
    // is not kept stays in `released` for the caller to free after the lock.
    void KeepOrFreeLocked(TagRecordPtr &released);
    // A new record with buffers of the given sizes; throws std::bad_alloc.
    TagRecordPtr NewRecord(uint32_t epcSize, uint32_t memorySize) const;

    // Released records kept for the next allocations, so that a steady
    // stream of tags allocates nothing. The bound keeps what one reader
    // holds idle small; the room is reserved once at construction.
    static constexpr std::size_t kMaxSpareRecords = 256;

    EventLog m_log;
    std::pmr::memory_resource *const m_buffers;
    mutable std::mutex m_lock; // guards m_records and the sizes
    // In allocation order. Owned (released by the destructor) but held bare:
    // a deleter beside each would cost every queued tag another word.
    std::deque<TagRecord *> m_records;
    std::vector<TagRecordPtr> m_spare; // not listed; at most kMaxSpareRecords
    uint32_t m_maxSizeMemoryBank = 0;
    uint32_t m_maxSizeEPC = 0;
};

} // namespace rfidlink::events
