// The threads every LLRP session of the process shares: a few reactors that
// read the readers' sockets, a pool of workers for what a session works on
// at length, and one timer service for every keep-alive watch and pause.
//
// They exist while a session does: each session holds the set through
// Acquire, and the last one to let go stops and joins its threads. Their
// numbers are settings (read when the set is made):
//   RFIDLINK_IO_THREADS      reactors, 1 to 8; default one per eight cores, 1 to 4
//   RFIDLINK_WORKER_THREADS  workers, 1 to 64; default one per core, at most 8
// so that the library runs at most 13 threads of its own by default
// whatever the number of readers (host look-ups and the older function
// set's threads aside).
#pragma once

#include "platform/io_reactor.h"
#include "platform/timer_service.h"
#include "platform/worker_pool.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace rfidlink::llrp {

struct SessionThreadCounts {
    std::size_t reactors = 1;
    std::size_t workers = 1;
};

// The counts the settings and the machine give.
SessionThreadCounts ConfiguredSessionThreads();

class SessionThreads {
public:
    explicit SessionThreads(SessionThreadCounts counts);
    ~SessionThreads();
    SessionThreads(const SessionThreads &) = delete;
    SessionThreads &operator=(const SessionThreads &) = delete;

    // The set of the process, made when no session holds one.
    static std::shared_ptr<SessionThreads> Acquire();

    platform::TimerService &Timers() { return m_timers; }
    platform::WorkerPool &Workers() { return m_workers; }
    // The reactors in turn, so that sessions spread over them; NULL when
    // none could be made (no epoll set: the descriptor limit is reached).
    platform::IoReactor *NextReactor();
    std::size_t Reactors() const { return m_reactors.size(); }

private:
    // Made in this order and stopped in the reverse: the reactors and the
    // timers post to the workers, the reactors pause through the timers.
    platform::WorkerPool m_workers;
    platform::TimerService m_timers;
    std::vector<std::unique_ptr<platform::IoReactor>> m_reactors;
    std::atomic<std::size_t> m_next{0};
};

} // namespace rfidlink::llrp
