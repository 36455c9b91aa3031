// Lookups on worker threads: the state a worker and its caller share, and the
// one owner of every worker thread.
#include "llrp/wire/host_lookup.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace rfidlink::llrp {
namespace {

std::atomic<detail::LookupFunction> g_lookup{::getaddrinfo};

// One lookup, shared by its worker and its caller: whichever lets go last
// frees it, so a caller that stops waiting leaves nothing the worker needs.
struct Lookup {
    std::string host;
    std::string service;
    addrinfo hints{};

    std::mutex lock; // guards what follows
    std::condition_variable ended;
    bool done = false;
    int rc = 0;
    int err = 0; // errno, for EAI_SYSTEM
    addrinfo *list = nullptr;

    ~Lookup()
    {
        if (list)
            ::freeaddrinfo(list);
    }
};

void Run(Lookup &lookup, detail::LookupFunction function)
{
    addrinfo *list = nullptr;
    const int rc = function(lookup.host.c_str(), lookup.service.c_str(), &lookup.hints, &list);
    const int err = errno;
    std::lock_guard guard(lookup.lock);
    lookup.rc = rc;
    lookup.err = err;
    lookup.list = list;
    lookup.done = true;
    lookup.ended.notify_all();
}

// The owner of the worker threads. A worker is joined once its lookup is
// done; the worker sets that as its last step, so the join waits for nothing
// but the thread's exit.
class Workers {
public:
    ~Workers()
    {
        // Process exit: a worker stuck in the resolver cannot be joined; it
        // holds only its own lookup.
        std::lock_guard guard(m_lock);
        for (Worker &w : m_workers) {
            if (Done(*w.lookup))
                w.thread.join();
            else
                w.thread.detach();
        }
    }

    // Starts a worker for the lookup. Errors: too many running, no thread.
    ErrorDetails Start(const std::shared_ptr<Lookup> &lookup)
    {
        std::lock_guard guard(m_lock);
        JoinEnded();
        ErrorDetails error;
        if (m_workers.size() >= kMaxLookupsRunning)
            return MakeError(ResultCode::ResolveFailed,
                             std::to_string(m_workers.size()) + " earlier lookups are still running");
        const detail::LookupFunction function = g_lookup.load();
        try {
            m_workers.push_back({std::thread([lookup, function] { Run(*lookup, function); }), lookup});
        } catch (const std::system_error &e) {
            error =
                MakeError(ResultCode::ResolveFailed, std::string("no thread for the lookup: ") + e.what());
        }
        return error;
    }

    std::size_t Remaining()
    {
        std::lock_guard guard(m_lock);
        JoinEnded();
        return m_workers.size();
    }

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<Lookup> lookup;
    };

    static bool Done(Lookup &lookup)
    {
        std::lock_guard guard(lookup.lock);
        return lookup.done;
    }

    void JoinEnded()
    {
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (Done(*it->lookup)) {
                it->thread.join();
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::mutex m_lock; // guards m_workers
    std::vector<Worker> m_workers;
};

Workers &TheWorkers()
{
    static Workers workers;
    return workers;
}

ErrorDetails ResolveFailed(const std::string &host, std::string why)
{
    return MakeError(ResultCode::ResolveFailed, "cannot resolve " + host + ": " + std::move(why));
}

std::string LookupErrorText(int rc, int err)
{
    return rc == EAI_SYSTEM ? std::strerror(err) : ::gai_strerror(rc);
}

} // namespace

LookupResult LookUpHost(const std::string &host, uint16_t port,
                        std::optional<std::chrono::steady_clock::time_point> deadline)
{
    LookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    const std::string service = std::to_string(port);

    // A numeric address needs no resolver, so no worker and no wait.
    addrinfo numericHints = hints;
    numericHints.ai_flags |= AI_NUMERICHOST;
    addrinfo *list = nullptr;
    int rc = ::getaddrinfo(host.c_str(), service.c_str(), &numericHints, &list);
    if (rc == 0) {
        result.addresses.reset(list);
        return result;
    }
    if (rc != EAI_NONAME) {
        result.error = ResolveFailed(host, LookupErrorText(rc, errno));
        return result;
    }

    if (!deadline) {
        rc = g_lookup.load()(host.c_str(), service.c_str(), &hints, &list);
        if (rc != 0)
            result.error = ResolveFailed(host, LookupErrorText(rc, errno));
        else
            result.addresses.reset(list);
        return result;
    }

    auto lookup = std::make_shared<Lookup>();
    lookup->host = host;
    lookup->service = service;
    lookup->hints = hints;
    if (ErrorDetails started = TheWorkers().Start(lookup); !started.ok()) {
        result.error = ResolveFailed(host, std::move(started.text));
        return result;
    }
    {
        std::unique_lock guard(lookup->lock);
        if (!lookup->ended.wait_until(guard, *deadline, [&] { return lookup->done; })) {
            result.error = ResolveFailed(host, "the lookup timed out");
            return result;
        }
        if (lookup->rc != 0) {
            result.error = ResolveFailed(host, LookupErrorText(lookup->rc, lookup->err));
        } else {
            result.addresses.reset(std::exchange(lookup->list, nullptr));
        }
    }
    TheWorkers().Remaining(); // this lookup's worker has ended: join it
    return result;
}

namespace detail {

LookupFunction SetLookupFunction(LookupFunction lookup)
{
    return g_lookup.exchange(lookup ? lookup : ::getaddrinfo);
}

std::size_t LookupWorkers()
{
    return TheWorkers().Remaining();
}

} // namespace detail

} // namespace rfidlink::llrp
