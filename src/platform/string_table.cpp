// Lookups in a compiled-in string table (sorted by identifier).
#include "platform/string_table.h"

#include <algorithm>

namespace rfidlink::platform {

// Find binary-searches entries the table views but does not own, Load copies what Find returns
// into a caller's buffer, and both rely on the order that IsWellFormed checks.
std::optional<std::wstring_view> StringTable::Find(uint32_t id) const
{
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                     [](const StringEntry &entry, uint32_t key) { return entry.id < key; });
    if (it == m_entries.end() || it->id != id)
        return std::nullopt;
    return it->text;
}

std::size_t StringTable::Load(uint32_t id, wchar_t *buffer, std::size_t capacity) const
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    buffer[0] = L'\0';
    const auto text = Find(id);
    if (!text)
        return 0;
    // One place is kept for the terminator: a text of 6 with capacity 4 gives count 3 and a zero
    // at index 3.
    const std::size_t count = std::min(text->size(), capacity - 1);
    std::copy_n(text->data(), count, buffer);
    buffer[count] = L'\0';
    return count;
}

bool StringTable::IsWellFormed() const
{
    // Comparing with >= catches repeated ids as well as disorder; tables of zero or one entry
    // pass.
    return std::adjacent_find(m_entries.begin(), m_entries.end(),
                              [](const StringEntry &a, const StringEntry &b) { return a.id >= b.id; }) ==
           m_entries.end();
}

} // namespace rfidlink::platform
