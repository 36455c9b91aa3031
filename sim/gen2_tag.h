// One emulated EPC Class 1 Gen2 tag: its four memory banks, lock state and the
// access commands a reader runs against it, with the results a real tag gives.
//
// The EPC bank holds the stored CRC (word 0, kept up to date after every change),
// the PC word (word 1) and the EPC. The reserved bank holds the kill password
// (words 0-1) and the access password (words 2-3). Each of the five lockable
// fields (kill password, access password, EPC, TID and user memory) has its own
// lock state. A tag with a non-zero access password only grants secured-state
// rights when the command carries that password; a zero access password puts it
// straight into the secured state. Insufficient power and no response can be
// switched on to make every access fail the way a weak or absent tag fails.
//
// Beyond the C1G2 commands a tag knows recommissioning and block permalock,
// and the commands of its chip: NXP (EAS bit, read protection that keeps the
// tag out of inventories, config word), Fujitsu (see FujitsuLocks; burst
// write and erase) or Impinj (QT control word). A command of another chip
// fails with NonspecificTagError.
// Not thread-safe: TagPopulation serialises access.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/fujitsu_locks.h"
#include "sim/gen2_result.h"

namespace rfidlink::sim {

enum class MemoryBank : uint8_t { Reserved = 0, Epc = 1, Tid = 2, User = 3 };

// The lockable fields in the order of the Gen2 lock payload (most significant first).
enum class LockField : uint8_t { KillPassword = 0, AccessPassword = 1, Epc = 2, Tid = 3, User = 4 };
constexpr int kLockFieldCount = 5;

enum class LockState : uint8_t { Unlocked, Locked, Permalocked, Permaunlocked };

struct WriteOutcome {
    Gen2Result result = Gen2Result::Success;
    uint16_t wordsWritten = 0;
};

struct ReadOutcome {
    Gen2Result result = Gen2Result::Success;
    std::vector<uint16_t> words;
};

// A command answering with one word (config, lock status, QT control).
struct WordOutcome {
    Gen2Result result = Gen2Result::Success;
    uint16_t word = 0;
};

enum class ChipKind : uint8_t { Generic, Nxp, Fujitsu, Impinj };
// "generic", "nxp", "fujitsu", "impinj" (config files).
const char *ChipKindName(ChipKind chip);
std::optional<ChipKind> ChipKindFromName(std::string_view name);

// Recommissioning bits: undo and disable block permalock, disable user
// memory, unlock the memory banks and make the passwords unreadable.
constexpr uint8_t kRecommissionBlockPermalock = 1, kRecommissionUserMemory = 2, kRecommissionLocks = 4;
// Words per block of block permalock.
constexpr uint16_t kPermalockBlockWords = 4;
// QT control word: short range, public memory.
constexpr uint16_t kQtShortRange = 0x8000, kQtPublicMemory = 0x4000;

// The 20-bit payload of a Gen2 Lock command: 10 mask bits then 10 action bits,
// two per field (write-lock, then permalock), kill password first.
struct LockPayload {
    uint16_t mask = 0;   // 10 bits
    uint16_t action = 0; // 10 bits

    static LockPayload FromBits(uint32_t payload20);
    uint32_t Bits() const;
    // Sets the field's mask bits and the action bits giving the state.
    void Set(LockField field, LockState state);
};

// Gen2 CRC-16 (polynomial 0x1021, preset 0xFFFF, result inverted) over whole words.
uint16_t Gen2Crc16(std::span<const uint16_t> words);

class Gen2Tag {
public:
    struct Options {
        std::vector<uint16_t> epc;     // EPC words (96 bits = 6 words is usual)
        std::vector<uint16_t> tid;     // TID bank
        uint16_t userWords = 32;       // user memory size; 0 = no user bank
        uint16_t epcCapacityWords = 0; // EPC bank room for EPC words; at least epc.size()
        uint32_t killPassword = 0;
        uint32_t accessPassword = 0;
        ChipKind chip = ChipKind::Generic;
    };

    explicit Gen2Tag(Options options);

    // Identity as inventoried.
    std::vector<uint16_t> Epc() const;
    uint16_t Pc() const { return epcBank_[1]; }
    uint16_t Crc() const { return epcBank_[0]; }
    const std::vector<uint16_t> &Bank(MemoryBank bank) const;
    bool Killed() const { return killed_; }

    // Per-antenna visibility: the peak RSSI (dBm) at which the antenna sees the tag.
    void SetVisible(uint16_t antennaId, int8_t rssiDbm);
    void SetHidden(uint16_t antennaId);
    std::optional<int8_t> RssiAt(uint16_t antennaId) const;
    std::span<const std::pair<uint16_t, int8_t>> Visibility() const { return visibility_; }

    LockState Lock(LockField field) const { return locks_[static_cast<int>(field)]; }
    // Sets a lock state directly, as a tag arrives from its maker; no rules applied.
    void ForceLock(LockField field, LockState state) { locks_[static_cast<int>(field)] = state; }

    // Where a locating reader places the tag (QuonLocationResult's
    // RelativeDistance, smaller is nearer). Unset, the reader derives it from
    // the signal strength.
    void SetRelativeDistance(std::optional<int16_t> distance) { relativeDistance_ = distance; }
    std::optional<int16_t> RelativeDistance() const { return relativeDistance_; }

    // How far the tag is from the antennas, in metres: whether the reader's
    // transmit power wakes it (see radio_link.h). The default is near enough
    // for the weakest transmit power of every emulated reader.
    static constexpr double kDefaultDistanceM = 1.0;
    void SetDistance(double metres) { distanceM_ = metres; }
    double Distance() const { return distanceM_; }

    // The NXP EAS bit: a tag with it set answers an EAS alarm scan.
    void SetEas(bool on) { eas_ = on; }
    bool Eas() const { return eas_; }

    ChipKind Chip() const { return chip_; }
    void SetChip(ChipKind chip) { chip_ = chip; }

    // Read protection (NXP set quiet): a quiet tag is seen by no antenna.
    bool Quiet() const { return quiet_; }
    uint16_t NxpConfig() const { return nxpConfig_; }
    bool BlockPermalocked(uint32_t block) const { return block < permalocked_.size() && permalocked_[block]; }
    const FujitsuLocks &Fujitsu() const { return fujitsu_; }
    // The QT control word in use and the one kept over power cycles.
    uint16_t QtControl() const { return qtControl_; }
    uint16_t QtStoredControl() const { return qtStored_; }

    // Injectable conditions: every access command fails with this result.
    void SetInsufficientPower(bool on) { insufficientPower_ = on; }
    void SetNoResponse(bool on) { noResponse_ = on; }

    // Whether the bits at bitPointer of the bank, under the mask, equal the data
    // (the comparison a tag filter or a target tag makes). Mask and data are
    // bitCount bits long, most significant bit first.
    bool Matches(MemoryBank bank, uint32_t bitPointer, std::span<const uint8_t> mask,
                 std::span<const uint8_t> data, uint32_t bitCount) const;

    // Access commands. accessPassword 0 means "none given". wordCount 0 reads
    // from the pointer to the end of the bank.
    ReadOutcome Read(MemoryBank bank, uint16_t wordPointer, uint16_t wordCount,
                     uint32_t accessPassword) const;
    WriteOutcome Write(MemoryBank bank, uint16_t wordPointer, std::span<const uint16_t> words,
                       uint32_t accessPassword);
    WriteOutcome BlockErase(MemoryBank bank, uint16_t wordPointer, uint16_t wordCount,
                            uint32_t accessPassword);
    Gen2Result ApplyLock(LockPayload payload, uint32_t accessPassword);
    Gen2Result Kill(uint32_t killPassword);
    // Recommissioning with the kill password (bits: kRecommission*).
    Gen2Result Recommission(uint32_t killPassword, uint8_t bits);
    // Block permalock of user memory: with lock unset, reads the permalock
    // bits of blockRange 16-block words from blockPointer (a word of them);
    // with lock set, permalocks the blocks whose mask bits are set. Secured
    // state only.
    ReadOutcome BlockPermalock(MemoryBank bank, bool lock, uint16_t blockPointer, uint16_t blockRange,
                               std::span<const uint16_t> mask, uint32_t accessPassword);

    // NXP commands, in the secured state.
    Gen2Result ChangeEas(bool on, uint32_t accessPassword);
    Gen2Result SetQuiet(uint32_t accessPassword);
    Gen2Result ResetQuiet(uint32_t accessPassword);
    // XORs the config word with the toggle bits; answers the new word.
    WordOutcome ChangeConfig(uint16_t toggle, uint32_t accessPassword);

    // Fujitsu commands (user memory only; no access password but the group's).
    Gen2Result FujitsuWordLock(MemoryBank bank, uint16_t wordPointer, uint8_t mask, uint8_t action,
                               uint32_t groupPassword);
    Gen2Result FujitsuBlockLock(uint8_t group, uint16_t mask, uint16_t action, uint32_t groupPassword);
    WordOutcome FujitsuReadBlockLock(uint8_t group) const;
    Gen2Result FujitsuGroupPassword(uint8_t group, uint32_t current, uint32_t next);
    Gen2Result FujitsuAreaLock(FujitsuLocks::Area area, uint8_t group, uint16_t mask, uint16_t action,
                               uint32_t groupPassword);
    Gen2Result FujitsuAreaWriteLockWithoutPassword(uint8_t group, uint16_t action);
    // Write and erase word by word up to the first word refused; wordsWritten
    // counts the words done.
    WriteOutcome BurstWrite(MemoryBank bank, uint16_t wordPointer, std::span<const uint16_t> words,
                            uint32_t accessPassword);
    WriteOutcome BurstErase(MemoryBank bank, uint16_t wordPointer, uint16_t wordCount,
                            uint32_t accessPassword);

    // Impinj QT, in the secured state.
    WordOutcome QtRead(uint32_t accessPassword) const;
    Gen2Result QtWrite(uint16_t control, bool persist, uint32_t accessPassword);

private:
    std::vector<uint16_t> &MutableBank(MemoryBank bank);
    std::optional<Gen2Result> Failure(uint32_t accessPassword) const;
    bool Secured(uint32_t accessPassword) const;
    // Whether [wordPointer, wordPointer + count) of the bank may be read or written.
    Gen2Result CheckAccess(MemoryBank bank, uint32_t wordPointer, uint32_t count, bool write,
                           uint32_t accessPassword) const;
    // Why a vendor command fails before it acts, if it does: the tag's
    // condition, a chip other than the one named (none: any chip has it),
    // the secured state when it needs it.
    std::optional<Gen2Result> Refusal(std::optional<ChipKind> chip, uint32_t accessPassword,
                                      bool needsSecured) const;
    std::optional<Gen2Result> KillPasswordRefusal(uint32_t killPassword) const;
    uint32_t Password(int firstWord) const;
    static constexpr int kKillPasswordWord = 0, kAccessPasswordWord = 2;
    void UpdateCrc();

    std::vector<uint16_t> reserved_;
    std::vector<uint16_t> epcBank_;
    std::vector<uint16_t> tid_;
    std::vector<uint16_t> user_;
    std::array<LockState, kLockFieldCount> locks_{};
    std::vector<std::pair<uint16_t, int8_t>> visibility_;
    std::optional<int16_t> relativeDistance_;
    double distanceM_ = kDefaultDistanceM;
    ChipKind chip_ = ChipKind::Generic;
    std::vector<bool> permalocked_; // user memory blocks
    bool blockPermalockDisabled_ = false;
    FujitsuLocks fujitsu_;
    bool quiet_ = false;
    uint16_t nxpConfig_ = 0;
    uint16_t qtControl_ = 0, qtStored_ = 0;
    bool eas_ = false;
    bool killed_ = false;
    bool insufficientPower_ = false;
    bool noResponse_ = false;
};

// Hex text of words, e.g. "3000ABCD", and back (whole words only).
std::string WordsToHex(std::span<const uint16_t> words);
std::optional<std::vector<uint16_t>> HexToWords(const std::string &hex);

} // namespace rfidlink::sim
