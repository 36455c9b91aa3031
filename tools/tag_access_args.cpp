// Parsing of the single-tag access arguments, with messages that say what
// is wrong in the user's terms (words, hex digits) rather than the library's.
#include "tag_access_args.h"

#include <charconv>
#include <iterator>
#include <limits>
#include <utility>

namespace rfidlink::tool {
namespace {

// Gives 0 to 15, or -1 for other characters, including the "x" of a "0x" prefix. Callers must test
// for -1 before shifting the result.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// T appears only in the return type, so callers have to name it.
template <class T> Parsed<T> Refuse(std::string_view what, std::string_view reason)
{
    return {std::nullopt, std::string(what) + " " + std::string(reason)};
}

} // namespace

Parsed<std::vector<uint8_t>> ParseHexBytes(std::string_view text, std::string_view what, bool allowEmpty)
{
    using Result = std::vector<uint8_t>;
    if (text.empty() && !allowEmpty)
        return Refuse<Result>(what, "is empty");
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    // Characters are checked before the length, so "12G" is reported as a bad character at
    // position 3, counted from 1, and not as an odd number of digits. The conversion below can
    // then use HexDigit unchecked.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (HexDigit(text[i]) < 0)
            return Refuse<Result>(what, "has a character that is not a hex digit at position " +
                                            std::to_string(i + 1));
    }
    if (text.size() % 2 != 0)
        return Refuse<Result>(what, "has an odd number of hex digits (two per byte)");
    // The first digit of a pair is the high half: "3A" becomes 3 << 4 | 10, which is 58.
    for (std::size_t i = 0; i < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(HexDigit(text[i]) << 4 | HexDigit(text[i + 1])));
    return {std::move(bytes), {}};
}

Parsed<uint32_t> ParsePassword(std::string_view text, std::string_view what)
{
    // Eight digits of four bits fill the 32-bit value exactly, so the shifts below lose nothing.
    // Shorter texts count as having leading zeros: "1F" gives 31, the same as "0000001F".
    if (text.empty() || text.size() > 8)
        return Refuse<uint32_t>(what, "must be 1 to 8 hex digits");
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return Refuse<uint32_t>(what, "must be 1 to 8 hex digits");
        value = value << 4 | static_cast<uint32_t>(digit);
    }
    return {value, {}};
}

Parsed<uint16_t> ParseWordsAsBytes(std::string_view text, std::string_view what)
{
    unsigned long words = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, words);
    // A number too large for unsigned long still has all its digits consumed, so it passes this
    // test and gets the range message below. "12x" stops early and "-1" does not parse, so both
    // are refused here.
    if (text.empty() || error == std::errc::invalid_argument || next != end)
        return Refuse<uint16_t>(what, "must be a number of 16-bit words");
    // The limit is 65535 / 2 = 32767 words, or 65534 bytes. One word more would be 65536 bytes,
    // which the cast would turn into 0.
    constexpr unsigned long kMaxWords = std::numeric_limits<uint16_t>::max() / 2;
    if (error == std::errc::result_out_of_range || words > kMaxWords)
        return Refuse<uint16_t>(what, "must be at most " + std::to_string(kMaxWords) + " words");
    return {static_cast<uint16_t>(words * 2), {}};
}

namespace {

// Read in both directions, by ParseBank and BankName. Names must stay string literals, because
// BankName hands out their data() as a C string.
constexpr std::pair<std::string_view, MEMORY_BANK> kBanks[] = {
    {"reserved", MEMORY_BANK_RESERVED},
    {"epc", MEMORY_BANK_EPC},
    {"tid", MEMORY_BANK_TID},
    {"user", MEMORY_BANK_USER},
};

constexpr std::pair<std::string_view, uint32_t> kLockFields[] = {
    {"kill", LOCK_FIELD_KILL_PASSWORD}, {"access", LOCK_FIELD_ACCESS_PASSWORD},
    {"epc", LOCK_FIELD_EPC_MEMORY},     {"tid", LOCK_FIELD_TID_MEMORY},
    {"user", LOCK_FIELD_USER_MEMORY},
};

constexpr std::pair<std::string_view, LOCK_PRIVILEGE> kLockActions[] = {
    {"read-write", LOCK_PRIVILEGE_READ_WRITE},
    {"permalock", LOCK_PRIVILEGE_PERMA_LOCK},
    {"permaunlock", LOCK_PRIVILEGE_PERMA_UNLOCK},
    {"unlock", LOCK_PRIVILEGE_UNLOCK},
};

// The match is exact and case-sensitive, so "EPC" finds nothing. Both returns spell out the same
// optional type because the auto return type must agree.
template <class Table> auto Lookup(const Table &table, std::string_view name)
{
    using Value = decltype(std::begin(table)->second);
    for (const auto &[key, value] : table)
        if (key == name)
            return std::optional<Value>(value);
    return std::optional<Value>();
}

} // namespace

std::optional<MEMORY_BANK> ParseBank(std::string_view name)
{
    return Lookup(kBanks, name);
}

const char *BankName(MEMORY_BANK bank)
{
    for (const auto &[key, value] : kBanks)
        if (value == bank)
            return key.data();
    return "unknown";
}

std::optional<uint32_t> ParseLockField(std::string_view name)
{
    return Lookup(kLockFields, name);
}

std::optional<LOCK_PRIVILEGE> ParseLockAction(std::string_view name)
{
    return Lookup(kLockActions, name);
}

std::string HexString(const uint8_t *bytes, std::size_t length)
{
    // The high four bits index the first digit and the low four the second, so byte 58 gives "3A".
    // A length of 0 returns an empty string without reading the pointer.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
    return out;
}

} // namespace rfidlink::tool
