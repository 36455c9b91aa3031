// The value tables of the vendor enumerations, from the lists of vendor_ids.h.
#include "llrp_vendor/vendor_tables.h"

namespace rfidlink::llrp_vendor::tables {

namespace {
#define RFIDLINK_VENDOR_ENUM_ENTRY(name, value) {value, #name},
#define RFIDLINK_VENDOR_ENUM_ENTRIES(type, values)                                                           \
    constexpr llrp::EnumEntry k##type##Entries[] = {values(RFIDLINK_VENDOR_ENUM_ENTRY)};
RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_ENTRIES)
#undef RFIDLINK_VENDOR_ENUM_ENTRIES
#undef RFIDLINK_VENDOR_ENUM_ENTRY
} // namespace

#define RFIDLINK_VENDOR_ENUM_DEF(type, values) constinit const EnumDef k##type##Enum{#type, k##type##Entries};
RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_DEF)
#undef RFIDLINK_VENDOR_ENUM_DEF

} // namespace rfidlink::llrp_vendor::tables
