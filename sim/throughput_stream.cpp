// Throughput mode's pre-encoded reports.
#include "sim/throughput_stream.h"

#include <algorithm>
#include <iterator>

#include "llrp/wire/frame.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// Produces RO_ACCESS_REPORT frames by encoding each tag once and copying the bytes from then on.
// Prepare lays the encoded tags end to end in layout_, notes in runAt_ where each position starts
// and in slots_ where a tag's times and ID lie. Append copies one contiguous run and overwrites
// just those values, and ReportBytes gives the size of the frame for the same cursor. Prepare has
// to run before either of them, because both take the cursor modulo the number of slots.
void PutU32(uint8_t *at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void PutU64(uint8_t *at, uint64_t value)
{
    // High half first, which keeps all eight bytes in network order.
    PutU32(at, static_cast<uint32_t>(value >> 32));
    PutU32(at + 4, static_cast<uint32_t>(value));
}

// The TagReportData of one throughput tag, as the encoder writes it.
std::vector<uint8_t> EncodeTag(const PendingTag &tag, bool utcClock)
{
    // The message ID is of no account, as the frame header is cut off below and Append writes a
    // new one. A failed or bodiless encoding gives an empty vector.
    Message report(Msg::RO_ACCESS_REPORT, 0);
    AddTagReportData(report, tag, utcClock);
    std::vector<uint8_t> frame;
    if (!Encode(report, frame).ok() || frame.size() <= kFrameHeaderBytes)
        return {};
    return std::vector<uint8_t>(frame.begin() + kFrameHeaderBytes, frame.end());
}

// Where the seen times and the 96-bit ID start in an encoded TagReportData
// (its own sub-parameters are TV ones of known size, or TLV ones).
void FindValues(const std::vector<uint8_t> &data, uint16_t &firstSeenAt, uint16_t &lastSeenAt, uint16_t &idAt)
{
    const TypeRegistry &registry = TypeRegistry::Standard();
    // Starts behind the four-byte TLV header of the TagReportData itself. A value offset is
    // therefore at least 5, which leaves 0 free to mean absent, as Append tests it.
    for (std::size_t at = 4; at < data.size();) {
        // A set top bit marks a TV parameter: one type byte, then a body whose size comes only
        // from the registry. An unknown type ends the scan because the next parameter cannot be
        // located.
        if (data[at] & 0x80) {
            const auto type = static_cast<uint8_t>(data[at] & 0x7F);
            const TypeRegistry::TvType &tv = registry.FindTv(type);
            if (!tv.def)
                return;
            const auto value = static_cast<uint16_t>(at + 1);
            if (type == static_cast<uint8_t>(Param::EPC_96))
                idAt = value;
            else if (type == static_cast<uint8_t>(Param::FirstSeenTimestampUTC) ||
                     type == static_cast<uint8_t>(Param::FirstSeenTimestampUptime))
                firstSeenAt = value;
            else if (type == static_cast<uint8_t>(Param::LastSeenTimestampUTC) ||
                     type == static_cast<uint8_t>(Param::LastSeenTimestampUptime))
                lastSeenAt = value;
            at += 1u + tv.bodySize;
            continue;
        }
        if (at + 4 > data.size())
            return;
        const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
        // The length counts its own four-byte header, so a smaller value is malformed, and 0 would
        // keep the loop at the same place.
        if (length < 4)
            return;
        at += length;
    }
}

} // namespace

void ThroughputStream::Prepare(const ThroughputShape &wanted, const TagPopulation &tags)
{
    ThroughputShape shape = wanted;
    // Clamped before the comparison, so asking for 0 tags after 1 finds the same shape and does
    // not encode again.
    shape.tagsPerReport = std::clamp<uint32_t>(shape.tagsPerReport, 1, kMaxTagsPerReport);
    // Read before Visible() copies the tags: a change in between leaves the older number stored,
    // and the next Prepare rebuilds.
    const uint64_t generation = tags.Generation();
    if (prepared_ && shape == shape_ && generation == generation_)
        return;
    shape_ = shape;
    generation_ = generation;
    prepared_ = true;

    // The same fields for every tag as an RO_ACCESS_REPORT of a reader with
    // the default report settings, less the ROSpecID.
    PendingTag base;
    base.antenna = 1;
    base.count = 1;
    base.selector.roSpecId = false;
    std::vector<PendingTag> field;
    for (TagSighting &seen : tags.Visible(1)) {
        PendingTag &p = field.emplace_back(base);
        p.epc = std::move(seen.epc);
        p.peakRssi = seen.rssi;
    }
    // Stamped IDs are overwritten in each report, while Kept ones go out as the tags' own EPCs.
    ids_ = shape.stamps ? Ids::Stamped : Ids::Kept;
    if (field.empty()) {
        // No tags in the field: made-up distinct EPCs keep the stream going.
        PendingTag &p = field.emplace_back(base);
        p.peakRssi = -50;
        if (!shape.stamps)
            ids_ = Ids::Numbered;
    }
    // Six words make a 96-bit ID, the form FindValues looks for, so Append can put its values in
    // place without changing a length.
    if (ids_ != Ids::Kept)
        for (PendingTag &p : field)
            p.epc = {0x3000, 0, 0, 0, 0, 0};

    slots_.clear();
    std::vector<std::vector<uint8_t>> encoded;
    for (const PendingTag &p : field) {
        encoded.push_back(EncodeTag(p, shape.utcClock));
        Slot slot;
        slot.bytes = static_cast<uint16_t>(encoded.back().size());
        FindValues(encoded.back(), slot.firstSeenAt, slot.lastSeenAt, slot.idAt);
        slots_.push_back(slot);
    }
    // The tags repeat past the end, so a report starting at any slot is one unbroken run. With 3
    // slots and 5 tags per report there are 8 positions, 0 1 2 0 1 2 0 1, and a start at slot 2
    // covers positions 2 to 6.
    const std::size_t positions = slots_.size() + shape.tagsPerReport;
    layout_.clear();
    runAt_.clear();
    runAt_.reserve(positions + 1);
    for (std::size_t position = 0; position < positions; ++position) {
        const std::vector<uint8_t> &tag = encoded[position % encoded.size()];
        runAt_.push_back(static_cast<uint32_t>(layout_.size()));
        layout_.insert(layout_.end(), tag.begin(), tag.end());
    }
    runAt_.push_back(static_cast<uint32_t>(layout_.size()));
}

std::size_t ThroughputStream::ReportBytes(std::size_t cursor) const
{
    // The cursor may grow without limit: 7 with 3 slots starts at slot 1. The difference of two
    // run starts is the body size, even when tags differ in length.
    const std::size_t first = cursor % slots_.size();
    return kFrameHeaderBytes + runAt_[first + shape_.tagsPerReport] - runAt_[first];
}

void ThroughputStream::Append(std::vector<uint8_t> &out, uint32_t messageId, std::size_t cursor,
                              uint64_t stampUs, uint64_t madeNs) const
{
    std::size_t index = cursor % slots_.size();
    const uint32_t from = runAt_[index], to = runAt_[index + shape_.tagsPerReport];
    uint8_t header[kFrameHeaderBytes];
    WriteFrameHeader(header, static_cast<uint16_t>(Msg::RO_ACCESS_REPORT),
                     static_cast<uint32_t>(kFrameHeaderBytes + (to - from)), messageId);
    // Kept as an offset because the inserts may move the buffer; the pointer is taken only after
    // both.
    const std::size_t at = out.size() + kFrameHeaderBytes;
    out.insert(out.end(), std::begin(header), std::end(header));
    out.insert(out.end(), layout_.begin() + from, layout_.begin() + to);
    uint8_t *tag = out.data() + at;
    // The index wraps at the last slot but the cursor counts on. From cursor 7 with 3 slots, slots
    // 1, 2 and 0 get the numbers 7, 8 and 9, so a tag that comes round again has a new ID.
    for (uint32_t i = 0; i < shape_.tagsPerReport; ++i, ++cursor) {
        const Slot &slot = slots_[index];
        if (slot.firstSeenAt != 0)
            PutU64(tag + slot.firstSeenAt, stampUs);
        if (slot.lastSeenAt != 0)
            PutU64(tag + slot.lastSeenAt, stampUs);
        if (slot.idAt != 0) {
            if (ids_ == Ids::Stamped) {
                // Fills all 12 ID bytes: the low 32 bits of the cursor, then madeNs.
                PutU32(tag + slot.idAt, static_cast<uint32_t>(cursor));
                PutU64(tag + slot.idAt + 4, madeNs);
            } else if (ids_ == Ids::Numbered) {
                // Only the last four bytes change, so the ID keeps its leading 0x3000 and the
                // zeros after it.
                PutU32(tag + slot.idAt + 8, static_cast<uint32_t>(cursor));
            }
        }
        // Moves on by this tag's own encoded size, which keeps the slot offsets relative to the
        // start of the next one.
        tag += slot.bytes;
        if (++index == slots_.size())
            index = 0;
    }
}

} // namespace rfidlink::sim
