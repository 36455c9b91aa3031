// Reader event notifications into the caller's events: buffer levels,
// antennas, reader exceptions, GPI changes, ROSpec start and end, and the
// vendor's NXP EAS alarms.
#include "llrp/event_handlers.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"
#include "platform/clock.h"
#include "platform/event_object.h"
#include "platform/text.h"

#include <rfidlink/event_data.h>

#include <cerrno>
#include <mutex>

namespace rfidlink::llrp {

namespace {
// The limit is inclusive: a warning at 75 percent requests the reports, one at 74 is only logged.
constexpr uint32_t kBufferLevelForReport = 75;
// Counts characters without the terminator; the conversion below is given one more as the buffer
// size.
constexpr std::size_t kExceptionTextLimit = MAX_PATH - 1;
} // namespace

// One notification may carry several events. Each type looked up here is handled if present, in
// the order of these calls and not in the order the reader sent them. The flag `handled` decides
// only whether the closing log line is written.
void ReaderEventHandlers::handleReaderEventNotification(const Element &data)
{
    LLRP_ENTER_LEAVE("handleReaderEventNotification");
    bool handled = false;
    // Looks up one event type and, if it is there, calls the handler on this object; `before` is
    // an optional line logged ahead of the call.
    auto each = [&](Param type, void (ReaderEventHandlers::*handler)(const Element &),
                    const char *before = nullptr) {
        if (const Element *event = data.Child(type)) {
            if (before)
                LLRP_INFO("handleReaderEventNotification", "%s", before);
            (this->*handler)(*event);
            handled = true;
        }
    };
    each(Param::ReportBufferLevelWarningEvent, &ReaderEventHandlers::handleBufferFillEvent);
    each(Param::ReportBufferOverflowErrorEvent, &ReaderEventHandlers::handleBufferOverflowEvent);
    each(Param::AntennaEvent, &ReaderEventHandlers::handleAntennaEvent);
    each(Param::ReaderExceptionEvent, &ReaderEventHandlers::handleReaderExceptionEvent,
         "Response received: ReaderExceptionEvent");
    each(Param::GPIEvent, &ReaderEventHandlers::handleGPIEvent);
    each(Param::ROSpecEvent, &ReaderEventHandlers::handleROSpecEvent);
    // Vendor events all arrive as Custom elements, so they are told apart by definition rather
    // than by parameter type. Every matching alarm in the notification is handled.
    vendor::ForEachCustom(data, [&](const Element &custom) {
        if (custom.Is(vendor::VendorParam::QuonNXPEASAlarmNotification)) {
            handleNXPEASAlarmEvent(custom);
            handled = true;
        }
    });
    if (!handled)
        LLRP_INFO("handleReaderEventNotification", "Unexpected (unhandled) ReaderEvent");
}

void ReaderEventHandlers::handleBufferFillEvent(const Element &event)
{
    auto percent = event.Get<uint8_t>(Field::ReportBufferPercentageFull);
    LLRP_INFO("handleBufferFillEvent", "BufferLevelWarningEvent: %u", percent);
    if (percent >= kBufferLevelForReport)
        requestReports();
}

// An overflow asks for the reports at once, with no level to check, but through the same limit on
// outstanding requests as a fill warning.
void ReaderEventHandlers::handleBufferOverflowEvent(const Element &)
{
    LLRP_INFO("handleBufferOverflowEvent", "BufferOverflowErrorEvent");
    requestReports();
}

// Keeps repeated buffer warnings from piling up requests. With a response time-out of 5000 and a
// request marked at tick 1000, a warning at tick 4000 is skipped while the mark stands; at tick
// 6000 the elapsed 5000 is no longer below the time-out and a new request goes out.
void ReaderEventHandlers::requestReports()
{
    // A reader that answers a GET_REPORT with no report at all would hold
    // the next one back for ever: an outstanding request lapses after the
    // response time-out.
    if (m_reportRequested.load() &&
        platform::TicksSince(m_reportRequestedAt.load()) < m_core.channel().ResponseTimeout()) {
        // The time of the request is left alone here, so a steady run of warnings cannot keep an
        // unanswered request alive.
        ++m_reportRequestsSkipped;
        LLRP_VERBOSE("requestReports", "GET_REPORT still outstanding, not sent again");
        return;
    }
    // Marked before sending: the answering report may arrive before the send returns.
    m_reportRequestedAt = platform::TickCount();
    // Set after the time, so that a thread that sees the flag also finds the time belonging to
    // this request and not an older one.
    m_reportRequested = true;
    // A request that was not sent must not block the next warning, so the mark is taken back.
    if (m_config.getReport() != RFID_API_SUCCESS)
        m_reportRequested = false;
}

void ReaderEventHandlers::handleAntennaEvent(const Element &event)
{
    auto type = event.Get<uint16_t>(Field::EventType);
    auto antenna = event.Get<uint16_t>(Field::AntennaID);
    const char *what = type == 1 ? "connected" : type == 0 ? "disconnected" : "?unknown-event?";
    LLRP_INFO("handleAntennaEvent", "Antenna %u is %s", antenna, what);
    if (!m_events.IsEventRegistered(ANTENNA_EVENT))
        return;
    ANTENNA_EVENT_DATA record{};
    record.antennaId = antenna;
    // Only event type 1 gives 1 here; every other value gives 0.
    record.connected = type == 1 ? 1u : 0u;
    // Queued before the signal, so that a caller woken by the event finds its data. The other
    // handlers with a record keep the same order.
    m_events.QueueEventData(ANTENNA_EVENT, &record);
    m_events.SignalEvent(ANTENNA_EVENT);
}

void ReaderEventHandlers::handleReaderExceptionEvent(const Element &event)
{
    std::string_view text = event.Text(Field::Message);
    READER_EXCEPTION_EVENT_DATA record{};
    record.kind = 0;
    // Converted before the registration check because the log line prints the wide text from the
    // record.
    platform::Utf8ToWide(text, record.message, kExceptionTextLimit + 1);
    LLRP_INFO("handleReaderExceptionEvent", "ReaderException %ls", record.message);
    if (!m_events.IsEventRegistered(READER_EXCEPTION_EVENT))
        return;
    m_events.QueueEventData(READER_EXCEPTION_EVENT, &record);
    m_events.SignalEvent(READER_EXCEPTION_EVENT);
}

void ReaderEventHandlers::handleGPIEvent(const Element &event)
{
    auto port = event.Get<uint16_t>(Field::GPIPortNumber);
    // The field shares its name with the parameter that holds it; the field is the level of the
    // port, the parameter the whole event.
    bool state = event.Get<bool>(Field::GPIEvent);
    LLRP_INFO("handleGPIEvent", "GPI Port %u state is %d", port, state ? 1 : 0);
    // Either registration is enough to go on. The data is queued under GPI_EVENT in both cases,
    // also when only the handheld trigger is registered.
    if (!m_events.IsEventRegistered(GPI_EVENT) && !m_events.IsEventRegistered(HANDHELD_TRIGGER_EVENT))
        return;
    GPI_EVENT_DATA record{};
    record.port = port;
    record.state = state ? 1 : 0;
    m_events.QueueEventData(GPI_EVENT, &record);
    m_events.SignalEvent(GPI_EVENT);
}

void ReaderEventHandlers::handleNXPEASAlarmEvent(const Element &event)
{
    NXP_EAS_ALARM_DATA record{};
    record.alarmCode = event.Get<uint64_t>(vendor::VendorField::EASAlarmCode);
    // The antenna is an optional child; without it the zeroed record reports antenna 0.
    if (const Element *antenna = event.Child(Param::AntennaID))
        record.antennaId = antenna->Get<uint16_t>(Field::AntennaID);
    LLRP_INFO("handleNXPEASAlarmEvent", "EASAlarm Code %llu received on antenna ID %hu",
              static_cast<unsigned long long>(record.alarmCode), record.antennaId);
    if (!m_events.IsEventRegistered(NXP_EAS_ALARM_EVENT))
        return;
    m_events.QueueEventData(NXP_EAS_ALARM_EVENT, &record);
    m_events.SignalEvent(NXP_EAS_ALARM_EVENT);
}

// Turns the start and end of the current ROSpec into the caller's start and stop events. A start
// signals, and sets the operation itself if a trigger began it; an end takes the operation out,
// signals the stop and then undoes the trigger ports and the RSSI filter.
void ReaderEventHandlers::handleROSpecEvent(const Element &event)
{
    LLRP_ENTER_LEAVE("handleROSpecEvent");
    LlrpReaderData &data = *m_pGlobalData;
    // Held to the end, so that the next operation cannot begin halfway through.
    std::lock_guard eventLock(data.roSpecEventLock);
    // This snapshot serves the start case only. The end takes the operation afresh with an
    // exchange, since a stop may have removed it in the meantime.
    const auto operation = static_cast<Operation>(data.currentOperation.load());
    auto type = event.Get<uint16_t>(Field::EventType);
    auto id = event.Get<uint32_t>(Field::ROSpecID);
    LLRP_INFO("handleROSpecEvent", "RoSpecID = %u, State = %s", id, type == 0 ? "Start" : "Stop");
    // An event of another ROSpec, such as a late one from an earlier operation, must not start or
    // end the present one.
    if (id != data.roSpecId.load()) {
        LLRP_WARNING("handleROSpecEvent", "RoSpecID mismatch currentId %u - receivedId %u",
                     data.roSpecId.load(), id);
        return;
    }

    auto setOperation = [&](Operation to) { data.currentOperation = static_cast<uint32_t>(to); };
    switch (static_cast<ROSpecEventType>(type)) {
    case ROSpecEventType::Start_Of_ROSpec:
        // The operation was set before the reader reported the start, so only the signal is left
        // to do. Tag locating and the EAS scan share the inventory event.
        if (operation == Operation::Inventory || operation == Operation::TagLocating ||
            operation == Operation::NxpEasScan) {
            m_events.SignalEvent(INVENTORY_START_EVENT);
        } else if (operation == Operation::Access) {
            m_events.SignalEvent(ACCESS_START_EVENT);
        } else if (data.triggeredStart.load()) {
            // A periodic, GPI or handheld start begins the operation the ROSpec was built for.
            const auto mode = static_cast<ReportMode>(data.reportMode.load());
            // Nobody set an operation ahead of a triggered start, so the report mode tells what
            // kind it is. A mode that is neither inventory nor access sequence sets and signals
            // nothing.
            if (mode == ReportMode::Inventory || mode == ReportMode::FilteredInventory) {
                // The stop request of an earlier run is cleared and the operation set before the
                // signal, so that a woken caller sees it running and the later end has an
                // operation to take.
                data.stopRequested = false;
                setOperation(Operation::Inventory);
                m_events.SignalEvent(INVENTORY_START_EVENT);
            } else if (mode == ReportMode::AccessSequence) {
                data.stopRequested = false;
                setOperation(Operation::Access);
                m_events.SignalEvent(ACCESS_START_EVENT);
            }
        } else {
            LLRP_WARNING("handleROSpecEvent",
                         "Reader-State (Start of RoSpec)NOT matching in handleRoSpecEvent()");
        }
        return;
    case ROSpecEventType::End_Of_ROSpec:
        break;
    case ROSpecEventType::Preemption_Of_ROSpec:
        LLRP_WARNING("handleROSpecEvent", "Reader-State (Preemption of RoSpec) in handleRoSpecEvent()");
        return;
    }

    // Exchanged in one step, so that when a stop competes with this end only one of them gets the
    // operation and does its clean-up.
    const auto ended =
        static_cast<Operation>(data.currentOperation.exchange(static_cast<uint32_t>(Operation::None)));
    if (ended == Operation::None) {
        // A stop took the operation out first and did the rest of the
        // clean-up itself; the stop event is still this end's to signal.
        const auto stopped =
            static_cast<Operation>(data.stoppedOperation.exchange(static_cast<uint32_t>(Operation::None)));
        // The exchange has emptied stoppedOperation, so a second end of the same ROSpec signals
        // nothing more.
        if (stopped != Operation::None)
            m_events.SignalEvent(stopped == Operation::Access ? ACCESS_STOP_EVENT : INVENTORY_STOP_EVENT);
    } else {
        // This end signals the stop itself; a leftover value would make a later end signal once
        // more.
        data.stoppedOperation = static_cast<uint32_t>(Operation::None);
    }
    if (ended == Operation::Access) {
        CurrentAccessOpInfo &access = data.m_CurrentAccessOpInfo;
        // Both indexes are reset before any signal below, so that a woken thread does not find the
        // finished access still marked as current.
        access.opIndex = kNoAccessOperation;
        access.seqIndex = kNoAccessOperation;
        // The local shared pointer keeps the event alive until it has been set, even if its owner
        // drops it meanwhile.
        std::shared_ptr<platform::EventObject> single = access.singleAccessOpEvent.load();
        if (single && static_cast<ReportMode>(data.reportMode.load()) == ReportMode::SingleTagAccess) {
            if (single->Set())
                LLRP_INFO("handleROSpecEvent", "m_CurrentAccessOpInfo.singleAccessOpEvent signaled");
            else
                LLRP_WARNING("handleROSpecEvent",
                             "Error %d signaling m_CurrentAccessOpInfo.singleAccessOpEvent", EBADF);
        }
        // Signalled after every ended access, whether or not a single-tag waiter was woken above.
        m_events.SignalEvent(ACCESS_STOP_EVENT);
    } else if (ended != Operation::None) {
        m_events.SignalEvent(INVENTORY_STOP_EVENT);
    }
    // Portal directionality starts no trigger ports.
    if (ended != Operation::None && ended != Operation::PortalDirectionality &&
        !data.startTriggerPeriodic.load())
        m_triggerPorts.disableTriggerGPIPorts();
    // A triggered ROSpec can start again and keeps its filter. This does not test `ended`, so it
    // also runs when a stop took the operation first.
    if (!data.triggeredStart.load() && data.rssiFilterActive.load())
        m_config.setQuonRSSIFilter(nullptr);
    // Reads the reader's state value again, the one a reconnect compares. If it changed as the
    // AccessSpec ended, the old value would make postConnectInitialize refuse the reconnect.
    if (m_core.accessSpecEndsItself())
        m_config.getConfigurations(GetReaderConfigRequestedData::LLRPConfigurationStateValue);
}

} // namespace rfidlink::llrp
