// The per-handle capability table: reads, checked writes and resets.
#include "legacy/capability_store.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

namespace rfidlink::legacy {
namespace {

// One byte gives 0xFF and two give 0xFFFF. Four bytes are handled apart because shifting a 32-bit
// value by 32 is undefined.
uint32_t Mask(uint32_t elementSize)
{
    return elementSize >= 4 ? 0xFFFFFFFFu : ((1u << (elementSize * 8)) - 1);
}

// Parameter refusals shared by reads and writes of current values.
bool BadParameters(uint32_t id, uint32_t count, uint32_t bytes, const void *buffer)
{
    // The test for a count of 0 must come before callers work out bytes / count. Numbers in the
    // gap between the plain and the extended capabilities are refused as well.
    return buffer == nullptr || count == 0 || bytes == 0 || id == RFID_WRITECAP_G2_WRITE_OPTIONS ||
           (id >= RFID_CAP_PLAIN_COUNT && id < RFID_CAP_EXTENDED);
}

// The buffer must be aligned to the element width, as an array of that type would be.
bool GoodWidth(uint32_t width, const void *buffer)
{
    return (width == 1 || width == 2 || width == 4) && reinterpret_cast<uintptr_t>(buffer) % width == 0;
}

// Smaller widths are widened with zeros, so a byte of 0xFF reads as 255.
uint32_t ReadElement(const void *buffer, uint32_t width, uint32_t index)
{
    const auto *bytes = static_cast<const uint8_t *>(buffer) + static_cast<std::size_t>(index) * width;
    if (width == 1)
        return *bytes;
    if (width == 2) {
        uint16_t value = 0;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A narrow width drops the upper bits. Read() lets no width below the element size through, so its
// values arrive whole.
void WriteElement(void *buffer, uint32_t width, uint32_t index, uint32_t value)
{
    auto *bytes = static_cast<uint8_t *>(buffer) + static_cast<std::size_t>(index) * width;
    if (width == 1) {
        *bytes = static_cast<uint8_t>(value);
    } else if (width == 2) {
        const auto narrow = static_cast<uint16_t>(value);
        std::memcpy(bytes, &narrow, sizeof narrow);
    } else {
        std::memcpy(bytes, &value, sizeof value);
    }
}

// Limits for capabilities holding a single number. One that is not listed accepts every value
// here.
bool InRange(uint32_t id, uint32_t value)
{
    switch (id) {
    case RFID_TAGCAP_G2_RF_ON_TIME:
        return value == 80;
    case RFID_READCAP_DUTY_CYCLE_INTERVAL:
        return value == 60;
    case RFID_READCAP_G2_SEL:
        return value == 2 || value == 3;
    case RFID_READCAP_G2_SESSION:
    case RFID_TAGCAP_G2_MEM_BANK:
        return value < 4;
    case RFID_READCAP_G2_TARGET:
        return value <= 1;
    case RFID_READCAP_G2_START_Q:
        return value <= 15;
    case RFID_TAGCAP_G2_WORD_POINTER:
        return value <= 65534;
    case RFID_WRITECAP_G2_LOCK_MASK:
    case RFID_WRITECAP_G2_LOCK_ACTION:
        return value < 1024;
    case RFID_WRITECAP_G2_SELECT_ACTION:
        return value <= 7;
    case RFID_WRITECAP_G2_SELECT_TARGET:
        return value <= 4;
    case RFID_READCAP_G2_MEM_BANK_WORD_LEN:
        return value <= 254;
    default:
        return true;
    }
}

} // namespace

CapabilityStore::CapabilityStore()
{
    const auto definitions = CapRows();
    for (uint32_t row = 0; row < kCapRowCount; ++row) {
        const CapRowDefinition &definition = definitions[row];
        Row &entry = m_rows[row];
        // `current` gets its full capacity once and is not resized later; `length` says how many
        // elements count. The other methods rely on this when they index up to the definition's
        // size.
        entry.current.assign(definition.size, 0);
        if (IsArray(definition)) {
            // For an array, defaults[0] holds the number of elements and the elements follow: the
            // defaults {7, 9} are stored as {2, 7, 9}. For a single value, defaults[0] is the
            // value itself.
            entry.defaults.assign(1, static_cast<uint32_t>(definition.defaultElements.size()));
            entry.defaults.insert(entry.defaults.end(), definition.defaultElements.begin(),
                                  definition.defaultElements.end());
            std::copy(definition.defaultElements.begin(), definition.defaultElements.end(),
                      entry.current.begin());
        } else {
            entry.defaults.assign(1, definition.defaultValue);
            entry.current[0] = definition.defaultValue;
        }
        // The starting length comes from the definition and is independent of the number of
        // default elements. A later reset sets the length from the defaults instead.
        entry.length = definition.initialLength;
    }
}

RFID_STATUS CapabilityStore::Read(uint32_t id, bool fromDefault, uint32_t *count, uint32_t bytes,
                                  void *buffer)
{
    // `count` is tested first because the next condition reads through it.
    if (count == nullptr || BadParameters(id, *count, bytes, buffer) ||
        (fromDefault && id >= RFID_CAP_PLAIN_COUNT))
        return RFID_PARAM_ERROR;
    const CapLookup lookup = LookupCap(id | kInternalAccess);
    if (lookup.status != RFID_SUCCESS)
        return lookup.status;
    const CapRowDefinition &definition = CapRows()[lookup.row];
    // Uneven sizes round down: 10 bytes for 4 elements give a width of 2. A buffer wider than the
    // element type is fine, since the value is extended with zeros; a narrower one is refused.
    const uint32_t width = bytes / *count;
    if (width < ElementSize(ElementType(definition)) || !GoodWidth(width, buffer))
        return RFID_PARAM_ERROR;
    std::lock_guard lock(m_lock);
    const Row &row = m_rows[lookup.row];
    const bool array = IsArray(definition);
    const uint32_t *source = row.current.data();
    uint32_t available = array ? row.length : 1;
    if (fromDefault) {
        // The + 1 steps over the element count stored in front of an array's defaults.
        source = array ? row.defaults.data() + 1 : row.defaults.data();
        available = array ? row.defaults[0] : 1;
    }
    // A buffer with too few elements gets the first ones and still succeeds. An array of length 0
    // returns a count of 0, and elements past the returned count are not touched.
    const uint32_t returned = std::min(available, *count);
    for (uint32_t i = 0; i < returned; ++i)
        WriteElement(buffer, width, i, source[i]);
    *count = returned;
    return RFID_SUCCESS;
}

RFID_STATUS CapabilityStore::GetCurrent(uint32_t id, uint32_t *count, uint32_t bytes, void *buffer)
{
    return Read(id, false, count, bytes, buffer);
}

RFID_STATUS CapabilityStore::GetDefault(uint32_t id, uint32_t *count, uint32_t bytes, void *buffer)
{
    return Read(id, true, count, bytes, buffer);
}

// Looks at other rows of the table, so the caller must hold m_lock. It changes nothing, which lets
// SetCurrent() refuse a value before any row is touched.
RFID_STATUS CapabilityStore::CheckWrite(uint32_t id, const std::vector<uint32_t> &elements,
                                        const Context &context) const
{
    const uint32_t first = elements.empty() ? 0 : elements[0];
    switch (id) {
    case RFID_READCAP_EVENTNAME:
        // The event name can change only while the read mode is 0.
        return m_rows[RFID_READCAP_READMODE].current[0] != 0 ? RFID_PARAM_ERROR : RFID_SUCCESS;
    case RFID_TAGCAP_SUPPORTED_TYPES: {
        bool older = false;
        // Only indexes 1 to 3 matter, and only a value of exactly 1. The firmware is asked for
        // when one of them is set: with major version 4 the list {0, 1} is refused, with 3 it
        // passes. Without a function to ask, the version counts as 0.
        for (std::size_t i = 1; i <= 3 && i < elements.size(); ++i)
            older = older || elements[i] == 1;
        if (older && (context.firmwareMajor ? context.firmwareMajor() : 0) >= 4)
            return RFID_PARAM_ERROR;
        return RFID_SUCCESS;
    }
    case RFID_TAGCAP_ENABLED_TYPES: {
        if (elements.size() > 6)
            return RFID_PARAM_ERROR;
        const Row &supported = m_rows[RFID_TAGCAP_SUPPORTED_TYPES];
        // Each type switched on must be supported at the same index. With {0, 0, 0, 0, 1}
        // supported, the same list passes, while {1} is refused because index 0 is unsupported.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (elements[i] != 0 && (i >= supported.length || supported.current[i] == 0))
                return RFID_PARAM_ERROR;
        }
        return RFID_SUCCESS;
    }
    default:
        return InRange(id, first) ? RFID_SUCCESS : RFID_PARAM_ERROR;
    }
}

RFID_STATUS CapabilityStore::SetCurrent(uint32_t id, uint32_t count, uint32_t bytes, const void *buffer,
                                        const Context &context)
{
    // The order of the checks decides which status a caller sees when several things are wrong:
    // parameters, lookup, width, value, then size.
    if (BadParameters(id, count, bytes, buffer))
        return RFID_PARAM_ERROR;
    const CapLookup lookup = LookupCap(id | kInternalAccess);
    if (lookup.status != RFID_SUCCESS)
        return lookup.status;
    const CapRowDefinition &definition = CapRows()[lookup.row];
    const uint32_t elementSize = ElementSize(ElementType(definition));
    const uint32_t width = bytes / count;
    if (!GoodWidth(width, buffer))
        return RFID_PARAM_ERROR;
    std::lock_guard lock(m_lock);
    Row &row = m_rows[lookup.row];
    // One element beyond the capacity is enough for the length checks.
    std::vector<uint32_t> elements(std::min(count, definition.size + 1));
    for (uint32_t i = 0; i < elements.size(); ++i)
        elements[i] = ReadElement(buffer, width, i);
    // Extended capabilities have no value checks and go straight on to the size checks.
    if (id < RFID_CAP_PLAIN_COUNT) {
        if (const RFID_STATUS status = CheckWrite(id, elements, context); status != RFID_SUCCESS)
            return status;
    }
    // Writing the read mode it already has succeeds without setting the changed flag, so
    // TakeChanged() does not report it.
    if (id == RFID_READCAP_READMODE && !elements.empty() && elements[0] <= 1 && elements[0] == row.current[0])
        return RFID_SUCCESS;
    // Past this point count is within the capacity, so `elements` holds all of the input and the
    // copy below stays inside `current`.
    if (bytes > definition.size * elementSize || count > definition.size)
        return RFID_BUFFER_TOO_SMALL;
    // The size check alone does not catch this: for an array of 8 one-byte elements, 2 elements in
    // 8 bytes fit by size, yet have a width of 4. Narrower input is accepted and extended with
    // zeros.
    if (width > elementSize)
        return RFID_PARAM_ERROR;
    const uint32_t mask = Mask(elementSize);
    for (uint32_t i = 0; i < elements.size(); ++i)
        row.current[i] = elements[i] & mask;
    // Elements of an earlier, longer array stay in `current` behind the new length, so readers
    // must go by `length`.
    row.length = IsArray(definition) ? count : 1;
    // Bit 0 means changed since the last TakeChanged().
    row.flags |= 1u;
    return RFID_SUCCESS;
}

RFID_STATUS CapabilityStore::Info(uint32_t id, CAP_INFO *info)
{
    if (info == nullptr)
        return RFID_PARAM_ERROR;
    // Callers may not pass the internal flag themselves; it is added only for the lookup below.
    if ((id & kInternalAccess) != 0)
        return RFID_CAP_NOT_SUPPORTED;
    const CapLookup lookup = LookupCap(id | kInternalAccess);
    if (lookup.status != RFID_SUCCESS)
        return lookup.status;
    const CapRowDefinition &definition = CapRows()[lookup.row];
    std::lock_guard lock(m_lock);
    const uint32_t length = IsArray(definition) ? m_rows[lookup.row].length : 1;
    *info = CAP_INFO{};
    info->size = sizeof(CAP_INFO);
    info->size2 = sizeof(CAP_INFO);
    info->row = lookup.row;
    info->valid = 1;
    info->type = ElementType(definition);
    info->elementSize = ElementSize(info->type);
    info->kind = definition.descriptor & kKindMask;
    // Describes the elements in use now, not the capacity: 3 elements of 2 bytes give 6.
    info->currentBytes = length * info->elementSize;
    info->currentLength = length;
    // The structure was zeroed above and the last character is left alone, so a name that is too
    // long is cut and still terminated.
    std::wcsncpy(info->name, definition.name, std::size(info->name) - 1);
    return RFID_SUCCESS;
}

// The caller holds m_lock; this function must not take it again. The changed flag is set even when
// the value was already the default.
void CapabilityStore::ResetRowLocked(uint32_t row)
{
    Row &entry = m_rows[row];
    if (IsArray(CapRows()[row])) {
        // The length is limited to the capacity, so the copy cannot run past `current`.
        entry.length = std::min<uint32_t>(entry.defaults[0], static_cast<uint32_t>(entry.current.size()));
        std::copy_n(entry.defaults.begin() + 1, entry.length, entry.current.begin());
    } else {
        entry.current[0] = entry.defaults[0];
        entry.length = 1;
    }
    entry.flags |= 1u;
}

RFID_STATUS CapabilityStore::ResetToDefault(uint32_t id)
{
    // Unlike the other methods, this one looks the id up as given, so whether internal access
    // applies is up to the caller. RFID_SetCapDflts() adds the flag itself.
    const CapLookup lookup = LookupCap(id);
    if (lookup.status != RFID_SUCCESS)
        return lookup.status;
    std::lock_guard lock(m_lock);
    ResetRowLocked(lookup.row);
    return RFID_SUCCESS;
}

// Makes none of the checks of SetCurrent(): an unknown id is ignored, surplus elements are dropped
// and values are masked to the element size. An empty list gives an empty array, or 0 for a single
// value.
void CapabilityStore::SetInternal(uint32_t id, const std::vector<uint32_t> &elements)
{
    const CapLookup lookup = LookupCap(id | kInternalAccess);
    if (lookup.status != RFID_SUCCESS)
        return;
    const CapRowDefinition &definition = CapRows()[lookup.row];
    const uint32_t mask = Mask(ElementSize(ElementType(definition)));
    std::lock_guard lock(m_lock);
    Row &row = m_rows[lookup.row];
    const auto count = static_cast<uint32_t>(std::min<std::size_t>(elements.size(), definition.size));
    if (IsArray(definition)) {
        row.defaults.assign(1, count);
        for (uint32_t i = 0; i < count; ++i)
            row.defaults.push_back(elements[i] & mask);
    } else {
        row.defaults.assign(1, elements.empty() ? 0 : elements[0] & mask);
    }
    // Copies the new defaults into the current value under the same lock, so no reader sees one
    // without the other, and marks the row as changed.
    ResetRowLocked(lookup.row);
}

bool CapabilityStore::TakeChanged(uint32_t id)
{
    const CapLookup lookup = LookupCap(id | kInternalAccess);
    if (lookup.status != RFID_SUCCESS)
        return false;
    std::lock_guard lock(m_lock);
    // exchange() hands back the old flags while bit 0 is cleared under the lock, so one change is
    // reported once: flags of 1 give true, and the next call gives false.
    return (std::exchange(m_rows[lookup.row].flags, m_rows[lookup.row].flags & ~1u) & 1u) != 0;
}

// Returns a copy made under the lock, so callers can work on it without holding m_lock. An unknown
// id gives an empty list.
std::vector<uint32_t> CapabilityStore::Elements(uint32_t id)
{
    const CapLookup lookup = LookupCap(id | kInternalAccess);
    if (lookup.status != RFID_SUCCESS)
        return {};
    std::lock_guard lock(m_lock);
    const Row &row = m_rows[lookup.row];
    const uint32_t length = IsArray(CapRows()[lookup.row]) ? row.length : 1;
    return {row.current.begin(), row.current.begin() + length};
}

// An unknown capability, an empty array and a stored 0 all read as 0 here; use Elements() where
// the difference matters.
uint32_t CapabilityStore::Value(uint32_t id)
{
    const std::vector<uint32_t> elements = Elements(id);
    return elements.empty() ? 0 : elements[0];
}

} // namespace rfidlink::legacy
