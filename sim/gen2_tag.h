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
// Not thread-safe: TagPopulation serialises access.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rfidlink::sim {

enum class MemoryBank : uint8_t { Reserved = 0, Epc = 1, Tid = 2, User = 3 };

// The lockable fields in the order of the Gen2 lock payload (most significant first).
enum class LockField : uint8_t { KillPassword = 0, AccessPassword = 1, Epc = 2, Tid = 3, User = 4 };
constexpr int kLockFieldCount = 5;

enum class LockState : uint8_t { Unlocked, Locked, Permalocked, Permaunlocked };

// What a tag answers to an access command.
enum class Gen2Result : uint8_t {
    Success,
    NoResponse,
    InsufficientPower,
    NonspecificTagError,
    MemoryOverrun,
    MemoryLocked,
    IncorrectPassword, // wrong access or kill password: the tag goes silent
    ZeroKillPassword,  // kill refused: a tag with a zero kill password cannot be killed
};

const char *Gen2ResultName(Gen2Result result);

struct WriteOutcome {
    Gen2Result result = Gen2Result::Success;
    uint16_t wordsWritten = 0;
};

struct ReadOutcome {
    Gen2Result result = Gen2Result::Success;
    std::vector<uint16_t> words;
};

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

    // The NXP EAS bit: a tag with it set answers an EAS alarm scan.
    void SetEas(bool on) { eas_ = on; }
    bool Eas() const { return eas_; }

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
    // NXP ChangeEAS: only in the secured state.
    Gen2Result ChangeEas(bool on, uint32_t accessPassword);

private:
    std::vector<uint16_t> &MutableBank(MemoryBank bank);
    std::optional<Gen2Result> Failure(uint32_t accessPassword) const;
    bool Secured(uint32_t accessPassword) const;
    // Whether [wordPointer, wordPointer + count) of the bank may be read or written.
    Gen2Result CheckAccess(MemoryBank bank, uint32_t wordPointer, uint32_t count, bool write,
                           uint32_t accessPassword) const;
    uint32_t Password(int firstWord) const;
    void UpdateCrc();

    std::vector<uint16_t> reserved_;
    std::vector<uint16_t> epcBank_;
    std::vector<uint16_t> tid_;
    std::vector<uint16_t> user_;
    std::array<LockState, kLockFieldCount> locks_{};
    std::vector<std::pair<uint16_t, int8_t>> visibility_;
    std::optional<int16_t> relativeDistance_;
    bool eas_ = false;
    bool killed_ = false;
    bool insufficientPower_ = false;
    bool noResponse_ = false;
};

// Hex text of words, e.g. "3000ABCD", and back (whole words only).
std::string WordsToHex(std::span<const uint16_t> words);
std::optional<std::vector<uint16_t>> HexToWords(const std::string &hex);

} // namespace rfidlink::sim
