// The 79 rows of the legacy capability table and the identifier mapping.
#include "legacy/capability_table.h"

#include <array>

namespace rfidlink::legacy {
namespace {

// Builds the table of legacy capabilities at compile time and turns an identifier into a row
// index. Each row joins an element type, a kind and access flags in one descriptor, and the
// position of a row in the table is what identifiers are mapped to. LookupCap strips the
// internal-access bit, applies the refusals, works out the row and then checks that row's own
// flags. The data is constant, so calls need no lock and no set order.
constexpr uint32_t U8 = RFID_CAPTYPE_UINT8 << kTypeShift;
constexpr uint32_t U16 = RFID_CAPTYPE_UINT16 << kTypeShift;
constexpr uint32_t U32 = RFID_CAPTYPE_UINT32 << kTypeShift;
constexpr uint32_t VAL = RFID_CAPKIND_VALUE;
constexpr uint32_t ARR = RFID_CAPKIND_ARRAY;
// RO and EXT are separate bits below the kind mask, so U8 | RO | EXT adds 0x00900000 to the type
// and leaves the kind for Value or Array to fill in.
constexpr uint32_t RO = kReadOnly;
constexpr uint32_t EXT = kExtendedOnly;

// Element i is identifier i, from 0 to 43. The 44 is repeated as the capacity of the first row, so
// the two change together.
constexpr std::array<uint32_t, 44> kSupportedCaps = [] {
    std::array<uint32_t, 44> ids{};
    for (uint32_t i = 0; i < ids.size(); ++i)
        ids[i] = i;
    return ids;
}();
// Both rows that use this have a capacity of 9, so they start with eight valid elements and room
// for one more.
constexpr std::array<uint32_t, 8> kEightZeros{};
// The first element is 255 and the other 63 are zero. All 64 count as valid, because Array takes
// the initial length from the number of defaults.
constexpr std::array<uint32_t, 64> kAntennaSequence = [] {
    std::array<uint32_t, 64> sequence{};
    sequence[0] = 255;
    return sequence;
}();

// A single value with its default, present from the start.
constexpr CapRowDefinition Value(const wchar_t *name, uint32_t descriptor, uint32_t value,
                                 uint32_t length = 1)
{
    // A length of 0, as the I/O port rows pass, gives a value that has a default but no valid
    // element at the start.
    return {name, descriptor | VAL, 1, value, length, {}};
}
constexpr CapRowDefinition Array(const wchar_t *name, uint32_t descriptor, uint32_t size,
                                 std::span<const uint32_t> defaults = {})
{
    // Without defaults the initial length is 0 while the capacity stays at `size`. The row keeps
    // only a span, so the elements passed in must have static storage, as the constants above do.
    return {name, descriptor | ARR, size, 0, static_cast<uint32_t>(defaults.size()), defaults};
}

// Order matters: a plain identifier is used directly as an index here, and extended ones follow
// from RFID_CAP_PLAIN_COUNT on. Inserting or moving a row shifts the meaning of each identifier
// behind it, and of the numbers in KeptFromApplications. Surplus rows fail to compile, but missing
// ones would silently leave zeroed rows at the end.
constexpr std::array<CapRowDefinition, kCapRowCount> kRows{{
    Array(L"RFID_INFCAP_SUPPORTEDCAPS", U32 | RO, 44, kSupportedCaps),
    Array(L"RFID_READCAP_RF_ATTENUATION", U8, 9, kEightZeros),
    Array(L"RFID_READCAP_EVENTNAME", U16, 64),
    Value(L"RFID_READCAP_EVENTTAGPTR", U32, 0),
    Value(L"RFID_WRITECAP_RF_ATTENUATION", U8, 0),
    Value(L"RFID_WRITECAP_TAGTYPE", U8, 4),
    Array(L"RFID_TAGCAP_LOCKCODE", U8, 8),
    Array(L"RFID_TAGCAP_SUPPORTED_TYPES", U8 | RO, 6),
    Array(L"RFID_TAGCAP_ENABLED_TYPES", U8, 6),
    Array(L"RFID_DEVCAP_IP_NAME", U16, 128),
    Value(L"RFID_DEVCAP_IP_PORT", U32, 3000),
    Value(L"RFID_TAGCAP_C0_SINGULATION_FIELD", U8, 2),
    Value(L"RFID_READCAP_EVENT_ALLTAGS", U8, 0),
    Value(L"RFID_READCAP_METHOD", U8, 0),
    Value(L"RFID_READCAP_OUTLOOP", U8, 5),
    Value(L"RFID_READCAP_INLOOP", U8, 3),
    Array(L"RFID_DEVCAP_ANTENNA_SEQUENCE", U8, 64, kAntennaSequence),
    Value(L"RFID_READCAP_READMODE", U32, 0),
    Value(L"RFID_WRITECAP_ANTENNA", U8, 0),
    Value(L"RFID_WRITECAP_C0_PAGE", U8, 2),
    Value(L"RFID_READCAP_C0_PAGE", U8, 2),
    Value(L"RFID_READCAP_EVENTTAGPTR_EX", U32, 0),
    Value(L"RFID_READCAP_DUTYCYCLE_ONTIME", U32, 700),
    Value(L"RFID_READCAP_DUTYCYCLE_OFFTIME_PCNT", U8, 0),
    Value(L"RFID_READCAP_G2_SEL", U8, 0),
    Value(L"RFID_READCAP_G2_SESSION", U8, 0),
    Value(L"RFID_READCAP_G2_TARGET", U8, 0),
    Value(L"RFID_READCAP_G2_START_Q", U8, 6),
    Value(L"RFID_TAGCAP_G2_RF_ON_TIME", U8, 80),
    Value(L"RFID_TAGCAP_G2_MEM_BANK", U8, 1),
    Value(L"RFID_TAGCAP_G2_WORD_POINTER", U16, 1),
    Value(L"RFID_WRITECAP_G2_WRITE_OPTIONS", U8, 0),
    Value(L"RFID_WRITECAP_G2_LOCK_OPTIONS", U8, 0),
    Value(L"RFID_WRITECAP_G2_LOCK_MASK", U16, 32),
    Value(L"RFID_WRITECAP_G2_LOCK_ACTION", U16, 0),
    Value(L"RFID_TAGCAP_G2_ACCESS_PASSWORD", U32, 0),
    Value(L"RFID_TAGCAP_G2_KILL_PASSWORD", U32, 0),
    Array(L"RFID_DEVCAP_VALID_ANTENNA_LIST", U8 | RO, 8),
    Array(L"RFID_DEVCAP_ANTENNA_GROUP", U8, 9, kEightZeros),
    Value(L"RFID_WRITECAP_G2_SELECT_ACTION", U8, 0),
    Value(L"RFID_WRITECAP_G2_SELECT_TARGET", U8, 4),
    Value(L"RFID_TAGCAP_G2_REMOVE_SELECT_RECORD_INDEX", U8, 0),
    Value(L"RFID_READCAP_G2_MEM_BANK_WORD_LEN", U8, 2),
    Value(L"RFID_READCAP_DUTY_CYCLE_INTERVAL", U8, 60),
    Value(L"RFID_READCAP_METHOD_P", U8, 0),
    Value(L"RFID_READCAP_OUTLOOP_P", U8, 5),
    Value(L"RFID_READCAP_INLOOP_P", U8, 3),
    Value(L"RFID_READCAP_OUTLOOPWAKES", U8, 2),
    Value(L"RFID_READCAP_LOOPPOSTWAKES", U8, 2),
    Value(L"RFID_READCAP_HOP_FLAG_1", U8, 0),
    Value(L"RFID_READCAP_SLEEPS", U8, 3),
    Value(L"RFID_WRITECAP_VERIFY_ATTEMPTS", U8, 2),
    Value(L"RFID_WRITECAP_KILL_ATTEMPTS", U8, 2),
    Value(L"RFID_WRITECAP_ERASE_ATTEMPTS", U8, 2),
    Value(L"RFID_WRITECAP_PROG_ATTEMPTS", U8, 3),
    Value(L"RFID_WRITECAP_LOCK_ATTEMPTS", U8, 2),
    Array(L"RFID_TAGCAP_MASK_BITS", U8, 64),
    Value(L"RFID_TAGCAP_MASK_NUMBITS_TOMATCH", U32, 0),
    Value(L"RFID_TAGCAP_MASK_STARTPOS", U32, 0),
    Value(L"RFID_TAGCAP_MASK_TYPE", U8, 0),
    Value(L"RFID_TAGCAP_MASK_LENGTH", U32, 0),
    Value(L"RFID_DEVCAP_IOPORT_VALUE", U8 | EXT, 0, 0),
    Value(L"RFID_DEVCAP_IODDR_VALUE", U8 | EXT, 0, 0),
    Value(L"RFID_DEVCAP_IOMASK_VALUE", U8 | EXT, 0, 0),
    Array(L"RFID_DEVCAP_IOLATCH_STATUS_VALUE", U8 | RO | EXT, 1),
    Value(L"RFID_DEVCAP_HOP_ENABLED", U8 | RO | EXT, 0, 0),
    Value(L"RFID_DEVCAP_RF_CHANNE(TCHAR *)L", U8 | RO | EXT, 0, 0),
    Value(L"RFID_DEVCAP_CW_MODE_ENABLED", U8 | RO | EXT, 0, 0),
    Value(L"RFID_DEVCAP_HOPINTERVAL_MS", U16 | RO | EXT, 0, 0),
    Value(L"RFID_DEVCAP_POWERSTATE", U8 | RO | EXT, 0),
    Value(L"RFID_DEVCAP_RFPOWERSTATE", U8 | RO | EXT, 0),
    Value(L"RFID_DEVCAP_PORT_NUMBER", U32 | RO | EXT, 3),
    Value(L"RFID_DEVCAP_BAUDRATE", U32 | RO | EXT, 115200),
    Value(L"RFID_DEVCAP_READERNUMBER", U8 | RO | EXT, 0),
    Value(L"RFID_DEVCAP_DEVICETYPE", U16 | RO | EXT, 0),
    Array(L"RFID_DEVCAP_HOPTABLE", U8 | RO | EXT, 80),
    Value(L"RFID_DEVCAP_POWERUP_DELAY", U32 | RO | EXT, 100),
    Value(L"RFID_DBGCAP_LOGIO", U32 | RO | EXT, 0),
    Value(L"RFID_DBPCAP_LOGPROTOCOL", U32 | RO | EXT, 0),
}};

// Both ends of the extended range belong to it, hence the added 1.
constexpr uint32_t kExtendedCount = RFID_CAP_EXTENDED_LAST - RFID_CAP_EXTENDED + 1;
constexpr std::array<uint32_t, RFID_CAP_PLAIN_COUNT + kExtendedCount> kAllIds = [] {
    std::array<uint32_t, RFID_CAP_PLAIN_COUNT + kExtendedCount> ids{};
    for (uint32_t i = 0; i < RFID_CAP_PLAIN_COUNT; ++i)
        ids[i] = i;
    // Extended identifier k lands at RFID_CAP_PLAIN_COUNT + k, the same sum LookupCap uses to find
    // its row.
    for (uint32_t k = 0; k < kExtendedCount; ++k)
        ids[RFID_CAP_PLAIN_COUNT + k] = RFID_CAP_EXTENDED + k;
    return ids;
}();

// Identifiers an application may read and write but not reset to their defaults.
bool KeptFromApplications(uint32_t id)
{
    // These are plain identifiers and therefore row indexes too: 11 is the C0 singulation field
    // row and 43 the duty cycle interval row.
    return (id >= 11 && id <= 15) || id == 19 || id == 20 || (id >= 22 && id <= 34) || id == 43;
}

} // namespace

std::span<const CapRowDefinition, kCapRowCount> CapRows()
{
    return kRows;
}

std::span<const uint32_t> AllCapIds()
{
    return kAllIds;
}

uint32_t ElementSize(uint32_t elementType)
{
    switch (elementType) {
    case RFID_CAPTYPE_UINT8:
        return 1;
    case RFID_CAPTYPE_UINT16:
        return 2;
    case RFID_CAPTYPE_UINT32:
        return 4;
    // Zero doubles as the mark of an unknown type, which LookupCap turns into a refusal; a caller
    // that divides by the size must rule it out first.
    default:
        return 0;
    }
}

CapLookup LookupCap(uint32_t id)
{
    const bool internal = (id & kInternalAccess) != 0;
    // The bit has to go before the identifier is compared or used as an index. Left in, it would
    // also fail the check for stray bits in extended identifiers.
    id &= ~kInternalAccess;
    if (!internal && KeptFromApplications(id))
        return {RFID_CAP_NOT_SUPPORTED, 0};
    const bool extended = (id & RFID_CAP_EXTENDED) != 0;
    // Only the extended marker and the low 16 bits may be set. Without this, an identifier with
    // other high bits would be cut down to its low half and reach some valid row.
    if (extended && (id & ~(RFID_CAP_EXTENDED | 0xFFFFu)) != 0)
        return {RFID_CAP_NOT_SUPPORTED, 0};
    uint32_t row = id;
    // The three _P identifiers share the rows of RFID_READCAP_METHOD and the two after it, so a
    // value set through one name is seen through the other.
    if (id >= RFID_READCAP_METHOD_P && id <= RFID_READCAP_INLOOP_P)
        row = RFID_READCAP_METHOD + (id - RFID_READCAP_METHOD_P);
    else if (extended)
        row = RFID_CAP_PLAIN_COUNT + (id & 0xFFFFu);
    // With 44 plain rows, extended offset 34 gives row 78, the last one; offset 35 gives 79 and is
    // refused.
    if (row >= kCapRowCount)
        return {RFID_CAP_NOT_SUPPORTED, 0};
    const CapRowDefinition &definition = kRows[row];
    // A bare 61 is a valid index and gets past the bound check, but that row answers only to its
    // extended form, offset 17. Internal access does not lift this. Being tested before the
    // read-only flag, such an identifier is told as unsupported, not as read-only.
    if ((definition.descriptor & kExtendedOnly) != 0 && !extended)
        return {RFID_CAP_NOT_SUPPORTED, 0};
    // Row 0 in a refusal is only a filler; the row means something with RFID_SUCCESS alone.
    if ((definition.descriptor & kReadOnly) != 0 && !internal)
        return {RFID_CAP_READ_ONLY, 0};
    if (ElementSize(ElementType(definition)) == 0)
        return {RFID_CAP_NOT_SUPPORTED, 0};
    return {RFID_SUCCESS, row};
}

} // namespace rfidlink::legacy
