// CEventManager: registration, signalling and the event record queues.
#include "events/event_manager.h"

#include "log/text_format.h"
#include "platform/event_object.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace rfidlink::events {

// Keeps one handle per event type, wakes the application through it, and holds event records until
// they are fetched. A producer calls QueueEventData and then SignalEvent, so the record is already
// there when the woken caller reaches GetEventData. The entry from FindEventType steers both ends:
// its kind picks the tag path, the single disconnection slot or a record queue, and its delivery
// form picks the conversion on the way out. Registrations and records sit under separate locks,
// and queued records are copied and converted outside the queue lock.
CEventManager::CEventManager(CTagMemoryManager &tags, ErrorManager *errors,
                             const std::atomic<bool> &wideCaller)
    : m_tags(tags), m_log(errors), m_wideCaller(wideCaller),
      m_TagStorageSettings(DefaultTagStorageSettings()), m_maxTagCount(m_TagStorageSettings.maxTagCount)
{
    m_tags.SetTagSizes(m_TagStorageSettings.maxSizeEPC, m_TagStorageSettings.maxSizeMemoryBank);
}

// Queued tags live in the tag memory manager, held here by reference, so that manager must outlive
// this object. The record queues own their blocks and free them as members.
CEventManager::~CEventManager()
{
    PurgeTags();
}

void CEventManager::SetEventHandle(RFID_EVENT_TYPE type, RFID_EVENT_HANDLE handle)
{
    if (type >= kEventTypeCount)
        return;
    // Looked up before the lock: the table's lock is not taken inside ours.
    std::shared_ptr<platform::EventObject> event = platform::EventObject::FromHandle(handle);
    std::lock_guard lock(m_handleLock);
    // Handle and event object change under one lock, so SignalEvent cannot pair a new handle with
    // the previous event.
    m_eventHandles[type].store(handle);
    m_eventObjects[type] = std::move(event);
}

bool CEventManager::IsEventRegistered(RFID_EVENT_TYPE type) const
{
    // Relaxed and without the lock is enough because the handle is only compared with null here,
    // not signalled.
    return type < kEventTypeCount && m_eventHandles[type].load(std::memory_order_relaxed) != nullptr;
}

void CEventManager::SignalEvent(RFID_EVENT_TYPE type)
{
    if (type >= kEventTypeCount)
        return;
    std::lock_guard lock(m_handleLock);
    // The redirect is decided under the same lock as the load below, so the trigger handle tested
    // is the one signalled. Only the wake-up moves; queued records are untouched.
    if (type == GPI_EVENT && m_eventHandles[HANDHELD_TRIGGER_EVENT].load() != nullptr)
        type = HANDHELD_TRIGGER_EVENT;
    RFID_EVENT_HANDLE handle = m_eventHandles[type].load();
    if (handle == nullptr)
        return;
    // The handle is the caller's: it may have been closed behind our back,
    // which its event (or, for a handle that was not live at registration,
    // the handle table) detects.
    const std::shared_ptr<platform::EventObject> &event = m_eventObjects[type];
    if (event ? event->Set() : platform::EventObject::SetHandle(handle))
        EVENTS_INFO(m_log, "CEventManager::SignalEvent", "%d signaled", static_cast<int>(type));
    else
        EVENTS_WARNING(m_log, "CEventManager::SignalEvent", "Error %d signaling %d", EBADF,
                       static_cast<int>(type));
}

void CEventManager::QueueEventData(RFID_EVENT_TYPE type, const void *record)
{
    const auto info = FindEventType(type);
    if (!info || record == nullptr)
        return;
    if (info->kind == EventKind::Tags) {
        // The const is cast away because a tag is not copied: the record itself passes to the
        // queue.
        QueueTagData(static_cast<TAG_DATA *>(const_cast<void *>(record)));
        return;
    }
    if (info->kind == EventKind::Disconnection) {
        uint32_t reason;
        std::memcpy(&reason, record, sizeof reason);
        std::lock_guard lock(m_queueLock);
        // Reason and flag change together under the lock. A reason not yet fetched is overwritten.
        m_disconnectionReason = reason;
        m_disconnectionPending = true;
        return;
    }
    if (info->kind != EventKind::Queued)
        return;

    // Copied before the lock: the queue lock covers only the queue change.
    RecordBlock dropped;
    try {
        // The size comes from the table, not from the caller, so `record` must point at no fewer
        // than recordSize bytes.
        RecordBlock block = std::make_unique<std::byte[]>(info->recordSize);
        std::memcpy(block.get(), record, info->recordSize);
        std::lock_guard lock(m_queueLock);
        auto &queue = m_queues[static_cast<std::size_t>(info->queue)];
        if (queue.size() >= kEventQueueLimit) {
            // With 2000 records held, the next one evicts the front and the size stays 2000.
            // `dropped` outlives the lock, so the evicted block is freed after unlocking.
            dropped = std::move(queue.front());
            queue.pop_front();
        }
        queue.push_back(std::move(block));
    } catch (const std::bad_alloc &) {
        EVENTS_WARNING(m_log, "CEventManager::QueueEventData", "Event %d dropped: out of memory",
                       static_cast<int>(type));
    }
}

RFID_STATUS CEventManager::GetEventData(RFID_EVENT_TYPE type, void *buffer)
{
    const auto info = FindEventType(type);
    if (!info || info->kind == EventKind::Invalid)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetEventData", "Invalid Event");
    switch (info->kind) {
    case EventKind::NoData:
        // The name is a string_view, which need not end in a null character, so its length is
        // passed along.
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetEventData",
                            "No event-data corresponding to %.*s", static_cast<int>(info->name.size()),
                            info->name.data());
    case EventKind::Tags:
        return GetTagData(static_cast<TAG_DATA *>(buffer));
    case EventKind::Disconnection:
        return DeliverDisconnection(*info, buffer);
    case EventKind::Queued:
        return DeliverRecord(*info, buffer);
    // Refused before the switch; listed so that every kind has a case.
    case EventKind::Invalid:
        break;
    }
    return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetEventData", "Invalid Event");
}

namespace {

constexpr const char *kNoBuffer = "pEventData is NULL";

} // namespace

RFID_STATUS CEventManager::DeliverDisconnection(const EventTypeInfo &info, void *buffer)
{
    if (buffer == nullptr)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetEventData", "%s", kNoBuffer);
    DISCONNECTION_EVENT_DATA data{};
    {
        std::lock_guard lock(m_queueLock);
        if (m_disconnectionPending) {
            data.reason = m_disconnectionReason;
            // Fetching consumes the reason: a second call without a new disconnection gets
            // RFID_API_NO_EVENTS.
            m_disconnectionPending = false;
        } else {
            // Null now marks "nothing pending", so the refusal is reported after the lock is
            // released.
            buffer = nullptr;
        }
    }
    if (buffer == nullptr)
        return EVENTS_ERROR(m_log, RFID_API_NO_EVENTS, "CEventManager::GetEventData", "%s",
                            info.emptyMessage);
    std::memcpy(buffer, &data, sizeof data);
    return RFID_API_SUCCESS;
}

RFID_STATUS CEventManager::DeliverRecord(const EventTypeInfo &info, void *buffer)
{
    if (buffer == nullptr)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetEventData", "%s", kNoBuffer);
    RecordBlock block;
    {
        std::lock_guard lock(m_queueLock);
        auto &queue = m_queues[static_cast<std::size_t>(info.queue)];
        if (!queue.empty()) {
            // Ownership moves out under the lock; conversion and copying then work on a block no
            // other thread can reach, freed on return.
            block = std::move(queue.front());
            queue.pop_front();
        }
    }
    // Queued blocks are never null, so an empty pointer means the queue was empty.
    if (!block) {
        if (info.traceWhenEmpty)
            return EVENTS_ERROR(m_log, RFID_API_NO_EVENTS, "CEventManager::GetEventData", "%s",
                                info.emptyMessage);
        return EVENTS_QUIET(m_log, RFID_API_NO_EVENTS, "CEventManager::GetEventData", "%s",
                            info.emptyMessage);
    }

    switch (info.delivery) {
    case Delivery::CopyWhole:
        std::memcpy(buffer, block.get(), info.recordSize);
        break;
    case Delivery::HandheldTrigger: {
        GPI_EVENT_DATA gpi;
        std::memcpy(&gpi, block.get(), sizeof gpi);
        // Only state 1 counts as pressed; 0 or any other value is delivered as released.
        const HANDHELD_TRIGGER_EVENT_DATA data{gpi.state == 1 ? HANDHELD_TRIGGER_PRESSED
                                                              : HANDHELD_TRIGGER_RELEASED};
        std::memcpy(buffer, &data, sizeof data);
        break;
    }
    case Delivery::ReaderException: {
        READER_EXCEPTION_EVENT_DATA stored;
        std::memcpy(&stored, block.get(), sizeof stored);
        const std::wstring_view text(stored.message, platform::BoundedLength(stored.message, MAX_PATH - 1));
        // Characters that are no Unicode scalar value come out as U+FFFD.
        const std::string narrow = log::EncodeUtf8Lossy(text);
        if (m_wideCaller.load()) {
            // copy() writes no terminator. The zeroed record supplies it, since the text is cut to
            // at most MAX_PATH - 1 characters.
            READER_EXCEPTION_EVENT_DATA out{};
            out.kind = stored.kind;
            text.copy(out.message, text.size());
            std::memcpy(buffer, &out, sizeof out);
        } else {
            // A narrow caller reads the same bytes as UTF-8 text, which a
            // 259-character message always fits.
            READER_EXCEPTION_EVENT_DATAA out{};
            out.kind = stored.kind;
            // Capping at one byte less than the array keeps the last zero byte as terminator.
            narrow.copy(out.message, std::min(narrow.size(), sizeof out.message - 1));
            std::memcpy(buffer, &out, sizeof out);
        }
        EVENTS_INFO(m_log, "CEventManager::GetEventData", "ReaderException %s", narrow.c_str());
        break;
    }
    }
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::events
