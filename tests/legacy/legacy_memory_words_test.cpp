// The memory words a legacy read gives with each tag (RFID_TAGCAP_G2_MEM_BANK,
// RFID_TAGCAP_G2_WORD_POINTER, RFID_READCAP_G2_MEM_BANK_WORD_LEN), on demand
// and continuously, checked against the emulated tags' own memory.
#include "legacy/legacy_reader_fixture.h"

#include <rfidlink/legacy.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace rfidlink::legacy::testing {
namespace {

// Both constants also feed the expected inventory size: five tags on four antennas give 20
// entries, which must fit the on-demand list's capacity of 30.
constexpr std::size_t kTags = 5;
constexpr uint16_t kAntennas = 4;

// One row of the table at the end. The capabilities are set from it in SetUp, and the entries are
// compared with its expected fields in Check.
struct WordsCase {
    std::string name;
    bool continuous;
    uint32_t bank;
    std::optional<uint16_t> wordPointer; // unset: the capability's default
    std::optional<uint8_t> wordCount;    // unset: the capability's default
    // Sixteen times the first expected word, so word 3 gives 48. It is not compared when no words
    // are expected.
    uint32_t expectedBitOffset;
    uint16_t expectedWords[2]; // first word and count of the memory data (count 0: none)
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const WordsCase &c, std::ostream *out)
{
    *out << c.name;
}

class LegacyMemoryWordsTest : public LegacyReaderTest, public ::testing::WithParamInterface<WordsCase> {
protected:
    LegacyMemoryWordsTest() : LegacyReaderTest(sim::TagPopulation::Generate(kTags, kAntennas)) {}

    void SetUp() override
    {
        // Must come first: it starts the emulator and opens the handle that SetValue uses below.
        LegacyReaderTest::SetUp();
        // User memory of known contents, different for every tag.
        for (std::size_t tag = 0; tag < kTags; ++tag) {
            std::vector<uint16_t> words;
            // The high byte tells the tag and the low byte the word, so data from the wrong tag or
            // position cannot match. Word 3 of tag 2 is 0xA000 + 0x200 + 3 = 0xA203.
            for (uint16_t word = 0; word < 8; ++word)
                words.push_back(static_cast<uint16_t>(0xA000 + tag * 0x100 + word));
            ASSERT_TRUE(m_emulator.Tags().Access(tag, [&](sim::Gen2Tag &t) {
                ASSERT_EQ(t.Write(sim::MemoryBank::User, 0, words, 0).result, sim::Gen2Result::Success);
            }));
        }
        const WordsCase &c = GetParam();
        ASSERT_EQ(SetValue(RFID_TAGCAP_G2_MEM_BANK, c.bank, 1), RFID_SUCCESS);
        // An unset value is not written at all, so the default cases test what the library uses by
        // itself: two words from word 1.
        if (c.wordPointer) {
            ASSERT_EQ(SetValue(RFID_TAGCAP_G2_WORD_POINTER, *c.wordPointer, 2), RFID_SUCCESS);
        }
        if (c.wordCount) {
            ASSERT_EQ(SetValue(RFID_READCAP_G2_MEM_BANK_WORD_LEN, *c.wordCount, 1), RFID_SUCCESS);
        }
    }

    // The bytes of the emulated tag's memory that the case's entries carry.
    std::vector<uint8_t> Expected(std::size_t tag)
    {
        const WordsCase &c = GetParam();
        std::vector<uint8_t> bytes;
        m_emulator.Tags().Access(tag, [&](sim::Gen2Tag &t) {
            // Read from the emulated tag at the time of the check, so the EPC and TID cases need
            // no contents written down here.
            const std::vector<uint16_t> &bank = t.Bank(static_cast<sim::MemoryBank>(c.bank));
            for (uint32_t i = 0; i < c.expectedWords[1]; ++i) {
                const uint32_t at = c.expectedWords[0] + i;
                // The filler keeps the index inside the bank when a case names words past its end.
                const uint16_t word = at < bank.size() ? bank[at] : 0xDEAD;
                // High byte first, the order the entries use: 0xA203 becomes A2 03.
                bytes.push_back(static_cast<uint8_t>(word >> 8));
                bytes.push_back(static_cast<uint8_t>(word));
            }
        });
        return bytes;
    }

    // Checks one entry against its tag's memory; the tag's index.
    std::optional<std::size_t> Check(const TAG_ENTRY &entry)
    {
        const WordsCase &c = GetParam();
        std::optional<std::size_t> tag;
        for (std::size_t i = 0; i < kTags; ++i) {
            // Tags are told apart by EPC alone, so each must have its own. The length is compared
            // first, and the bytes only when it fits.
            if (entry.idLength == Epc(i).size() &&
                std::vector<uint8_t>(entry.data, entry.data + entry.idLength) == Epc(i))
                tag = i;
        }
        EXPECT_TRUE(tag.has_value()) << "an entry of an unknown tag";
        // The expectation above records the failure but does not stop the function, and the lines
        // below dereference the index.
        if (!tag)
            return tag;
        SCOPED_TRACE("tag " + std::to_string(*tag) + ", antenna " + std::to_string(entry.antenna));
        EXPECT_EQ(entry.flags, 0u);
        // The reader's own antenna IDs, 1-based.
        EXPECT_GE(entry.antenna, 1u);
        EXPECT_LE(entry.antenna, kAntennas);
        EXPECT_EQ(entry.memoryBank, c.bank);
        const std::vector<uint8_t> expected = Expected(*tag);
        // The memory words follow the ID directly in the entry's data: after a 12-byte EPC, two
        // words fill bytes 12 to 15. Comparing whole vectors checks dataLength as well, so a case
        // with no expected words requires it to be 0.
        EXPECT_EQ(
            std::vector<uint8_t>(entry.data + entry.idLength, entry.data + entry.idLength + entry.dataLength),
            expected);
        if (!expected.empty()) {
            EXPECT_EQ(entry.dataBitOffset, c.expectedBitOffset);
        }
        return tag;
    }
};

// On-demand cases check a whole inventory list and then a single entry. Continuous cases collect
// entries one at a time, woken by the named event, until every tag has been checked once.
TEST_P(LegacyMemoryWordsTest, EveryEntryCarriesTheWordsAskedForFromItsTag)
{
    if (!GetParam().continuous) {
        // The entries lie behind the list's fixed part, so the buffer is sized by hand. Room for
        // 30 leaves ten spare, and surplus entries would show in the count.
        std::vector<std::byte> bytes(offsetof(TAG_LIST_EX, tags) + 30 * sizeof(TAG_ENTRY));
        auto &list = *reinterpret_cast<TAG_LIST_EX *>(bytes.data());
        list.capacity = 30;
        // The size covers the whole buffer with its entries, not just the fixed part.
        list.header = {RFID_LEGACY_SIGNATURE, 0, static_cast<uint32_t>(bytes.size())};
        ASSERT_EQ(RFID_ReadTagInventoryEX(m_handle, &list, TRUE), RFID_SUCCESS);
        // Every tag on every antenna.
        EXPECT_EQ(list.count, kTags * kAntennas);
        for (uint32_t i = 0; i < list.count; ++i)
            Check(list.tags[i]);

        // The call for a single tag must carry the same words as the list does.
        TAG_ENTRY single{};
        single.header = {RFID_LEGACY_SIGNATURE, 0, sizeof(TAG_ENTRY)};
        ASSERT_EQ(RFID_GetTagIDEX(m_handle, &single), RFID_SUCCESS);
        Check(single);
        return;
    }

    // The process ID keeps test processes running side by side from sharing one event.
    const std::wstring name = L"legacy-words-" + std::to_wstring(::getpid());
    std::vector<uint16_t> units(name.begin(), name.end());
    // The name goes over as 16-bit units, since wchar_t is wider on Linux. The call takes the
    // number of units and then the size in bytes, twice that.
    ASSERT_EQ(RFID_SetCapCurrValue(m_handle, RFID_READCAP_EVENTNAME, static_cast<uint32_t>(units.size()),
                                   static_cast<uint32_t>(units.size() * 2), units.data()),
              RFID_SUCCESS);
    RFID_NAMED_EVENT event = RFID_OpenNamedEvent(name.c_str());
    ASSERT_NE(event, nullptr);
    // Reading starts only once the event is named and open, so the test already holds it when the
    // first tags arrive.
    ASSERT_EQ(SetValue(RFID_READCAP_READMODE, 1), RFID_SUCCESS);
    std::set<std::size_t> seen;
    TAG_ENTRY entry{};
    entry.header = {RFID_LEGACY_SIGNATURE, 0, sizeof(TAG_ENTRY)};
    // The same tag may come many times and counts once. A failed check inside Check does not leave
    // this function, so the loop has to look for it itself.
    while (seen.size() < kTags && !::testing::Test::HasFailure()) {
        // The limit of 20 seconds applies to each wait, so a reader that goes silent fails the
        // test instead of hanging it.
        ASSERT_EQ(RFID_WaitForNamedEvent(event, 20000), RFID_WAIT_OBJECT_0);
        const RFID_STATUS status = RFID_GetTagIDEX(m_handle, &entry);
        // Finding no tag after a wake-up is accepted, and the loop waits again.
        ASSERT_TRUE(status == RFID_SUCCESS || status == RFID_NO_TAG_FOUND) << status;
        if (status == RFID_SUCCESS)
            if (const std::optional<std::size_t> tag = Check(entry))
                seen.insert(*tag);
    }
    // Reading stops before the event it signals is closed. A failure here does not skip the close.
    EXPECT_EQ(SetValue(RFID_READCAP_READMODE, 0), RFID_SUCCESS);
    RFID_CloseNamedEvent(event);
}

// Bank, first word and count asked for, and the bit offset and words the entries carry.
INSTANTIATE_TEST_SUITE_P(
    Legacy, LegacyMemoryWordsTest,
    ::testing::Values(WordsCase{"OnDemandEpcBankDefaultWords", false, MEMORY_BANK_EPC, {}, {}, 16, {1, 2}},
                      WordsCase{"OnDemandEpcBankFromWord2", false, MEMORY_BANK_EPC, 2, 2, 32, {2, 2}},
                      WordsCase{"OnDemandEpcBankStoredCrc", false, MEMORY_BANK_EPC, 0, 1, 0, {0, 1}},
                      WordsCase{"OnDemandEpcBankWholeEpc", false, MEMORY_BANK_EPC, 2, 6, 32, {2, 6}},
                      WordsCase{"OnDemandTidBank", false, MEMORY_BANK_TID, 0, 2, 0, {0, 2}},
                      WordsCase{"OnDemandTidBankSerial", false, MEMORY_BANK_TID, 3, 2, 48, {3, 2}},
                      WordsCase{"OnDemandUserBank", false, MEMORY_BANK_USER, 4, 3, 64, {4, 3}},
                      WordsCase{"ContinuousEpcBankDefaultWords", true, MEMORY_BANK_EPC, {}, {}, 16, {1, 2}},
                      WordsCase{
                          "ContinuousEpcBankPcWordAndWholeEpc", true, MEMORY_BANK_EPC, 1, 7, 16, {1, 7}},
                      WordsCase{"ContinuousEpcBankFromWord3", true, MEMORY_BANK_EPC, 3, 2, 48, {3, 2}},
                      // Words the inventory's reports do not carry: the entries come without them.
                      WordsCase{"ContinuousEpcBankBeyondTheEpc", true, MEMORY_BANK_EPC, 7, 2, 0, {0, 0}},
                      WordsCase{"ContinuousTidBank", true, MEMORY_BANK_TID, 1, 2, 16, {1, 2}}),
    [](const auto &testInfo) { return testInfo.param.name; });

} // namespace
} // namespace rfidlink::legacy::testing
