// CTagMemoryManager: allocation, release and delivery of tag records.
#include "events/tag_memory_manager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

namespace rfidlink::events {

namespace {

// What a record may carry besides its buffers, made on the first attach.
struct AttachedBlocks {
    std::optional<LOCATION_INFO> location;
    std::optional<ACCESS_OPERATION_RESULT> accessResult;
    std::optional<PORTAL_EVENTS> portalEvents;
    std::vector<PORTAL_EVENT_ENTRY> portalEntries;
};

// Leads the buffer block: the sizes live there rather than in the record,
// which keeps the record within the allocator's next smaller chunk.
struct BufferSizes {
    uint32_t epc = 0;
    uint32_t memory = 0;
};

} // namespace

// One record with everything it owns. `data` is what callers see; the
// buffers and blocks here are what is really released, and their sizes bound
// every copy, whatever the caller did to the pointers and capacities in `data`.
struct TagRecord {
    TAG_DATA data{};
    // BufferSizes, then the tag ID bytes, then the memory bank bytes; from the
    // manager's buffer resource.
    std::byte *buffers = nullptr;
    std::unique_ptr<AttachedBlocks> attached;

    const BufferSizes &Sizes() const { return *reinterpret_cast<const BufferSizes *>(buffers); }
    static std::size_t BlockBytes(uint32_t epcSize, uint32_t memorySize)
    {
        return sizeof(BufferSizes) + std::size_t{epcSize} + memorySize;
    }
    std::size_t BlockBytes() const { return BlockBytes(Sizes().epc, Sizes().memory); }
    // Empty buffers are NULL, as callers have always seen them.
    std::span<uint8_t> Epc() const
    {
        auto *first = reinterpret_cast<uint8_t *>(buffers + sizeof(BufferSizes));
        return Sizes().epc != 0 ? std::span<uint8_t>(first, Sizes().epc) : std::span<uint8_t>();
    }
    std::span<uint8_t> Memory() const
    {
        auto *first = reinterpret_cast<uint8_t *>(buffers + sizeof(BufferSizes)) + Sizes().epc;
        return Sizes().memory != 0 ? std::span<uint8_t>(first, Sizes().memory) : std::span<uint8_t>();
    }

    AttachedBlocks &Attached()
    {
        if (!attached)
            attached = std::make_unique<AttachedBlocks>();
        return *attached;
    }

    // Back to the state of a new record, buffers zero-filled, nothing attached.
    void Renew()
    {
        data = TAG_DATA{};
        std::memset(buffers + sizeof(BufferSizes), 0, BlockBytes() - sizeof(BufferSizes));
        attached.reset();
        PointAtBuffers();
    }

    void PointAtBuffers()
    {
        data.epc = Epc().data();
        data.epcCapacity = static_cast<uint32_t>(Epc().size());
        data.memoryData = Memory().data();
        data.memoryDataCapacity = static_cast<uint32_t>(Memory().size());
    }
};

void TagRecordDeleter::operator()(TagRecord *record) const noexcept
{
    if (record == nullptr)
        return;
    std::pmr::polymorphic_allocator<> allocator(resource);
    if (record->buffers != nullptr)
        allocator.deallocate_bytes(record->buffers, record->BlockBytes(), alignof(BufferSizes));
    allocator.delete_object(record);
}

CTagMemoryManager::CTagMemoryManager(ErrorManager *errors, std::pmr::memory_resource *buffers)
    : m_log(errors), m_buffers(buffers)
{
    m_spare.reserve(kMaxSpareRecords);
}

CTagMemoryManager::~CTagMemoryManager()
{
    const TagRecordDeleter free{m_buffers};
    for (TagRecord *record : m_records)
        free(record);
}

TagRecordPtr CTagMemoryManager::NewRecord(uint32_t epcSize, uint32_t memorySize) const
{
    std::pmr::polymorphic_allocator<> allocator(m_buffers);
    TagRecordPtr record(allocator.new_object<TagRecord>(), TagRecordDeleter{m_buffers});
    const std::size_t bytes = TagRecord::BlockBytes(epcSize, memorySize);
    void *block = allocator.allocate_bytes(bytes, alignof(BufferSizes));
    std::memset(block, 0, bytes);
    record->buffers = static_cast<std::byte *>(block);
    *reinterpret_cast<BufferSizes *>(block) = BufferSizes{epcSize, memorySize};
    record->PointAtBuffers();
    return record;
}

TAG_DATA *CTagMemoryManager::AllocateTagMemory()
{
    // A spare record of the current sizes is renewed and listed under one
    // lock: a few hundred bytes cleared cost less than taking the lock again
    // while the application thread takes tags under it. A new record is
    // built outside the lock; only its listing is under it.
    uint32_t epcSize, memorySize;
    TagRecordPtr record;
    const char *listingFailure = nullptr;
    {
        std::lock_guard lock(m_lock);
        epcSize = m_maxSizeEPC;
        memorySize = m_maxSizeMemoryBank;
        if (!m_spare.empty()) {
            record = std::move(m_spare.back());
            m_spare.pop_back();
            if (record->Sizes().epc == epcSize && record->Sizes().memory == memorySize) {
                record->Renew();
                try {
                    m_records.push_back(record.get());
                    return &record.release()->data; // listed: owned by the manager from here
                } catch (const std::bad_alloc &failure) {
                    m_spare.push_back(std::move(record)); // the room it just left
                    listingFailure = failure.what();
                }
            }
        }
    }
    if (listingFailure != nullptr) {
        EVENTS_ERROR(m_log, RFID_API_CANNOT_ALLOC_MEM, "CTagMemoryManager::AllocateTagMemory",
                     "Memory allocation failure: %s", listingFailure);
        return nullptr;
    }
    record.reset(); // a spare of other sizes is of no use any more
    try {
        record = NewRecord(epcSize, memorySize);
        std::lock_guard lock(m_lock);
        m_records.push_back(record.get());
        return &record.release()->data; // listed: owned by the manager from here
    } catch (const std::bad_alloc &failure) {
        EVENTS_ERROR(m_log, RFID_API_CANNOT_ALLOC_MEM, "CTagMemoryManager::AllocateTagMemory",
                     "Memory allocation failure: %s", failure.what());
        return nullptr;
    }
}

TagRecord *CTagMemoryManager::FindLocked(const TAG_DATA *tag, bool newestFirst) const
{
    if (tag == nullptr)
        return nullptr;
    auto matches = [tag](const TagRecord *record) { return &record->data == tag; };
    if (newestFirst) {
        auto found = std::find_if(m_records.rbegin(), m_records.rend(), matches);
        return found == m_records.rend() ? nullptr : *found;
    }
    auto found = std::find_if(m_records.begin(), m_records.end(), matches);
    return found == m_records.end() ? nullptr : *found;
}

TagRecordPtr CTagMemoryManager::ReleaseLocked(const TAG_DATA *tag, std::ptrdiff_t *position)
{
    const auto found = std::find_if(m_records.begin(), m_records.end(),
                                    [tag](const TagRecord *record) { return &record->data == tag; });
    if (tag == nullptr || found == m_records.end()) {
        *position = -1;
        return nullptr;
    }
    *position = found - m_records.begin();
    TagRecordPtr released(*found, TagRecordDeleter{m_buffers});
    m_records.erase(found);
    return released;
}

void CTagMemoryManager::KeepOrFreeLocked(TagRecordPtr &released)
{
    // The room was reserved up front, so keeping allocates nothing here.
    if (released && m_spare.size() < m_spare.capacity())
        m_spare.push_back(std::move(released));
}

std::ptrdiff_t CTagMemoryManager::FreeTagMemory(const TAG_DATA *tag)
{
    std::ptrdiff_t position;
    TagRecordPtr released; // freed after the lock unless kept
    std::lock_guard lock(m_lock);
    released = ReleaseLocked(tag, &position);
    KeepOrFreeLocked(released);
    return position;
}

bool CTagMemoryManager::IsTagAllocated(const TAG_DATA *tag) const
{
    std::lock_guard lock(m_lock);
    return FindLocked(tag, false) != nullptr;
}

void CTagMemoryManager::SetTagSizes(uint32_t epcCapacity, uint32_t memoryBankCapacity)
{
    std::lock_guard lock(m_lock);
    m_maxSizeEPC = epcCapacity;
    m_maxSizeMemoryBank = memoryBankCapacity;
}

std::size_t CTagMemoryManager::Count() const
{
    std::lock_guard lock(m_lock);
    return m_records.size();
}

namespace {

// Replaces `slot` with a new zero-filled block and points `field` at it; with
// no memory left for the record's first attached block, NULL.
template <class Block>
Block *AttachBlock(TagRecord &record, std::optional<Block> AttachedBlocks::*slot, Block *&field)
{
    try {
        field = &(record.Attached().*slot).emplace();
    } catch (const std::bad_alloc &) {
        field = nullptr;
    }
    return field;
}

} // namespace

LOCATION_INFO *CTagMemoryManager::AttachLocation(TAG_DATA *tag)
{
    std::lock_guard lock(m_lock);
    TagRecord *record = FindLocked(tag, true);
    return record ? AttachBlock(*record, &AttachedBlocks::location, record->data.location) : nullptr;
}

ACCESS_OPERATION_RESULT *CTagMemoryManager::AttachAccessResult(TAG_DATA *tag)
{
    std::lock_guard lock(m_lock);
    TagRecord *record = FindLocked(tag, true);
    return record ? AttachBlock(*record, &AttachedBlocks::accessResult, record->data.accessResult) : nullptr;
}

PORTAL_EVENTS *CTagMemoryManager::AttachPortalEvents(TAG_DATA *tag, uint16_t count)
{
    std::lock_guard lock(m_lock);
    TagRecord *record = FindLocked(tag, true);
    if (record == nullptr)
        return nullptr;
    AttachedBlocks *blocks = nullptr;
    try {
        std::vector<PORTAL_EVENT_ENTRY> entries(count, PORTAL_EVENT_ENTRY{});
        blocks = &record->Attached();
        blocks->portalEntries = std::move(entries);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    PORTAL_EVENTS &events = blocks->portalEvents.emplace();
    events.count = count;
    events.entries = count != 0 ? blocks->portalEntries.data() : nullptr;
    record->data.portalEvents = &events;
    return record->data.portalEvents;
}

bool CTagMemoryManager::DeliverTag(TAG_DATA *target, const TAG_DATA *queued)
{
    TagRecordPtr released; // freed after the lock
    std::ptrdiff_t position;
    std::lock_guard lock(m_lock);
    TagRecord *to = FindLocked(target, false);
    TagRecord *from = FindLocked(queued, false);
    if (to == nullptr || from == nullptr || to == from)
        return false;

    // The caller's record starts from the state of a plain inventory tag.
    TAG_DATA &out = to->data;
    const TAG_DATA &in = from->data;
    out.accessOperation = ACCESS_OPERATION_NONE;
    out.memoryBank = MEMORY_BANK_EPC;
    out.tagEvent = TAG_EVENT_NONE;
    out.epcLength = 0;
    out.memoryDataLength = 0;
    out.pc = 0;
    out.antennaId = 0;
    out.channelIndex = 0;
    out.tagSeenCount = 0;
    out.accessStatus = 0;
    out.firstSeen = TAG_TIME{};
    out.tagEventTime = SYSTEMTIME{};
    const std::span<uint8_t> toEpc = to->Epc();
    const std::span<uint8_t> toMemory = to->Memory();
    std::fill(toEpc.begin(), toEpc.end(), uint8_t{0});
    std::fill(toMemory.begin(), toMemory.end(), uint8_t{0});
    out.epc = toEpc.data();
    out.memoryData = toMemory.data();

    out.pc = in.pc;
    out.xpc = in.xpc;
    out.crc = in.crc;
    out.antennaId = in.antennaId;
    out.firstSeen = in.firstSeen;
    out.lastSeen = in.lastSeen;
    out.peakRssi = in.peakRssi;
    out.channelIndex = in.channelIndex;
    out.tagSeenCount = in.tagSeenCount;
    out.accessOperation = in.accessOperation;
    out.accessStatus = in.accessStatus;
    out.memoryBank = in.memoryBank;
    out.memoryDataOffset = in.memoryDataOffset;
    out.tagEvent = in.tagEvent;
    out.tagEventTime = in.tagEventTime;

    // Bounded by what the caller's record says it holds and by what both
    // records really own.
    auto copyBounded = [](std::span<uint8_t> dst, uint32_t dstCapacity, std::span<const uint8_t> src,
                          uint32_t srcLength) {
        const std::size_t n = std::min<std::size_t>({dstCapacity, dst.size(), srcLength, src.size()});
        std::copy_n(src.begin(), n, dst.begin());
        return static_cast<uint32_t>(n);
    };
    out.epcLength = copyBounded(toEpc, out.epcCapacity, from->Epc(), in.epcLength);
    out.memoryDataLength = copyBounded(toMemory, out.memoryDataCapacity, from->Memory(), in.memoryDataLength);

    // Blocks the caller's record held from an earlier tag are released here;
    // the queued record's pass to it whole, since that record is released
    // below. Of a location only the distance is the tag's.
    to->attached = std::move(from->attached);
    out.location = nullptr;
    out.accessResult = nullptr;
    out.portalEvents = nullptr;
    if (AttachedBlocks *blocks = to->attached.get()) {
        if (blocks->location) {
            blocks->location = LOCATION_INFO{blocks->location->relativeDistance, {}};
            out.location = &*blocks->location;
        }
        if (blocks->accessResult)
            out.accessResult = &*blocks->accessResult;
        if (blocks->portalEvents) {
            out.portalEvents = &*blocks->portalEvents;
            out.portalEvents->entries =
                blocks->portalEntries.empty() ? nullptr : blocks->portalEntries.data();
        }
    }

    released = ReleaseLocked(queued, &position);
    KeepOrFreeLocked(released);
    return true;
}

} // namespace rfidlink::events
