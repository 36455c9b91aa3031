// Compiled-in string table: texts looked up by a numeric identifier.
//
// A table is a constant array of entries sorted by identifier; lookups are a
// binary search. The module's own table (the status texts) is defined where
// its texts belong and reached through ModuleStrings().
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rfidlink::platform {

struct StringEntry {
    uint32_t id;
    std::wstring_view text;
};

class StringTable {
public:
    // `entries` must be sorted by id without repeats (IsWellFormed checks it).
    constexpr explicit StringTable(std::span<const StringEntry> entries) : m_entries(entries) {}

    std::optional<std::wstring_view> Find(uint32_t id) const;

    // Copies the text of `id` into `buffer` (capacity in characters, terminator
    // included, truncating at capacity - 1) and returns the number of
    // characters copied; 0 when the table has no text for `id` or no room,
    // leaving buffer[0] = 0 when capacity allows. Like LoadStringW.
    std::size_t Load(uint32_t id, wchar_t *buffer, std::size_t capacity) const;

    bool IsWellFormed() const;
    std::span<const StringEntry> Entries() const { return m_entries; }

private:
    std::span<const StringEntry> m_entries;
};

// The module's string table. Defined by the status table of the log subsystem.
const StringTable &ModuleStrings();

} // namespace rfidlink::platform
