// The event types and what each one carries: one table that registration,
// queueing and GetEventData all read, so every type is handled by one path.
#pragma once

#include <rfidlink/rfidlink.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace rfidlink::events {

// Types 0 to 12; 13 and above are invalid everywhere.
inline constexpr uint32_t kEventTypeCount = 13;
// Records kept per queued type; the oldest goes first when a queue is full.
inline constexpr std::size_t kEventQueueLimit = 2000;

// The record queues of the event manager (tags have their own queue).
enum class EventQueue : uint8_t { ReaderException, Antenna, Gpi, NxpEasAlarm };
inline constexpr std::size_t kEventQueueCount = 4;

enum class EventKind : uint8_t {
    NoData,        // only signalled; GetEventData refuses it with "No event-data corresponding to ..."
    Invalid,       // GetEventData refuses it with "Invalid Event"
    Queued,        // a record queue (GPI, antenna, NXP EAS, reader exception, handheld trigger)
    Tags,          // the tag queue
    Disconnection, // the one pending reason
};

// How a queued record becomes the caller's record.
enum class Delivery : uint8_t { CopyWhole, ReaderException, HandheldTrigger };

struct EventTypeInfo {
    RFID_EVENT_TYPE type;
    std::string_view name; // also the start of its registration trace line
    EventKind kind;
    EventQueue queue;         // Queued only
    std::size_t recordSize;   // Queued only: the size of the queued record
    Delivery delivery;        // Queued only
    bool traceWhenEmpty;      // Queued and Disconnection: an empty fetch writes an ERR line
    const char *emptyMessage; // Queued and Disconnection: the detail of an empty fetch
};

// The entry of `type`, or nullopt for 13 and above.
std::optional<EventTypeInfo> FindEventType(RFID_EVENT_TYPE type);
std::span<const EventTypeInfo> EventTypes();

} // namespace rfidlink::events
