// Host name lookup bounded by a deadline, for Connection::Open.
//
// getaddrinfo blocks for as long as the system's resolver takes: a name server
// that does not answer costs tens of seconds, a stuck name service module
// forever. So a numeric address is converted on the calling thread, and a
// name is looked up on a worker thread while the caller waits at most until
// its deadline. A lookup still running then is left to its worker, which
// finishes it, frees the answer and ends; workers that have ended are joined
// by the next lookup (or by LookupWorkers), and process exit leaves behind any
// that never end. Without a deadline the lookup runs on the calling thread.
//
// glibc's getaddrinfo_a would run the lookup on threads of its own, but those
// are hidden from the thread sanitizer, which crashes in them; the workers
// here are ordinary threads.
#pragma once

#include <netdb.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "llrp/wire/error_details.h"

namespace rfidlink::llrp {

// How many lookups may run on workers at once. At the bound a lookup fails at
// once (ResolveFailed) instead of starting another thread that may never end;
// the bound is only reached while that many lookups outlast their callers.
inline constexpr std::size_t kMaxLookupsRunning = 8;

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

struct LookupResult {
    ErrorDetails error; // ResolveFailed: unknown host, time-out, too many running
    AddressList addresses{nullptr, ::freeaddrinfo};
};

// Resolves host and port to TCP stream addresses, IPv4 and IPv6. No deadline:
// wait without limit. May be called from any thread.
LookupResult LookUpHost(const std::string &host, uint16_t port,
                        std::optional<std::chrono::steady_clock::time_point> deadline);

namespace detail {
// The blocking lookup that workers run: getaddrinfo unless a test puts
// another in place (nullptr puts getaddrinfo back). Returns the previous one.
using LookupFunction = int (*)(const char *host, const char *service, const addrinfo *hints,
                               addrinfo **result);
LookupFunction SetLookupFunction(LookupFunction lookup);

// Joins the workers that have ended and returns how many remain (lookups
// still running, all of them left by their callers).
std::size_t LookupWorkers();
} // namespace detail

} // namespace rfidlink::llrp
