// Shorthand for writing the vendor definition tables (vendor_*_defs.cpp):
// a field is named by its constant and takes its name and enumeration from
// the lists of vendor_ids.h, so each table row says only what differs.
#pragma once

#include "llrp_vendor/vendor_defs.h"

namespace rfidlink::llrp_vendor::tables {

using llrp::ChildRule;
using llrp::EnumDef;
using llrp::EnumId;
using llrp::Field;
using llrp::FieldDef;
using llrp::FieldFormat;
using llrp::FieldKind;
using llrp::kMany;
using llrp::Reserved;
using llrp::VendorMessage;
using llrp::VendorParameter;
namespace VF = VendorField;
namespace VP = VendorParam;
namespace VM = VendorMsg;
namespace VC = VendorChoice;

#define RFIDLINK_VENDOR_ENUM_DEF(type, values) extern const EnumDef k##type##Enum;
RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_DEF)
#undef RFIDLINK_VENDOR_ENUM_DEF

// The value table of a vendor enumeration type.
template <class E> constexpr const EnumDef *EnumOf();
#define RFIDLINK_VENDOR_ENUM_OF(type, values)                                                                \
    template <> constexpr const EnumDef *EnumOf<type>()                                                      \
    {                                                                                                        \
        return &k##type##Enum;                                                                               \
    }
RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_OF)
#undef RFIDLINK_VENDOR_ENUM_OF

constexpr FieldFormat DefaultFormat(FieldKind kind)
{
    return kind == FieldKind::Utf8V ? FieldFormat::Utf8 : FieldFormat::Normal;
}

// A plain field.
constexpr FieldDef F(Field id, FieldKind kind, FieldFormat format = FieldFormat::Normal)
{
    if (format == FieldFormat::Normal)
        format = DefaultFormat(kind);
    return FieldDef{id, kind, EnumId::None, format, 0, VendorFieldName(id), nullptr};
}

// An enumerated field, with the values of E.
template <class E> constexpr FieldDef F(Field id, FieldKind kind)
{
    const EnumDef *values = EnumOf<E>();
    return FieldDef{id, kind, llrp::EnumTraits<E>::id, FieldFormat::Normal, 0, VendorFieldName(id), values};
}

// Sub-parameter rules.
constexpr ChildRule One(const TypeDef &def)
{
    return {&def, nullptr, 1, 1};
}
constexpr ChildRule Optional(const TypeDef &def)
{
    return {&def, nullptr, 0, 1};
}
constexpr ChildRule Any(const TypeDef &def)
{
    return {&def, nullptr, 0, kMany};
}
constexpr ChildRule AtLeastOne(const TypeDef &def)
{
    return {&def, nullptr, 1, kMany};
}
constexpr ChildRule Choice(const ChoiceDef &choice, uint16_t min, uint16_t max)
{
    return {nullptr, &choice, min, max};
}

// A vendor parameter or message of our vendor.
constexpr TypeDef P(const char *name, uint32_t subtype, std::span<const FieldDef> fields,
                    std::span<const ChildRule> children = {})
{
    return VendorParameter(name, kVendorId, subtype, fields, children);
}
constexpr TypeDef M(const char *name, uint8_t subtype, std::span<const FieldDef> fields,
                    std::span<const ChildRule> children = {}, const TypeDef *response = nullptr)
{
    return VendorMessage(name, kVendorId, subtype, fields, children, response);
}

} // namespace rfidlink::llrp_vendor::tables
