// Typed field access and tree building of the object model, with the checks
// that turn misuse into a clear report instead of undefined behaviour.
#include "llrp/codec/element_access.h"
#include "llrp/codec/standard_defs.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rfidlink::llrp {

namespace detail {
// Stands for "no type" and is recognised by its address. Its number does not fit the 10 bits of a
// wire type, so it matches no received one, and having no fields it needs no value slots. Being
// constinit, it is ready before any dynamic initialisation runs.
constinit const TypeDef kNoType{"(none)", 0xFFFF, TypeClass::Message, {}, {}};

// A rule names either one type or a choice of several. Types are compared by address, so a copy of
// a definition would not match. A rule for the generic Custom parameter also admits every vendor
// parameter, but no custom message.
bool RuleAdmits(const ChildRule &rule, const TypeDef &child)
{
    auto admits = [&child](const TypeDef *member) {
        return member == &child || (member == &defs::Custom && child.IsCustom() && !child.IsMessage());
    };
    if (rule.type)
        return admits(rule.type);
    for (const TypeDef *member : rule.choice->members)
        if (admits(member))
            return true;
    return false;
}

// Tells only whether some rule admits the child; order and repetition are not looked at.
bool AllowsChild(const TypeDef &parent, const TypeDef &child)
{
    for (const ChildRule &rule : parent.children)
        if (RuleAdmits(rule, child))
            return true;
    return false;
}
} // namespace detail

using detail::ElementAccess;

namespace {

// Returns when NDEBUG is defined and aborts otherwise. Code that reports misuse therefore has to
// carry on to a harmless result of its own.
void DefaultMisuse(const ErrorDetails &error)
{
    std::fprintf(stderr, "rfidlink llrp model misuse: %s\n", error.text.c_str());
#ifndef NDEBUG
    std::abort();
#endif
}

// Atomic, so a handler can be exchanged while other threads report misuse.
std::atomic<MisuseHandler> g_misuseHandler{DefaultMisuse};

// Runs the current handler on the calling thread. A null or empty field name is passed on as null,
// meaning the report concerns the whole element.
void ReportMisuse(const TypeDef &def, const char *field, std::string text)
{
    g_misuseHandler.load()(MakeError(ResultCode::InvalidArgument, std::move(text),
                                     {def.name, field && *field ? field : nullptr}));
}

// Finds a definition by number without a search. Parameters and messages have separate tables
// because the same number can name one of each. The tables cover the 10-bit range, so each
// standard type number must be below 1024.
struct StandardIndex {
    std::array<const TypeDef *, 1024> params{};
    std::array<const TypeDef *, 1024> messages{};
    StandardIndex()
    {
        for (const TypeDef *def : StandardTypes())
            (def->IsMessage() ? messages : params)[def->typeNum] = def;
    }
};

const StandardIndex &Index()
{
    // Built on first use; the language makes that initialisation happen once even if several
    // threads arrive together.
    static const StandardIndex index;
    return index;
}

// Lists the kinds that Bytes can show as raw bytes, so text and bit arrays are included beside the
// plain byte kinds.
bool IsByteKind(FieldKind kind)
{
    return kind == FieldKind::U8V || kind == FieldKind::U96 || kind == FieldKind::U1V ||
           kind == FieldKind::Utf8V || kind == FieldKind::BytesToEnd;
}
bool IsTextKind(FieldKind kind)
{
    return kind == FieldKind::Utf8V;
}
bool IsU16Kind(FieldKind kind)
{
    return kind == FieldKind::U16V;
}
bool IsU32Kind(FieldKind kind)
{
    return kind == FieldKind::U32V;
}
bool IsBitsKind(FieldKind kind)
{
    return kind == FieldKind::U1V;
}

} // namespace

// Null brings back the default handler. The previous handler is returned so that a caller can
// restore it later.
MisuseHandler SetMisuseHandler(MisuseHandler handler)
{
    return g_misuseHandler.exchange(handler ? handler : DefaultMisuse);
}

// Does not fail: a number out of range or without a definition gives kNoType, which callers can
// tell by its address.
const TypeDef &Definition(Param type)
{
    auto number = static_cast<std::size_t>(type);
    const TypeDef *def = number < 1024 ? Index().params[number] : nullptr;
    return def ? *def : detail::kNoType;
}

const TypeDef &Definition(Msg type)
{
    auto number = static_cast<std::size_t>(type);
    const TypeDef *def = number < 1024 ? Index().messages[number] : nullptr;
    return def ? *def : detail::kNoType;
}

// Moves on to the next child of the wanted type, or to the end; without a filter it stays where it
// is.
void ChildRange::Iterator::Skip()
{
    if (only_)
        while (at_ && at_->def_ != only_)
            at_ = at_->next_;
}

// Steps before skipping, since the current child already matches and Skip alone would stay on it.
// Must not be called at the end.
ChildRange::Iterator &ChildRange::Iterator::operator++()
{
    at_ = at_->next_;
    Skip();
    return *this;
}

// The index is good for both def_->fields and values_, which run in parallel. Reserved entries are
// passed over, so they cannot be read or set by name.
int Element::FindField(Field field) const
{
    const auto &fields = def_->fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].id == field && fields[i].kind != FieldKind::Reserved)
            return static_cast<int>(i);
    return -1;
}

// Checks that the requested type can hold every value of the field, not just the present one, so a
// read does not begin to fail with other data. On failure `out` is untouched, and with report
// false the caller can probe quietly.
bool Element::ReadScalar(Field field, const detail::ScalarRequest &request, uint64_t &out, bool report) const
{
    int index = FindField(field);
    auto fail = [&](const char *why) {
        if (report)
            ReportMisuse(*def_, FieldName(field), why);
        return false;
    };
    if (index < 0)
        return fail("the type has no such field");
    const FieldDef &def = def_->fields[static_cast<std::size_t>(index)];
    if (!IsScalar(def.kind))
        return fail("not a scalar field: read it with Bytes, Text, U16s, U32s or BitCount");
    unsigned bits = FixedBits(def);
    bool fieldSigned = IsSigned(def.kind);
    if (request.isBool && def.kind != FieldKind::U1)
        return fail("only 1-bit fields read as bool");
    if (request.isEnum) {
        const EnumDef *fieldEnum = FieldEnum(def);
        if (!fieldEnum)
            return fail("not an enumerated field");
        // A request with EnumId::None accepts any enumerated field; a specific one must match the
        // field's own.
        if (request.enumeration != EnumId::None && request.enumeration != def.enumeration)
            return fail("read with the enumeration of another field");
    }
    if (fieldSigned && !request.isSigned)
        return fail("signed field read into an unsigned type");
    // An unsigned field needs a spare bit in a signed target: U16 is refused for a 16-bit signed
    // type but fits a 32-bit one. A signed field may have the same width as its target.
    if (bits > request.bits || (!fieldSigned && request.isSigned && bits == request.bits))
        return fail("field is wider than the type it is read into");
    out = values_[index].scalar;
    return true;
}

// Unlike ReadScalar, this judges the actual value, so a wide type may set a narrow field if the
// number fits. Any refusal leaves the old value in place.
void Element::WriteScalar(Field field, const detail::ScalarRequest &request, uint64_t raw)
{
    int index = FindField(field);
    const char *name = FieldName(field);
    if (index < 0)
        return ReportMisuse(*def_, name, "the type has no such field");
    const FieldDef &def = def_->fields[static_cast<std::size_t>(index)];
    if (!IsScalar(def.kind))
        return ReportMisuse(*def_, name,
                            "not a scalar field: set it with SetBytes, SetText, SetU16s, "
                            "SetU32s or SetBits");
    if (request.isEnum) {
        if (!FieldEnum(def))
            return ReportMisuse(*def_, name, "not an enumerated field");
        if (request.enumeration != EnumId::None && request.enumeration != def.enumeration)
            return ReportMisuse(*def_, name, "set with the enumeration of another field");
    }
    unsigned bits = FixedBits(def);
    bool negative = request.isSigned && static_cast<int64_t>(raw) < 0;
    bool fits;
    if (IsSigned(def.kind)) {
        // For an 8-bit field this gives -128 to 127.
        int64_t low = -(int64_t{1} << (bits - 1));
        int64_t high = (int64_t{1} << (bits - 1)) - 1;
        // An unsigned number above INT64_MAX would turn negative in the cast below; UINT64_MAX
        // would become -1 and seem to fit.
        bool hugeUnsigned = !request.isSigned && raw > static_cast<uint64_t>(INT64_MAX);
        auto value = static_cast<int64_t>(raw);
        fits = !hugeUnsigned && value >= low && value <= high;
    } else {
        // The width test comes first because shifting by 64 is undefined. For a U2 field the limit
        // is 4, so 3 fits and 4 does not.
        fits = !negative && (bits >= 64 || raw < (uint64_t{1} << bits));
    }
    if (!fits)
        return ReportMisuse(*def_, name, "value does not fit the field");
    // Negative numbers are kept extended to 64 bits, the same form the decoder stores.
    values_[index].scalar = raw;
}

// Common lookup for all array accessors: kindOk decides which kinds the caller can handle and
// `wanted` completes the message. The result points into values_, from which Bytes works out the
// field's index.
const FieldValue *Element::ArrayField(Field field, bool (*kindOk)(FieldKind), const char *wanted) const
{
    int index = FindField(field);
    if (index < 0) {
        ReportMisuse(*def_, FieldName(field), "the type has no such field");
        return nullptr;
    }
    if (!kindOk(def_->fields[static_cast<std::size_t>(index)].kind)) {
        ReportMisuse(*def_, FieldName(field), std::string("field is not ") + wanted);
        return nullptr;
    }
    return &values_[index];
}

// Casting const away is sound because this element is not const and its value slots are writable.
FieldValue *Element::MutableArrayField(Field field, bool (*kindOk)(FieldKind), const char *wanted)
{
    return const_cast<FieldValue *>(ArrayField(field, kindOk, wanted));
}

// The view points into the message's arena and ends with it or with the next Reset. A refused read
// and an empty field both give an empty span.
std::span<const uint8_t> Element::Bytes(Field field) const
{
    const FieldValue *value = ArrayField(field, IsByteKind, "a byte array, EPC, bit array or text");
    if (!value)
        return {};
    std::size_t index = static_cast<std::size_t>(value - values_);
    // The count of a bit array is in bits: 12 bits are shown as 2 bytes, and BitCount tells how
    // many of them are used.
    std::size_t size = def_->fields[index].kind == FieldKind::U1V ? (value->count + 7u) / 8u : value->count;
    return {static_cast<const uint8_t *>(value->data), size};
}

std::string_view Element::Text(Field field) const
{
    const FieldValue *value = ArrayField(field, IsTextKind, "text");
    return value ? std::string_view(static_cast<const char *>(value->data), value->count)
                 : std::string_view();
}

std::span<const uint16_t> Element::U16s(Field field) const
{
    const FieldValue *value = ArrayField(field, IsU16Kind, "an array of 16-bit values");
    return value ? std::span<const uint16_t>(static_cast<const uint16_t *>(value->data), value->count)
                 : std::span<const uint16_t>();
}

std::span<const uint32_t> Element::U32s(Field field) const
{
    const FieldValue *value = ArrayField(field, IsU32Kind, "an array of 32-bit values");
    return value ? std::span<const uint32_t>(static_cast<const uint32_t *>(value->data), value->count)
                 : std::span<const uint32_t>();
}

uint32_t Element::BitCount(Field field) const
{
    const FieldValue *value = ArrayField(field, IsBitsKind, "a bit array");
    return value ? value->count : 0;
}

// Takes new arena space each time, and the space of a replaced value is not given back until the
// message is reset. As old bytes are not overwritten, a field can be set from a view of itself.
void *Element::CopyIntoArena(const void *data, std::size_t bytes, std::size_t align)
{
    if (bytes == 0)
        return nullptr;
    void *copy = arena_->Allocate(bytes, align);
    std::memcpy(copy, data, bytes);
    return copy;
}

Element &Element::SetBytes(Field field, std::span<const uint8_t> bytes)
{
    // Bit arrays are left out because a byte count alone cannot say how many bits of the last byte
    // are used.
    static constexpr auto kOk = [](FieldKind kind) { return IsByteKind(kind) && kind != FieldKind::U1V; };
    FieldValue *value = MutableArrayField(field, kOk, "a byte array, EPC or text (bit arrays use SetBits)");
    if (!value)
        return *this;
    FieldKind kind = def_->fields[static_cast<std::size_t>(FindField(field))].kind;
    // Tested before the copy, so a wrong size leaves the old value as it was.
    if (kind == FieldKind::U96 && bytes.size() != 12) {
        ReportMisuse(*def_, FieldName(field), "a 96-bit field takes exactly 12 bytes");
        return *this;
    }
    value->data = CopyIntoArena(bytes.data(), bytes.size(), 1);
    value->count = static_cast<uint32_t>(bytes.size());
    return *this;
}

Element &Element::SetText(Field field, std::string_view text)
{
    FieldValue *value = MutableArrayField(field, IsTextKind, "text");
    if (value) {
        value->data = CopyIntoArena(text.data(), text.size(), 1);
        value->count = static_cast<uint32_t>(text.size());
    }
    return *this;
}

Element &Element::SetBits(Field field, std::span<const uint8_t> bytes, uint32_t bitCount)
{
    FieldValue *value = MutableArrayField(field, IsBitsKind, "a bit array");
    if (!value)
        return *this;
    // Widened before the addition, so that with a 64-bit size_t a count near the 32-bit limit does
    // not wrap to a small need. Bytes beyond the need are not copied.
    std::size_t need = (std::size_t{bitCount} + 7) / 8;
    if (bytes.size() < need) {
        ReportMisuse(*def_, FieldName(field), "fewer bytes than the bit count needs");
        return *this;
    }
    value->data = CopyIntoArena(bytes.data(), need, 1);
    value->count = bitCount;
    return *this;
}

Element &Element::SetU16s(Field field, std::span<const uint16_t> values)
{
    FieldValue *value = MutableArrayField(field, IsU16Kind, "an array of 16-bit values");
    if (value) {
        // Values are kept in host order, as the decoder leaves them, and aligned so that U16s can
        // return them directly.
        value->data = CopyIntoArena(values.data(), values.size_bytes(), alignof(uint16_t));
        value->count = static_cast<uint32_t>(values.size());
    }
    return *this;
}

Element &Element::SetU32s(Field field, std::span<const uint32_t> values)
{
    FieldValue *value = MutableArrayField(field, IsU32Kind, "an array of 32-bit values");
    if (value) {
        value->data = CopyIntoArena(values.data(), values.size_bytes(), alignof(uint32_t));
        value->count = static_cast<uint32_t>(values.size());
    }
    return *this;
}

// Returns a usable element in every case. If the handler returns after a rule violation, the child
// is still created and appended, so chained calls go on working.
Element &Element::Add(const TypeDef &def)
{
    if (def.IsMessage())
        ReportMisuse(*def_, nullptr, std::string("a message cannot be a sub-parameter: ") + def.name);
    else if (!detail::AllowsChild(*def_, def))
        ReportMisuse(*def_, nullptr, std::string("the type never carries ") + def.name);
    if (!arena_) {
        // A moved-from message: hand out a scratch element so the caller's code
        // stays memory-safe; the misuse has been reported.
        static thread_local Message scratch;
        ReportMisuse(*def_, nullptr, "the message was moved from");
        return *ElementAccess::New(ElementAccess::ArenaOf(scratch), def);
    }
    Element *child = ElementAccess::New(*arena_, def);
    ElementAccess::Append(*this, *child);
    return *child;
}

// Both elements must have the same definition, as values are matched by index. `levels` is how
// many generations below this element may still be copied; it drops by one per call and so limits
// the recursion.
void Element::CopyContent(const Element &source, std::size_t levels, const TypeDef *&leftOut)
{
    const auto &fields = def_->fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldValue &from = source.values_[i];
        FieldValue &to = values_[i];
        if (IsScalar(fields[i].kind) || fields[i].kind == FieldKind::Reserved) {
            to.scalar = from.scalar;
            continue;
        }
        std::size_t width = fields[i].kind == FieldKind::U16V ? 2 : fields[i].kind == FieldKind::U32V ? 4 : 1;
        std::size_t bytes = fields[i].kind == FieldKind::U1V ? (from.count + 7u) / 8u : from.count * width;
        // The entry width of 1, 2 or 4 bytes also serves as the alignment.
        to.data = CopyIntoArena(from.data, bytes, width);
        to.count = from.count;
    }
    for (const Element *child = source.first_; child; child = child->next_) {
        if (levels == 0) {
            // Only the first type left out is kept, shared through the reference by the whole
            // recursion, so one copy gives at most one report.
            if (!leftOut)
                leftOut = child->def_;
            continue;
        }
        Element *copy = ElementAccess::New(*arena_, *child->def_);
        copy->CopyContent(*child, levels - 1, leftOut);
        ElementAccess::Append(*this, *copy);
    }
}

void Element::ReportLeftOut(const TypeDef *leftOut)
{
    if (leftOut)
        ReportMisuse(*leftOut, nullptr,
                     "not copied: nested deeper than " + std::to_string(kMaxNestingDepth) + " levels");
}

// The source may belong to another message, since its content is copied into this one's arena.
Element &Element::AddCopy(const Element &source)
{
    Element &copy = Add(*source.def_);
    if (copy.arena_) {
        const TypeDef *leftOut = nullptr;
        // The copy itself uses up one of the allowed levels, hence the minus one; Clone passes the
        // full depth because a message is level 0.
        copy.CopyContent(source, kMaxNestingDepth - 1, leftOut);
        ReportLeftOut(leftOut);
    }
    return copy;
}

// Returns the first match in order of appending, compared by address, or null if there is none.
const Element *Element::Child(const TypeDef &def) const
{
    for (const Element *at = first_; at; at = at->next_)
        if (at->def_ == &def)
            return at;
    return nullptr;
}

Element *Element::Child(const TypeDef &def)
{
    return const_cast<Element *>(static_cast<const Element &>(*this).Child(def));
}

// Walks the sibling list on each call, so keep the result rather than calling it in a loop
// condition.
std::size_t Element::ChildCount() const
{
    std::size_t count = 0;
    for (const Element *at = first_; at; at = at->next_)
        ++count;
    return count;
}

Message::Message() : Message(detail::kNoType) {}

// The base is built before the arena member exists, so it starts with no arena and kNoType; the
// body then connects the arena and resets to the real type.
Message::Message(const TypeDef &def, uint32_t id)
    : Element(detail::kNoType, nullptr, nullptr), arena_storage_(std::make_unique<Arena>()), id_(id)
{
    arena_ = arena_storage_.get();
    Reset(def);
    // Repeated because Reset has just set the id to 0.
    id_ = id;
}

// Pointers into the tree stay valid, because the Arena object, including its inline buffer, lives
// on the heap and only its owner changes. The source is left empty and without an arena; Add
// reports that state and Reset ends it.
Message::Message(Message &&other) noexcept
    : Element(*other.def_, other.arena_, other.values_), arena_storage_(std::move(other.arena_storage_)),
      id_(other.id_), version_(other.version_)
{
    first_ = other.first_;
    last_ = other.last_;
    other.def_ = &detail::kNoType;
    other.arena_ = nullptr;
    other.values_ = nullptr;
    other.first_ = other.last_ = nullptr;
}

Message &Message::operator=(Message &&other) noexcept
{
    // Without this test a self-move would go on to clear the message's own pointers.
    if (this != &other) {
        def_ = other.def_;
        arena_ = other.arena_;
        values_ = other.values_;
        first_ = other.first_;
        last_ = other.last_;
        // Frees the arena this message had before, and with it every element of its old tree.
        arena_storage_ = std::move(other.arena_storage_);
        id_ = other.id_;
        version_ = other.version_;
        other.def_ = &detail::kNoType;
        other.arena_ = nullptr;
        other.values_ = nullptr;
        other.first_ = other.last_ = nullptr;
    }
    return *this;
}

Message::~Message() = default;

bool Message::Empty() const
{
    return def_ == &detail::kNoType;
}

// Builds an independent tree in an arena of its own.
Message Message::Clone() const
{
    Message copy(*def_, id_);
    // Set after construction, which puts in the default version.
    copy.version_ = version_;
    if (arena_) {
        const TypeDef *leftOut = nullptr;
        copy.CopyContent(*this, kMaxNestingDepth, leftOut);
        ReportLeftOut(leftOut);
    }
    return copy;
}

// Starts an empty tree of the given type and ends the life of all elements handed out before.
void Message::Reset(const TypeDef &def)
{
    if (!arena_storage_) {
        arena_storage_ = std::make_unique<Arena>();
        arena_ = arena_storage_.get();
    }
    // Must come before the value slots are allocated: rewinding later would hand their memory out
    // a second time.
    arena_->Reset();
    def_ = &def;
    std::size_t n = def.fields.size();
    values_ = n ? arena_->AllocateArray<FieldValue>(n) : nullptr;
    // Arena memory is reused and not cleared, so this is what makes unset scalars 0 and unset
    // arrays empty.
    if (n)
        std::memset(static_cast<void *>(values_), 0, n * sizeof(FieldValue));
    first_ = last_ = next_ = nullptr;
    id_ = 0;
    version_ = kVersion;
}

} // namespace rfidlink::llrp
