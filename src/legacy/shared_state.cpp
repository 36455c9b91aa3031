// Shared memory blocks and the robust monitor mutex of the legacy layer.
#include "legacy/shared_state.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>

namespace rfidlink::legacy {

// The control object: the monitor mutex and the attachment count. `ready`
// is set once the creator has made the mutex; `removed` once the last
// attachment unlinked the names (a late opener then starts over).
struct SharedState::Control {
    // This layout is shared between processes. The mutex guards `removed` and `attachments`, while
    // `ready` is read atomically, as it tells whether the mutex may be used at all. A new object
    // starts zeroed, hence not ready.
    pthread_mutex_t mutex;
    uint32_t ready;
    uint32_t removed;
    uint32_t attachments;
    uint32_t openFlagUnused;
};

namespace {

constexpr const char *kControlName = "RFIDMonitorMutex";
constexpr const char *kCapsName = "RFIDCaps";
constexpr const char *kStatsName = "RFIDStats";
constexpr const char *kTagsName = "RFIDTags";
// How long an opener waits for the creator to finish setting up.
constexpr auto kSetupWait = std::chrono::seconds(5);

// An unset, empty or overlong value, or one with any other character, gives the default. This
// keeps slashes out of object names: "test-1." leads to "/test-1.RFIDCaps", for example.
std::string Prefix()
{
    const char *value = std::getenv("RFIDLINK_SHM_PREFIX");
    if (value == nullptr || *value == '\0' || std::strlen(value) > 64)
        return "rfidlink.";
    for (const char *c = value; *c != '\0'; ++c) {
        const bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                        *c == '.' || *c == '-' || *c == '_';
        if (!ok)
            return "rfidlink.";
    }
    return value;
}

// Maps an object of `size` bytes, creating it when `create`; nullptr on failure.
void *MapObject(const std::string &name, std::size_t size, bool create)
{
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // An object is only ever grown. A new one has size 0 and is extended with zero bytes, while
    // one already large enough keeps its contents.
    if (::fstat(fd, &info) != 0 ||
        (static_cast<std::size_t>(info.st_size) < size && ::ftruncate(fd, static_cast<off_t>(size)) != 0)) {
        ::close(fd);
        return nullptr;
    }
    // The mapping outlives the descriptor, which can be closed right away.
    void *view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return view == MAP_FAILED ? nullptr : view;
}

bool InitMutex(pthread_mutex_t *mutex)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return false;
    // Process-shared because the mutex lies in shared memory; robust so that the death of its
    // owner is reported to the next locker instead of blocking it.
    const bool ok = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    return ok;
}

#if defined(__SANITIZE_THREAD__)
#define RFIDLINK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RFIDLINK_TSAN 1
#endif
#endif

#if defined(RFIDLINK_TSAN)
extern "C" void __tsan_mutex_post_lock(void *addr, unsigned flags, int recursion);
#endif

// The owner died while this process waited: the lock is ours now. The thread
// sanitizer records a timed lock only when it succeeds plainly, so it is told.
void TookFromDeadOwner(pthread_mutex_t *mutex)
{
#if defined(RFIDLINK_TSAN)
    __tsan_mutex_post_lock(mutex, 0, 0);
#else
    (void)mutex;
#endif
}

bool LockRobust(pthread_mutex_t *mutex, uint32_t timeoutMs)
{
    // A lock left by a process that died is taken over at once.
    const int attempt = pthread_mutex_trylock(mutex);
    // This result means that the lock is held here. It must be marked consistent before it is
    // unlocked, or the mutex becomes unusable for everyone.
    if (attempt == EOWNERDEAD)
        return pthread_mutex_consistent(mutex) == 0;
    if (attempt == 0)
        return true;
    timespec deadline{};
    // The timed lock takes an absolute time on the realtime clock, so a steady clock would not do.
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // The nanoseconds must stay below one second. With 2500 ms added at 0.7 s past second 10, the
    // sums are 12 s and 1.2 s, which carry over to 13 s and 0.2 s.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    const int result = pthread_mutex_timedlock(mutex, &deadline);
    if (result == EOWNERDEAD) {
        TookFromDeadOwner(mutex);
        return pthread_mutex_consistent(mutex) == 0;
    }
    return result == 0;
}

// Pairs with the release store in Attach: whoever sees `ready` as 1 also sees the finished mutex
// and the zeroed blocks.
uint32_t LoadAcquire(uint32_t *word)
{
    return std::atomic_ref<uint32_t>(*word).load(std::memory_order_acquire);
}

} // namespace

std::string SharedState::ObjectName(const char *name)
{
    return "/" + Prefix() + name;
}

namespace {

void UnlinkBlocks()
{
    // The control name goes last. As long as it exists nobody can become creator, so no fresh
    // block is made under a name still to be removed.
    for (const char *name : {kCapsName, kStatsName, kTagsName, kControlName})
        ::shm_unlink(SharedState::ObjectName(name).c_str());
}

} // namespace

void SharedState::UnlinkAll()
{
    // Only the names go, whatever the attachment count; mappings already made stay usable until
    // they are unmapped.
    UnlinkBlocks();
    // The named events of the prefix, whoever left them.
    const std::string events = Prefix() + "event.";
    if (DIR *folder = ::opendir("/dev/shm")) {
        while (const dirent *entry = ::readdir(folder)) {
            // Linux lists shared memory objects in this folder without their leading slash, which
            // is put back for the unlink.
            if (std::string_view(entry->d_name).starts_with(events))
                ::shm_unlink(("/" + std::string(entry->d_name)).c_str());
        }
        ::closedir(folder);
    }
}

std::unique_ptr<SharedState> SharedState::Attach()
{
    std::unique_ptr<SharedState> state(new (std::nothrow) SharedState());
    if (!state)
        return nullptr;
    const std::string controlName = ObjectName(kControlName);
    const auto deadline = std::chrono::steady_clock::now() + kSetupWait;
    while (std::chrono::steady_clock::now() < deadline) {
        // Exclusive creation picks one creator among processes attaching at the same time. The
        // others get EEXIST and wait for it below.
        const int fd = ::shm_open(controlName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // The first in the system: fresh blocks, then the mutex, then ready.
            const bool sized = ::ftruncate(fd, sizeof(Control)) == 0;
            ::close(fd);
            auto *control =
                sized ? static_cast<Control *>(MapObject(controlName, sizeof(Control), false)) : nullptr;
            auto *caps = static_cast<RFID_CAPS_BLOCK *>(
                MapObject(ObjectName(kCapsName), sizeof(RFID_CAPS_BLOCK), true));
            auto *stats = static_cast<RFID_STATS_BLOCK *>(
                MapObject(ObjectName(kStatsName), sizeof(RFID_STATS_BLOCK), true));
            auto *tags = static_cast<TAG_LIST *>(MapObject(ObjectName(kTagsName), kTagBlockSize, true));
            state->m_control = control;
            state->m_caps = caps;
            state->m_stats = stats;
            state->m_tags = tags;
            if (control == nullptr || caps == nullptr || stats == nullptr || tags == nullptr ||
                !InitMutex(&control->mutex)) {
                UnlinkBlocks();
                return nullptr;
            }
            // The blocks are opened even if they exist, so they may hold what an earlier run left
            // behind.
            std::memset(static_cast<void *>(caps), 0, sizeof(RFID_CAPS_BLOCK));
            std::memset(static_cast<void *>(stats), 0, sizeof(RFID_STATS_BLOCK));
            std::memset(static_cast<void *>(tags), 0, kTagBlockSize);
            control->attachments = 1;
            // This must stay the last write of the setup, since it lets the waiting openers use
            // the mutex and the count.
            std::atomic_ref<uint32_t>(control->ready).store(1, std::memory_order_release);
            state->m_created = true;
            return state;
        }
        if (errno != EEXIST)
            return nullptr;
        auto *control = static_cast<Control *>(MapObject(controlName, sizeof(Control), false));
        // The name can vanish between the two opens when the last attachment leaves. The next
        // round then may create it anew.
        if (control == nullptr) {
            std::this_thread::yield();
            continue;
        }
        // This wait shares the five seconds of the whole attach and does not start its own.
        while (LoadAcquire(&control->ready) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (LoadAcquire(&control->ready) == 0 || !LockRobust(&control->mutex, 2500)) {
            ::munmap(control, sizeof(Control));
            return nullptr;
        }
        // The object was opened by name, but its last user unlinked it before the lock was had.
        // Joining it would mean sharing with nobody, as later openers get a new one.
        if (control->removed != 0) {
            pthread_mutex_unlock(&control->mutex);
            ::munmap(control, sizeof(Control));
            continue;
        }
        state->m_control = control;
        // The blocks are mapped and the attachment counted under one hold of the mutex, so the
        // last user cannot unlink the names in between.
        state->m_caps =
            static_cast<RFID_CAPS_BLOCK *>(MapObject(ObjectName(kCapsName), sizeof(RFID_CAPS_BLOCK), true));
        state->m_stats = static_cast<RFID_STATS_BLOCK *>(
            MapObject(ObjectName(kStatsName), sizeof(RFID_STATS_BLOCK), true));
        state->m_tags = static_cast<TAG_LIST *>(MapObject(ObjectName(kTagsName), kTagBlockSize, true));
        const bool mapped = state->m_caps != nullptr && state->m_stats != nullptr && state->m_tags != nullptr;
        if (mapped)
            ++control->attachments;
        pthread_mutex_unlock(&control->mutex);
        if (!mapped) {
            state->m_control = nullptr; // not counted: the destructor must not detach
            ::munmap(control, sizeof(Control));
            return nullptr;
        }
        return state;
    }
    return nullptr;
}

SharedState::~SharedState()
{
    // A null control pointer means this object was never counted, and only the mappings, if any,
    // are released.
    if (m_control != nullptr && LockRobust(&m_control->mutex, 2500)) {
        // The first test keeps the unsigned count from wrapping below zero.
        if (m_control->attachments > 0 && --m_control->attachments == 0) {
            // Set under the mutex, so an opener already waiting for it finds the mark and starts
            // over.
            m_control->removed = 1;
            // Named events are not among them: they live as long as their own openers.
            UnlinkBlocks();
        }
        pthread_mutex_unlock(&m_control->mutex);
    }
    if (m_tags != nullptr)
        ::munmap(m_tags, kTagBlockSize);
    if (m_stats != nullptr)
        ::munmap(m_stats, sizeof(RFID_STATS_BLOCK));
    if (m_caps != nullptr)
        ::munmap(m_caps, sizeof(RFID_CAPS_BLOCK));
    if (m_control != nullptr)
        ::munmap(m_control, sizeof(Control));
}

bool SharedState::LockMonitor(uint32_t timeoutMs)
{
    return LockRobust(&m_control->mutex, timeoutMs);
}

void SharedState::UnlockMonitor()
{
    pthread_mutex_unlock(&m_control->mutex);
}

bool SharedState::TakeOpenFlag()
{
    // The flag goes from 0 to 1 in one atomic step, without the monitor mutex. Of several
    // processes trying at once one gets true and the others false.
    uint32_t expected = 0;
    return std::atomic_ref<uint32_t>(m_caps->openFlag).compare_exchange_strong(expected, 1);
}

void SharedState::ClearOpenFlag()
{
    // The flag is cleared without asking who took it, so only a caller whose TakeOpenFlag
    // succeeded should do this.
    std::atomic_ref<uint32_t>(m_caps->openFlag).store(0);
}

uint32_t SharedState::OpenFlag()
{
    return std::atomic_ref<uint32_t>(m_caps->openFlag).load();
}

} // namespace rfidlink::legacy
