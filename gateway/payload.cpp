// Building the messages' JSON. Text that came from a reader (reasons) is
// carried as JSON strings, which escapes it.
#include "payload.h"

#include <nlohmann/json.hpp>

namespace rfidlink::gateway {
namespace {

// Turns tag reads, reader events and status changes into the JSON text the gateway publishes. The
// payload functions build an nlohmann::json object and pass it to Dump, which writes it compactly;
// its keys come out in alphabetical order, not in the order written here. TimeJson keeps a tag
// time's own type, text as a string and otherwise a number. No state is shared between calls.
nlohmann::json TimeJson(const TagTime &time)
{
    if (const auto *text = std::get_if<std::string>(&time))
        return *text;
    return std::get<uint64_t>(time);
}

std::string Dump(const nlohmann::json &body)
{
    // Invalid UTF-8 from a peer is replaced rather than refused.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string ReadsPayload(const std::string &gateway, const std::string &reader, uint64_t seq,
                         const std::vector<TagRead> &tags)
{
    // Made an array up front, so no tags gives [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const TagRead &tag : tags)
        list.push_back({{"epc", tag.epcHex},
                        {"antenna", tag.antenna},
                        {"location", tag.location},
                        {"rssi", tag.rssi},
                        {"first_seen", TimeJson(tag.firstSeen)},
                        {"last_seen", TimeJson(tag.lastSeen)},
                        {"count", tag.count}});
    return Dump({{"gateway", gateway}, {"reader", reader}, {"seq", seq}, {"tags", std::move(list)}});
}

std::string EventsPayload(const std::string &gateway, const std::string &reader, uint64_t seq,
                          const std::vector<ReaderEvent> &events)
{
    nlohmann::json list = nlohmann::json::array();
    for (const ReaderEvent &event : events) {
        nlohmann::json entry = {{"type", event.type}, {"time", event.time}};
        // Numbers, booleans and text keep their JSON types. A field named "type" or "time" would
        // replace the entry's own, and the last of two equal names wins.
        for (const auto &[name, value] : event.fields)
            std::visit([&, key = name](const auto &v) { entry[key] = v; }, value);
        list.push_back(std::move(entry));
    }
    return Dump({{"gateway", gateway}, {"reader", reader}, {"seq", seq}, {"events", std::move(list)}});
}

std::string ReaderStatusPayload(const std::string &gateway, const std::string &reader, bool online,
                                const std::string &reason)
{
    nlohmann::json body = {
        {"gateway", gateway}, {"reader", reader}, {"status", online ? "online" : "offline"}};
    // An offline message has the key even when the reason is empty; online it is left out.
    if (!online)
        body["reason"] = reason;
    return Dump(body);
}

std::string GatewayStatusPayload(const std::string &gateway, bool online)
{
    return Dump({{"gateway", gateway}, {"status", online ? "online" : "offline"}});
}

} // namespace rfidlink::gateway
