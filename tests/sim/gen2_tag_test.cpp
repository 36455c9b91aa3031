// Gen2 tag memory and access semantics of the emulator's tags, without sockets.
#include <gtest/gtest.h>

#include <functional>

#include "sim/gen2_tag.h"
#include "sim/tag_population.h"

namespace rfidlink::sim {
namespace {

// Builds tags with a fixed EPC, a fixed TID and chosen passwords, then drives them through reads,
// writes, erases, locks and kills, comparing result codes and the memory left behind. A tag's
// memory, locks and injected faults live in the tag object, so steps within one test build on each
// other while separate tests share nothing. A password argument of 0 addresses the tag in the open
// state; the tag's own access password puts it in the secured state. The last tests move up to a
// population of tags seen per antenna and to the hex text form of words.
Gen2Tag MakeTag(uint32_t killPassword = 0, uint32_t accessPassword = 0, uint16_t userWords = 8)
{
    Gen2Tag::Options options;
    options.epc = {0x3000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555};
    options.tid = {0xE280, 0x1160, 0x2000, 0x0001, 0x0002, 0x0003};
    options.userWords = userWords;
    options.killPassword = killPassword;
    options.accessPassword = accessPassword;
    return Gen2Tag(std::move(options));
}

// The CRC runs over whole 16-bit words, high byte first, which is why 0x3132 stands for the
// characters "12".
TEST(Gen2Crc, MatchesTheCcittCrcWithInvertedResult)
{
    // Reference values from an independent CRC-16 (poly 0x1021, preset 0xFFFF, inverted).
    EXPECT_EQ(Gen2Crc16(std::vector<uint16_t>{0x3132, 0x3334, 0x3536, 0x3738}), 0x5ED4); // "12345678"
    // This input has the shape the tag itself feeds in: the PC word 0x3000, which is 6 << 11,
    // followed by six EPC words, here all zero.
    EXPECT_EQ(Gen2Crc16(std::vector<uint16_t>{0x3000, 0, 0, 0, 0, 0, 0}), 0x0DAD);
}

// The EPC bank is laid out as the CRC in word 0, the PC in word 1 and the EPC from word 2, so six
// EPC words need eight words in total.
TEST(Gen2Tag, EpcBankHoldsCrcPcAndEpc)
{
    Gen2Tag tag = MakeTag();
    const auto &bank = tag.Bank(MemoryBank::Epc);
    // Fatal on purpose: the indexing and the subspan below would run outside a shorter bank.
    ASSERT_GE(bank.size(), 8u);
    // The EPC length in words sits in the top five bits of the PC, so this is 0x3000 and the bits
    // below are clear.
    EXPECT_EQ(bank[1], 6 << 11); // six EPC words
    EXPECT_EQ(tag.Epc(), (std::vector<uint16_t>{0x3000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555}));
    // The CRC covers the PC and the EPC, words 1 to 7, and leaves out its own word 0.
    EXPECT_EQ(bank[0], Gen2Crc16(std::span<const uint16_t>(bank).subspan(1, 7)));
}

TEST(Gen2Tag, WritingTheEpcUpdatesTheStoredCrc)
{
    Gen2Tag tag = MakeTag();
    const uint16_t before = tag.Crc();
    const std::vector<uint16_t> data = {0xABCD};
    // Pointers count from the start of the bank, so 2 skips the CRC and the PC and lands on the
    // first EPC word.
    EXPECT_EQ(tag.Write(MemoryBank::Epc, 2, data, 0).result, Gen2Result::Success);
    EXPECT_EQ(tag.Epc()[0], 0xABCD);
    EXPECT_NE(tag.Crc(), before);
    const auto &bank = tag.Bank(MemoryBank::Epc);
    // Being different from the old value is not enough; the stored CRC has to agree with one
    // worked out afresh from the bank as it now stands.
    EXPECT_EQ(tag.Crc(), Gen2Crc16(std::span<const uint16_t>(bank).subspan(1, 7)));
    // The CRC word itself is the tag's to compute.
    EXPECT_EQ(tag.Write(MemoryBank::Epc, 0, data, 0).result, Gen2Result::MemoryLocked);
}

TEST(Gen2Tag, ReadsWithinBoundsAndReportsOverrun)
{
    // The last field is the number of words returned. An overrunning read gives none at all, not
    // the part that fits: TID pointer 5 with count 2 would end at word 7 of 6, and yields 0 words
    // although word 5 exists.
    struct Case {
        MemoryBank bank;
        uint16_t pointer, count;
        Gen2Result expected;
        std::size_t words;
    };
    // A zero count takes what is left, so TID pointer 4 gives 6 - 4 = 2 words. With nothing left,
    // as at user pointer 8, it is an overrun and not an empty success. The reserved bank has four
    // words, two for each password.
    const Case cases[] = {
        {MemoryBank::Tid, 0, 2, Gen2Result::Success, 2},
        {MemoryBank::Tid, 0, 0, Gen2Result::Success, 6}, // zero reads to the end of the bank
        {MemoryBank::Tid, 4, 0, Gen2Result::Success, 2},
        {MemoryBank::Tid, 5, 2, Gen2Result::MemoryOverrun, 0},
        {MemoryBank::User, 0, 8, Gen2Result::Success, 8},
        {MemoryBank::User, 8, 1, Gen2Result::MemoryOverrun, 0},
        {MemoryBank::User, 8, 0, Gen2Result::MemoryOverrun, 0},
        {MemoryBank::Reserved, 0, 4, Gen2Result::Success, 4},
    };
    Gen2Tag tag = MakeTag();
    for (const Case &c : cases) {
        ReadOutcome outcome = tag.Read(c.bank, c.pointer, c.count, 0);
        EXPECT_EQ(outcome.result, c.expected) << static_cast<int>(c.bank) << " " << c.pointer;
        EXPECT_EQ(outcome.words.size(), c.words) << static_cast<int>(c.bank) << " " << c.pointer;
    }
    // A tag without user memory answers like one read past its end, not with a separate error.
    Gen2Tag noUser = MakeTag(0, 0, 0);
    EXPECT_EQ(noUser.Read(MemoryBank::User, 0, 1, 0).result, Gen2Result::MemoryOverrun);
}

// Unlike a read, a write that runs over the end keeps the words that did fit.
TEST(Gen2Tag, WriteStopsAtTheEndOfTheBank)
{
    Gen2Tag tag = MakeTag();
    const std::vector<uint16_t> data = {1, 2, 3};
    // Words 6 and 7 take the values 1 and 2; the 3 would need word 8 of an eight-word bank. The
    // outcome therefore carries both an error and a count of 2, and callers must look at both.
    WriteOutcome outcome = tag.Write(MemoryBank::User, 6, data, 0);
    EXPECT_EQ(outcome.result, Gen2Result::MemoryOverrun);
    EXPECT_EQ(outcome.wordsWritten, 2);
    EXPECT_EQ(tag.Read(MemoryBank::User, 6, 2, 0).words, (std::vector<uint16_t>{1, 2}));
}

TEST(Gen2Tag, BlockEraseZeroesWords)
{
    Gen2Tag tag = MakeTag();
    const std::vector<uint16_t> data = {7, 8, 9};
    ASSERT_EQ(tag.Write(MemoryBank::User, 0, data, 0).result, Gen2Result::Success);
    // Pointer and count work as for a read: from word 1 for two words, so the 7 in word 0 has to
    // survive.
    EXPECT_EQ(tag.BlockErase(MemoryBank::User, 1, 2, 0).result, Gen2Result::Success);
    EXPECT_EQ(tag.Read(MemoryBank::User, 0, 3, 0).words, (std::vector<uint16_t>{7, 0, 0}));
    EXPECT_EQ(tag.BlockErase(MemoryBank::User, 7, 2, 0).result, Gen2Result::MemoryOverrun);
}

// Each field owns two mask bits and two action bits. The mask says which action bits apply; in the
// action, the upper bit stands for locked and the lower one for permanent.
TEST(Gen2LockPayload, EncodesMaskAndActionPerField)
{
    LockPayload payload;
    payload.Set(LockField::User, LockState::Locked);
    EXPECT_EQ(payload.mask, 0b0000000011);
    EXPECT_EQ(payload.action, 0b0000000010);
    // Set adds to what is there, so the user bits from the first call must still be present.
    // Permalocked sets both action bits, 11, where Locked gave 10.
    payload.Set(LockField::KillPassword, LockState::Permalocked);
    // The packed form is 20 bits with the mask in the upper ten and the action in the lower ten,
    // here 0xC0F02.
    EXPECT_EQ(payload.Bits(), (0b1100000011u << 10) | 0b1100000010u);
    EXPECT_EQ(LockPayload::FromBits(payload.Bits()).Bits(), payload.Bits());
}

// Lock state of user memory against writes in the open and the secured state.
TEST(Gen2Tag, LockedMemoryNeedsTheAccessPasswordToWrite)
{
    constexpr uint32_t kAccess = 0x12345678;
    struct Case {
        LockState state;
        uint32_t password;
        Gen2Result expected;
    };
    // The last case shows that a wrong non-zero password fails even where no password was needed.
    // Permalocked refuses the right password too, while Permaunlocked accepts a write in the open
    // state.
    const Case cases[] = {
        {LockState::Unlocked, 0, Gen2Result::Success},
        {LockState::Locked, 0, Gen2Result::MemoryLocked},
        {LockState::Locked, kAccess, Gen2Result::Success},
        {LockState::Permalocked, kAccess, Gen2Result::MemoryLocked},
        {LockState::Permaunlocked, 0, Gen2Result::Success},
        {LockState::Unlocked, 0x1111, Gen2Result::IncorrectPassword},
    };
    const std::vector<uint16_t> data = {0xBEEF};
    for (const Case &c : cases) {
        Gen2Tag tag = MakeTag(0, kAccess);
        // Sets the state directly, without a lock command or a password, so the cases depend on
        // the write path alone.
        tag.ForceLock(LockField::User, c.state);
        EXPECT_EQ(tag.Write(MemoryBank::User, 0, data, c.password).result, c.expected)
            << static_cast<int>(c.state) << " " << c.password;
        // Locked memory banks stay readable.
        EXPECT_EQ(tag.Read(MemoryBank::User, 0, 1, 0).result, Gen2Result::Success);
    }
}

// Password fields differ from the other banks in that locking them also stops reads. The kill
// password fills reserved words 0 and 1, the access password words 2 and 3, and each follows its
// own lock.
TEST(Gen2Tag, LockedPasswordsCannotBeReadWithoutTheAccessPassword)
{
    constexpr uint32_t kAccess = 0xCAFEF00D;
    Gen2Tag tag = MakeTag(0xDEADBEEF, kAccess);
    LockPayload payload;
    payload.Set(LockField::AccessPassword, LockState::Locked);
    payload.Set(LockField::KillPassword, LockState::Permalocked);
    ASSERT_EQ(tag.ApplyLock(payload, kAccess), Gen2Result::Success);
    EXPECT_EQ(tag.Read(MemoryBank::Reserved, 2, 2, 0).result, Gen2Result::MemoryLocked);
    // Passwords are stored high word first, so 0xCAFEF00D reads as 0xCAFE and then 0xF00D.
    EXPECT_EQ(tag.Read(MemoryBank::Reserved, 2, 2, kAccess).words, (std::vector<uint16_t>{0xCAFE, 0xF00D}));
    // Permalocked hides the kill password even from a reader in the secured state.
    EXPECT_EQ(tag.Read(MemoryBank::Reserved, 0, 2, kAccess).result, Gen2Result::MemoryLocked);
}

TEST(Gen2Tag, LockNeedsTheSecuredStateAndKeepsPermanentStates)
{
    constexpr uint32_t kAccess = 0x0BADCAFE;
    Gen2Tag tag = MakeTag(0, kAccess);
    LockPayload permalock;
    permalock.Set(LockField::Epc, LockState::Permalocked);
    EXPECT_EQ(tag.ApplyLock(permalock, 0), Gen2Result::MemoryLocked); // open state
    EXPECT_EQ(tag.ApplyLock(permalock, kAccess), Gen2Result::Success);
    EXPECT_EQ(tag.Lock(LockField::Epc), LockState::Permalocked);
    EXPECT_EQ(tag.ApplyLock(permalock, kAccess), Gen2Result::Success); // restating is fine

    // One payload with a forbidden change and an allowed one. The EPC field is already permalocked
    // and can't be unlocked, and that must also hold back the user field: a lock command applies
    // as a whole or not at all.
    LockPayload unlock;
    unlock.Set(LockField::Epc, LockState::Unlocked);
    unlock.Set(LockField::User, LockState::Locked);
    EXPECT_EQ(tag.ApplyLock(unlock, kAccess), Gen2Result::MemoryLocked);
    // The refused command changed nothing, not even the user field.
    EXPECT_EQ(tag.Lock(LockField::Epc), LockState::Permalocked);
    EXPECT_EQ(tag.Lock(LockField::User), LockState::Unlocked);
}

TEST(Gen2Tag, KillChecksThePassword)
{
    Gen2Tag zero = MakeTag(0);
    // The password given equals the stored one, yet the kill is refused, because a zero kill
    // password means the tag can't be killed.
    EXPECT_EQ(zero.Kill(0), Gen2Result::ZeroKillPassword);
    EXPECT_FALSE(zero.Killed());

    Gen2Tag tag = MakeTag(0x11223344);
    // Gives the tag a signal on antenna 1 first, so that the missing RSSI further down is the
    // result of the kill.
    tag.SetVisible(1, -50);
    // One bit off. The failed attempt must leave the tag alive, since the next line kills it with
    // the right password.
    EXPECT_EQ(tag.Kill(0x11223345), Gen2Result::IncorrectPassword);
    EXPECT_EQ(tag.Kill(0x11223344), Gen2Result::Success);
    EXPECT_TRUE(tag.Killed());
    EXPECT_FALSE(tag.RssiAt(1));
    EXPECT_EQ(tag.Read(MemoryBank::Tid, 0, 1, 0).result, Gen2Result::NoResponse);
}

// The injected condition has to win over whatever else a command would report, so every command
// here is run once under each of the two conditions.
TEST(Gen2Tag, InjectedConditionsFailEveryCommand)
{
    const std::vector<uint16_t> data = {1};
    using Command = std::function<Gen2Result(Gen2Tag &)>;
    // Each command on a tag of a chip that has it, so only the condition fails it.
    const std::pair<ChipKind, Command> commands[] = {
        {ChipKind::Generic, [](Gen2Tag &t) { return t.Read(MemoryBank::User, 0, 1, 0).result; }},
        {ChipKind::Generic, [&](Gen2Tag &t) { return t.Write(MemoryBank::User, 0, data, 0).result; }},
        {ChipKind::Generic, [](Gen2Tag &t) { return t.BlockErase(MemoryBank::User, 0, 1, 0).result; }},
        {ChipKind::Generic, [](Gen2Tag &t) { return t.ApplyLock(LockPayload{}, 0); }},
        {ChipKind::Generic, [](Gen2Tag &t) { return t.Kill(0x1); }},
        {ChipKind::Generic, [](Gen2Tag &t) { return t.Recommission(0x1, kRecommissionUserMemory); }},
        {ChipKind::Generic,
         [](Gen2Tag &t) { return t.BlockPermalock(MemoryBank::User, false, 0, 1, {}, 0).result; }},
        {ChipKind::Nxp, [](Gen2Tag &t) { return t.ChangeEas(true, 0); }},
        {ChipKind::Nxp, [](Gen2Tag &t) { return t.SetQuiet(0); }},
        {ChipKind::Nxp, [](Gen2Tag &t) { return t.ResetQuiet(0); }},
        {ChipKind::Nxp, [](Gen2Tag &t) { return t.ChangeConfig(1, 0).result; }},
        {ChipKind::Fujitsu, [](Gen2Tag &t) { return t.FujitsuWordLock(MemoryBank::User, 0, 3, 3, 0); }},
        {ChipKind::Fujitsu, [](Gen2Tag &t) { return t.FujitsuBlockLock(0, 1, 1, 0); }},
        {ChipKind::Fujitsu, [](Gen2Tag &t) { return t.FujitsuReadBlockLock(0).result; }},
        {ChipKind::Fujitsu, [](Gen2Tag &t) { return t.FujitsuGroupPassword(0, 0, 1); }},
        {ChipKind::Fujitsu,
         [](Gen2Tag &t) { return t.FujitsuAreaLock(FujitsuLocks::Area::Read, 0, 1, 1, 0); }},
        {ChipKind::Fujitsu, [](Gen2Tag &t) { return t.FujitsuAreaWriteLockWithoutPassword(0, 1); }},
        {ChipKind::Fujitsu, [&](Gen2Tag &t) { return t.BurstWrite(MemoryBank::User, 0, data, 0).result; }},
        {ChipKind::Fujitsu, [](Gen2Tag &t) { return t.BurstErase(MemoryBank::User, 0, 1, 0).result; }},
        {ChipKind::Impinj, [](Gen2Tag &t) { return t.QtRead(0).result; }},
        {ChipKind::Impinj, [](Gen2Tag &t) { return t.QtWrite(kQtShortRange, true, 0); }},
    };
    for (bool power : {true, false}) {
        for (std::size_t i = 0; i < std::size(commands); ++i) {
            // A new tag for each command keeps one command's effects from the next. Its kill
            // password 0x1 matches the one that the kill and recommission entries send, and its
            // zero access password suits the zero they pass elsewhere.
            Gen2Tag tag = MakeTag(0x1);
            tag.SetChip(commands[i].first);
            if (power)
                tag.SetInsufficientPower(true);
            else
                tag.SetNoResponse(true);
            const Gen2Result expected = power ? Gen2Result::InsufficientPower : Gen2Result::NoResponse;
            EXPECT_EQ(commands[i].second(tag), expected) << "command " << i;
            // A recommission that went through would take user memory away, so the size shows that
            // the command stopped before acting.
            EXPECT_EQ(tag.Bank(MemoryBank::User).size(), 8u) << "command " << i;
        }
    }
}

// The pointer is in bits, the mask comes before the data in the arguments, and the last argument
// is the number of bits to compare.
TEST(Gen2Tag, MatchesMaskedBits)
{
    Gen2Tag tag = MakeTag();
    // EPC starts at bit 32 of the EPC bank: 0x3000 0x1111.
    const uint8_t data[] = {0x30, 0x00, 0x11};
    const uint8_t full[] = {0xFF, 0xFF, 0xFF};
    const uint8_t partial[] = {0xF0, 0x00, 0x00};
    const uint8_t other[] = {0x31, 0x00, 0x11};
    EXPECT_TRUE(tag.Matches(MemoryBank::Epc, 32, full, data, 24));
    EXPECT_FALSE(tag.Matches(MemoryBank::Epc, 32, full, other, 24));
    // The mask 0xF0 leaves just the top four bits of the first byte, where 0x31 and the tag's 0x30
    // agree; the zero mask bytes ignore the rest.
    EXPECT_TRUE(tag.Matches(MemoryBank::Epc, 32, partial, other, 24));
    // Bit 128 is the first one after the eight words of the bank. Running out of memory counts as
    // no match and not as an error.
    EXPECT_FALSE(tag.Matches(MemoryBank::Epc, 8 * 16, full, data, 24)); // past the bank
    EXPECT_TRUE(tag.Matches(MemoryBank::Epc, 0, full, data, 0));        // empty mask matches all
}

// An index is a tag's place in the whole population, not in the list for one antenna, so hiding
// tag 1 leaves indexes 0 and 2 on antenna 1.
TEST(TagPopulation, ReportsVisibleTagsPerAntenna)
{
    TagPopulation population;
    std::vector<Gen2Tag> tags = TagPopulation::Generate(3, 1);
    tags[1].SetHidden(1);
    // Adds antenna 2 without removing antenna 1, so this tag shows up in both lists.
    tags[2].SetVisible(2, -42);
    population.Set(std::move(tags));
    const auto seen = population.Visible(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].index, 0u);
    EXPECT_EQ(seen[1].index, 2u);
    const auto second = population.Visible(2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].rssi, -42);
    EXPECT_NE(seen[0].epc, seen[1].epc);
    // Runs the callback on the stored tag, so the change shows in the next Visible call. The
    // result tells whether the index exists; 5 is beyond the three tags.
    EXPECT_TRUE(population.Access(2, [](Gen2Tag &tag) { tag.SetHidden(1); }));
    EXPECT_FALSE(population.Access(5, [](Gen2Tag &) {}));
    EXPECT_EQ(population.Visible(1).size(), 1u);
}

// Four hex digits make one word. Parsing takes either case, while output is upper case.
TEST(HexWords, RoundTripsAndRejectsBadText)
{
    const std::vector<uint16_t> words = {0x3000, 0xABCD};
    EXPECT_EQ(WordsToHex(words), "3000ABCD");
    EXPECT_EQ(HexToWords("3000abcd"), words);
    // Three digits don't fill a word, and the text is refused rather than padded; one bad digit
    // likewise rejects the whole text.
    EXPECT_FALSE(HexToWords("300"));
    EXPECT_FALSE(HexToWords("30G0"));
}

} // namespace
} // namespace rfidlink::sim
