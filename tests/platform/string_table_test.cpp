// Lookups in a compiled-in string table, and copying texts into fixed buffers.
#include "platform/string_table.h"

#include <gtest/gtest.h>

#include <array>

using rfidlink::platform::StringEntry;
using rfidlink::platform::StringTable;

namespace {

// The ids rise with gaps between them, so misses can be tried on either side of an entry. Id 1000
// has an empty text, which Find must still report as found rather than missing.
constexpr std::array<StringEntry, 4> kEntries{{
    {1, L"first"},
    {7, L"seventh"},
    {40, L"fortieth \u00FC"},
    {1000, L""},
}};
constexpr StringTable kTable{kEntries};

TEST(StringTable, FindsEveryEntryAndNothingElse)
{
    for (const StringEntry &entry : kEntries)
        EXPECT_EQ(kTable.Find(entry.id), entry.text) << entry.id;
    // These ids are direct neighbours of entries or an end of the uint32_t range, where a search
    // that is off by one would go wrong.
    for (uint32_t missing : {0u, 2u, 39u, 41u, 999u, 1001u, 0xFFFFFFFFu})
        EXPECT_FALSE(kTable.Find(missing).has_value()) << missing;
    EXPECT_FALSE(StringTable({}).Find(1).has_value());
}

TEST(StringTable, LoadCopiesAndTruncatesLikeLoadString)
{
    struct Case {
        uint32_t id;
        std::size_t capacity;
        std::size_t copied;
        std::wstring text;
    };
    // The capacity counts the terminator, the result does not: 8 just holds "seventh", while 4
    // leaves "sev" and returns 3. Id 3 is not in the table and gives an empty text.
    const Case cases[] = {
        {7, 260, 7, L"seventh"}, {7, 8, 7, L"seventh"}, {7, 4, 3, L"sev"},
        {7, 1, 0, L""},          {3, 260, 0, L""},      {40, 260, 10, L"fortieth \u00FC"},
    };
    for (const Case &c : cases) {
        std::array<wchar_t, 300> buffer;
        buffer.fill(L'?');
        EXPECT_EQ(kTable.Load(c.id, buffer.data(), c.capacity), c.copied) << c.id << "/" << c.capacity;
        EXPECT_EQ(std::wstring(buffer.data()), c.text);
        // The array has 300 elements, so this index is valid even for capacity 260.
        EXPECT_EQ(buffer[c.capacity], L'?') << "wrote past the capacity";
    }
    wchar_t untouched = L'?';
    // With no capacity there is no room even for a terminator.
    EXPECT_EQ(kTable.Load(7, &untouched, 0), 0u);
    EXPECT_EQ(untouched, L'?');
    EXPECT_EQ(kTable.Load(7, nullptr, 10), 0u);
}

TEST(StringTable, WellFormedOnlyWhenStrictlySorted)
{
    EXPECT_TRUE(kTable.IsWellFormed());
    EXPECT_TRUE(StringTable({}).IsWellFormed());
    const std::array<StringEntry, 3> unsorted{{{1, L"a"}, {5, L"b"}, {3, L"c"}}};
    const std::array<StringEntry, 3> repeated{{{1, L"a"}, {5, L"b"}, {5, L"c"}}};
    EXPECT_FALSE(StringTable(unsorted).IsWellFormed());
    EXPECT_FALSE(StringTable(repeated).IsWellFormed());
}

} // namespace
