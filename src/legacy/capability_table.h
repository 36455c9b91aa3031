// The capability table of the older function set: one row per capability
// with its name, type descriptor, shape and default, and the mapping from
// capability identifiers to rows. Every legacy handle starts from a copy of
// these rows (see capability_store.h).
#pragma once

#include <rfidlink/legacy.h>

#include <cstdint>
#include <span>

namespace rfidlink::legacy {

inline constexpr uint32_t kCapRowCount = 79;

// Type descriptor bits of a row.
inline constexpr uint32_t kTypeShift = 28;         // element type: RFID_CAPTYPE_*
inline constexpr uint32_t kKindMask = 0x0F000000u; // RFID_CAPKIND_*
inline constexpr uint32_t kReadOnly = 0x00100000u;
inline constexpr uint32_t kExtendedOnly = 0x00800000u;

// The identifier bit that asks for internal access (read-only rows and the
// identifiers applications may not reset); never part of a public identifier.
inline constexpr uint32_t kInternalAccess = 0x100000u;

struct CapRowDefinition {
    const wchar_t *name;
    uint32_t descriptor;
    uint32_t size;                             // capacity in elements, 1 for a value
    uint32_t defaultValue;                     // a value's default
    uint32_t initialLength;                    // valid elements at the start
    std::span<const uint32_t> defaultElements; // an array's default elements
};

std::span<const CapRowDefinition, kCapRowCount> CapRows();

inline uint32_t ElementType(const CapRowDefinition &row)
{
    return row.descriptor >> kTypeShift;
}
inline bool IsArray(const CapRowDefinition &row)
{
    return (row.descriptor & kKindMask) == RFID_CAPKIND_ARRAY;
}
// Bytes of one element: 1, 2 or 4; 0 for an unknown element type.
uint32_t ElementSize(uint32_t elementType);

struct CapLookup {
    RFID_STATUS status; // RFID_SUCCESS, RFID_CAP_NOT_SUPPORTED or RFID_CAP_READ_ONLY
    uint32_t row;
};
// The row an identifier reaches; kInternalAccess in `id` lifts the
// refusals of read-only rows and of the identifiers kept from applications.
CapLookup LookupCap(uint32_t id);

// The public identifiers of every row in reset order: 0 to 43, then the extended ones.
std::span<const uint32_t> AllCapIds();

} // namespace rfidlink::legacy
