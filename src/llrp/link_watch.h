// Whether the socket of the current connection still carries frames.
//
// Every (re)open of the connection begins a new link; the receive thread
// reports the first failure of that link (peer closed, receive error, a
// stream that cannot be framed), and so does a loss found by the keep-alive
// thread or the reader's close. Whoever waits for the reader (connect's wait
// for the ConnectionAttemptEvent, a transaction, a single access result)
// waits on Down() beside its own event, so a dead link wakes it at once
// instead of after its time-outs.
//
// A failure is tied to the link it was seen on: the receive thread reads
// Current() before each receive and reports with that value, so a failure of
// the old socket that is noticed after a reconnect opened the new one never
// passes for a failure of the new link.
//
// Threads: Begin from the thread that opens the connection (after closing
// the old socket, before opening the new one); Fail from the receive and
// keep-alive threads; the rest from any thread.
#pragma once

#include "platform/event_object.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace rfidlink::llrp {

class LinkWatch {
public:
    LinkWatch();

    // A new link begins: the down signal and its reason are cleared.
    void Begin();
    uint64_t Current() const;
    // Marks link `link` down for `reason`; false when that link is not the
    // current one any more, or was already down.
    bool Fail(uint64_t link, std::string reason);
    // The current link down for `reason`.
    bool FailCurrent(std::string reason);
    bool IsDown() const;
    // Why the current link went down; empty while it is up.
    std::string Reason() const;

    // Set (manual reset) while the current link is down.
    platform::EventObject &Down() { return *m_down; }

private:
    std::shared_ptr<platform::EventObject> m_down;
    mutable std::mutex m_lock; // guards the fields below and orders Begin against Fail
    uint64_t m_link = 0;
    bool m_isDown = false;
    std::string m_reason;
};

} // namespace rfidlink::llrp
