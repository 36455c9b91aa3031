// The generic encoder: walks the definition tables over a message tree.
#include "llrp/codec/encoder.h"

#include "llrp/codec/rule_cursor.h"
#include "llrp/wire/byte_order.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace rfidlink::llrp {

namespace {

class EncodeRun {
public:
    EncodeRun(std::vector<uint8_t> &out, ErrorDetails &error, const EncodeOptions &options)
        : out_(out), error_(error), directTvWrites_(options.directTvWrites),
          checkEnumerations_(options.checkEnumerations)
    {
    }

    bool Message(const llrp::Message &message);

private:
    // `level` is the element's own: 0 for the message, 1 for its parameters.
    bool Parameter(const Element &element, std::size_t level);
    bool Fields(const Element &element);
    bool Children(const Element &element, std::size_t level);
    bool Fail(const TypeDef &def, const FieldDef *field, std::string text,
              ResultCode code = ResultCode::InvalidElement)
    {
        // Records how many bytes were written when the failure was found; returning false lets
        // callers write `return Fail(...)`.
        error_ =
            MakeError(code, std::move(text), {def.name, field ? FieldName(*field) : nullptr, size_, false});
        return false;
    }
    // Room for n more bytes; the vector grows geometrically and is cut to
    // the written size at the end.
    uint8_t *Room(std::size_t n)
    {
        // While a run lasts, out_.size() is the space available and size_ the part in use. The
        // first two-byte write into an empty vector resizes it to max(0, 0 + 2 + 256) = 258.
        // Resizing may move the buffer, so a returned pointer holds just until the next call.
        if (size_ + n > out_.size())
            out_.resize(std::max(out_.size() * 2, size_ + n + 256));
        uint8_t *at = out_.data() + size_;
        size_ += n;
        return at;
    }
    void Put8(uint8_t v) { *Room(1) = v; }
    void Put16(uint16_t v) { WriteU16(Room(2), v); }
    void Put32(uint32_t v) { WriteU32(Room(4), v); }
    void Put64(uint64_t v) { WriteU64(Room(8), v); }
    void PutBytes(const void *data, std::size_t size)
    {
        // An empty field may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (size)
            std::memcpy(Room(size), data, size);
    }

public:
    std::size_t Size() const { return size_; }

private:
    std::size_t size_ = 0;
    std::vector<uint8_t> &out_;
    ErrorDetails &error_;
    bool directTvWrites_;
    bool checkEnumerations_;
};

bool EncodeRun::Fields(const Element &element)
{
    const TypeDef &def = element.Def();
    auto values = element.Values();
    unsigned bit = 0;
    uint8_t partial = 0;
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
        const FieldDef &field = def.fields[i];
        const FieldValue &value = values[i];
        const EnumDef *enumeration = checkEnumerations_ ? FieldEnum(field) : nullptr;
        if (enumeration && IsScalar(field.kind) &&
            !enumeration->Contains(static_cast<uint32_t>(value.scalar)))
            return Fail(def, &field,
                        "value " + std::to_string(value.scalar) + " is not one of " + enumeration->name);
        switch (field.kind) {
        case FieldKind::U1:
        case FieldKind::U2:
        case FieldKind::Reserved:
            for (unsigned k = FixedBits(field); k-- > 0;) {
                unsigned b =
                    field.kind == FieldKind::Reserved ? 0u : static_cast<unsigned>((value.scalar >> k) & 1u);
                partial = static_cast<uint8_t>(partial | (b << (7 - bit)));
                if (++bit == 8) {
                    Put8(partial);
                    partial = 0;
                    bit = 0;
                }
            }
            break;
        case FieldKind::U8:
        case FieldKind::S8:
            Put8(static_cast<uint8_t>(value.scalar));
            break;
        case FieldKind::U16:
        case FieldKind::S16:
            Put16(static_cast<uint16_t>(value.scalar));
            break;
        case FieldKind::U32:
        case FieldKind::S32:
            Put32(static_cast<uint32_t>(value.scalar));
            break;
        case FieldKind::U64:
            Put64(value.scalar);
            break;
        case FieldKind::U96:
            if (value.count == 0)
                std::memset(Room(12), 0, 12);
            else
                PutBytes(value.data, 12);
            break;
        case FieldKind::U1V:
        case FieldKind::U8V:
        case FieldKind::Utf8V:
        case FieldKind::U16V:
        case FieldKind::U32V: {
            if (value.count > 0xFFFF)
                return Fail(def, &field, "more than 65535 elements");
            Put16(static_cast<uint16_t>(value.count));
            if (field.kind == FieldKind::U16V) {
                const auto *array = static_cast<const uint16_t *>(value.data);
                for (uint32_t k = 0; k < value.count; ++k)
                    Put16(array[k]);
            } else if (field.kind == FieldKind::U32V) {
                const auto *array = static_cast<const uint32_t *>(value.data);
                for (uint32_t k = 0; k < value.count; ++k)
                    Put32(array[k]);
            } else {
                std::size_t size = field.kind == FieldKind::U1V ? (value.count + 7u) / 8u : value.count;
                if (enumeration && field.kind == FieldKind::U8V) {
                    const auto *bytes = static_cast<const uint8_t *>(value.data);
                    for (uint32_t k = 0; k < value.count; ++k)
                        if (!enumeration->Contains(bytes[k]))
                            return Fail(def, &field,
                                        "value " + std::to_string(bytes[k]) + " is not one of " +
                                            enumeration->name);
                }
                PutBytes(value.data, size);
            }
            break;
        }
        case FieldKind::BytesToEnd:
            PutBytes(value.data, value.count);
            break;
        }
    }
    return true;
}

bool EncodeRun::Children(const Element &element, std::size_t level)
{
    const TypeDef &def = element.Def();
    // The cursor keeps its place in the parent's child rules, so children must be offered to it in
    // tree order.
    detail::RuleCursor cursor(def);
    for (const Element *child = element.FirstChild(); child; child = child->NextSibling()) {
        // Tested before descending, which bounds the recursion. An element at level 32 passes if
        // it has no children; its first child would be level 33 and is refused.
        if (level >= kMaxNestingDepth)
            return Fail(child->Def(), nullptr,
                        "nested deeper than " + std::to_string(kMaxNestingDepth) + " levels",
                        ResultCode::NestingTooDeep);
        switch (cursor.Accept(child->Def())) {
        case ResultCode::Ok:
            break;
        case ResultCode::TooManyParameters:
            return Fail(def, nullptr, std::string("too many ") + child->TypeName());
        default:
            return Fail(def, nullptr,
                        std::string(child->TypeName()) +
                            (cursor.OutOfOrder() ? " is out of order" : " is not allowed here"));
        }
        if (!Parameter(*child, level + 1))
            return false;
    }
    // A required child can be declared missing only after all children have been seen.
    if (const ChildRule *missing = cursor.Finish())
        return Fail(def, nullptr, std::string("required ") + detail::RuleName(*missing) + " is missing");
    return true;
}

bool EncodeRun::Parameter(const Element &element, std::size_t level)
{
    const TypeDef &def = element.Def();
    if (def.IsTV()) {
        // The short form is one byte, the high bit plus the type number, with no length: type 10
        // becomes 0x8A.
        Put8(static_cast<uint8_t>(0x80 | def.typeNum));
        // Must give the same bytes as Fields. Enumerated fields are kept out because their value
        // check is in Fields, and kinds not listed fall through to it with just the type byte
        // written.
        if (directTvWrites_ && def.fields.size() == 1 && !FieldEnum(def.fields[0])) {
            // TV items of one plain field, the bulk of a tag report.
            const FieldValue &value = element.Values()[0];
            switch (def.fields[0].kind) {
            case FieldKind::U8:
            case FieldKind::S8:
                Put8(static_cast<uint8_t>(value.scalar));
                return true;
            case FieldKind::U16:
            case FieldKind::S16:
                Put16(static_cast<uint16_t>(value.scalar));
                return true;
            case FieldKind::U32:
            case FieldKind::S32:
                Put32(static_cast<uint32_t>(value.scalar));
                return true;
            case FieldKind::U64:
                Put64(value.scalar);
                return true;
            default:
                break;
            }
        }
        return Fields(element);
    }
    // Kept as an offset, not a pointer, because writing the content may move the buffer.
    std::size_t start = size_;
    Put16(def.typeNum & 0x3FF);
    Put16(0);
    if (def.vendorDefined) {
        Put32(def.vendor);
        Put32(def.subtype);
    }
    if (!Fields(element) || !Children(element, level))
        return false;
    // The length counts the header too: 4 header bytes and one U32 field make 8.
    std::size_t length = size_ - start;
    if (length > 0xFFFF)
        return Fail(def, nullptr, "parameter longer than 65535 bytes");
    WriteU16(out_.data() + start + 2, static_cast<uint16_t>(length));
    return true;
}

bool EncodeRun::Message(const llrp::Message &message)
{
    const TypeDef &def = message.Def();
    if (message.Empty() || !def.IsMessage())
        return Fail(def, nullptr, "not a message");
    if (message.Version() > 7)
        return Fail(def, nullptr, "version does not fit 3 bits");
    // Version sits in bits 10 to 12 above the ten-bit type: version 1 with type 20 gives 0x0414.
    Put16(static_cast<uint16_t>((message.Version() & 0x7) << 10 | (def.typeNum & 0x3FF)));
    Put32(0);
    Put32(message.Id());
    if (def.vendorDefined) {
        Put32(def.vendor);
        // A message's vendor subtype takes one byte, while a parameter's takes four.
        Put8(static_cast<uint8_t>(def.subtype));
    }
    if (!Fields(message) || !Children(message, 0))
        return false;
    // Fills the zeros left at offset 2, after the two bytes of version and type, with the size of
    // the whole message, header included.
    WriteU32(out_.data() + 2, static_cast<uint32_t>(size_));
    return true;
}

} // namespace

ErrorDetails Encode(const Message &message, std::vector<uint8_t> &out, const EncodeOptions &options)
{
    ErrorDetails error;
    out.clear();
    EncodeRun run(out, error, options);
    if (run.Message(message))
        out.resize(run.Size());
    else
        out.clear();
    return error;
}

// Runs a full encode into a temporary buffer, so it applies the same checks as Encode and costs
// about as much.
ErrorDetails Validate(const Message &message)
{
    std::vector<uint8_t> scratch;
    return Encode(message, scratch);
}

} // namespace rfidlink::llrp
