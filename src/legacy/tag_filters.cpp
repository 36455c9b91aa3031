// The tag filters of a legacy handle.
#include "legacy/tag_filters.h"

#include "legacy/tag_records.h"

#include <algorithm>
#include <cstring>

namespace rfidlink::legacy {
namespace {

// Compares records made by Build, whose patterns are already masked, so stray bits outside the
// compared range make no difference. Only the low four bits of the action count. The byte lengths
// need no test, as they follow from startBit and bitCount.
bool SameSettings(const TAG_FILTER &a, const TAG_FILTER &b)
{
    return (a.action & 0xFu) == (b.action & 0xFu) && a.bitCount == b.bitCount && a.startByte == b.startByte &&
           a.startBit == b.startBit && std::memcmp(a.pattern, b.pattern, a.byteLength) == 0;
}

// The mask of byte `index` of a comparison of `bitCount` bits from bit `startBit` of its first byte.
uint8_t ByteMask(uint32_t index, uint32_t byteLength, uint32_t startBit, uint32_t bitCount)
{
    // Bit 0 is the most significant bit of a byte. For 10 bits from bit 3 there are two bytes with
    // masks 0x1F and 0xF8, 5 bits each. With a single byte both cuts apply: 3 bits from bit 2 give
    // 0x3F & 0xF8 = 0x38.
    uint8_t mask = 0xFF;
    if (index == 0)
        mask &= static_cast<uint8_t>(0xFFu >> startBit);
    if (index + 1 == byteLength) {
        const uint32_t usedInLast = (startBit + bitCount) % 8;
        // A remainder of 0 means that the last byte is used to its end; shifting by 8 would clear
        // its mask instead.
        if (usedInLast != 0)
            mask &= static_cast<uint8_t>(0xFFu << (8 - usedInLast));
    }
    return mask;
}

// The view points into `filter` and must not outlive it.
std::wstring_view NameOf(const TAG_FILTER &filter)
{
    return {filter.name, ::wcsnlen(filter.name, std::size(filter.name))};
}

} // namespace

// Brings a filter into the one form the rest of the class relies on: bit 19 becomes byte 2, bit 3.
// `pattern` must hold byteLength bytes and be aligned like the tag data, its first compared bit at
// startBit % 8. After a false return `filter` is only partly filled.
bool TagFilters::Build(std::wstring_view name, uint32_t bitCount, uint32_t startBit, const uint8_t *pattern,
                       uint32_t action, TAG_FILTER &filter)
{
    filter = TAG_FILTER{};
    filter.action = action;
    filter.bitCount = bitCount;
    filter.startByte = startBit / 8;
    filter.startBit = startBit % 8;
    // Added up in 64 bits, since a bitCount near the 32-bit maximum would wrap to a tiny length
    // and get past the check below.
    const uint64_t byteLength = (uint64_t{filter.startBit} + bitCount + 7) / 8;
    if (byteLength > sizeof filter.pattern || filter.startByte >= sizeof(TAG_ENTRY{}.data))
        return false;
    filter.byteLength = static_cast<uint32_t>(byteLength);
    // Masked once here, so Passes has to mask only the tag's side.
    for (uint32_t i = 0; i < filter.byteLength; ++i)
        filter.pattern[i] = pattern[i] & ByteMask(i, filter.byteLength, filter.startBit, bitCount);
    // Leaves at least the last character of the cleared field 0, which keeps the name terminated.
    const std::size_t kept = std::min(name.size(), std::size(filter.name) - 1);
    std::copy_n(name.begin(), kept, filter.name);
    return true;
}

RFID_STATUS TagFilters::Add(const TAG_FILTER &filter)
{
    std::lock_guard lock(m_lock);
    for (const TAG_FILTER &held : m_filters) {
        // Unnamed filters clash by settings only; otherwise a second unnamed one could not be
        // added.
        if ((!NameOf(filter).empty() && NameOf(held) == NameOf(filter)) || SameSettings(held, filter))
            return RFID_FILTER_EXISTS;
    }
    // Passes stops at the first filter that decides, so dropping filters go in front and win over
    // passing ones. Drops therefore stand newest first, the others in the order they were added.
    const uint32_t action = filter.action & 0xFu;
    if (action == RFID_FILTER_MATCH_DROP || action == RFID_FILTER_NO_MATCH_DROP)
        m_filters.push_front(filter);
    else
        m_filters.push_back(filter);
    return RFID_SUCCESS;
}

RFID_STATUS TagFilters::Remove(const TAG_FILTER &settings)
{
    std::lock_guard lock(m_lock);
    // At most one filter can match, because Add refuses equal settings.
    const auto found = std::find_if(m_filters.begin(), m_filters.end(),
                                    [&](const TAG_FILTER &held) { return SameSettings(held, settings); });
    if (found == m_filters.end())
        return RFID_FILTER_NOT_FOUND;
    m_filters.erase(found);
    return RFID_SUCCESS;
}

RFID_STATUS TagFilters::RemoveByName(std::wstring_view name)
{
    // An empty name would otherwise match the first unnamed filter.
    if (name.empty())
        return RFID_FILTER_NOT_FOUND;
    // Names are kept cut to the name field, and looked up the same way.
    name = name.substr(0, std::size(TAG_FILTER{}.name) - 1);
    std::lock_guard lock(m_lock);
    const auto found = std::find_if(m_filters.begin(), m_filters.end(),
                                    [&](const TAG_FILTER &held) { return NameOf(held) == name; });
    if (found == m_filters.end())
        return RFID_FILTER_NOT_FOUND;
    m_filters.erase(found);
    return RFID_SUCCESS;
}

void TagFilters::Flush()
{
    std::lock_guard lock(m_lock);
    m_filters.clear();
}

// Asks the filters in list order; the first whose action fits the outcome decides. The lock is
// held during the callbacks too, so a slow callback holds up other threads that change the list.
bool TagFilters::Passes(const TAG_ENTRY &entry)
{
    std::lock_guard lock(m_lock);
    for (const TAG_FILTER &filter : m_filters) {
        const uint32_t last = filter.startByte + filter.byteLength - 1;
        // A filter reaching beyond the tag's ID counts as not matching: start byte 2 with length 2
        // needs an ID of at least 4 bytes. The length test comes first because `last` wraps for
        // length 0 at byte 0.
        bool match = filter.byteLength > 0 && last < entry.idLength && last < sizeof entry.data;
        for (uint32_t i = 0; match && i < filter.byteLength; ++i) {
            const uint8_t mask = ByteMask(i, filter.byteLength, filter.startBit, filter.bitCount);
            match = (entry.data[filter.startByte + i] & mask) == filter.pattern[i];
        }
        const uint32_t action = filter.action & 0xFu;
        // Each action responds to one outcome only. A RFID_FILTER_MATCH_PASS filter that does not
        // match neither passes nor drops the tag, and the next filter is asked.
        const bool pass = match ? action == RFID_FILTER_MATCH_PASS : action == RFID_FILTER_NO_MATCH_PASS;
        const bool drop = match ? action == RFID_FILTER_MATCH_DROP : action == RFID_FILTER_NO_MATCH_DROP;
        if (drop)
            return false;
        if (pass) {
            if (filter.callback != nullptr) {
                TAG_ID id{};
                // If the entry cannot be converted, only this callback is skipped; the tag still
                // passes.
                if (TagIdFromEntry(entry, id))
                    filter.callback(&id, filter.name, filter.bitCount, filter.startBit, filter.pattern,
                                    filter.action);
            }
            if (filter.callbackEx != nullptr)
                filter.callbackEx(&entry, filter.name, filter.bitCount, filter.startBit, filter.pattern,
                                  filter.action);
            return true;
        }
    }
    // A tag on which no filter decides passes, as it does with an empty list.
    return true;
}

} // namespace rfidlink::legacy
