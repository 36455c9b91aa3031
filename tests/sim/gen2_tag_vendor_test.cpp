// The emulated tags' commands beyond the C1G2 set: what each changes on the
// tag and how it fails, per chip.
#include <gtest/gtest.h>

#include <functional>

#include "sim/gen2_tag.h"

namespace rfidlink::sim {
namespace {

// Runs the recommission, block permalock and chip-specific commands through one table of cases.
// The loop at the end gives each case a new tag, lets its prepare step bring the tag into a
// starting state, runs the command under test and then lets the check look at what is left. All
// steps of a case act on the same tag, so a check sees the effects of both earlier steps and may
// itself change the tag further. Small helpers probe a single user word, which is how most locks
// are shown to hold or not.
constexpr uint32_t kKill = 0x0C0FFEE0, kAccess = 0x12345678;

using U16s = std::vector<uint16_t>;
using Command = std::function<Gen2Result(Gen2Tag &)>;
using Check = std::function<void(Gen2Tag &)>;

// Eight words of user memory: two permalock blocks, two Fujitsu blocks.
Gen2Tag MakeTag(ChipKind chip, uint32_t accessPassword = 0)
{
    Gen2Tag::Options options;
    options.epc = {0x3000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555};
    options.tid = {0xE280, 0x1160};
    options.userWords = 8;
    options.killPassword = kKill;
    options.accessPassword = accessPassword;
    options.chip = chip;
    return Gen2Tag(std::move(options));
}

// Writes one non-zero word and returns just the result, so a check can tell a locked word from an
// open one. A successful probe overwrites the word.
Gen2Result WriteUser(Gen2Tag &tag, uint16_t word, uint32_t password = 0)
{
    return tag.Write(MemoryBank::User, word, U16s{0xBEEF}, password).result;
}

// The read counterpart: it reports whether the word may be read and drops its value.
Gen2Result ReadUser(Gen2Tag &tag, uint16_t word, uint32_t password = 0)
{
    return tag.Read(MemoryBank::User, word, 1, password).result;
}

// One row of the table. An empty prepare or check means there is nothing to do and the loop skips
// it, so a row can be as short as a command and its expected result.
struct Case {
    const char *name;
    ChipKind chip;
    uint32_t accessPassword; // the tag's
    Command prepare;         // must succeed
    // May hold expectations of its own on details, such as a word count, before it returns the
    // result for the loop to compare.
    Command command;
    Gen2Result expected;
    // Also runs when the command gave an unexpected result, so one mistake can show up as several
    // failures.
    Check check;
};

TEST(Gen2TagVendor, CommandsChangeTheTagAsItsChipDoes)
{
    using R = Gen2Result;
    using C = ChipKind;
    // Mask bits count from the top: 0x8000 is block 0, 0x4000 block 1 and 0x2000 block 2. A block
    // is four words, so block 2 would begin at word 8, past the eight words of these tags. The
    // flag true locks; false just reads the status. Used both to prepare a case and, in its check,
    // to try again.
    auto permalockFirstBlock = [](Gen2Tag &t) {
        return t.BlockPermalock(MemoryBank::User, true, 0, 1, U16s{0x8000}, 0).result;
    };
    const Case cases[] = {
        {"recommission with a wrong kill password",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.Recommission(kKill + 1, kRecommissionUserMemory); },
         R::IncorrectPassword,
         [](Gen2Tag &t) { EXPECT_EQ(t.Bank(MemoryBank::User).size(), 8u); }},
        {"recommission without a kill password",
         C::Generic,
         0,
         [](Gen2Tag &t) {
             // Clears the kill password, which fills reserved words 0 and 1. The recommission then
             // sends a matching 0 and is still refused, as with a kill.
             return t.Write(MemoryBank::Reserved, 0, U16s{0, 0}, 0).result;
         },
         [](Gen2Tag &t) { return t.Recommission(0, kRecommissionUserMemory); },
         R::ZeroKillPassword,
         {}},
        {"recommission disables user memory",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.Recommission(kKill, kRecommissionUserMemory); },
         R::Success,
         [](Gen2Tag &t) { EXPECT_EQ(ReadUser(t, 0), R::MemoryOverrun); }},
        {"recommission undoes locks, hides the passwords", C::Generic, 0,
         [](Gen2Tag &t) {
             // Permalocked is the strongest choice here, since no lock command could take it back;
             // the recommission has to.
             t.ForceLock(LockField::User, LockState::Permalocked);
             return R::Success;
         },
         [](Gen2Tag &t) { return t.Recommission(kKill, kRecommissionLocks); }, R::Success,
         [](Gen2Tag &t) {
             EXPECT_EQ(WriteUser(t, 0), R::Success);
             // The tag has no access password, so this read would otherwise succeed. The refusal
             // comes from the recommission, which leaves the passwords unreadable while it opens
             // user memory.
             EXPECT_EQ(t.Read(MemoryBank::Reserved, 0, 2, 0).result, R::MemoryLocked);
         }},
        {"recommission undoes and disables block permalock", C::Generic, 0, permalockFirstBlock,
         [](Gen2Tag &t) { return t.Recommission(kKill, kRecommissionBlockPermalock); }, R::Success,
         [&](Gen2Tag &t) {
             // Block 0 was permalocked in the prepare step, so a successful write shows that the
             // lock is gone.
             EXPECT_EQ(WriteUser(t, 0), R::Success);
             // The feature itself is now off: the same call that worked in the prepare step fails,
             // and not with a lock error but as a command the tag doesn't carry out.
             EXPECT_EQ(permalockFirstBlock(t), R::NonspecificTagError);
         }},
        {"recommission with no bits",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.Recommission(kKill, 0); },
         R::NonspecificTagError,
         {}},
        {"block permalock locks the masked blocks",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.BlockPermalock(MemoryBank::User, true, 0, 1, U16s{0x4000}, 0).result; },
         R::Success,
         [](Gen2Tag &t) {
             // Words 3 and 4 lie on either side of the block boundary: the mask 0x4000 locks block
             // 1, words 4 to 7, and must leave block 0 alone.
             EXPECT_EQ(WriteUser(t, 3), R::Success);
             EXPECT_EQ(WriteUser(t, 4), R::MemoryLocked);
             // Covers words 2 to 5. It starts in the open block but reaches into the locked one,
             // and that is enough for a refusal.
             EXPECT_EQ(t.BlockErase(MemoryBank::User, 2, 4, 0).result, R::MemoryLocked);
             EXPECT_EQ(ReadUser(t, 4), R::Success);
             // The status comes back in the same bit order as the lock mask, so it must repeat
             // 0x4000.
             EXPECT_EQ(t.BlockPermalock(MemoryBank::User, false, 0, 1, {}, 0).words, U16s{0x4000});
         }},
        {"block permalock past the memory",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.BlockPermalock(MemoryBank::User, true, 0, 1, U16s{0x2000}, 0).result; },
         R::MemoryOverrun,
         [](Gen2Tag &t) { EXPECT_FALSE(t.BlockPermalocked(0)); }},
        {"block permalock status past the memory",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.BlockPermalock(MemoryBank::User, false, 1, 1, {}, 0).result; },
         R::MemoryOverrun,
         {}},
        {"block permalock in the open state",
         C::Generic,
         kAccess,
         {},
         [](Gen2Tag &t) { return t.BlockPermalock(MemoryBank::User, true, 0, 1, U16s{0x8000}, 0).result; },
         R::NonspecificTagError,
         [](Gen2Tag &t) { EXPECT_FALSE(t.BlockPermalocked(0)); }},
        {"read protect hides the tag until reset",
         C::Nxp,
         kAccess,
         {},
         [](Gen2Tag &t) { return t.SetQuiet(kAccess); },
         R::Success,
         [](Gen2Tag &t) {
             // Read protection makes the tag vanish from antenna 1, where the loop had made it
             // visible.
             EXPECT_FALSE(t.RssiAt(1));
             // The tag has an access password, so a reset in the open state is refused and the tag
             // stays hidden until the right password arrives.
             EXPECT_EQ(t.ResetQuiet(0), R::NonspecificTagError);
             EXPECT_EQ(t.ResetQuiet(kAccess), R::Success);
             // The signal level set before the command is back, so hiding the tag did not lose it.
             EXPECT_EQ(t.RssiAt(1), -50);
         }},
        {"read protect on a generic chip",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.SetQuiet(0); },
         R::NonspecificTagError,
         [](Gen2Tag &t) { EXPECT_FALSE(t.Quiet()); }},
        {"EAS on a generic chip",
         C::Generic,
         0,
         {},
         [](Gen2Tag &t) { return t.ChangeEas(true, 0); },
         R::NonspecificTagError,
         [](Gen2Tag &t) { EXPECT_FALSE(t.Eas()); }},
        {"config word toggles", C::Nxp, 0, [](Gen2Tag &t) { return t.ChangeConfig(0x0012, 0).result; },
         [](Gen2Tag &t) {
             // The argument names the bits to flip, not the new value. The prepare step turned 0
             // into 0x0012; flipping 0x0002 leaves 0x0010, and the outcome returns the word after
             // the change.
             const WordOutcome changed = t.ChangeConfig(0x0002, 0);
             EXPECT_EQ(changed.word, 0x0010);
             return changed.result;
         },
         R::Success, [](Gen2Tag &t) { EXPECT_EQ(t.NxpConfig(), 0x0010); }},
        {"config word in the open state",
         C::Nxp,
         kAccess,
         {},
         [](Gen2Tag &t) { return t.ChangeConfig(1, 0).result; },
         R::NonspecificTagError,
         [](Gen2Tag &t) { EXPECT_EQ(t.NxpConfig(), 0); }},
        {"Fujitsu block lock",
         C::Fujitsu,
         0,
         {},
         [](Gen2Tag &t) { return t.FujitsuBlockLock(0, 0xC000, 0x4000, 0); },
         R::Success,
         [](Gen2Tag &t) {
             // The command's mask 0xC000 selects both blocks, but its action 0x4000 sets the lock
             // for the second one alone. Word 0 in the first block stays writable and word 4 in
             // the second doesn't.
             EXPECT_EQ(WriteUser(t, 0), R::Success);
             EXPECT_EQ(WriteUser(t, 4), R::MemoryLocked);
             EXPECT_EQ(t.FujitsuReadBlockLock(0).word, 0x4000);
         }},
        {"Fujitsu block lock of a group the memory lacks",
         C::Fujitsu,
         0,
         {},
         [](Gen2Tag &t) { return t.FujitsuBlockLock(1, 0x8000, 0x8000, 0); },
         R::MemoryOverrun,
         [](Gen2Tag &t) { EXPECT_EQ(t.FujitsuReadBlockLock(1).result, R::MemoryOverrun); }},
        {"Fujitsu group password guards the locks", C::Fujitsu, 0,
         [](Gen2Tag &t) { return t.FujitsuGroupPassword(0, 0, 0xABCD); },
         [](Gen2Tag &t) { return t.FujitsuBlockLock(0, 0x8000, 0x8000, 0); }, R::IncorrectPassword,
         [](Gen2Tag &t) {
             // The second argument is the current group password and the third the new one. Once
             // 0xABCD is set, replacing it also takes the old password, so a 0 here fails just as
             // the block lock did.
             EXPECT_EQ(t.FujitsuGroupPassword(0, 0, 1), R::IncorrectPassword);
             // The same lock command as before, now with the group password, so the password alone
             // made the difference.
             EXPECT_EQ(t.FujitsuBlockLock(0, 0x8000, 0x8000, 0xABCD), R::Success);
         }},
        {"Fujitsu word lock",
         C::Fujitsu,
         0,
         {},
         [](Gen2Tag &t) {
             // The mask selects the read and the write lock but the action sets only the read
             // lock, so the pair of words 2 and 3 can't be read while writing stays possible.
             return t.FujitsuWordLock(MemoryBank::User, 2,
                                      FujitsuLocks::kWordReadLock | FujitsuLocks::kWordWriteLock,
                                      FujitsuLocks::kWordReadLock, 0);
         },
         R::Success,
         [](Gen2Tag &t) {
             // The command named word 2, yet word 3 is locked as well: a lock covers two words.
             // Word 4 belongs to the next pair and stays readable.
             EXPECT_EQ(ReadUser(t, 3), R::MemoryLocked);
             EXPECT_EQ(WriteUser(t, 3), R::Success);
             EXPECT_EQ(ReadUser(t, 4), R::Success);
         }},
        {"Fujitsu word lock outside user memory",
         C::Fujitsu,
         0,
         {},
         [](Gen2Tag &t) { return t.FujitsuWordLock(MemoryBank::User, 8, 3, 3, 0); },
         R::MemoryOverrun,
         {}},
        {"Fujitsu area read lock",
         C::Fujitsu,
         0,
         {},
         [](Gen2Tag &t) { return t.FujitsuAreaLock(FujitsuLocks::Area::Read, 0, 0x8000, 0x8000, 0); },
         R::Success,
         [](Gen2Tag &t) {
             // The top bit stands for the first area, words 0 to 3, so the lock ends between words
             // 3 and 4.
             EXPECT_EQ(ReadUser(t, 3), R::MemoryLocked);
             EXPECT_EQ(ReadUser(t, 4), R::Success);
         }},
        {"Fujitsu area write lock without the password", C::Fujitsu, 0,
         [](Gen2Tag &t) { return t.FujitsuGroupPassword(0, 0, 0x55); },
         [](Gen2Tag &t) { return t.FujitsuAreaWriteLockWithoutPassword(0, 0x8000); }, R::Success,
         [](Gen2Tag &t) {
             // The group has the password 0x55, and the lock took hold although the command
             // carried none.
             EXPECT_EQ(WriteUser(t, 0), R::MemoryLocked);
             // The way back is guarded: action 0 for the selected area asks for the unlock, which
             // fails without the group password and works with 0x55.
             EXPECT_EQ(t.FujitsuAreaLock(FujitsuLocks::Area::Write, 0, 0x8000, 0, 0), R::IncorrectPassword);
             EXPECT_EQ(t.FujitsuAreaLock(FujitsuLocks::Area::Write, 0, 0x8000, 0, 0x55), R::Success);
             EXPECT_EQ(WriteUser(t, 0), R::Success);
         }},
        {"Fujitsu burst write stops at a locked area", C::Fujitsu, 0,
         [](Gen2Tag &t) { return t.FujitsuAreaLock(FujitsuLocks::Area::Write, 0, 0x4000, 0x4000, 0); },
         [](Gen2Tag &t) {
             // The write begins in the open first area. Words 2 and 3 take 1 and 2, then word 4 is
             // in the locked second area, so the burst ends with two words written and those two
             // stay.
             const WriteOutcome write = t.BurstWrite(MemoryBank::User, 2, U16s{1, 2, 3, 4}, 0);
             EXPECT_EQ(write.wordsWritten, 2);
             return write.result;
         },
         R::MemoryLocked, [](Gen2Tag &t) { EXPECT_EQ(t.Bank(MemoryBank::User)[3], 2); }},
        {"Fujitsu burst erase to the end of memory", C::Fujitsu, 0,
         [](Gen2Tag &t) {
             // Fills the last two words with non-zero values, because user memory starts out as
             // zero and an erase would otherwise leave no trace.
             return t.Write(MemoryBank::User, 6, U16s{7, 7}, 0).result;
         },
         [](Gen2Tag &t) {
             // Asks for words 6 to 9 of an eight-word bank. The two that exist are erased and
             // counted, and the outcome still reports the overrun.
             const WriteOutcome erase = t.BurstErase(MemoryBank::User, 6, 4, 0);
             EXPECT_EQ(erase.wordsWritten, 2);
             return erase.result;
         },
         R::MemoryOverrun, [](Gen2Tag &t) { EXPECT_EQ(t.Bank(MemoryBank::User)[7], 0); }},
        {"Fujitsu command on an NXP chip",
         C::Nxp,
         0,
         {},
         [](Gen2Tag &t) { return t.BurstWrite(MemoryBank::User, 0, U16s{1}, 0).result; },
         R::NonspecificTagError,
         [](Gen2Tag &t) { EXPECT_EQ(t.Bank(MemoryBank::User)[0], 0); }},
        {"QT write, not kept",
         C::Impinj,
         kAccess,
         {},
         [](Gen2Tag &t) { return t.QtWrite(kQtShortRange | kQtPublicMemory, false, kAccess); },
         R::Success,
         [](Gen2Tag &t) {
             // The control word in force has changed, while the stored one keeps its 0. With the
             // flag true, as in the next case, the stored word changes too.
             EXPECT_EQ(t.QtRead(kAccess).word, kQtShortRange | kQtPublicMemory);
             EXPECT_EQ(t.QtStoredControl(), 0);
         }},
        {"QT write, kept",
         C::Impinj,
         0,
         {},
         [](Gen2Tag &t) { return t.QtWrite(kQtShortRange, true, 0); },
         R::Success,
         [](Gen2Tag &t) { EXPECT_EQ(t.QtStoredControl(), kQtShortRange); }},
        {"QT in the open state",
         C::Impinj,
         kAccess,
         {},
         [](Gen2Tag &t) { return t.QtRead(0).result; },
         R::NonspecificTagError,
         {}},
        {"QT on a Fujitsu chip",
         C::Fujitsu,
         0,
         {},
         [](Gen2Tag &t) { return t.QtWrite(kQtShortRange, true, 0); },
         R::NonspecificTagError,
         [](Gen2Tag &t) { EXPECT_EQ(t.QtControl(), 0); }},
    };
    for (const Case &c : cases) {
        // Adds the row's name to any failure message from here to the end of the pass; the line
        // numbers alone would not tell which row failed inside this loop.
        SCOPED_TRACE(c.name);
        // A new tag for each row, so rows can be added, removed or moved without affecting one
        // another.
        Gen2Tag tag = MakeTag(c.chip, c.accessPassword);
        // Done before the prepare step, so the read protection row has a signal to lose and a
        // known level, -50, to get back.
        tag.SetVisible(1, -50);
        // Calling an empty std::function throws, so the rows that leave this out have to be
        // skipped here.
        if (c.prepare) {
            // A failed preparation would make the rest of the row meaningless. The assertion
            // leaves the whole test, so the rows after it don't run either.
            ASSERT_EQ(c.prepare(tag), Gen2Result::Success);
        }
        EXPECT_EQ(c.command(tag), c.expected);
        if (c.check)
            c.check(tag);
    }
}

// Turning a kind into its name and back must give the same kind, which also means that no two of
// the four share a name.
TEST(Gen2TagVendor, ChipKindsHaveNames)
{
    for (ChipKind chip : {ChipKind::Generic, ChipKind::Nxp, ChipKind::Fujitsu, ChipKind::Impinj})
        EXPECT_EQ(ChipKindFromName(ChipKindName(chip)), chip);
    // Lookup is exact: the Nxp kind does have a name, as the loop shows, but this spelling is not
    // it, and an unknown name gives an empty result and no default kind.
    EXPECT_FALSE(ChipKindFromName("NXP"));
}

} // namespace
} // namespace rfidlink::sim
