// Passwords for `rfidlink mgmt`: from an environment variable, or asked on
// the terminal with echo off. Never from the command line, where shell
// history and `ps` would keep them. Held in a fixed buffer that is wiped
// when it goes, so no copy is left behind in freed memory.
#pragma once

#include <rfidlink/types.h>

#include <array>
#include <cstddef>
#include <string>

namespace rfidlink::tool {

class SecretText {
public:
    SecretText() = default;
    ~SecretText() { Wipe(); }
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;

    const char *CStr() const { return m_bytes.data(); }
    std::size_t Size() const { return m_size; }
    void Wipe();

    // The password goes into a library record; false when it does not fit
    // (MAX_PATH bytes with the terminator).
    bool Assign(const char *text, std::size_t size);
    bool Append(char c);

private:
    std::array<char, MAX_PATH> m_bytes{};
    std::size_t m_size = 0;
};

enum class SecretOutcome {
    Read,
    NoTerminal, // no variable and nothing to prompt on
    TooLong,
    Cancelled, // end of input before a line
};

// The value of `variable` when it is set, else one line read from /dev/tty
// after `prompt`, with echo off.
SecretOutcome ReadSecret(const char *variable, const std::string &prompt, SecretText &out);

// Wipes `size` bytes so the compiler cannot drop it as a dead store.
void WipeBytes(void *bytes, std::size_t size);

} // namespace rfidlink::tool
