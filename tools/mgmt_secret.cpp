// Reading passwords from the environment or the terminal, echo off.
#include "mgmt_secret.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace rfidlink::tool {
namespace {

// The terminal, opened for one prompt and closed after it.
class Terminal {
public:
    // Opening /dev/tty rather than stdin lets the prompt work when stdin or stdout is redirected.
    // O_NOCTTY keeps the open from changing the process's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of programs it starts.
    Terminal() : m_fd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
    ~Terminal()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Terminal(const Terminal &) = delete;
    Terminal &operator=(const Terminal &) = delete;

    bool Open() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Write(const std::string &text) const
    {
        std::size_t done = 0;
        // A write may take only part of the text, so the loop goes on from where it stopped. An
        // error ends it silently and the read still follows.
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
            if (n <= 0)
                return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int m_fd;
};

// Echo off for as long as it lives, restored however the read ends.
class EchoOff {
public:
    explicit EchoOff(int fd) : m_fd(fd)
    {
        if (::tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // ECHONL still shows the Enter key's newline, so later output starts on a fresh line.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH drops input typed before the switch. m_changed stays false when either call
        // fails, so the destructor puts back only settings that were really saved and replaced.
        m_changed = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (m_changed)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff &) = delete;
    EchoOff &operator=(const EchoOff &) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_changed = false;
};

} // namespace

void WipeBytes(void *bytes, std::size_t size)
{
    volatile auto *p = static_cast<volatile unsigned char *>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

void SecretText::Wipe()
{
    // The whole buffer is zeroed, not just m_size bytes; Assign and Append rely on those zeros as
    // the terminator and write none themselves.
    WipeBytes(m_bytes.data(), m_bytes.size());
    m_size = 0;
}

bool SecretText::Assign(const char *text, std::size_t size)
{
    Wipe();
    // At most MAX_PATH - 1 characters fit, which leaves the last byte zero. A refused text leaves
    // the secret empty, because the wipe came first.
    if (size >= m_bytes.size())
        return false;
    std::memcpy(m_bytes.data(), text, size);
    m_size = size;
    return true;
}

bool SecretText::Append(char c)
{
    if (m_size + 1 >= m_bytes.size())
        return false;
    m_bytes[m_size++] = c;
    return true;
}

SecretOutcome ReadSecret(const char *variable, const std::string &prompt, SecretText &out)
{
    out.Wipe();
    // A variable that is set but empty counts as an empty password and does not lead to a prompt.
    if (const char *value = std::getenv(variable); value != nullptr)
        return out.Assign(value, std::strlen(value)) ? SecretOutcome::Read : SecretOutcome::TooLong;
    const Terminal tty;
    if (!tty.Open())
        return SecretOutcome::NoTerminal;
    tty.Write(prompt);
    // Declared after tty, so it is destroyed first and restores the echo while the descriptor is
    // still open.
    const EchoOff quiet(tty.Fd());
    // One byte at a time, so nothing after the line is read into a buffer of ours.
    bool tooLong = false;
    for (;;) {
        char c = 0;
        const ssize_t n = ::read(tty.Fd(), &c, 1);
        if (n <= 0) {
            out.Wipe();
            return SecretOutcome::Cancelled;
        }
        if (c == '\n' || c == '\r')
            break;
        // After an overflow the rest of the line is still read and dropped, so it does not stay
        // behind as input for the next reader of the terminal.
        if (!tooLong && !out.Append(c))
            tooLong = true;
        c = 0;
    }
    if (tooLong) {
        out.Wipe();
        return SecretOutcome::TooLong;
    }
    return SecretOutcome::Read;
}

} // namespace rfidlink::tool
