// The table of event types.
#include "events/event_types.h"

#include <array>

namespace rfidlink::events {
namespace {

// Describes the event types in a constant table of how a type is queued, delivered and reported
// when a fetch finds nothing. Two helpers fill in the signal-only and record-queue entries; the
// tag, disconnection and invalid entries are written out in full. A compile-time check ties an
// entry's position to its type value, and the lookup relies on that to index the array directly.
constexpr EventTypeInfo NoData(RFID_EVENT_TYPE type, std::string_view name)
{
    // Gpi, 0 and CopyWhole are only fillers here, since these fields have a meaning for queued
    // types alone.
    return {type, name, EventKind::NoData, EventQueue::Gpi, 0, Delivery::CopyWhole, false, nullptr};
}

constexpr EventTypeInfo Queue(RFID_EVENT_TYPE type, std::string_view name, EventQueue queue, std::size_t size,
                              Delivery delivery, bool traceWhenEmpty, const char *emptyMessage)
{
    return {type, name, EventKind::Queued, queue, size, delivery, traceWhenEmpty, emptyMessage};
}

// Entries must stand in ascending type order. If kEventTypeCount grows without a new entry, the
// spare element is zero-filled, its type 0 does not match its position, and the build stops.
constexpr std::array<EventTypeInfo, kEventTypeCount> kTypes{{
    Queue(GPI_EVENT, "GPI_EVENT", EventQueue::Gpi, sizeof(GPI_EVENT_DATA), Delivery::CopyWhole, false,
          "No GPI event reported from Reader"),
    {TAG_READ_EVENT, "TAG_READ_EVENT", EventKind::Tags, EventQueue::Gpi, 0, Delivery::CopyWhole, false,
     nullptr},
    NoData(BUFFER_FULL_WARNING_EVENT, "BUFFER_FULL_WARNING_EVENT"),
    Queue(ANTENNA_EVENT, "ANTENNA_EVENT", EventQueue::Antenna, sizeof(ANTENNA_EVENT_DATA),
          Delivery::CopyWhole, false, "No ANTENNA_EVENT reported from Reader"),
    NoData(INVENTORY_START_EVENT, "INVENTORY_START_EVENT"),
    NoData(INVENTORY_STOP_EVENT, "INVENTORY_STOP_EVENT"),
    NoData(ACCESS_START_EVENT, "ACCESS_START_EVENT"),
    NoData(ACCESS_STOP_EVENT, "ACCESS_STOP_EVENT"),
    {DISCONNECTION_EVENT, "DISCONNECTION_EVENT", EventKind::Disconnection, EventQueue::Gpi, 0,
     Delivery::CopyWhole, true, "No DISCONNECTION_EVENT has occurred"},
    {BUFFER_FULL_EVENT, "BUFFER_FULL_EVENT", EventKind::Invalid, EventQueue::Gpi, 0, Delivery::CopyWhole,
     false, nullptr},
    Queue(NXP_EAS_ALARM_EVENT, "NXP_EAS_ALARM_EVENT", EventQueue::NxpEasAlarm, sizeof(NXP_EAS_ALARM_DATA),
          Delivery::CopyWhole, true, "No NXP_EAS_ALARM_EVENT has occurred"),
    Queue(READER_EXCEPTION_EVENT, "READER_EXCEPTION_EVENT", EventQueue::ReaderException,
          sizeof(READER_EXCEPTION_EVENT_DATA), Delivery::ReaderException, false,
          "No READER_EXCEPTION_EVENT reported from Reader"),
    // A handheld trigger change arrives as a GPI record and shares the GPI queue.
    Queue(HANDHELD_TRIGGER_EVENT, "HANDHELD_TRIGGER_EVENT", EventQueue::Gpi, sizeof(GPI_EVENT_DATA),
          Delivery::HandheldTrigger, false, "No Handheld event reported from Reader"),
}};

constexpr bool TableIsIndexedByType()
{
    for (std::size_t i = 0; i < kTypes.size(); ++i)
        if (kTypes[i].type != i)
            return false;
    return true;
}
static_assert(TableIsIndexedByType());

} // namespace

std::optional<EventTypeInfo> FindEventType(RFID_EVENT_TYPE type)
{
    // The array index is unchecked, so the bound comes first: 12 gives the handheld trigger entry,
    // 13 gives nullopt.
    if (type >= kTypes.size())
        return std::nullopt;
    return kTypes[type];
}

std::span<const EventTypeInfo> EventTypes()
{
    // The span refers to the static array, so it stays valid for the whole run.
    return kTypes;
}

} // namespace rfidlink::events
