// TagRecord: making, renewing and releasing one record, and the copy of a
// queued tag into a caller's record.
#include "events/tag_record.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace rfidlink::events {

namespace {

std::size_t BlockBytes(uint32_t epcSize, uint32_t memorySize)
{
    return sizeof(TagRecord) + std::size_t{epcSize} + memorySize;
}

// Where the buffers of a record's block begin: right behind the record.
uint8_t *BuffersOf(const TagRecord *record)
{
    return reinterpret_cast<uint8_t *>(const_cast<TagRecord *>(record)) + sizeof(TagRecord);
}

} // namespace

TagRecord *TagRecord::Create(std::pmr::memory_resource *resource, uint32_t epcSize, uint32_t memorySize)
{
    const std::size_t bytes = BlockBytes(epcSize, memorySize);
    void *block = resource->allocate(bytes, alignof(TagRecord));
    auto *record = new (block) TagRecord{};
    record->epcSize = epcSize;
    record->memorySize = memorySize;
    std::memset(BuffersOf(record), 0, bytes - sizeof(TagRecord));
    record->PointAtBuffers();
    return record;
}

void TagRecord::Destroy(std::pmr::memory_resource *resource, TagRecord *record) noexcept
{
    if (record == nullptr)
        return;
    const std::size_t bytes = BlockBytes(record->epcSize, record->memorySize);
    record->~TagRecord();
    resource->deallocate(record, bytes, alignof(TagRecord));
}

std::span<uint8_t> TagRecord::Epc() const
{
    uint8_t *first = BuffersOf(this);
    return epcSize != 0 ? std::span<uint8_t>(first, epcSize) : std::span<uint8_t>();
}

std::span<uint8_t> TagRecord::Memory() const
{
    uint8_t *first = BuffersOf(this) + epcSize;
    return memorySize != 0 ? std::span<uint8_t>(first, memorySize) : std::span<uint8_t>();
}

AttachedBlocks &TagRecord::Attached()
{
    if (!attached)
        attached = std::make_unique<AttachedBlocks>();
    return *attached;
}

void TagRecord::NoteWritten(bool byCaller)
{
    epcWritten = byCaller ? epcSize : std::min(data.epcLength, epcSize);
    memoryWritten = byCaller ? memorySize : std::min(data.memoryDataLength, memorySize);
}

void TagRecord::Renew()
{
    data = TAG_DATA{};
    std::memset(BuffersOf(this), 0, epcWritten);
    std::memset(BuffersOf(this) + epcSize, 0, memoryWritten);
    epcWritten = 0;
    memoryWritten = 0;
    attached.reset();
    PointAtBuffers();
}

void TagRecord::PointAtBuffers()
{
    data.epc = Epc().data();
    data.epcCapacity = epcSize;
    data.memoryData = Memory().data();
    data.memoryDataCapacity = memorySize;
}

void TagRecord::DeliverInto(TagRecord &to)
{
    // The caller's record starts from the state of a plain inventory tag.
    TAG_DATA &out = to.data;
    const TAG_DATA &in = data;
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
    const std::span<uint8_t> toEpc = to.Epc();
    const std::span<uint8_t> toMemory = to.Memory();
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
    out.epcLength = copyBounded(toEpc, out.epcCapacity, Epc(), in.epcLength);
    out.memoryDataLength = copyBounded(toMemory, out.memoryDataCapacity, Memory(), in.memoryDataLength);

    // Blocks the caller's record held from an earlier tag are released here;
    // this record's pass to it whole, since it is released after the copy.
    // Of a location only the distance is the tag's.
    // Written only when something moves: this record goes back to the
    // session, which must first fetch back every line the caller wrote.
    if (attached || to.attached)
        to.attached = std::move(attached);
    out.location = nullptr;
    out.accessResult = nullptr;
    out.portalEvents = nullptr;
    if (AttachedBlocks *blocks = to.attached.get()) {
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
}

} // namespace rfidlink::events
