// Gen2 tag memory, locks and access commands.
#include "sim/gen2_tag.h"

#include <algorithm>
#include <cstdio>

namespace rfidlink::sim {
namespace {

// Runs the standard access commands against one emulated tag's memory banks. Read, Write,
// BlockErase and ApplyLock first ask Failure whether the tag answers and the given password fits;
// reads, writes and erases then go through CheckAccess, which combines bounds, field locks, block
// permalocks and Fujitsu locks. Kill is judged by the kill password instead, through
// KillPasswordRefusal. Both passwords live in the reserved bank, so writing that bank changes what
// later checks compare against. A change to the EPC bank has to be followed by UpdateCrc, or the
// stored CRC no longer fits the contents.
constexpr uint16_t kReservedWords = 4;

// The action bits (write-lock, permalock) that give each lock state.
constexpr uint8_t ActionBits(LockState state)
{
    // The enum's own numbers differ from these bits (Locked is 1 but needs 0b10), so a cast cannot
    // replace the switch.
    switch (state) {
    case LockState::Unlocked:
        return 0b00;
    case LockState::Permaunlocked:
        return 0b01;
    case LockState::Locked:
        return 0b10;
    case LockState::Permalocked:
        return 0b11;
    }
    return 0;
}

// Inverse of ActionBits; bits above the lowest two are ignored.
constexpr LockState StateFromBits(uint8_t bits)
{
    switch (bits & 3) {
    case 0b01:
        return LockState::Permaunlocked;
    case 0b10:
        return LockState::Locked;
    case 0b11:
        return LockState::Permalocked;
    default:
        return LockState::Unlocked;
    }
}

// Position of a field's bit pair within the 10 mask or action bits. The first field sits highest:
// KillPassword gives 2 * (5 - 1 - 0) = 8, Epc gives 4 and User gives 0.
constexpr int FieldShift(LockField field)
{
    return 2 * (kLockFieldCount - 1 - static_cast<int>(field));
}

bool IsPermanent(LockState state)
{
    return state == LockState::Permalocked || state == LockState::Permaunlocked;
}

// CheckAccess deals with the reserved bank before it calls this, because that bank is split
// between two lock fields and has no single answer here.
LockField FieldOfBank(MemoryBank bank)
{
    switch (bank) {
    case MemoryBank::Epc:
        return LockField::Epc;
    case MemoryBank::Tid:
        return LockField::Tid;
    default:
        return LockField::User;
    }
}

// Bit 0 is the top bit of byte 0, so bit 10 is byte 1 shifted right by 5. The caller has to keep
// the bit within the span.
bool BitAt(std::span<const uint8_t> bytes, uint32_t bit)
{
    return (bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

// Same bit order as BitAt but over 16-bit words: bit 20 is word 1 shifted right by 11.
bool WordBitAt(const std::vector<uint16_t> &words, uint32_t bit)
{
    return (words[bit / 16] >> (15 - bit % 16)) & 1;
}

} // namespace

const char *Gen2ResultName(Gen2Result result)
{
    switch (result) {
    case Gen2Result::Success:
        return "Success";
    case Gen2Result::NoResponse:
        return "NoResponse";
    case Gen2Result::InsufficientPower:
        return "InsufficientPower";
    case Gen2Result::NonspecificTagError:
        return "NonspecificTagError";
    case Gen2Result::MemoryOverrun:
        return "MemoryOverrun";
    case Gen2Result::MemoryLocked:
        return "MemoryLocked";
    case Gen2Result::IncorrectPassword:
        return "IncorrectPassword";
    case Gen2Result::ZeroKillPassword:
        return "ZeroKillPassword";
    }
    return "Unknown";
}

LockPayload LockPayload::FromBits(uint32_t payload20)
{
    return LockPayload{static_cast<uint16_t>((payload20 >> 10) & 0x3FF),
                       static_cast<uint16_t>(payload20 & 0x3FF)};
}

// Locking only the EPC field gives mask 0x30 and action 0x20, which pack to (0x30 << 10) | 0x20 =
// 0xC020.
uint32_t LockPayload::Bits() const
{
    return (static_cast<uint32_t>(mask & 0x3FF) << 10) | (action & 0x3FF);
}

void LockPayload::Set(LockField field, LockState state)
{
    const int shift = FieldShift(field);
    mask = static_cast<uint16_t>(mask | (0b11 << shift));
    // The old action bits are cleared first, so setting the same field twice leaves the second
    // state rather than a mixture of both. Other fields keep their bits.
    action = static_cast<uint16_t>((action & ~(0b11 << shift)) | (ActionBits(state) << shift));
}

uint16_t Gen2Crc16(std::span<const uint16_t> words)
{
    uint16_t crc = 0xFFFF;
    for (uint16_t word : words) {
        // Each word is fed high byte first, independent of the host's byte order.
        for (int byteIndex = 1; byteIndex >= 0; --byteIndex) {
            crc = static_cast<uint16_t>(crc ^ (((word >> (8 * byteIndex)) & 0xFF) << 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return static_cast<uint16_t>(~crc);
}

// User memory whose size is no multiple of the permalock block still gets a last, partial block:
// 30 words give (30 + 3) / 4 = 8 blocks.
Gen2Tag::Gen2Tag(Options options)
    : reserved_(kReservedWords, 0), tid_(std::move(options.tid)), user_(options.userWords, 0),
      chip_(options.chip),
      permalocked_((options.userWords + kPermalockBlockWords - 1) / kPermalockBlockWords),
      fujitsu_(options.userWords)
{
    // The length field in the PC word has five bits, so an EPC beyond 31 words is cut off.
    const std::size_t epcWords = std::min<std::size_t>(options.epc.size(), 31);
    const std::size_t capacity = std::max<std::size_t>(options.epcCapacityWords, epcWords);
    // The two extra words are the CRC and the PC word in front of the EPC. Epc and UpdateCrc
    // subtract them from the bank size, so the bank must never be shorter than two words.
    epcBank_.assign(2 + capacity, 0);
    std::copy_n(options.epc.begin(), epcWords, epcBank_.begin() + 2);
    // The EPC length in words goes into the top five bits: 6 words give 6 << 11 = 0x3000.
    epcBank_[1] = static_cast<uint16_t>(epcWords << 11);
    reserved_[0] = static_cast<uint16_t>(options.killPassword >> 16);
    reserved_[1] = static_cast<uint16_t>(options.killPassword);
    reserved_[2] = static_cast<uint16_t>(options.accessPassword >> 16);
    reserved_[3] = static_cast<uint16_t>(options.accessPassword);
    // Comes last because the CRC covers the PC word and the EPC set above.
    UpdateCrc();
}

std::vector<uint16_t> Gen2Tag::Epc() const
{
    // The PC word can be rewritten by a Write, so the length it claims may exceed the room in the
    // bank. A PC of 0xF800 claims 31 words, but a bank with room for 6 yields 6.
    const std::size_t length = std::min<std::size_t>(epcBank_[1] >> 11, epcBank_.size() - 2);
    return {epcBank_.begin() + 2, epcBank_.begin() + 2 + static_cast<std::ptrdiff_t>(length)};
}

void Gen2Tag::UpdateCrc()
{
    const std::size_t length = std::min<std::size_t>(epcBank_[1] >> 11, epcBank_.size() - 2);
    // Starts at word 1, leaving the CRC itself out, and takes the PC word plus as many EPC words
    // as the PC word announces. Spare capacity behind the EPC does not count.
    epcBank_[0] = Gen2Crc16(std::span<const uint16_t>(epcBank_).subspan(1, 1 + length));
}

const std::vector<uint16_t> &Gen2Tag::Bank(MemoryBank bank) const
{
    switch (bank) {
    case MemoryBank::Reserved:
        return reserved_;
    case MemoryBank::Epc:
        return epcBank_;
    case MemoryBank::Tid:
        return tid_;
    case MemoryBank::User:
        return user_;
    }
    return user_;
}

std::vector<uint16_t> &Gen2Tag::MutableBank(MemoryBank bank)
{
    // Casting const away is valid because this method is not const, so the object and its banks
    // are modifiable. It keeps the choice of bank in one place.
    return const_cast<std::vector<uint16_t> &>(static_cast<const Gen2Tag &>(*this).Bank(bank));
}

// Keeps at most one entry per antenna by overwriting an existing one; RssiAt returns the first
// match and relies on that.
void Gen2Tag::SetVisible(uint16_t antennaId, int8_t rssiDbm)
{
    for (auto &entry : visibility_) {
        if (entry.first == antennaId) {
            entry.second = rssiDbm;
            return;
        }
    }
    visibility_.emplace_back(antennaId, rssiDbm);
}

void Gen2Tag::SetHidden(uint16_t antennaId)
{
    std::erase_if(visibility_, [antennaId](const auto &entry) { return entry.first == antennaId; });
}

std::optional<int8_t> Gen2Tag::RssiAt(uint16_t antennaId) const
{
    // The visibility entries are kept while the tag is killed or quiet, so ResetQuiet brings a
    // quiet tag back with its former signal strengths.
    if (killed_ || quiet_)
        return std::nullopt;
    for (const auto &entry : visibility_)
        if (entry.first == antennaId)
            return entry.second;
    return std::nullopt;
}

bool Gen2Tag::Matches(MemoryBank bank, uint32_t bitPointer, std::span<const uint8_t> mask,
                      std::span<const uint8_t> data, uint32_t bitCount) const
{
    const auto &words = Bank(bank);
    // Mask and data must both hold bitCount bits, since BitAt does no bounds check of its own.
    if (mask.size() * 8 < bitCount || data.size() * 8 < bitCount)
        return false;
    // Added in 64 bits so that a large pointer plus count cannot wrap round and pass the test.
    if (static_cast<uint64_t>(bitPointer) + bitCount > words.size() * 16ULL)
        return false;
    for (uint32_t i = 0; i < bitCount; ++i) {
        // Bits with a zero mask bit are ignored, so an all-zero mask matches whatever the bank
        // holds, as long as the range fits.
        if (BitAt(mask, i) && BitAt(data, i) != WordBitAt(words, bitPointer + i))
            return false;
    }
    return true;
}

// The high half of the password is in the lower word. firstWord must be kKillPasswordWord or
// kAccessPasswordWord.
uint32_t Gen2Tag::Password(int firstWord) const
{
    return (static_cast<uint32_t>(reserved_[firstWord]) << 16) | reserved_[firstWord + 1];
}

bool Gen2Tag::Secured(uint32_t accessPassword) const
{
    const uint32_t stored = Password(kAccessPasswordWord);
    return stored == 0 || accessPassword == stored;
}

// The conditions that fail every command before it looks at memory.
std::optional<Gen2Result> Gen2Tag::Failure(uint32_t accessPassword) const
{
    // The order decides the answer when several conditions hold: a silent tag reports neither low
    // power nor a wrong password. Password 0 passes here and is left to Secured, while a non-zero
    // password is refused even if the stored one is zero.
    if (killed_ || noResponse_)
        return Gen2Result::NoResponse;
    if (insufficientPower_)
        return Gen2Result::InsufficientPower;
    // A wrong non-zero password makes the tag leave the conversation.
    if (accessPassword != 0 && accessPassword != Password(kAccessPasswordWord))
        return Gen2Result::IncorrectPassword;
    return std::nullopt;
}

Gen2Result Gen2Tag::CheckAccess(MemoryBank bank, uint32_t wordPointer, uint32_t count, bool write,
                                uint32_t accessPassword) const
{
    const auto &words = Bank(bank);
    // The second half catches a read to the end that starts exactly at the end. With 32 words and
    // pointer 32 the count is 0, and 32 + 0 > 32 alone would let it through.
    if (wordPointer + count > words.size() || (count == 0 && wordPointer >= words.size()))
        return Gen2Result::MemoryOverrun;
    const bool secured = Secured(accessPassword);
    // Decides one lock field. readCounts says whether the lock also guards reading, which holds
    // for the passwords but not for the other banks.
    auto allowed = [&](LockField field, bool readCounts) {
        switch (Lock(field)) {
        case LockState::Unlocked:
        case LockState::Permaunlocked:
            return true;
        case LockState::Locked:
            return secured || (!write && !readCounts);
        case LockState::Permalocked:
            // Even the right access password does not help here: a permalocked password can be
            // neither read nor written, other permalocked memory can only be read.
            return !write && !readCounts;
        }
        return false;
    };
    if (bank == MemoryBank::Reserved) {
        // Password locks guard reading as well as writing.
        for (uint32_t word = wordPointer; word < wordPointer + count; ++word) {
            // Words 0-1 belong to the kill password and 2-3 to the access password, so a range
            // over words 1-2 needs both fields to allow it.
            const LockField field = word < 2 ? LockField::KillPassword : LockField::AccessPassword;
            if (!allowed(field, true))
                return Gen2Result::MemoryLocked;
        }
        return Gen2Result::Success;
    }
    if (write && bank == MemoryBank::Epc && wordPointer == 0)
        return Gen2Result::MemoryLocked; // the stored CRC is computed by the tag
    if (!allowed(FieldOfBank(bank), false))
        return Gen2Result::MemoryLocked;
    if (bank == MemoryBank::User) {
        // Permalocked blocks and the locks of a Fujitsu chip guard single words.
        for (uint32_t word = wordPointer; word < wordPointer + count; ++word) {
            // These checks come on top of the field lock: an unlocked user bank still refuses a
            // write that touches one permalocked block. Permalock does not hinder reading.
            if (write && BlockPermalocked(word / kPermalockBlockWords))
                return Gen2Result::MemoryLocked;
            if (chip_ == ChipKind::Fujitsu && !(write ? fujitsu_.MayWrite(word) : fujitsu_.MayRead(word)))
                return Gen2Result::MemoryLocked;
        }
    }
    return Gen2Result::Success;
}

ReadOutcome Gen2Tag::Read(MemoryBank bank, uint16_t wordPointer, uint16_t wordCount,
                          uint32_t accessPassword) const
{
    if (auto failure = Failure(accessPassword))
        return {*failure, {}};
    const auto &words = Bank(bank);
    // A pointer at or past the end gives count 0 instead of a negative length, and CheckAccess
    // turns that into an overrun.
    const uint32_t count =
        wordCount != 0 ? wordCount : (wordPointer < words.size() ? words.size() - wordPointer : 0);
    // Has to pass before the iterators below are formed, as it proves that the range lies in the
    // bank.
    if (Gen2Result check = CheckAccess(bank, wordPointer, count, false, accessPassword);
        check != Gen2Result::Success)
        return {check, {}};
    return {Gen2Result::Success,
            {words.begin() + wordPointer, words.begin() + wordPointer + static_cast<std::ptrdiff_t>(count)}};
}

WriteOutcome Gen2Tag::Write(MemoryBank bank, uint16_t wordPointer, std::span<const uint16_t> data,
                            uint32_t accessPassword)
{
    if (auto failure = Failure(accessPassword))
        return {*failure, 0};
    if (data.empty())
        return {Gen2Result::NonspecificTagError, 0};
    auto &words = MutableBank(bank);
    // A tag writes word by word and stops at the first word it may not write.
    uint16_t written = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Held in 32 bits so that a pointer near 65535 runs into the overrun check instead of
        // wrapping to word 0.
        const uint32_t address = wordPointer + static_cast<uint32_t>(i);
        Gen2Result check = CheckAccess(bank, address, 1, true, accessPassword);
        if (check != Gen2Result::Success) {
            // Words written before the refusal stay written, so the CRC must follow them. The
            // caller learns how many from the count: three words sent to word 30 of a 32-word bank
            // give MemoryOverrun and 2.
            if (bank == MemoryBank::Epc)
                UpdateCrc();
            return {check, written};
        }
        words[address] = data[i];
        ++written;
    }
    if (bank == MemoryBank::Epc)
        UpdateCrc();
    return {Gen2Result::Success, written};
}

WriteOutcome Gen2Tag::BlockErase(MemoryBank bank, uint16_t wordPointer, uint16_t wordCount,
                                 uint32_t accessPassword)
{
    if (auto failure = Failure(accessPassword))
        return {*failure, 0};
    if (wordCount == 0)
        return {Gen2Result::NonspecificTagError, 0};
    // The whole range is checked before anything is erased, so a refusal leaves the memory as it
    // was. BurstErase, by contrast, keeps the words erased before a refusal.
    if (Gen2Result check = CheckAccess(bank, wordPointer, wordCount, true, accessPassword);
        check != Gen2Result::Success)
        return {check, 0};
    auto &words = MutableBank(bank);
    std::fill_n(words.begin() + wordPointer, wordCount, 0);
    if (bank == MemoryBank::Epc)
        UpdateCrc();
    return {Gen2Result::Success, wordCount};
}

Gen2Result Gen2Tag::ApplyLock(LockPayload payload, uint32_t accessPassword)
{
    if (auto failure = Failure(accessPassword))
        return *failure;
    // Lock works only in the secured state.
    if (!Secured(accessPassword))
        return Gen2Result::MemoryLocked;
    // Work is done on a copy, so a refusal at a later field leaves the earlier ones unchanged too.
    std::array<LockState, kLockFieldCount> next = locks_;
    for (int i = 0; i < kLockFieldCount; ++i) {
        const auto field = static_cast<LockField>(i);
        const int shift = FieldShift(field);
        if (((payload.mask >> shift) & 3) == 0)
            continue;
        // Mask bits are per action bit: an unmasked bit keeps the current value.
        const uint8_t fieldMask = (payload.mask >> shift) & 3;
        const uint8_t current = ActionBits(locks_[i]);
        // With Locked (0b10) and only the permalock bit masked and set, this gives 0b01 | 0b10 =
        // 0b11, Permalocked: the write-lock bit carries over.
        const uint8_t wanted =
            static_cast<uint8_t>(((payload.action >> shift) & fieldMask) | (current & ~fieldMask & 3));
        const LockState target = StateFromBits(wanted);
        // A permanent state can be restated but never changed; the tag then
        // refuses the whole command.
        if (IsPermanent(locks_[i]) && target != locks_[i])
            return Gen2Result::MemoryLocked;
        next[i] = target;
    }
    locks_ = next;
    return Gen2Result::Success;
}

std::optional<Gen2Result> Gen2Tag::KillPasswordRefusal(uint32_t killPassword) const
{
    if (killed_ || noResponse_)
        return Gen2Result::NoResponse;
    if (insufficientPower_)
        return Gen2Result::InsufficientPower;
    const uint32_t stored = Password(kKillPasswordWord);
    // Tested before the comparison, since a given password of 0 would otherwise equal the stored 0
    // and let the kill through.
    if (stored == 0)
        return Gen2Result::ZeroKillPassword;
    if (killPassword != stored)
        return Gen2Result::IncorrectPassword;
    return std::nullopt;
}

Gen2Result Gen2Tag::Kill(uint32_t killPassword)
{
    if (auto refusal = KillPasswordRefusal(killPassword))
        return *refusal;
    // From here on Failure and KillPasswordRefusal answer NoResponse, and RssiAt reports the tag
    // on no antenna.
    killed_ = true;
    return Gen2Result::Success;
}

std::string WordsToHex(std::span<const uint16_t> words)
{
    std::string text;
    text.reserve(words.size() * 4);
    // Four hex digits and the terminating zero; a 16-bit word never needs more.
    char buffer[5];
    for (uint16_t word : words) {
        std::snprintf(buffer, sizeof buffer, "%04X", word);
        text += buffer;
    }
    return text;
}

// Accepts upper and lower case. One bad character or a length that is no multiple of four rejects
// the whole text, so there is no partial result.
std::optional<std::vector<uint16_t>> HexToWords(const std::string &hex)
{
    if (hex.size() % 4 != 0)
        return std::nullopt;
    std::vector<uint16_t> words;
    words.reserve(hex.size() / 4);
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        uint16_t word = 0;
        for (std::size_t j = i; j < i + 4; ++j) {
            const char c = hex[j];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return std::nullopt;
            word = static_cast<uint16_t>((word << 4) | digit);
        }
        words.push_back(word);
    }
    return words;
}

} // namespace rfidlink::sim
