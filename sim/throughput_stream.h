// Throughput mode's RO_ACCESS_REPORTs, encoded once and copied out per
// report with only what changes written in: the MessageID, the first and last
// seen times, and the tag IDs that carry the stream position (stamped tags,
// or the made-up ones of an empty field).
//
// The tags of the field are encoded one TagReportData each, then laid out in
// stream order long enough that the report starting at any stream position
// is one contiguous run of bytes (the field's tags, then the first
// tagsPerReport of them again). A report is that run behind a frame header.
// The layout is made again when the setting or the tag population changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/tag_population.h"

namespace rfidlink::sim {

struct ThroughputShape {
    uint32_t tagsPerReport = 0;
    // Each tag's 96-bit ID is its stream position (two words) and the time
    // its report was made (four words), see SessionOptions::throughputStamps.
    bool stamps = false;
    bool utcClock = true; // FirstSeenTimestampUTC, else ...Uptime
    bool operator==(const ThroughputShape &) const = default;
};

class ThroughputStream {
public:
    // The largest report made; a larger setting is taken as this.
    static constexpr uint32_t kMaxTagsPerReport = 1'000'000;

    // Lays the reports out again unless they already fit this shape and
    // this state of the population.
    void Prepare(const ThroughputShape &shape, const TagPopulation &tags);

    // Bytes of the report that starts at stream position `cursor`.
    std::size_t ReportBytes(std::size_t cursor) const;
    // Appends that report to `out`; `madeNs` is what stamped tags carry.
    void Append(std::vector<uint8_t> &out, uint32_t messageId, std::size_t cursor, uint64_t stampUs,
                uint64_t madeNs) const;
    uint32_t TagsPerReport() const { return shape_.tagsPerReport; }
    // Whether Append writes the making time into the tags.
    bool Stamped() const { return ids_ == Ids::Stamped; }

private:
    // One tag's TagReportData, and where in it the values that change sit
    // (0: not there).
    struct Slot {
        uint16_t bytes = 0;
        uint16_t firstSeenAt = 0, lastSeenAt = 0, idAt = 0;
    };
    enum class Ids : uint8_t { Kept, Stamped, Numbered };

    ThroughputShape shape_;
    uint64_t generation_ = 0;
    bool prepared_ = false;
    Ids ids_ = Ids::Kept;
    std::vector<Slot> slots_;     // one per tag of the field
    std::vector<uint32_t> runAt_; // where in layout_ each stream position starts
    std::vector<uint8_t> layout_;
};

} // namespace rfidlink::sim
