// Fujitsu FRAM tag locks.
#include "sim/fujitsu_locks.h"

namespace rfidlink::sim {

// Both table sizes are rounded up, so a last, partly filled unit still has its entry: 5 words at 2
// per entry would give (5 + 1) / 2 = 3. All word locks start open.
FujitsuLocks::FujitsuLocks(uint16_t userWords)
    : words_(userWords), wordLocks_((userWords + kLockWords - 1) / kLockWords, 0),
      groups_((userWords + kBlockWords * kGroupBlocks - 1) / (kBlockWords * kGroupBlocks))
{
}

void FujitsuLocks::Clear()
{
    // With no words and no groups, MayRead and MayWrite allow everything and the lock changes
    // answer MemoryOverrun.
    words_ = 0;
    wordLocks_.clear();
    groups_.clear();
}

const FujitsuLocks::Group *FujitsuLocks::GroupOf(uint32_t word) const
{
    // Null means that no lock covers the word; callers must test for it before indexing
    // wordLocks_.
    const std::size_t group = word / (kBlockWords * kGroupBlocks);
    return word < words_ && group < groups_.size() ? &groups_[group] : nullptr;
}

bool FujitsuLocks::MayRead(uint32_t word) const
{
    const Group *group = GroupOf(word);
    if (!group)
        return true;
    // Either lock alone stops the read. Block locks are not consulted, as they stop only writes.
    return (wordLocks_[word / kLockWords] & kWordReadLock) == 0 &&
           (group->areaReadLocks & BlockBit(word)) == 0;
}

bool FujitsuLocks::MayWrite(uint32_t word) const
{
    const Group *group = GroupOf(word);
    if (!group)
        return true;
    return (wordLocks_[word / kLockWords] & kWordWriteLock) == 0 &&
           ((group->blockLocks | group->areaWriteLocks) & BlockBit(word)) == 0;
}

FujitsuLocks::Group *FujitsuLocks::Checked(uint8_t group, uint32_t password, Gen2Result &refusal)
{
    // The group must exist before its password can be compared. The refusal is written only on
    // failure, so callers start it as Success.
    if (group >= groups_.size()) {
        refusal = Gen2Result::MemoryOverrun;
        return nullptr;
    }
    if (groups_[group].password != password) {
        refusal = Gen2Result::IncorrectPassword;
        return nullptr;
    }
    return &groups_[group];
}

namespace {

template <typename T> T Masked(T current, T mask, T action)
{
    // Only bits set in the mask take the action's value: current 1100, mask 0110 and action 0010
    // give 1000 | 0010 = 1010.
    return static_cast<T>((current & ~mask) | (action & mask));
}

} // namespace

Gen2Result FujitsuLocks::ChangeWordLock(uint32_t word, uint8_t mask, uint8_t action, uint32_t groupPassword)
{
    if (word >= words_)
        return Gen2Result::MemoryOverrun;
    Gen2Result refusal = Gen2Result::Success;
    // A word has no password of its own; that of the group containing it is required.
    if (!Checked(static_cast<uint8_t>(word / (kBlockWords * kGroupBlocks)), groupPassword, refusal))
        return refusal;
    uint8_t &locks = wordLocks_[word / kLockWords];
    // Each entry uses just its two low bits, so higher bits of the mask and action are dropped.
    locks = Masked<uint8_t>(locks, mask & 3, action & 3);
    return Gen2Result::Success;
}

Gen2Result FujitsuLocks::ChangeBlockLock(uint8_t group, uint16_t mask, uint16_t action,
                                         uint32_t groupPassword)
{
    Gen2Result refusal = Gen2Result::Success;
    Group *g = Checked(group, groupPassword, refusal);
    if (!g)
        return refusal;
    g->blockLocks = Masked(g->blockLocks, mask, action);
    return Gen2Result::Success;
}

std::optional<uint16_t> FujitsuLocks::BlockLocks(uint8_t group) const
{
    // An empty result tells a missing group from one with no blocks locked, which gives 0.
    if (group >= groups_.size())
        return std::nullopt;
    return groups_[group].blockLocks;
}

Gen2Result FujitsuLocks::ChangePassword(uint8_t group, uint32_t current, uint32_t next)
{
    Gen2Result refusal = Gen2Result::Success;
    Group *g = Checked(group, current, refusal);
    if (!g)
        return refusal;
    // The new password applies from the next command on.
    g->password = next;
    return Gen2Result::Success;
}

Gen2Result FujitsuLocks::ChangeAreaLock(Area area, uint8_t group, uint16_t mask, uint16_t action,
                                        uint32_t groupPassword)
{
    Gen2Result refusal = Gen2Result::Success;
    Group *g = Checked(group, groupPassword, refusal);
    if (!g)
        return refusal;
    // One call changes either the read or the write locks of the group, never both.
    uint16_t &locks = area == Area::Read ? g->areaReadLocks : g->areaWriteLocks;
    locks = Masked(locks, mask, action);
    return Gen2Result::Success;
}

Gen2Result FujitsuLocks::LockAreasWithoutPassword(uint8_t group, uint16_t action)
{
    if (group >= groups_.size())
        return Gen2Result::MemoryOverrun;
    // Bits are only added here, so without the password a lock can be set but not lifted;
    // ChangeAreaLock can clear it.
    groups_[group].areaWriteLocks |= action;
    return Gen2Result::Success;
}

} // namespace rfidlink::sim
