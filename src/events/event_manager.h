// CEventManager: where the reader's own threads leave what happened and the
// application comes to fetch it.
//
// The application registers one event handle per event type. When the LLRP
// session learns of an event it queues the event's record here
// (QueueEventData, or QueueTagData for tags) and then signals the type
// (SignalEvent); the application wakes and takes the oldest record of the
// type with GetEventData (GetTagData for tags). The manager never calls the
// reader and never creates, resets or closes a handle: it only stores,
// signals and hands out. Refusals go to the reader's last-error record.
//
// Locks: m_handleLock guards the registrations (a handle is never set after
// its deregistration returned); m_queueLock guards the record queues and the
// disconnection slot; m_settingsLock guards the tag storage settings. No two
// of them are held together, and none is held while the tag memory manager
// is called. The tag queue is the tag memory manager's: the session hands a
// report's records over in one step and the caller takes them without
// meeting the session at a lock. The tag fetch path takes no reader
// lock, so an application thread may drain tags while another thread holds
// the reader for a long call. Every member may be called from any thread.
#pragma once

#include "events/event_log.h"
#include "events/event_types.h"
#include "events/tag_memory_manager.h"
#include "platform/event_object.h"

#include <rfidlink/rfidlink.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <span>

namespace rfidlink::events {

class CEventManager {
public:
    // Tag storage defaults: 4096 tags, 64-byte buffers, every field but the channel index.
    static TAG_STORAGE_SETTINGS DefaultTagStorageSettings();

    // `wideCaller` is the reader's flag that the last connect came through the
    // wide entry point; it decides the form of texts in event records.
    CEventManager(CTagMemoryManager &tags, ErrorManager *errors, const std::atomic<bool> &wideCaller);
    // Drops every queued tag (back to the tag memory manager) and every record.
    ~CEventManager();
    CEventManager(const CEventManager &) = delete;
    CEventManager &operator=(const CEventManager &) = delete;

    // --- Registration and signalling ---------------------------------------
    // Stores the handle of `type` (NULL deregisters). Types of 13 and above
    // are ignored (the reader core refuses them before).
    void SetEventHandle(RFID_EVENT_TYPE type, RFID_EVENT_HANDLE handle);
    // Whether a handle is registered; may see a registration one call late.
    bool IsEventRegistered(RFID_EVENT_TYPE type) const;
    // Sets the registered handle of `type`. A GPI change wakes the handheld
    // trigger handle instead when one is registered.
    void SignalEvent(RFID_EVENT_TYPE type);

    // --- Event records -------------------------------------------------------
    // Queues a copy of `record`, the type's record (GPI_EVENT_DATA for GPI and
    // handheld trigger changes, ANTENNA_EVENT_DATA, NXP_EAS_ALARM_DATA,
    // READER_EXCEPTION_EVENT_DATA with a wide message); the caller keeps its
    // own. A full queue (2000 records) drops its oldest. For
    // DISCONNECTION_EVENT `record` points at a uint32_t reason; only the
    // latest is kept. For TAG_READ_EVENT `record` is a TAG_DATA from the tag
    // memory manager and passes to the queue (QueueTagData). Other types and
    // NULL records are ignored.
    void QueueEventData(RFID_EVENT_TYPE type, const void *record);
    // Writes the oldest record of `type` into `buffer` and removes it:
    // RFID_API_SUCCESS, RFID_API_PARAM_ERROR (a type without records, an
    // invalid type, no buffer), RFID_API_NO_EVENTS (nothing queued), or the
    // statuses of GetTagData for TAG_READ_EVENT.
    RFID_STATUS GetEventData(RFID_EVENT_TYPE type, void *buffer);

    // The caller's API version given at connect (0 without one).
    void SetVersion(uint32_t version) { m_version.store(version); }
    uint32_t Version() const { return m_version.load(); }

    // --- Tags ----------------------------------------------------------------
    // With version 0 first rewrites `settings` itself: every report field, no
    // flags. Then stores it. The queue is not trimmed when the limit shrinks.
    void SetTagStorageSettings(TAG_STORAGE_SETTINGS &settings);
    void GetTagStorageSettings(TAG_STORAGE_SETTINGS &settings) const;
    TAG_STORAGE_SETTINGS TagStorageSettings() const;

    // Appends a record of the tag memory manager; the queue owns it from now.
    // Producers ask HasRoomForTag first; a queue beyond the limit is tolerated.
    void QueueTagData(TAG_DATA *tag);
    // The same for the records of one report, in order, in one hand-over;
    // then the buffer events as the queue filled.
    void QueueTagBatch(std::span<TAG_DATA *const> tags);
    // Whether the queue, with `pending` records its producer has yet to
    // queue, is below maxTagCount; signals the buffer warning and buffer
    // full events as the queue fills.
    bool HasRoomForTag(uint32_t pending = 0) { return TagRoom(pending) > 0; }
    // How many more records the queue takes before maxTagCount, with
    // `pending` yet to queue: never more than there is room for now (the
    // caller draining only makes more), so a producer may count down from
    // it instead of asking for every tag. Signals as HasRoomForTag does.
    uint32_t TagRoom(uint32_t pending = 0);
    // Copies the oldest tag into the caller's record (one the tag memory
    // manager lists) and releases the queued one: RFID_API_SUCCESS,
    // RFID_API_PARAM_ERROR for a record not from the manager, or
    // RFID_API_NO_TAGS_READ.
    RFID_STATUS GetTagData(TAG_DATA *tag);
    // Hands up to `wanted` of the oldest queued records themselves to the
    // caller, who gives them back with DeallocateTags.
    RFID_STATUS GetReadTags(uint32_t wanted, TAG_DATA **tags, uint32_t *count);
    // Releases each record the tag memory manager lists; others are skipped.
    RFID_STATUS DeallocateTags(TAG_DATA *const *tags, uint32_t count);
    // Drops every queued tag.
    void PurgeTags();
    // Tags queued now.
    uint32_t TagQueueSize() const { return m_tags.QueuedTags(); }

private:
    RFID_STATUS DeliverRecord(const EventTypeInfo &info, void *buffer);
    RFID_STATUS DeliverDisconnection(const EventTypeInfo &info, void *buffer);
    // Signals the buffer events for a queue of `size` tags (exact from the
    // warning threshold on) against `limit`.
    void CheckBufferFill(uint32_t size, uint32_t limit);
    // The limit warning once for each of `appended` tags, queued after
    // `queuedBefore` others, that found the queue at `limit` or beyond.
    void WarnBeyondLimit(uint32_t queuedBefore, uint32_t appended, uint32_t limit);

    using RecordBlock = std::unique_ptr<std::byte[]>;

    CTagMemoryManager &m_tags;
    EventLog m_log;
    const std::atomic<bool> &m_wideCaller;
    std::atomic<uint32_t> m_version{0};

    // Guards the stores into m_eventHandles and m_eventObjects, and every Set.
    mutable std::mutex m_handleLock;
    std::array<std::atomic<RFID_EVENT_HANDLE>, kEventTypeCount> m_eventHandles{};
    // The event behind each handle as it was at registration, so that a
    // signal does not look the handle up again in the process-wide table.
    // A handle closed since then is found closed by the event itself.
    std::array<std::shared_ptr<platform::EventObject>, kEventTypeCount> m_eventObjects{};

    std::mutex m_queueLock; // guards the queues below and the disconnection slot
    std::array<std::deque<RecordBlock>, kEventQueueCount> m_queues;
    bool m_disconnectionPending = false;
    uint32_t m_disconnectionReason = 0;

    std::atomic<bool> m_bufferWarningRaised{false};

    mutable std::mutex m_settingsLock; // guards m_TagStorageSettings
    TAG_STORAGE_SETTINGS m_TagStorageSettings;
    std::atomic<uint32_t> m_maxTagCount; // maxTagCount, read on the producers' path without a lock
};

} // namespace rfidlink::events
