// CTagMemoryManager: allocation, release and delivery of tag records.
#include "events/tag_memory_manager.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace rfidlink::events {

// One record with everything it owns. `data` is what callers see; the
// buffers and blocks here are what is really released, and their sizes bound
// every copy, whatever the caller did to the pointers and capacities in `data`.
struct TagRecord {
    TagRecord(std::pmr::memory_resource *buffers, uint32_t epcSize, uint32_t memorySize)
        : epc(epcSize, 0, buffers), memory(memorySize, 0, buffers)
    {
        PointAtBuffers();
    }

    // Back to the state of a new record, buffers zero-filled, nothing attached.
    void Renew()
    {
        data = TAG_DATA{};
        std::fill(epc.begin(), epc.end(), uint8_t{0});
        std::fill(memory.begin(), memory.end(), uint8_t{0});
        location.reset();
        accessResult.reset();
        portalEvents.reset();
        portalEntries = {};
        PointAtBuffers();
    }

    void PointAtBuffers()
    {
        data.epc = epc.data();
        data.epcCapacity = static_cast<uint32_t>(epc.size());
        data.memoryData = memory.data();
        data.memoryDataCapacity = static_cast<uint32_t>(memory.size());
    }

    TAG_DATA data{};
    std::pmr::vector<uint8_t> epc;
    std::pmr::vector<uint8_t> memory;
    std::unique_ptr<LOCATION_INFO> location;
    std::unique_ptr<ACCESS_OPERATION_RESULT> accessResult;
    std::unique_ptr<PORTAL_EVENTS> portalEvents;
    std::vector<PORTAL_EVENT_ENTRY> portalEntries;
};

CTagMemoryManager::CTagMemoryManager(ErrorManager *errors, std::pmr::memory_resource *buffers)
    : m_log(errors), m_buffers(buffers)
{
    m_spare.reserve(kMaxSpareRecords);
}

CTagMemoryManager::~CTagMemoryManager() = default;

TAG_DATA *CTagMemoryManager::AllocateTagMemory()
{
    // Built or renewed outside the lock; only the listing is under it.
    uint32_t epcSize, memorySize;
    std::unique_ptr<TagRecord> record;
    {
        std::lock_guard lock(m_lock);
        epcSize = m_maxSizeEPC;
        memorySize = m_maxSizeMemoryBank;
        if (!m_spare.empty()) {
            record = std::move(m_spare.back());
            m_spare.pop_back();
        }
    }
    try {
        if (record && record->epc.size() == epcSize && record->memory.size() == memorySize)
            record->Renew();
        else
            record = std::make_unique<TagRecord>(m_buffers, epcSize, memorySize);
        TAG_DATA *tag = &record->data;
        std::lock_guard lock(m_lock);
        m_records.push_back(std::move(record));
        return tag;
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
    auto matches = [tag](const std::unique_ptr<TagRecord> &record) { return &record->data == tag; };
    if (newestFirst) {
        auto found = std::find_if(m_records.rbegin(), m_records.rend(), matches);
        return found == m_records.rend() ? nullptr : found->get();
    }
    auto found = std::find_if(m_records.begin(), m_records.end(), matches);
    return found == m_records.end() ? nullptr : found->get();
}

std::unique_ptr<TagRecord> CTagMemoryManager::ReleaseLocked(const TAG_DATA *tag, std::ptrdiff_t *position)
{
    const auto found =
        std::find_if(m_records.begin(), m_records.end(),
                     [tag](const std::unique_ptr<TagRecord> &record) { return &record->data == tag; });
    if (tag == nullptr || found == m_records.end()) {
        *position = -1;
        return nullptr;
    }
    *position = found - m_records.begin();
    std::unique_ptr<TagRecord> released = std::move(*found);
    m_records.erase(found);
    return released;
}

void CTagMemoryManager::KeepOrFreeLocked(std::unique_ptr<TagRecord> &released)
{
    // The room was reserved up front, so keeping allocates nothing here.
    if (released && m_spare.size() < m_spare.capacity())
        m_spare.push_back(std::move(released));
}

std::ptrdiff_t CTagMemoryManager::FreeTagMemory(const TAG_DATA *tag)
{
    std::ptrdiff_t position;
    std::unique_ptr<TagRecord> released; // freed after the lock unless kept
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

// Replaces `slot` with a new zero-filled block and points `field` at it.
template <class Block> Block *AttachBlock(std::unique_ptr<Block> &slot, Block *&field)
{
    try {
        slot = std::make_unique<Block>();
    } catch (const std::bad_alloc &) {
        slot.reset();
    }
    field = slot.get();
    return field;
}

} // namespace

LOCATION_INFO *CTagMemoryManager::AttachLocation(TAG_DATA *tag)
{
    std::lock_guard lock(m_lock);
    TagRecord *record = FindLocked(tag, true);
    return record ? AttachBlock(record->location, record->data.location) : nullptr;
}

ACCESS_OPERATION_RESULT *CTagMemoryManager::AttachAccessResult(TAG_DATA *tag)
{
    std::lock_guard lock(m_lock);
    TagRecord *record = FindLocked(tag, true);
    return record ? AttachBlock(record->accessResult, record->data.accessResult) : nullptr;
}

PORTAL_EVENTS *CTagMemoryManager::AttachPortalEvents(TAG_DATA *tag, uint16_t count)
{
    std::lock_guard lock(m_lock);
    TagRecord *record = FindLocked(tag, true);
    if (record == nullptr)
        return nullptr;
    try {
        std::vector<PORTAL_EVENT_ENTRY> entries(count, PORTAL_EVENT_ENTRY{});
        auto block = std::make_unique<PORTAL_EVENTS>();
        record->portalEntries = std::move(entries);
        record->portalEvents = std::move(block);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    record->portalEvents->count = count;
    record->portalEvents->entries = count != 0 ? record->portalEntries.data() : nullptr;
    record->data.portalEvents = record->portalEvents.get();
    return record->data.portalEvents;
}

bool CTagMemoryManager::DeliverTag(TAG_DATA *target, const TAG_DATA *queued)
{
    std::unique_ptr<TagRecord> released; // freed after the lock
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
    std::fill(to->epc.begin(), to->epc.end(), uint8_t{0});
    std::fill(to->memory.begin(), to->memory.end(), uint8_t{0});
    out.epc = to->epc.data();
    out.memoryData = to->memory.data();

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
    auto copyBounded = [](std::pmr::vector<uint8_t> &dst, uint32_t dstCapacity,
                          const std::pmr::vector<uint8_t> &src, uint32_t srcLength) {
        const std::size_t n = std::min<std::size_t>({dstCapacity, dst.size(), srcLength, src.size()});
        std::copy_n(src.begin(), n, dst.begin());
        return static_cast<uint32_t>(n);
    };
    out.epcLength = copyBounded(to->epc, out.epcCapacity, from->epc, in.epcLength);
    out.memoryDataLength = copyBounded(to->memory, out.memoryDataCapacity, from->memory, in.memoryDataLength);

    // Blocks the caller's record held from an earlier tag are released here.
    to->location.reset();
    out.location = nullptr;
    if (from->location && AttachBlock(to->location, out.location))
        out.location->relativeDistance = from->location->relativeDistance;
    to->accessResult.reset();
    out.accessResult = nullptr;
    if (from->accessResult && AttachBlock(to->accessResult, out.accessResult))
        *out.accessResult = *from->accessResult;
    // A tag's portal events pass to the caller's record with it (the queued
    // record is released below, so they move rather than copy).
    to->portalEvents = std::move(from->portalEvents);
    to->portalEntries = std::move(from->portalEntries);
    out.portalEvents = to->portalEvents.get();
    if (out.portalEvents)
        out.portalEvents->entries = to->portalEntries.empty() ? nullptr : to->portalEntries.data();

    released = ReleaseLocked(queued, &position);
    KeepOrFreeLocked(released);
    return true;
}

} // namespace rfidlink::events
