// CTagMemoryManager: allocation, listing, queueing, delivery and release of
// tag records.
#include "events/tag_memory_manager.h"

#include <algorithm>
#include <array>
#include <new>
#include <optional>

namespace rfidlink::events {

namespace {

// Room for the records of a report batch and a caller's own before m_new grows.
constexpr std::size_t kNewRoom = 256;

// Records handed over to the queue together, under one pass of the new lock.
constexpr std::size_t kQueueChunk = 64;
static_assert(kQueueChunk <= TagQueue::kSegmentSlots);

} // namespace

CTagMemoryManager::CTagMemoryManager(ErrorManager *errors, std::pmr::memory_resource *buffers)
    : m_log(errors), m_buffers(buffers)
{
    m_new.reserve(kNewRoom);
}

CTagMemoryManager::~CTagMemoryManager()
{
    for (TagRecord *record : m_new)
        TagRecord::Destroy(m_buffers, record);
    m_held.ForEach([this](TagRecord &record) { TagRecord::Destroy(m_buffers, &record); });
    while (TagRecord *record = m_queue.TakeOldest())
        TagRecord::Destroy(m_buffers, record);
    while (TagRecord *record = m_spares.Take())
        TagRecord::Destroy(m_buffers, record);
}

TagRecord *CTagMemoryManager::TakeSpareLocked(uint32_t epcSize, uint32_t memorySize)
{
    while (TagRecord *record = m_spares.Take()) {
        if (record->epcSize == epcSize && record->memorySize == memorySize)
            return record;
        TagRecord::Destroy(m_buffers, record); // of no use at the current sizes
    }
    return nullptr;
}

TAG_DATA *CTagMemoryManager::AllocateTagMemory()
{
    // Only the listing is under the lock. A spare is renewed after it: the
    // lock's release would otherwise wait until every line of the record
    // the caller last read was back, while outside it those writes finish
    // behind the filling of the record.
    auto list = [this](TagRecord *record) {
        try {
            m_new.push_back(record);
        } catch (...) {
            TagRecord::Destroy(m_buffers, record);
            throw;
        }
        record->sequence = ++m_lastSequence;
        return &record->data;
    };
    try {
        uint32_t epcSize, memorySize;
        TagRecord *spare = nullptr;
        {
            std::lock_guard lock(m_newLock);
            epcSize = m_maxSizeEPC;
            memorySize = m_maxSizeMemoryBank;
            spare = TakeSpareLocked(epcSize, memorySize);
            if (spare != nullptr)
                list(spare);
        }
        if (spare != nullptr) {
            spare->Renew();
            return &spare->data;
        }
        TagRecord *record = TagRecord::Create(m_buffers, epcSize, memorySize);
        std::lock_guard lock(m_newLock);
        return list(record);
    } catch (const std::bad_alloc &failure) {
        EVENTS_ERROR(m_log, RFID_API_CANNOT_ALLOC_MEM, "CTagMemoryManager::AllocateTagMemory",
                     "Memory allocation failure: %s", failure.what());
        return nullptr;
    }
}

TagRecord *CTagMemoryManager::FindNewLocked(const TAG_DATA *tag) const
{
    if (tag == nullptr)
        return nullptr;
    const auto found = std::find_if(m_new.rbegin(), m_new.rend(),
                                    [tag](const TagRecord *record) { return &record->data == tag; });
    return found == m_new.rend() ? nullptr : *found;
}

TagRecord *CTagMemoryManager::TakeNewLocked(const TAG_DATA *tag)
{
    if (tag == nullptr)
        return nullptr;
    // The session's records are the newest, and leave in the order they came.
    const auto found = std::find_if(m_new.rbegin(), m_new.rend(),
                                    [tag](const TagRecord *record) { return &record->data == tag; });
    if (found == m_new.rend())
        return nullptr;
    TagRecord *record = *found;
    m_new.erase(std::next(found).base());
    return record;
}

TagRecord *CTagMemoryManager::HeldOrNewLocked(const TAG_DATA *tag)
{
    if (TagRecord *held = m_held.Find(tag))
        return held;
    std::lock_guard lock(m_newLock);
    if (FindNewLocked(tag) == nullptr)
        return nullptr;
    // From now on the caller's record is found among the held ones, without the new lock.
    m_held.Reserve(m_held.Size() + 1);
    TagRecord *record = TakeNewLocked(tag);
    m_held.Insert(record);
    return record;
}

TagRecord *CTagMemoryManager::FindUnqueued(const TAG_DATA *tag, std::unique_lock<std::mutex> &lock)
{
    lock = std::unique_lock(m_newLock);
    if (TagRecord *record = FindNewLocked(tag))
        return record;
    lock.unlock(); // the held lock comes first when both are taken
    lock = std::unique_lock(m_heldLock);
    return m_held.Find(tag);
}

void CTagMemoryManager::ReleaseLocked(TagRecord *record, bool byCaller) noexcept
{
    if (record->attached) // a write the session would have to fetch back
        record->attached.reset();
    record->NoteWritten(byCaller);
    if (!m_spares.Put(record))
        TagRecord::Destroy(m_buffers, record);
}

std::ptrdiff_t CTagMemoryManager::FreeTagMemory(const TAG_DATA *tag)
{
    std::lock_guard held(m_heldLock);
    std::lock_guard fresh(m_newLock);
    TagRecord *record = m_held.Find(tag);
    const bool isNew = record == nullptr;
    if (isNew)
        record = FindNewLocked(tag);
    if (record == nullptr)
        return -1;
    std::ptrdiff_t position = 0;
    auto countEarlier = [&](const TagRecord &other) { position += other.sequence < record->sequence; };
    m_held.ForEach(countEarlier);
    for (const TagRecord *other : m_new)
        countEarlier(*other);
    if (isNew)
        TakeNewLocked(tag);
    else
        m_held.Erase(tag);
    ReleaseLocked(record);
    return position;
}

bool CTagMemoryManager::IsTagAllocated(const TAG_DATA *tag) const
{
    if (tag == nullptr)
        return false;
    std::lock_guard held(m_heldLock);
    if (m_held.Find(tag) != nullptr)
        return true;
    {
        std::lock_guard fresh(m_newLock);
        if (FindNewLocked(tag) != nullptr)
            return true;
    }
    // The consumer's end stands still while the held lock is held.
    return m_queue.AnyOf([tag](const TagRecord &record) { return &record.data == tag; });
}

void CTagMemoryManager::SetTagSizes(uint32_t epcCapacity, uint32_t memoryBankCapacity)
{
    std::lock_guard lock(m_newLock);
    m_maxSizeEPC = epcCapacity;
    m_maxSizeMemoryBank = memoryBankCapacity;
}

std::size_t CTagMemoryManager::Count() const
{
    std::lock_guard held(m_heldLock);
    std::lock_guard fresh(m_newLock);
    return m_held.Size() + m_new.size() + m_queue.Size();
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
    std::unique_lock<std::mutex> lock;
    TagRecord *record = FindUnqueued(tag, lock);
    return record ? AttachBlock(*record, &AttachedBlocks::location, record->data.location) : nullptr;
}

ACCESS_OPERATION_RESULT *CTagMemoryManager::AttachAccessResult(TAG_DATA *tag)
{
    std::unique_lock<std::mutex> lock;
    TagRecord *record = FindUnqueued(tag, lock);
    return record ? AttachBlock(*record, &AttachedBlocks::accessResult, record->data.accessResult) : nullptr;
}

PORTAL_EVENTS *CTagMemoryManager::AttachPortalEvents(TAG_DATA *tag, uint16_t count)
{
    std::unique_lock<std::mutex> lock;
    TagRecord *record = FindUnqueued(tag, lock);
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
    std::lock_guard held(m_heldLock);
    if (target == queued)
        return false;
    TagRecord *to = HeldOrNewLocked(target);
    TagRecord *from = to != nullptr ? HeldOrNewLocked(queued) : nullptr;
    if (from == nullptr)
        return false;
    from->DeliverInto(*to);
    m_held.Erase(queued);
    ReleaseLocked(from);
    return true;
}

uint32_t CTagMemoryManager::QueueTags(std::span<TAG_DATA *const> tags)
{
    uint32_t queued = 0;
    // Under the new lock, which keeps the queue's producer end. Records that
    // find no room in the queue (no memory for another segment) are dropped.
    auto append = [this, &queued](std::span<TagRecord *const> chain) {
        if (m_queue.Append(chain)) {
            queued += static_cast<uint32_t>(chain.size());
            return;
        }
        for (TagRecord *record : chain) {
            TagRecord::Destroy(m_buffers, record);
            EVENTS_WARNING(m_log, "CEventManager::QueueTagData", "Tag dropped: out of memory");
        }
    };
    std::size_t at = 0;
    while (at < tags.size()) {
        // The session's records, new ones, under one pass of the new lock a piece.
        std::array<TagRecord *, kQueueChunk> chain;
        std::size_t length = 0;
        {
            std::lock_guard lock(m_newLock);
            // Mostly the piece is the newest records, in order: a report's own.
            const std::size_t wanted = std::min(tags.size() - at, chain.size());
            const auto newest = m_new.end() - static_cast<std::ptrdiff_t>(std::min(wanted, m_new.size()));
            const auto first = tags.begin() + static_cast<std::ptrdiff_t>(at);
            if (m_new.size() >= wanted &&
                std::equal(
                    newest, m_new.end(), first, first + static_cast<std::ptrdiff_t>(wanted),
                    [](const TagRecord *record, const TAG_DATA *tag) { return &record->data == tag; })) {
                length =
                    static_cast<std::size_t>(std::copy(newest, m_new.end(), chain.begin()) - chain.begin());
                m_new.erase(newest, m_new.end());
                at += wanted;
            }
            for (; at < tags.size() && length < chain.size(); ++at) {
                TagRecord *record = TakeNewLocked(tags[at]);
                if (record == nullptr)
                    break;
                chain[length++] = record;
            }
            // Appended while the lock is held, so that a count under both
            // locks finds each record either new or queued.
            if (length != 0)
                append(std::span<TagRecord *const>(chain.data(), length));
        }
        if (at == tags.size() || length == chain.size())
            continue;
        // A record a caller held, or one that is not listed (skipped).
        std::lock_guard held(m_heldLock);
        std::lock_guard fresh(m_newLock);
        TagRecord *record = TakeNewLocked(tags[at]);
        if (record == nullptr)
            record = m_held.Erase(tags[at]);
        if (record != nullptr)
            append(std::span<TagRecord *const>(&record, 1));
        ++at;
    }
    return queued;
}

CTagMemoryManager::Delivery CTagMemoryManager::DeliverOldest(TAG_DATA *target)
{
    std::lock_guard lock(m_heldLock);
    TagRecord *to = HeldOrNewLocked(target);
    if (to == nullptr)
        return Delivery::UnknownTarget;
    TagRecord *from = m_queue.TakeOldest(true);
    if (from == nullptr)
        return Delivery::NoTag;
    from->DeliverInto(*to);
    ReleaseLocked(from, false); // a queued record was never a caller's
    return Delivery::Delivered;
}

uint32_t CTagMemoryManager::TakeOldest(uint32_t wanted, TAG_DATA **out)
{
    std::lock_guard lock(m_heldLock);
    // No more than were counted now, so that the room reserved is enough.
    const uint32_t available = std::min(wanted, m_queue.Size());
    m_held.Reserve(m_held.Size() + available);
    uint32_t taken = 0;
    while (taken < available) {
        TagRecord *record = m_queue.TakeOldest();
        if (record == nullptr)
            break;
        m_held.Insert(record);
        out[taken++] = &record->data;
    }
    return taken;
}

void CTagMemoryManager::ReleaseTags(std::span<TAG_DATA *const> tags)
{
    std::lock_guard lock(m_heldLock);
    for (TAG_DATA *tag : tags) {
        TagRecord *record = m_held.Erase(tag);
        if (record == nullptr) {
            std::lock_guard fresh(m_newLock);
            record = TakeNewLocked(tag);
        }
        if (record != nullptr)
            ReleaseLocked(record);
    }
}

void CTagMemoryManager::PurgeQueued()
{
    std::lock_guard lock(m_heldLock);
    while (TagRecord *record = m_queue.TakeOldest())
        ReleaseLocked(record);
}

} // namespace rfidlink::events
