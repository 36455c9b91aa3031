// The user-memory locks of an emulated Fujitsu FRAM tag: word locks, block
// locks per block group, area read and write locks per area group, and the
// password of each group. User memory is cut into blocks of kBlockWords
// words; a block is also an area, and kGroupBlocks blocks make a group (block
// group and area group alike). In a group's 16-bit lock masks the most
// significant bit is the group's first block. A word lock covers one 32-bit
// chip word (kLockWords memory words) with two bits: write lock, read lock.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/gen2_result.h"

namespace rfidlink::sim {

class FujitsuLocks {
public:
    static constexpr uint16_t kBlockWords = 4;
    static constexpr uint16_t kGroupBlocks = 16;
    static constexpr uint16_t kLockWords = 2;
    static constexpr uint8_t kWordWriteLock = 0b10, kWordReadLock = 0b01;

    enum class Area : uint8_t { Read, Write };

    explicit FujitsuLocks(uint16_t userWords = 0);
    // User memory is gone (recommissioned): nothing left to lock.
    void Clear();

    bool MayRead(uint32_t word) const;
    bool MayWrite(uint32_t word) const;

    // Each change names its group; a group the memory does not have is an
    // overrun, a password other than the group's is refused.
    Gen2Result ChangeWordLock(uint32_t word, uint8_t mask, uint8_t action, uint32_t groupPassword);
    Gen2Result ChangeBlockLock(uint8_t group, uint16_t mask, uint16_t action, uint32_t groupPassword);
    std::optional<uint16_t> BlockLocks(uint8_t group) const;
    Gen2Result ChangePassword(uint8_t group, uint32_t current, uint32_t next);
    Gen2Result ChangeAreaLock(Area area, uint8_t group, uint16_t mask, uint16_t action,
                              uint32_t groupPassword);
    // Write-locks areas without the password; unlocking needs it.
    Gen2Result LockAreasWithoutPassword(uint8_t group, uint16_t action);

private:
    struct Group {
        uint16_t blockLocks = 0, areaReadLocks = 0, areaWriteLocks = 0;
        uint32_t password = 0;
    };
    static uint16_t BlockBit(uint32_t word)
    {
        return static_cast<uint16_t>(0x8000u >> (word / kBlockWords % kGroupBlocks));
    }
    const Group *GroupOf(uint32_t word) const;
    Group *Checked(uint8_t group, uint32_t password, Gen2Result &refusal);

    uint32_t words_ = 0;
    std::vector<uint8_t> wordLocks_; // by lock unit
    std::vector<Group> groups_;
};

} // namespace rfidlink::sim
