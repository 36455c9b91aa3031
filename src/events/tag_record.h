// TagRecord: one tag record as the tag memory manager keeps it, with
// everything it owns. TAG_DATA is the part callers see; the buffers and
// blocks here are what is really released, and their sizes bound every
// copy, whatever a caller did to the pointers and capacities in TAG_DATA.
//
// A record is one block of the manager's buffer resource: this object, then
// the tag ID buffer, then the memory bank buffer, so that the lines a tag
// passes from thread to thread lie together. Whatever is attached sits
// behind one pointer, so a queued tag costs little more than the bytes the
// caller sees.
#pragma once

#include <rfidlink/tag_data.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

namespace rfidlink::events {

// What a record may carry besides its buffers, made on the first attach.
struct AttachedBlocks {
    std::optional<LOCATION_INFO> location;
    std::optional<ACCESS_OPERATION_RESULT> accessResult;
    std::optional<PORTAL_EVENTS> portalEvents;
    std::vector<PORTAL_EVENT_ENTRY> portalEntries;
};

struct TagRecord {
    TAG_DATA data{};
    std::unique_ptr<AttachedBlocks> attached;
    uint64_t sequence = 0; // allocation order among the records handed out
    uint32_t epcSize = 0;
    uint32_t memorySize = 0;
    // How much of each buffer may hold something other than zeros.
    uint32_t epcWritten = 0;
    uint32_t memoryWritten = 0;

    // A new zero-filled record with buffers of the given sizes from
    // `resource`; throws std::bad_alloc.
    static TagRecord *Create(std::pmr::memory_resource *resource, uint32_t epcSize, uint32_t memorySize);
    static void Destroy(std::pmr::memory_resource *resource, TagRecord *record) noexcept;

    // Empty buffers are NULL, as callers have always seen them.
    std::span<uint8_t> Epc() const;
    std::span<uint8_t> Memory() const;

    // Asks the processor to fetch the lines a tag passes on (the record and
    // a tag ID of up to 64 bytes), to be written when `forWrite`, ahead of
    // their use. Reads nothing of the record: that would wait for the line.
    void Prefetch(bool forWrite) const
    {
        const auto *bytes = reinterpret_cast<const char *>(this);
        constexpr std::size_t end = sizeof(TagRecord) + 64;
        for (std::size_t at = 0; at < end; at += 64) {
            if (forWrite)
                PrefetchForWrite(bytes + at);
            else
                __builtin_prefetch(bytes + at, 0);
        }
    }
    // A line to be written, fetched owned: a plain prefetch would fetch it
    // shared, and the write would still wait for the other copies to go.
    static void PrefetchForWrite(const char *line)
    {
#if defined(__x86_64__) || defined(__i386__)
        // PREFETCHW; processors without it take it as a no-op.
        asm volatile("prefetchw %0" : : "m"(*line));
#else
        __builtin_prefetch(line, 1);
#endif
    }

    AttachedBlocks &Attached();
    // Notes what of the buffers a renewal must clear: everything when a
    // caller had the record, else what the library wrote (the lengths).
    void NoteWritten(bool byCaller);
    // Back to the state of a new record: zero-filled, nothing attached. Only
    // what was written is cleared: the bytes beyond are zero still, and their
    // lines may be shared with a neighbouring block that another thread reads.

    void Renew();
    void PointAtBuffers();
    // Resets `to` to a plain inventory tag, copies this tag into it bounded
    // by what both records own and what `to` says it holds, and passes this
    // record's attached blocks to it (releasing those `to` held).
    void DeliverInto(TagRecord &to);
};

} // namespace rfidlink::events
