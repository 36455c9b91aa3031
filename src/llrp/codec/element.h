// The message object model: owned trees of typed LLRP elements.
//
// A Message is the root of a tree and owns everything in it (through its
// arena); an Element is a parameter (or the message body) inside that tree,
// reached by reference or pointer and never owned on its own. Fields are read
// and written by name with their C++ type checked against the field's wire
// form, children are added by type and found by type:
//
//   Message msg(Msg::ADD_ROSPEC, 7);
//   Element &spec = msg.Add(Param::ROSpec);
//   spec.Set(Field::ROSpecID, 1u).Set(Field::CurrentState, ROSpecState::Disabled);
//
//   const Element *status = reply.Child(Param::LLRPStatus);
//   if (status && status->Get<StatusCode>(Field::StatusCode) != StatusCode::M_Success) ...
//
// Misuse (a field the type does not have, a wider field read into a narrower
// C++ type, a value that does not fit, an enumeration of another kind, a child
// the parent never allows) never reads or writes out of bounds: it reports
// through the misuse handler and yields a zero value. Whether the tree as a
// whole obeys the type rules is checked when it is encoded.
#pragma once

#include "llrp/codec/arena.h"
#include "llrp/codec/type_def.h"
#include "llrp/wire/error_details.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace rfidlink::llrp {

// Storage of one field. Arrays and text live in the owning message's arena.
struct FieldValue {
    union {
        uint64_t scalar; // signed kinds hold the sign-extended value
        const void *data;
    };
    uint32_t count; // arrays: elements; U1V: bits; texts and bytes: bytes
};

// Receives reports of misuse of the model. The default writes the report to
// stderr and, in builds with assertions, aborts so the fault is found where it
// is made; tests install their own to assert on it. Returns the previous one.
// May be called from any thread; the handler may be called from any thread.
using MisuseHandler = void (*)(const ErrorDetails &);
MisuseHandler SetMisuseHandler(MisuseHandler handler);

// How many levels of parameters a tree may have below its message (the
// message's own parameters are level 1). Real LLRP trees stay under 16; the
// bound is what keeps every walk of a tree, each of which recurses once per
// level, within a small fixed stack whatever a reader sends. At the bound:
//  - Decode refuses a frame with a parameter below it (NestingTooDeep, naming
//    that parameter's type and offset), so no received tree is deeper;
//  - Encode and Validate refuse such a tree the same way;
//  - the text dump shows the levels down to the bound and one line in place of
//    each part below it;
//  - Clone copies the levels down to the bound, AddCopy that many levels of its
//    source; what lies below is left out and reported as misuse.
// Add does not count levels (an element does not know its depth), so only a
// tree built by hand can pass the bound, and nothing that walks it overflows.
inline constexpr std::size_t kMaxNestingDepth = 32;

namespace detail {
struct ElementAccess;

// What the caller's C++ type asks of a scalar field.
struct ScalarRequest {
    uint8_t bits;
    bool isSigned;
    bool isBool;
    bool isEnum;
    EnumId enumeration;
};

template <class T> constexpr ScalarRequest RequestFor()
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>,
                  "scalar fields are read as integers, bool or enumerations; use Bytes, Text, U16s or "
                  "U32s for arrays");
    if constexpr (std::is_same_v<T, bool>) {
        return {1, false, true, false, EnumId::None};
    } else if constexpr (std::is_enum_v<T>) {
        using U = std::underlying_type_t<T>;
        return {static_cast<uint8_t>(sizeof(U) * 8), std::is_signed_v<U>, false, true, EnumTraits<T>::id};
    } else {
        return {static_cast<uint8_t>(sizeof(T) * 8), std::is_signed_v<T>, false, false, EnumId::None};
    }
}
} // namespace detail

class Element;

// Forward range over the children of an element, optionally of one type.
class ChildRange {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Element;
        using difference_type = std::ptrdiff_t;
        using pointer = const Element *;
        using reference = const Element &;

        Iterator() = default;
        Iterator(const Element *at, const TypeDef *only) : at_(at), only_(only) { Skip(); }
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        Iterator &operator++();
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        bool operator==(const Iterator &other) const { return at_ == other.at_; }

    private:
        void Skip();
        const Element *at_ = nullptr;
        const TypeDef *only_ = nullptr;
    };

    ChildRange(const Element *first, const TypeDef *only) : first_(first), only_(only) {}
    Iterator begin() const { return Iterator(first_, only_); }
    Iterator end() const { return Iterator(); }
    bool empty() const { return begin() == end(); }
    std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }

private:
    const Element *first_;
    const TypeDef *only_;
};

// The definition of a standard type by its constant.
const TypeDef &Definition(Param type);
const TypeDef &Definition(Msg type);

class Element {
public:
    Element(const Element &) = delete;
    Element &operator=(const Element &) = delete;

    const TypeDef &Def() const { return *def_; }
    const char *TypeName() const { return def_->name; }
    // Standard types are told by number: the decoder only ever gives a
    // standard number to the standard definition.
    bool Is(Param type) const { return IsStandard(*def_, type); }
    bool Is(const TypeDef &def) const { return def_ == &def; }

    // --- fields
    // Whether the type has the field.
    bool Has(Field field) const { return FindField(field) >= 0; }

    template <class T> T Get(Field field) const
    {
        uint64_t raw = 0;
        ReadScalar(field, detail::RequestFor<T>(), raw, true);
        return static_cast<T>(raw);
    }
    // As Get, but a misuse gives nullopt instead of a report.
    template <class T> std::optional<T> TryGet(Field field) const
    {
        uint64_t raw = 0;
        if (!ReadScalar(field, detail::RequestFor<T>(), raw, false))
            return std::nullopt;
        return static_cast<T>(raw);
    }
    template <class T> Element &Set(Field field, T value)
    {
        constexpr auto request = detail::RequestFor<T>();
        uint64_t raw;
        if constexpr (std::is_enum_v<T>)
            raw = static_cast<uint64_t>(static_cast<std::underlying_type_t<T>>(value));
        else if constexpr (std::is_signed_v<T>)
            raw = static_cast<uint64_t>(static_cast<int64_t>(value));
        else
            raw = static_cast<uint64_t>(value);
        WriteScalar(field, request, raw);
        return *this;
    }

    // U8V, U96, U1V, Utf8V and BytesToEnd fields as bytes.
    std::span<const uint8_t> Bytes(Field field) const;
    // Utf8V fields.
    std::string_view Text(Field field) const;
    std::span<const uint16_t> U16s(Field field) const;
    std::span<const uint32_t> U32s(Field field) const;
    // U1V fields: the number of bits (Bytes gives them, padded to whole bytes).
    uint32_t BitCount(Field field) const;

    // U8V, U96 (exactly 12 bytes) and BytesToEnd fields; Utf8V takes any bytes.
    Element &SetBytes(Field field, std::span<const uint8_t> bytes);
    Element &SetText(Field field, std::string_view text);
    // U1V: bitCount bits taken from the front of bytes.
    Element &SetBits(Field field, std::span<const uint8_t> bytes, uint32_t bitCount);
    Element &SetU16s(Field field, std::span<const uint16_t> values);
    Element &SetU32s(Field field, std::span<const uint32_t> values);

    // --- children, in the order they were added or decoded
    Element &Add(Param type) { return Add(Definition(type)); }
    Element &Add(const TypeDef &def);
    // Appends a deep copy of an element of any message (e.g. a ROSpec that
    // was received, into a GET_ROSPECS_RESPONSE); the copy is owned here.
    // At most kMaxNestingDepth levels are copied, the copy itself the first.
    Element &AddCopy(const Element &source);

    const Element *Child(Param type) const
    {
        for (const Element *at = first_; at; at = at->next_)
            if (IsStandard(*at->def_, type))
                return at;
        return nullptr;
    }
    Element *Child(Param type)
    {
        return const_cast<Element *>(static_cast<const Element &>(*this).Child(type));
    }
    const Element *Child(const TypeDef &def) const;
    Element *Child(const TypeDef &def);

    ChildRange Children() const { return ChildRange(first_, nullptr); }
    ChildRange Children(Param type) const { return ChildRange(first_, &Definition(type)); }
    ChildRange Children(const TypeDef &def) const { return ChildRange(first_, &def); }
    std::size_t ChildCount() const;

    // Codec access, in wire order of the type's fields.
    std::span<const FieldValue> Values() const { return {values_, def_->fields.size()}; }
    const Element *FirstChild() const { return first_; }
    const Element *NextSibling() const { return next_; }

protected:
    Element(const TypeDef &def, Arena *arena, FieldValue *values) : def_(&def), arena_(arena), values_(values)
    {
    }
    ~Element() = default;

    const TypeDef *def_;
    Arena *arena_;
    FieldValue *values_;
    Element *first_ = nullptr;
    Element *last_ = nullptr;
    Element *next_ = nullptr;

private:
    friend struct detail::ElementAccess;
    friend class ChildRange::Iterator;
    friend class Message;

    static bool IsStandard(const TypeDef &def, Param type)
    {
        return def.typeNum == static_cast<uint16_t>(type) && def.typeClass == TypeClass::Parameter &&
               !def.vendorDefined;
    }

    int FindField(Field field) const;
    bool ReadScalar(Field field, const detail::ScalarRequest &request, uint64_t &out, bool report) const;
    void WriteScalar(Field field, const detail::ScalarRequest &request, uint64_t raw);
    // Field of an array or text kind, or nullptr after reporting misuse.
    const FieldValue *ArrayField(Field field, bool (*kindOk)(FieldKind), const char *wanted) const;
    FieldValue *MutableArrayField(Field field, bool (*kindOk)(FieldKind), const char *wanted);
    void *CopyIntoArena(const void *data, std::size_t bytes, std::size_t align);
    // Copies the fields of source, of the same type, and `levels` levels of
    // its children into this; the type of the first child left out below
    // them goes to leftOut.
    void CopyContent(const Element &source, std::size_t levels, const TypeDef *&leftOut);
    static void ReportLeftOut(const TypeDef *leftOut);
};

// An LLRP message: header (type, version, message ID) and body. Owns its tree.
class Message : public Element {
public:
    static constexpr uint8_t kVersion = 1;

    // An empty message (no type); decoding fills it.
    Message();
    explicit Message(Msg type, uint32_t id = 0) : Message(Definition(type), id) {}
    explicit Message(const TypeDef &def, uint32_t id = 0);
    Message(Message &&other) noexcept;
    Message &operator=(Message &&other) noexcept;
    ~Message();

    bool Empty() const;
    // A deep copy with the same header, owning its own memory, down to
    // kMaxNestingDepth levels.
    Message Clone() const;
    Msg Type() const { return static_cast<Msg>(def_->typeNum); }
    using Element::Is;
    bool Is(Msg type) const { return def_ == &Definition(type); }

    uint32_t Id() const { return id_; }
    void SetId(uint32_t id) { id_ = id; }
    uint8_t Version() const { return version_; }
    void SetVersion(uint8_t version) { version_ = version; }

private:
    friend struct detail::ElementAccess;

    // Drops the tree and starts a new one of the given type, reusing memory.
    void Reset(const TypeDef &def);

    std::unique_ptr<Arena> arena_storage_;
    uint32_t id_ = 0;
    uint8_t version_ = kVersion;
};

} // namespace rfidlink::llrp
