// The generic decoder: walks the definition tables over the bytes of a frame.
#include "llrp/codec/decoder.h"

#include "llrp/codec/element_access.h"
#include "llrp/codec/rule_cursor.h"
#include "llrp/codec/standard_defs.h"
#include "llrp/wire/byte_order.h"
#include "llrp/wire/frame.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace rfidlink::llrp {

namespace {

using detail::ElementAccess;

constexpr std::size_t kTlvHeader = 4;
// A custom parameter is cut short of its vendor definition when fewer than these 8 bytes follow
// the header; Header then keeps the generic definition.
constexpr std::size_t kCustomParamPrefix = 8;   // vendor u32, subtype u32
constexpr std::size_t kCustomMessagePrefix = 5; // vendor u32, subtype u8

// State of one Decode call. The methods pass positions as offsets into the frame, with `end` as
// the bound of the enclosing element, and keep pos <= end so that `end - pos` cannot wrap. The
// first failure fills error_ and returns false, and every caller passes that false straight up, so
// nothing overwrites the report.
class DecodeRun {
public:
    DecodeRun(std::span<const uint8_t> frame, const TypeRegistry &registry, Arena &arena, ErrorDetails &error,
              const DecodeOptions &options)
        : data_(frame.data()), registry_(registry), arena_(arena), error_(error),
          directTvReads_(options.directTvReads), checkEnumerations_(options.checkEnumerations)
    {
    }

    // Reads the fields in table order and moves pos past them; on success pos is where the
    // sub-parameters start.
    bool Fields(const TypeDef &def, Element &element, std::size_t &pos, std::size_t end);
    // `level` is the element's own: 0 for the message, 1 for its parameters.
    bool Children(const TypeDef &def, Element &element, std::size_t pos, std::size_t end, std::size_t level);

    // Returns false in every case, so a bool method can report and leave in one statement. A null
    // type stands for a failure found before the message type is known, and the stored typeName is
    // then empty.
    bool Fail(ResultCode code, std::size_t offset, const TypeDef *type, const FieldDef *field,
              std::string text)
    {
        error_ =
            MakeError(code, std::move(text),
                      {type ? type->name : "message", field ? FieldName(*field) : nullptr, offset, true});
        if (!type)
            error_.typeName.clear();
        return false;
    }

private:
    bool TooDeep(std::size_t pos, const TypeDef &child)
    {
        return Fail(ResultCode::NestingTooDeep, pos, &child, nullptr,
                    "nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
    }
    // Call it right after the Accept that failed, with the same cursor, because OutOfOrder() picks
    // the wording. The error names the parent as its type and the child in the text; any code
    // other than TooManyParameters is reported as UnexpectedParameter.
    bool RuleFailure(ResultCode code, const detail::RuleCursor &cursor, std::size_t pos,
                     const TypeDef &parent, const TypeDef &child)
    {
        if (code == ResultCode::TooManyParameters)
            return Fail(code, pos, &parent, nullptr, std::string("too many ") + child.name);
        return Fail(ResultCode::UnexpectedParameter, pos, &parent, nullptr,
                    std::string(child.name) +
                        (cursor.OutOfOrder() ? " is out of order" : " is not allowed here"));
    }
    // The type of the parameter starting at pos, with the bounds of its body.
    const TypeDef *Header(std::size_t pos, std::size_t end, std::size_t &bodyStart, std::size_t &paramEnd,
                          const TypeDef &parent);
    bool Bits(std::size_t &pos, unsigned &bit, std::size_t end, unsigned count, uint64_t &value);
    // Does no bounds check: the caller has already compared the type's bodySize with the bytes
    // left. Signed kinds are sign-extended to 64 bits, as FieldValue requires: an S8 byte 0xF6 is
    // -10 and is stored as 0xFFFFFFFFFFFFFFF6.
    void ReadSingle(FieldKind kind, std::size_t pos, FieldValue &value)
    {
        const uint8_t *p = data_ + pos;
        switch (kind) {
        case FieldKind::U8:
            value.scalar = p[0];
            break;
        case FieldKind::S8:
            value.scalar = static_cast<uint64_t>(int64_t{static_cast<int8_t>(p[0])});
            break;
        case FieldKind::U16:
            value.scalar = ReadU16(p);
            break;
        case FieldKind::S16:
            value.scalar = static_cast<uint64_t>(int64_t{static_cast<int16_t>(ReadU16(p))});
            break;
        case FieldKind::U32:
            value.scalar = ReadU32(p);
            break;
        case FieldKind::S32:
            value.scalar = static_cast<uint64_t>(int64_t{static_cast<int32_t>(ReadU32(p))});
            break;
        case FieldKind::U64:
            value.scalar = ReadU64(p);
            break;
        case FieldKind::U96:
            value.data = Copy(pos, 12);
            value.count = 12;
            break;
        default:
            break;
        }
    }
    // Field data is copied out of the frame so that the tree does not depend on the caller's
    // buffer after Decode returns. An empty field gets a null pointer and takes no arena space.
    const void *Copy(std::size_t pos, std::size_t bytes)
    {
        if (bytes == 0)
            return nullptr;
        void *copy = arena_.Allocate(bytes, 1);
        std::memcpy(copy, data_ + pos, bytes);
        return copy;
    }

    const uint8_t *data_;
    const TypeRegistry &registry_;
    Arena &arena_;
    ErrorDetails &error_;
    bool directTvReads_;
    bool checkEnumerations_;
};

// Reads `count` bits, highest bit first. `bit` is the number of bits already used in the byte at
// pos and lives in the caller, so neighbouring fields share a byte. With byte 0xA0, a U2 gives 2,
// a following U1 gives 1, and five reserved bits then bring bit back to 0 and move pos on by one.
bool DecodeRun::Bits(std::size_t &pos, unsigned &bit, std::size_t end, unsigned count, uint64_t &value)
{
    value = 0;
    if (bit == 0 && count % 8 == 0) {
        std::size_t bytes = count / 8;
        if (end - pos < bytes)
            return false;
        pos += bytes; // only reserved runs are this long; their value is ignored
        return true;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (pos >= end)
            return false;
        value = (value << 1) | ((data_[pos] >> (7 - bit)) & 1u);
        if (++bit == 8) {
            bit = 0;
            ++pos;
        }
    }
    return true;
}

bool DecodeRun::Fields(const TypeDef &def, Element &element, std::size_t &pos, std::size_t end)
{
    // The values array runs parallel to def.fields, so index i must mean the same field in both.
    FieldValue *values = ElementAccess::Values(element);
    // Only the bit-sized kinds look at this counter. The others read at pos whatever it holds, so
    // a definition has to fill its bit fields up to a whole byte before a byte-sized field
    // follows.
    unsigned bit = 0;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &field = def.fields[i];
        FieldValue &value = values[i];
        // Kept apart from pos, which moves past the count of an array before its length is
        // checked; errors point at the start of the field.
        std::size_t at = pos;
        auto need = [&](std::size_t bytes) { return end - pos >= bytes; };
        auto truncated = [&] {
            return Fail(ResultCode::BadLength, at, &def, &field, "field runs past the end of its element");
        };
        switch (field.kind) {
        case FieldKind::U1:
        case FieldKind::U2:
        case FieldKind::Reserved:
            if (!Bits(pos, bit, end, FixedBits(field), value.scalar))
                return truncated();
            // Reserved bits sent as ones are accepted but not kept, so the stored value is 0
            // whatever the peer sent.
            if (field.kind == FieldKind::Reserved)
                value.scalar = 0;
            break;
        case FieldKind::U8:
        case FieldKind::S8:
            if (!need(1))
                return truncated();
            value.scalar = field.kind == FieldKind::S8
                               ? static_cast<uint64_t>(int64_t{static_cast<int8_t>(data_[pos])})
                               : data_[pos];
            pos += 1;
            break;
        case FieldKind::U16:
        case FieldKind::S16:
            if (!need(2))
                return truncated();
            value.scalar = ReadU16(data_ + pos);
            if (field.kind == FieldKind::S16)
                value.scalar = static_cast<uint64_t>(int64_t{static_cast<int16_t>(value.scalar)});
            pos += 2;
            break;
        case FieldKind::U32:
        case FieldKind::S32:
            if (!need(4))
                return truncated();
            value.scalar = ReadU32(data_ + pos);
            if (field.kind == FieldKind::S32)
                value.scalar = static_cast<uint64_t>(int64_t{static_cast<int32_t>(value.scalar)});
            pos += 4;
            break;
        case FieldKind::U64:
            if (!need(8))
                return truncated();
            value.scalar = ReadU64(data_ + pos);
            pos += 8;
            break;
        case FieldKind::U96:
            if (!need(12))
                return truncated();
            value.data = Copy(pos, 12);
            value.count = 12;
            pos += 12;
            break;
        case FieldKind::U1V:
        case FieldKind::U8V:
        case FieldKind::Utf8V:
        case FieldKind::U16V:
        case FieldKind::U32V: {
            if (!need(2))
                return truncated();
            // The count is in elements, or in bits for U1V: 13 bits take (13 + 7) / 8 = 2 bytes,
            // three U16V elements take 6. A 16-bit count of 4-byte elements is at most 262140
            // bytes, so the product cannot overflow.
            uint32_t count = ReadU16(data_ + pos);
            pos += 2;
            std::size_t width = field.kind == FieldKind::U16V ? 2 : field.kind == FieldKind::U32V ? 4 : 1;
            std::size_t bytes = field.kind == FieldKind::U1V ? (count + 7u) / 8u : count * width;
            // Has to come before the allocations below, so that an announced count takes arena
            // memory only when the frame really holds that many bytes.
            if (!need(bytes))
                return truncated();
            if (width == 1) {
                value.data = Copy(pos, bytes);
            } else if (width == 2) {
                // Elements are converted one by one because the wire's byte order need not be the
                // host's and the frame data may be unaligned. An empty array stores null, as Copy
                // does.
                auto *array = arena_.AllocateArray<uint16_t>(count);
                for (uint32_t k = 0; k < count; ++k)
                    array[k] = ReadU16(data_ + pos + std::size_t{2} * k);
                value.data = count ? array : nullptr;
            } else {
                auto *array = arena_.AllocateArray<uint32_t>(count);
                for (uint32_t k = 0; k < count; ++k)
                    array[k] = ReadU32(data_ + pos + std::size_t{4} * k);
                value.data = count ? array : nullptr;
            }
            value.count = count;
            pos += bytes;
            break;
        }
        // Takes all that is left of the element, so pos equals end afterwards and Children finds
        // nothing more to read.
        case FieldKind::BytesToEnd:
            value.data = Copy(pos, end - pos);
            value.count = static_cast<uint32_t>(end - pos);
            pos = end;
            break;
        }
        // Runs after the value is stored, and covers scalars and each byte of a U8V. For a U8V the
        // reported offset is that of the count, not of the offending byte.
        if (const EnumDef *enumeration = checkEnumerations_ ? FieldEnum(field) : nullptr) {
            if (IsScalar(field.kind) && !enumeration->Contains(static_cast<uint32_t>(value.scalar)))
                return Fail(ResultCode::FieldOutOfRange, at, &def, &field,
                            "value " + std::to_string(value.scalar) + " is not one of " + enumeration->name);
            if (field.kind == FieldKind::U8V) {
                const auto *bytes = static_cast<const uint8_t *>(value.data);
                for (uint32_t k = 0; k < value.count; ++k)
                    if (!enumeration->Contains(bytes[k]))
                        return Fail(ResultCode::FieldOutOfRange, at, &def, &field,
                                    "value " + std::to_string(bytes[k]) + " is not one of " +
                                        enumeration->name);
            }
        }
    }
    return true;
}

// Needs pos < end, since it reads the first byte unchecked. On success the body is [bodyStart,
// paramEnd), and paramEnd lies within the parent; on failure the error is already recorded and the
// result is null.
const TypeDef *DecodeRun::Header(std::size_t pos, std::size_t end, std::size_t &bodyStart,
                                 std::size_t &paramEnd, const TypeDef &parent)
{
    // The top bit of the first byte tells the two encodings apart: set for TV, with a one-byte
    // header and a body size fixed by the type; clear for TLV, with a four-byte header that
    // carries its own length.
    if (data_[pos] & 0x80) {
        const TypeRegistry::TvType &tv = registry_.FindTv(data_[pos]);
        if (!tv.def) {
            Fail(ResultCode::UnknownParameterType, pos, &parent, nullptr,
                 "unknown TV parameter type " + std::to_string(data_[pos] & 0x7F));
            return nullptr;
        }
        if (end - pos - 1 < tv.bodySize) {
            Fail(ResultCode::BadLength, pos, tv.def, nullptr, "TV parameter runs past the end of its parent");
            return nullptr;
        }
        bodyStart = pos + 1;
        paramEnd = pos + 1 + tv.bodySize;
        return tv.def;
    }
    if (end - pos < kTlvHeader) {
        Fail(ResultCode::BadLength, pos, &parent, nullptr,
             "parameter header runs past the end of its parent");
        return nullptr;
    }
    // The upper six bits are not part of the type number. Bytes 00 F0 00 1A give type 240 and
    // length 26, which counts the four header bytes and so leaves a body of 22.
    uint16_t type = ReadU16(data_ + pos) & 0x3FF;
    std::size_t length = ReadU16(data_ + pos + 2);
    // Smaller numbers are refused in TLV form without asking the registry.
    const TypeDef *def = type >= kFirstTlvTypeNumber ? registry_.FindParameter(type) : nullptr;
    if (!def) {
        Fail(ResultCode::UnknownParameterType, pos, &parent, nullptr,
             "unknown parameter type " + std::to_string(type));
        return nullptr;
    }
    // Without this a length below 4 would put paramEnd before bodyStart, and the unsigned `end -
    // pos` in Fields would wrap to a huge size.
    if (length < kTlvHeader) {
        Fail(ResultCode::BadLength, pos, def, nullptr,
             "length " + std::to_string(length) + " is below the header");
        return nullptr;
    }
    if (length > end - pos) {
        Fail(ResultCode::BadLength, pos, def, nullptr,
             "length " + std::to_string(length) + " overruns its parent " + parent.name);
        return nullptr;
    }
    bodyStart = pos + kTlvHeader;
    paramEnd = pos + length;
    // A registered vendor type replaces the generic one, and the prefix is skipped because it has
    // served to pick the type. If the pair is unknown, bodyStart stays at the vendor number and
    // the generic definition reads the body from there.
    if (def->IsCustom() && length >= kTlvHeader + kCustomParamPrefix) {
        uint32_t vendor = ReadU32(data_ + bodyStart);
        uint32_t subtype = ReadU32(data_ + bodyStart + 4);
        if (const TypeDef *vendorDef = registry_.FindCustomParameter(vendor, subtype)) {
            bodyStart += kCustomParamPrefix;
            return vendorDef;
        }
    }
    return def;
}

bool DecodeRun::Children(const TypeDef &def, Element &element, std::size_t pos, std::size_t end,
                         std::size_t level)
{
    // With no child rules, the fields must have used up the whole body.
    if (def.children.empty()) {
        if (pos != end)
            return Fail(ResultCode::ExtraData, pos, &def, nullptr,
                        std::to_string(end - pos) + " bytes left over after the fields");
        return true;
    }
    // An element at level 31 may still have children, which sit at level 32; one at level 32 may
    // not. The recursion is therefore bounded whatever the frame holds.
    const bool childrenTooDeep = level >= kMaxNestingDepth;
    detail::RuleCursor cursor(def);
    while (pos < end) {
        if ((data_[pos] & 0x80) && directTvReads_) {
            // TV items of one plain field, the bulk of a tag report, are read
            // straight from their type's entry.
            const TypeRegistry::TvType &tv = registry_.FindTv(data_[pos]);
            // An unknown or truncated TV item fails this test and falls through to Header, which
            // reports it.
            if (tv.def && tv.single != FieldKind::Reserved && end - pos - 1 >= tv.bodySize) {
                if (childrenTooDeep)
                    return TooDeep(pos, *tv.def);
                ResultCode accepted = cursor.Accept(*tv.def, data_[pos] & 0x7F);
                if (accepted != ResultCode::Ok)
                    return RuleFailure(accepted, cursor, pos, def, *tv.def);
                Element *child = ElementAccess::New(arena_, *tv.def);
                ReadSingle(tv.single, pos + 1, ElementAccess::Values(*child)[0]);
                ElementAccess::Append(element, *child);
                pos += 1u + tv.bodySize;
                continue;
            }
        }
        std::size_t bodyStart = 0, childEnd = 0;
        const TypeDef *childDef = Header(pos, end, bodyStart, childEnd, def);
        if (!childDef)
            return false;
        // Checked after Header so that the error can name the type that lies too deep.
        if (childrenTooDeep)
            return TooDeep(pos, *childDef);
        // The rules are applied before the body is read, so a misplaced parameter is reported as
        // such even if its body is damaged too.
        ResultCode accepted = cursor.Accept(*childDef);
        if (accepted != ResultCode::Ok)
            return RuleFailure(accepted, cursor, pos, def, *childDef);
        Element *child = ElementAccess::New(arena_, *childDef);
        std::size_t at = bodyStart;
        if (!childDef->fields.empty() && !Fields(*childDef, *child, at, childEnd))
            return false;
        if (!childDef->IsTV() && !Children(*childDef, *child, at, childEnd, level + 1))
            return false;
        ElementAccess::Append(element, *child);
        // childEnd is at least one byte past pos for TV and four for TLV, so the loop always
        // advances.
        pos = childEnd;
    }
    // Required children can only be missed once the body is exhausted, hence the offset at its
    // end.
    if (const ChildRule *missing = cursor.Finish())
        return Fail(ResultCode::MissingParameter, end, &def, nullptr,
                    std::string("required ") + detail::RuleName(*missing) + " is missing");
    return true;
}

} // namespace

ErrorDetails Decode(std::span<const uint8_t> frame, Message &out, const TypeRegistry &registry,
                    const DecodeOptions &options)
{
    ErrorDetails error;
    // Empties the message first, so that the early returns below leave no earlier tree in it.
    detail::ElementAccess::Reset(out, detail::kNoType);
    // The run holds the arena and error by reference. The arena object must stay the same one
    // through the second Reset below.
    DecodeRun run(frame, registry, detail::ElementAccess::ArenaOf(out), error, options);
    auto fail = [&](ResultCode code, std::size_t offset, std::string text) {
        run.Fail(code, offset, nullptr, nullptr, std::move(text));
        return error;
    };
    // The header fields are read without further checks after this.
    if (frame.size() < kFrameHeaderBytes)
        return fail(ResultCode::FrameTruncated, 0,
                    "frame of " + std::to_string(frame.size()) + " bytes is shorter than the header");
    const uint8_t *data = frame.data();
    uint8_t version = (data[0] >> 2) & 0x7;
    uint16_t type = ReadU16(data) & 0x3FF;
    uint32_t length = ReadU32(data + 2);
    uint32_t id = ReadU32(data + 6);
    if (version != Message::kVersion)
        return fail(ResultCode::BadVersion, 0, "protocol version " + std::to_string(version));
    // The size limit comes before the comparison with the frame. After the checks that follow,
    // length equals frame.size(): a 40-byte frame announcing 50 is FrameTruncated, one announcing
    // 30 is ExtraData at offset 30.
    if (length > options.maxFrameSize || frame.size() > options.maxFrameSize)
        return fail(ResultCode::FrameTooLarge, 2,
                    "length " + std::to_string(length) + " exceeds the limit of " +
                        std::to_string(options.maxFrameSize));
    if (length < kFrameHeaderBytes)
        return fail(ResultCode::BadLength, 2, "length " + std::to_string(length) + " is below the header");
    if (length > frame.size())
        return fail(ResultCode::FrameTruncated, 2,
                    "length " + std::to_string(length) + " is beyond the frame of " +
                        std::to_string(frame.size()));
    if (length < frame.size())
        return fail(ResultCode::ExtraData, length,
                    std::to_string(frame.size() - length) + " bytes after the message");
    const TypeDef *def = registry.FindMessage(type);
    if (!def)
        return fail(ResultCode::UnknownMessageType, 0, "unknown message type " + std::to_string(type));
    std::size_t pos = kFrameHeaderBytes;
    if (def->IsCustom() && length >= kFrameHeaderBytes + kCustomMessagePrefix) {
        if (const TypeDef *vendorDef = registry.FindCustomMessage(ReadU32(data + pos), data[pos + 4])) {
            def = vendorDef;
            pos += kCustomMessagePrefix;
        }
    }
    detail::ElementAccess::Reset(out, *def);
    // A tag report's tree takes about ten times its wire size; one block of
    // that size spares the growth steps (capped, larger trees grow from it).
    constexpr std::size_t kTreeBytesPerWireByte = 11;
    constexpr std::size_t kLargestFirstBlock = 1u << 20;
    // A 2000-byte frame reserves 22000 bytes; from 95326 bytes on the cap applies. A block of
    // exactly the cap is still small enough for the arena to hand on as its spare.
    detail::ElementAccess::ArenaOf(out).Reserve(std::min(length * kTreeBytesPerWireByte, kLargestFirstBlock));
    out.SetId(id);
    out.SetVersion(version);
    // Fields must run first: it moves pos to where Children starts.
    if (!run.Fields(*def, out, pos, length) || !run.Children(*def, out, pos, length, 0)) {
        // Drops the half-built tree, so a failed decode leaves the message empty.
        detail::ElementAccess::Reset(out, detail::kNoType);
        return error;
    }
    return error;
}

} // namespace rfidlink::llrp
