// How an LLRP message or parameter type is described as data.
//
// Every type, standard or vendor, is one TypeDef: its name, type number, its
// fields in wire order (with widths, enumerations and reserved bits) and the
// rules for its sub-parameters (order, choices and cardinality). The encoder,
// decoder, validation, names and the text dump all walk these descriptions;
// nothing is written per type. The standard definitions live in
// standard_defs.h; vendor tables are written the same way and enrolled in a
// TypeRegistry.
#pragma once

#include "llrp/codec/llrp_ids.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace rfidlink::llrp {

// Wire form of a field.
enum class FieldKind : uint8_t {
    U1, // 1 bit, packed from the most significant bit
    U2, // 2 bits, packed likewise
    U8,
    S8,
    U16,
    S16,
    U32,
    S32,
    U64,
    U96, // 12 bytes, e.g. an EPC-96
    U1V, // 16-bit bit count, then (count + 7) / 8 bytes
    U8V, // 16-bit element count, then the elements
    U16V,
    U32V,
    Utf8V,      // 16-bit byte count, then UTF-8 text without terminator
    BytesToEnd, // the rest of the element
    Reserved,   // reservedBits zero bits; ignored on decoding
};

// How the text dump shows a field.
enum class FieldFormat : uint8_t { Normal, Hex, Utf8, Datetime };

enum class TypeClass : uint8_t { Message, Parameter };

struct EnumEntry {
    uint32_t value;
    const char *name;
};

struct EnumDef {
    const char *name;
    std::span<const EnumEntry> entries;

    // Name of a value, or nullptr when the enumeration does not list it.
    const char *NameOf(uint32_t value) const;
    bool Contains(uint32_t value) const { return NameOf(value) != nullptr; }
};

struct FieldDef {
    Field id;
    FieldKind kind;
    EnumId enumeration = EnumId::None;
    FieldFormat format = FieldFormat::Normal;
    uint8_t reservedBits = 0;            // Reserved only
    const char *name = nullptr;          // vendor fields: their name
    const EnumDef *vendorEnum = nullptr; // vendor fields: their enumeration
};

// A field of a vendor type: its number (from kFirstVendorField on), wire
// form, name and, if enumerated, its enumeration.
constexpr FieldDef VendorField(uint16_t number, FieldKind kind, const char *name,
                               const EnumDef *enumeration = nullptr, FieldFormat format = FieldFormat::Normal)
{
    return FieldDef{static_cast<Field>(number), kind, EnumId::None, format, 0, name, enumeration};
}

constexpr FieldDef Reserved(uint8_t bits)
{
    return FieldDef{Field::None, FieldKind::Reserved, EnumId::None, FieldFormat::Normal, bits};
}

struct TypeDef;

// A named group of alternative parameter types.
struct ChoiceDef {
    const char *name;
    std::span<const TypeDef *const> members;
};

inline constexpr uint16_t kMany = 0xFFFF;

// One sub-parameter rule: exactly one of type or choice is set.
struct ChildRule {
    const TypeDef *type;
    const ChoiceDef *choice;
    uint16_t min;
    uint16_t max; // kMany = unbounded
};

inline constexpr uint16_t kCustomTypeNumber = 1023;
inline constexpr uint16_t kFirstTlvTypeNumber = 128;

struct TypeDef {
    const char *name;
    uint16_t typeNum;
    TypeClass typeClass;
    std::span<const FieldDef> fields;
    std::span<const ChildRule> children;
    const TypeDef *response = nullptr; // request messages: their response type
    // Vendor types are Custom parameters or CUSTOM_MESSAGEs (type 1023) told
    // apart by vendor number and subtype, which precede their fields.
    uint32_t vendor = 0;
    uint32_t subtype = 0;
    bool vendorDefined = false;

    bool IsMessage() const { return typeClass == TypeClass::Message; }
    bool IsTV() const { return typeClass == TypeClass::Parameter && typeNum < kFirstTlvTypeNumber; }
    // Any Custom parameter or message, generic or vendor-defined.
    bool IsCustom() const { return typeNum == kCustomTypeNumber; }
};

// Helpers for vendor tables.
constexpr TypeDef VendorParameter(const char *name, uint32_t vendor, uint32_t subtype,
                                  std::span<const FieldDef> fields, std::span<const ChildRule> children = {})
{
    return TypeDef{name, kCustomTypeNumber, TypeClass::Parameter, fields, children, nullptr, vendor, subtype,
                   true};
}

constexpr TypeDef VendorMessage(const char *name, uint32_t vendor, uint8_t subtype,
                                std::span<const FieldDef> fields, std::span<const ChildRule> children = {},
                                const TypeDef *response = nullptr)
{
    return TypeDef{name, kCustomTypeNumber, TypeClass::Message, fields, children, response, vendor, subtype,
                   true};
}

// Name of a standard field ("" for an unknown number).
const char *FieldName(Field field);
// Name of a field of a type, vendor fields included.
const char *FieldName(const FieldDef &field);
const EnumDef &EnumDefinition(EnumId id);
// The enumeration of a field, or nullptr.
inline const EnumDef *FieldEnum(const FieldDef &field)
{
    if (field.vendorEnum)
        return field.vendorEnum;
    return field.enumeration == EnumId::None ? nullptr : &EnumDefinition(field.enumeration);
}

// Whether the kind is a single number (as opposed to an array or text).
constexpr bool IsScalar(FieldKind kind)
{
    return kind <= FieldKind::U64;
}

// Width in bits of a scalar or fixed field (U96: 96); 0 for variable ones.
constexpr unsigned FixedBits(const FieldDef &field)
{
    switch (field.kind) {
    case FieldKind::U1:
        return 1;
    case FieldKind::U2:
        return 2;
    case FieldKind::U8:
    case FieldKind::S8:
        return 8;
    case FieldKind::U16:
    case FieldKind::S16:
        return 16;
    case FieldKind::U32:
    case FieldKind::S32:
        return 32;
    case FieldKind::U64:
        return 64;
    case FieldKind::U96:
        return 96;
    case FieldKind::Reserved:
        return field.reservedBits;
    default:
        return 0;
    }
}

constexpr bool IsSigned(FieldKind kind)
{
    return kind == FieldKind::S8 || kind == FieldKind::S16 || kind == FieldKind::S32;
}

} // namespace rfidlink::llrp
