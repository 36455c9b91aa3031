// The topics and JSON bodies of the gateway's messages.
#pragma once

#include "reader_event.h"
#include "tag_read.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rfidlink::gateway {

// Builds the topics the gateway's messages go to, all below prefix/gateway, while the functions
// after it build the matching JSON bodies. With prefix "rfid", gateway "dock" and reader "door1",
// Reads gives "rfid/dock/door1/reads" and GatewayStatus gives "rfid/dock/status".
struct Topics {
    // Names go in unchanged: a "/" in one adds a topic level, and MQTT forbids "+" and "#" in a
    // topic published to.
    std::string prefix;
    std::string gateway;

    std::string Reads(const std::string &reader) const { return Base() + "/" + reader + "/reads"; }
    std::string Events(const std::string &reader) const { return Base() + "/" + reader + "/events"; }
    std::string ReaderStatus(const std::string &reader) const { return Base() + "/" + reader + "/status"; }
    std::string GatewayStatus() const { return Base() + "/status"; }

private:
    // No slash at the end; each caller adds its own.
    std::string Base() const { return prefix + "/" + gateway; }
};

// {"gateway","reader","seq","tags":[{"epc","antenna","location","rssi","first_seen","last_seen","count"}]}
std::string ReadsPayload(const std::string &gateway, const std::string &reader, uint64_t seq,
                         const std::vector<TagRead> &tags);
// {"gateway","reader","seq","events":[{"type","time",...the event's own fields}]}
std::string EventsPayload(const std::string &gateway, const std::string &reader, uint64_t seq,
                          const std::vector<ReaderEvent> &events);
// {"gateway","reader","status":"online"|"offline"[,"reason"]}
std::string ReaderStatusPayload(const std::string &gateway, const std::string &reader, bool online,
                                const std::string &reason);
// {"gateway","status":"online"|"offline"}
std::string GatewayStatusPayload(const std::string &gateway, bool online);

} // namespace rfidlink::gateway
