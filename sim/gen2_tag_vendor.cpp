// The commands of an emulated Gen2 tag beyond the C1G2 set: recommissioning,
// block permalock and the NXP, Fujitsu and Impinj chip commands.
#include <algorithm>

#include "sim/gen2_tag.h"

namespace rfidlink::sim {

// Adds the vendor commands and the chip names to the emulated tag. The chip commands start with
// Refusal, which checks the tag's condition, the chip kind and, where asked, the secured state;
// only then do they change the tag's state or pass the request on to fujitsu_. Recommission is
// judged by the kill password instead. Its effects reach the ordinary commands through shared
// state: emptied user memory, cleared permalocks and forced locks alter what CheckAccess allows.
const char *ChipKindName(ChipKind chip)
{
    switch (chip) {
    case ChipKind::Generic:
        return "generic";
    case ChipKind::Nxp:
        return "nxp";
    case ChipKind::Fujitsu:
        return "fujitsu";
    case ChipKind::Impinj:
        return "impinj";
    }
    return "generic";
}

// Compares with the output of ChipKindName, so the spelling is kept in one place. The match is
// exact, including case, and a new chip kind must be added to this list to be found.
std::optional<ChipKind> ChipKindFromName(std::string_view name)
{
    for (ChipKind chip : {ChipKind::Generic, ChipKind::Nxp, ChipKind::Fujitsu, ChipKind::Impinj})
        if (name == ChipKindName(chip))
            return chip;
    return std::nullopt;
}

std::optional<Gen2Result> Gen2Tag::Refusal(std::optional<ChipKind> chip, uint32_t accessPassword,
                                           bool needsSecured) const
{
    // Goes first, so a wrong access password is reported as such even when the chip does not know
    // the command.
    if (auto failure = Failure(accessPassword))
        return failure;
    if (chip && *chip != chip_)
        return Gen2Result::NonspecificTagError;
    // Reached with password 0 while the tag has a non-zero one. ApplyLock answers MemoryLocked in
    // the same situation.
    if (needsSecured && !Secured(accessPassword))
        return Gen2Result::NonspecificTagError;
    return std::nullopt;
}

Gen2Result Gen2Tag::Recommission(uint32_t killPassword, uint8_t bits)
{
    if (auto refusal = KillPasswordRefusal(killPassword))
        return *refusal;
    // The three bits add up to 7, so values from 1 to 7 are accepted, and nothing has been changed
    // when another is refused.
    if (bits == 0 || bits > (kRecommissionBlockPermalock | kRecommissionUserMemory | kRecommissionLocks))
        return Gen2Result::NonspecificTagError;
    if (bits & kRecommissionBlockPermalock) {
        // Clearing the bits makes the blocks writable again as far as permalock goes; the flag
        // then makes BlockPermalock refuse from now on.
        std::fill(permalocked_.begin(), permalocked_.end(), false);
        blockPermalockDisabled_ = true;
    }
    if (bits & kRecommissionUserMemory) {
        // With the bank empty, CheckAccess answers an overrun for user memory. The permalock bits
        // go too, so that the block count matches the memory.
        user_.clear();
        permalocked_.clear();
        fujitsu_.Clear();
    }
    if (bits & kRecommissionLocks) {
        for (LockField field : {LockField::Epc, LockField::Tid, LockField::User})
            ForceLock(field, LockState::Unlocked);
        // ForceLock skips the rule that permanent states cannot change. Permalocked makes the
        // passwords unreadable and unwritable even in the secured state, but their values remain
        // and are still compared.
        ForceLock(LockField::KillPassword, LockState::Permalocked);
        ForceLock(LockField::AccessPassword, LockState::Permalocked);
    }
    return Gen2Result::Success;
}

ReadOutcome Gen2Tag::BlockPermalock(MemoryBank bank, bool lock, uint16_t blockPointer, uint16_t blockRange,
                                    std::span<const uint16_t> mask, uint32_t accessPassword)
{
    if (auto refusal = Refusal(std::nullopt, accessPassword, true))
        return {*refusal, {}};
    // A range of 0 has to be refused here, because the subtraction of 16 from end below relies on
    // at least one word.
    if (bank != MemoryBank::User || blockPermalockDisabled_ || blockRange == 0)
        return {Gen2Result::NonspecificTagError, {}};
    // One mask or status word covers 16 blocks; each must start at a block the
    // memory has (the last may reach beyond it).
    const uint32_t first = blockPointer * 16u;
    const uint32_t end = first + blockRange * 16u;
    const std::size_t blocks = permalocked_.size();
    // end - 16 is the first block of the last word. With 8 blocks, pointer 0 and range 1 give 0
    // and pass; pointer 1 gives 16 and is an overrun.
    if (end - 16u >= blocks)
        return {Gen2Result::MemoryOverrun, {}};
    // The highest bit stands for the first block of each word: with first 16, block 19 is 0x8000
    // >> 3 = 0x1000.
    auto bit = [first](uint32_t block) { return static_cast<uint16_t>(0x8000u >> ((block - first) % 16)); };
    if (!lock) {
        std::vector<uint16_t> status(blockRange, 0);
        // Stops at the last real block, so status bits beyond the memory stay 0.
        for (uint32_t block = first; block < std::min<uint32_t>(end, blocks); ++block)
            if (permalocked_[block])
                status[(block - first) / 16] |= bit(block);
        return {Gen2Result::Success, std::move(status)};
    }
    if (mask.size() != blockRange)
        return {Gen2Result::NonspecificTagError, {}};
    // Runs before any bit is set, so a refused command permalocks nothing. With 8 blocks, mask
    // 0x0080 names block 8 and is an overrun.
    for (uint32_t block = blocks; block < end; ++block)
        if (mask[(block - first) / 16] & bit(block))
            return {Gen2Result::MemoryOverrun, {}};
    // Bits are only ever set here; a zero mask bit leaves its block as it is and does not undo a
    // permalock.
    for (uint32_t block = first; block < end && block < blocks; ++block)
        if (mask[(block - first) / 16] & bit(block))
            permalocked_[block] = true;
    return {Gen2Result::Success, {}};
}

Gen2Result Gen2Tag::ChangeEas(bool on, uint32_t accessPassword)
{
    if (auto refusal = Refusal(ChipKind::Nxp, accessPassword, true))
        return *refusal;
    eas_ = on;
    return Gen2Result::Success;
}

Gen2Result Gen2Tag::SetQuiet(uint32_t accessPassword)
{
    if (auto refusal = Refusal(ChipKind::Nxp, accessPassword, true))
        return *refusal;
    // Hides the tag through RssiAt only. Failure does not look at this flag, which is why
    // ResetQuiet can still reach the tag.
    quiet_ = true;
    return Gen2Result::Success;
}

Gen2Result Gen2Tag::ResetQuiet(uint32_t accessPassword)
{
    if (auto refusal = Refusal(ChipKind::Nxp, accessPassword, true))
        return *refusal;
    quiet_ = false;
    return Gen2Result::Success;
}

WordOutcome Gen2Tag::ChangeConfig(uint16_t toggle, uint32_t accessPassword)
{
    if (auto refusal = Refusal(ChipKind::Nxp, accessPassword, true))
        return {*refusal, 0};
    // Sending the same toggle twice restores the old word, and a toggle of 0 just reads it.
    nxpConfig_ ^= toggle;
    return {Gen2Result::Success, nxpConfig_};
}

Gen2Result Gen2Tag::FujitsuWordLock(MemoryBank bank, uint16_t wordPointer, uint8_t mask, uint8_t action,
                                    uint32_t groupPassword)
{
    // Password 0 passes the access password test in Failure, so only the tag's condition and chip
    // are judged here; the group password is left to fujitsu_.
    if (auto refusal = Refusal(ChipKind::Fujitsu, 0, false))
        return *refusal;
    if (bank != MemoryBank::User)
        return Gen2Result::NonspecificTagError;
    return fujitsu_.ChangeWordLock(wordPointer, mask, action, groupPassword);
}

Gen2Result Gen2Tag::FujitsuBlockLock(uint8_t group, uint16_t mask, uint16_t action, uint32_t groupPassword)
{
    if (auto refusal = Refusal(ChipKind::Fujitsu, 0, false))
        return *refusal;
    return fujitsu_.ChangeBlockLock(group, mask, action, groupPassword);
}

WordOutcome Gen2Tag::FujitsuReadBlockLock(uint8_t group) const
{
    if (auto refusal = Refusal(ChipKind::Fujitsu, 0, false))
        return {*refusal, 0};
    const std::optional<uint16_t> locks = fujitsu_.BlockLocks(group);
    // An empty optional means that the group does not exist, which keeps it apart from a group
    // with no block locked, whose mask is 0.
    return locks ? WordOutcome{Gen2Result::Success, *locks} : WordOutcome{Gen2Result::MemoryOverrun, 0};
}

Gen2Result Gen2Tag::FujitsuGroupPassword(uint8_t group, uint32_t current, uint32_t next)
{
    if (auto refusal = Refusal(ChipKind::Fujitsu, 0, false))
        return *refusal;
    return fujitsu_.ChangePassword(group, current, next);
}

Gen2Result Gen2Tag::FujitsuAreaLock(FujitsuLocks::Area area, uint8_t group, uint16_t mask, uint16_t action,
                                    uint32_t groupPassword)
{
    if (auto refusal = Refusal(ChipKind::Fujitsu, 0, false))
        return *refusal;
    return fujitsu_.ChangeAreaLock(area, group, mask, action, groupPassword);
}

Gen2Result Gen2Tag::FujitsuAreaWriteLockWithoutPassword(uint8_t group, uint16_t action)
{
    if (auto refusal = Refusal(ChipKind::Fujitsu, 0, false))
        return *refusal;
    return fujitsu_.LockAreasWithoutPassword(group, action);
}

WriteOutcome Gen2Tag::BurstWrite(MemoryBank bank, uint16_t wordPointer, std::span<const uint16_t> words,
                                 uint32_t accessPassword)
{
    // The secured state is not demanded here, because Write checks the locks for each word and an
    // unlocked bank needs none.
    if (auto refusal = Refusal(ChipKind::Fujitsu, accessPassword, false))
        return {*refusal, 0};
    return Write(bank, wordPointer, words, accessPassword);
}

WriteOutcome Gen2Tag::BurstErase(MemoryBank bank, uint16_t wordPointer, uint16_t wordCount,
                                 uint32_t accessPassword)
{
    if (auto refusal = Refusal(ChipKind::Fujitsu, accessPassword, false))
        return {*refusal, 0};
    if (wordCount == 0)
        return {Gen2Result::NonspecificTagError, 0};
    auto &words = MutableBank(bank);
    WriteOutcome outcome;
    // The sum is formed in 32 bits, so a range past word 65535 ends in an overrun instead of
    // wrapping to word 0.
    for (uint32_t address = wordPointer; address < uint32_t{wordPointer} + wordCount; ++address) {
        outcome.result = CheckAccess(bank, address, 1, true, accessPassword);
        if (outcome.result != Gen2Result::Success)
            break;
        words[address] = 0;
        ++outcome.wordsWritten;
    }
    // Also runs after a refusal, since words erased before it stay erased and the CRC has to cover
    // them.
    if (bank == MemoryBank::Epc)
        UpdateCrc();
    return outcome;
}

WordOutcome Gen2Tag::QtRead(uint32_t accessPassword) const
{
    if (auto refusal = Refusal(ChipKind::Impinj, accessPassword, true))
        return {*refusal, 0};
    return {Gen2Result::Success, qtControl_};
}

Gen2Result Gen2Tag::QtWrite(uint16_t control, bool persist, uint32_t accessPassword)
{
    if (auto refusal = Refusal(ChipKind::Impinj, accessPassword, true))
        return *refusal;
    // Takes effect at once. Without persist the stored word keeps its old value, so the two can
    // differ; QtRead answers the one in use.
    qtControl_ = control;
    if (persist)
        qtStored_ = control;
    return Gen2Result::Success;
}

} // namespace rfidlink::sim
