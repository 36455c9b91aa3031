// The epoll set a thread waits on when it waits on many events at once.
//
// Polling sixty-four descriptors registers and unregisters the thread on
// each of them at every wait; an application that waits on the same events
// again and again (one loop over all its readers) pays that once per wait,
// which at full read rate is once per report. The set is kept per thread
// from one wait to the next and rebuilt only when the events waited on
// change. Events are told apart by their identities, never by descriptor
// numbers, which the system gives out again.
#pragma once

#include <cstdint>
#include <span>

namespace rfidlink::platform {

struct WaitTarget {
    uint64_t identity; // never the same for two events of the process
    int fd;
};

// Waits at most `timeoutMs` (-1: without limit) for one of `targets` to be
// readable, through this thread's kept set. Returns as poll does: > 0 when
// one is readable, 0 on time-out, < 0 on failure (errno set).
int WaitReadable(std::span<const WaitTarget> targets, int timeoutMs);

} // namespace rfidlink::platform
