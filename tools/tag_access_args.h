// What the single-tag access commands read from the command line: hex
// strings, passwords, word offsets and counts, bank and lock names. Parsing
// is kept apart from the reader so bad arguments are refused before any
// connection is made, and so it can be tested on its own.
#pragma once

#include <rfidlink/access.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::tool {

// A parsed value, or the reason it was refused (a message for the user).
template <class T> struct Parsed {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
};

// Bytes from hex digits, two per byte (either case, no prefix or spaces).
// `what` names the argument in the message; an empty string is refused
// unless `allowEmpty`.
Parsed<std::vector<uint8_t>> ParseHexBytes(std::string_view text, std::string_view what,
                                           bool allowEmpty = false);

// A 32-bit password as 1 to 8 hex digits. The message never repeats the
// text: it is a secret, even when mistyped.
Parsed<uint32_t> ParsePassword(std::string_view text, std::string_view what);

// A number of 16-bit words (decimal) as the byte count the library records
// take; refused when it does not fit their 16-bit byte fields.
Parsed<uint16_t> ParseWordsAsBytes(std::string_view text, std::string_view what);

// "reserved", "epc", "tid", "user".
std::optional<MEMORY_BANK> ParseBank(std::string_view name);
const char *BankName(MEMORY_BANK bank);

// "kill", "access", "epc", "tid", "user" to LOCK_FIELD_*.
std::optional<uint32_t> ParseLockField(std::string_view name);
// "read-write", "permalock", "permaunlock", "unlock" to LOCK_PRIVILEGE_*.
std::optional<LOCK_PRIVILEGE> ParseLockAction(std::string_view name);

// Upper-case hex, two digits per byte.
std::string HexString(const uint8_t *bytes, std::size_t length);

} // namespace rfidlink::tool
