// A thread's kept epoll set (see the header).
#include "platform/epoll_wait_set.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace rfidlink::platform {

namespace {

// Waits on a thread's events through an epoll set that outlives the call. WaitReadable hands the
// targets to the calling thread's own KeptSet, so no lock is needed. Wait reuses the set when the
// identities match those registered last, in the same order, and otherwise rebuilds it before
// sleeping in epoll_wait.
class KeptSet {
public:
    KeptSet() = default;
    ~KeptSet()
    {
        if (m_epoll >= 0)
            ::close(m_epoll);
    }
    KeptSet(const KeptSet &) = delete;
    KeptSet &operator=(const KeptSet &) = delete;

    int Wait(std::span<const WaitTarget> targets, int timeoutMs)
    {
        if (!Matches(targets) && !Rebuild(targets))
            return -1;
        // Room for one event is enough: callers learn that something is readable, not which target
        // it was.
        epoll_event ready{};
        return ::epoll_wait(m_epoll, &ready, 1, timeoutMs);
    }

private:
    bool Matches(std::span<const WaitTarget> targets) const
    {
        return m_epoll >= 0 &&
               std::equal(targets.begin(), targets.end(), m_identities.begin(), m_identities.end(),
                          [](const WaitTarget &t, uint64_t identity) { return t.identity == identity; });
    }

    bool Rebuild(std::span<const WaitTarget> targets)
    {
        // A fresh set: descriptors of events that are gone leave no trace in it.
        if (m_epoll >= 0)
            ::close(m_epoll);
        m_identities.clear();
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0)
            return false;
        for (const WaitTarget &target : targets) {
            epoll_event interest{};
            // Level-triggered: an event still signalled at the next wait is reported again,
            // although the registration is not renewed.
            interest.events = EPOLLIN;
            interest.data.u64 = target.identity;
            // The same event listed twice is registered once.
            if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, target.fd, &interest) != 0 && errno != EEXIST) {
                ::close(m_epoll);
                m_epoll = -1;
                return false;
            }
        }
        // Identities are recorded only after every registration succeeded. Each failure leaves
        // m_epoll at -1, which Matches refuses, so the next wait rebuilds instead of using a
        // half-filled set.
        try {
            for (const WaitTarget &target : targets)
                m_identities.push_back(target.identity);
        } catch (...) {
            ::close(m_epoll);
            m_epoll = -1;
            m_identities.clear();
            errno = ENOMEM;
            return false;
        }
        return true;
    }

    int m_epoll = -1;
    std::vector<uint64_t> m_identities; // of the events registered, in the order listed
};

} // namespace

int WaitReadable(std::span<const WaitTarget> targets, int timeoutMs)
{
    thread_local KeptSet set;
    return set.Wait(targets, timeoutMs);
}

} // namespace rfidlink::platform
