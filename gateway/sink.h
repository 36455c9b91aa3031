// Where spooled messages go: one small interface, so that a sink for
// another broker is one more file. A sink connects on its own thread(s),
// takes messages while up, and confirms each once the broker has it; the
// Forwarder (forwarder.h) removes only confirmed messages from the spool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rfidlink::gateway {

// Called by a sink from its own thread.
class SinkEvents {
public:
    virtual ~SinkEvents() = default;
    // The broker took the message sent with `token`.
    virtual void OnAcked(uint64_t token) = 0;
    // Connected: messages not yet confirmed must be sent again.
    virtual void OnUp() = 0;
    // Connection lost; every unconfirmed message is to be sent again once up.
    virtual void OnDown(const std::string &reason) = 0;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual bool Start(SinkEvents &events, std::string &why) = 0;
    // Says the gateway is going (where the sink can) and disconnects.
    virtual void Stop() = 0;
    // Queues one message; false while the sink is down. Any thread.
    virtual bool Send(uint64_t token, const std::string &topic, const std::string &payload) = 0;
    // A state message that the broker keeps (the latest per topic), sent
    // again after every reconnect; never spooled. Any thread.
    virtual void Retain(const std::string &topic, const std::string &payload) = 0;
    // Messages sent and not yet confirmed, at most.
    virtual std::size_t Window() const = 0;
};

} // namespace rfidlink::gateway
