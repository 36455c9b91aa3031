// Named events in shared memory. Each event is one small object holding
// its state word and a word of attachments; waiting is a futex on the state
// word, so no lock is ever held across processes and a process that dies
// cannot leave the event wedged (it only leaves its attachment counted,
// which keeps the object until the system's shared memory is cleared).
#include "legacy/named_event.h"

#include "legacy/shared_state.h"
#include "platform/text.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <new>
#include <thread>

namespace rfidlink::legacy {

// A fresh object is all zero: not set, nobody attached.
struct NamedEvent::Shared {
    uint32_t state;       // 1 while set
    uint32_t attachments; // processes' open events, with kRemovedBit once the last one went
};

namespace {

constexpr uint32_t kRemovedBit = 0x80000000u;
constexpr std::size_t kMaxNameCharacters = 63;
// Object names stay well inside NAME_MAX; longer encodings are hashed.
constexpr std::size_t kMaxEncodedName = 160;

std::atomic_ref<uint32_t> Word(uint32_t &word)
{
    return std::atomic_ref<uint32_t>(word);
}

// The part of the object name that stands for the event's name: safe
// characters as they are, other bytes as %XX, a hash when that gets long.
std::string EncodeName(std::string_view utf8)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        const bool safe = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || byte == '_' || byte == '-';
        if (safe) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[byte >> 4]);
            encoded.push_back(kHex[byte & 0x0F]);
        }
    }
    if (encoded.size() <= kMaxEncodedName)
        return encoded;
    uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (const char c : utf8) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::string hashed = "%h";
    for (int shift = 60; shift >= 0; shift -= 4)
        hashed.push_back(kHex[(hash >> shift) & 0x0F]);
    return hashed;
}

NamedEvent::Shared *MapEvent(const std::string &objectName)
{
    const int fd = ::shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    const bool sized =
        ::fstat(fd, &info) == 0 && (static_cast<std::size_t>(info.st_size) >= sizeof(NamedEvent::Shared) ||
                                    ::ftruncate(fd, sizeof(NamedEvent::Shared)) == 0);
    void *view = sized
                     ? ::mmap(nullptr, sizeof(NamedEvent::Shared), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    ::close(fd);
    return view == MAP_FAILED ? nullptr : static_cast<NamedEvent::Shared *>(view);
}

// Counts this process in, unless the object is on its way out.
bool Attach(NamedEvent::Shared *shared)
{
    auto attachments = Word(shared->attachments);
    uint32_t seen = attachments.load();
    while ((seen & kRemovedBit) == 0) {
        if (attachments.compare_exchange_weak(seen, seen + 1))
            return true;
    }
    return false;
}

long Futex(uint32_t *word, int operation, uint32_t value, const timespec *timeout)
{
    return ::syscall(SYS_futex, word, operation, value, timeout, nullptr, 0);
}

} // namespace

std::unique_ptr<NamedEvent> NamedEvent::Open(std::string_view utf8Name)
{
    std::wstring wide;
    if (utf8Name.empty() || !platform::Utf8ToWide(utf8Name, wide) || wide.size() > kMaxNameCharacters ||
        utf8Name.find('\0') != std::string_view::npos)
        return nullptr;
    const std::string objectName = SharedState::ObjectName("event.") + EncodeName(utf8Name);
    // A last closer may be removing the object right now: it is then made anew.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Shared *shared = MapEvent(objectName);
        if (shared == nullptr)
            return nullptr;
        if (Attach(shared)) {
            std::unique_ptr<NamedEvent> event(new (std::nothrow) NamedEvent(shared, objectName));
            if (!event) {
                // Not kept: counted out again like any closer.
                NamedEvent undo(shared, objectName);
                return nullptr;
            }
            return event;
        }
        ::munmap(shared, sizeof(Shared));
        std::this_thread::yield();
    }
    return nullptr;
}

std::unique_ptr<NamedEvent> NamedEvent::Open(std::wstring_view name)
{
    std::string utf8;
    if (name.empty() || name.size() > kMaxNameCharacters || !platform::WideToUtf8(name, utf8))
        return nullptr;
    return Open(std::string_view(utf8));
}

NamedEvent::~NamedEvent()
{
    auto attachments = Word(m_shared->attachments);
    uint32_t seen = attachments.load();
    for (;;) {
        const uint32_t count = seen & ~kRemovedBit;
        const uint32_t next = count <= 1 ? kRemovedBit : count - 1;
        if (attachments.compare_exchange_weak(seen, next)) {
            if (next == kRemovedBit)
                ::shm_unlink(m_objectName.c_str());
            break;
        }
    }
    ::munmap(m_shared, sizeof(Shared));
}

void NamedEvent::Set()
{
    Word(m_shared->state).store(1, std::memory_order_release);
    Futex(&m_shared->state, FUTEX_WAKE, INT_MAX, nullptr);
}

void NamedEvent::Reset()
{
    Word(m_shared->state).store(0, std::memory_order_release);
}

bool NamedEvent::IsSet()
{
    return Word(m_shared->state).load(std::memory_order_acquire) != 0;
}

bool NamedEvent::Wait(uint32_t timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == UINT32_MAX;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!IsSet()) {
        timespec remaining{};
        if (!forever) {
            const auto left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return false;
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            remaining.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
            remaining.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
        }
        // Sleeps only while the word still says "not set".
        Futex(&m_shared->state, FUTEX_WAIT, 0, forever ? nullptr : &remaining);
    }
    return true;
}

} // namespace rfidlink::legacy
