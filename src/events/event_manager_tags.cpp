// CEventManager, tag side: the tag queue, the tag storage settings and the
// buffer-fill events.
#include "events/event_manager.h"

#include <algorithm>

namespace rfidlink::events {

namespace {

constexpr const char *kUnknownTagRecord =
    "Invalid memory location, Call RFID_AllocateTag and use the allocated memory";

// 90 percent of the limit, cut to a whole number (4096 gives 3686).
uint32_t WarningThreshold(uint32_t maxTagCount)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(maxTagCount) * 9 / 10);
}

} // namespace

TAG_STORAGE_SETTINGS CEventManager::DefaultTagStorageSettings()
{
    TAG_STORAGE_SETTINGS settings{};
    settings.maxTagCount = 4096;
    settings.maxSizeMemoryBank = 64;
    settings.maxSizeEPC = 64;
    settings.tagFieldMask = TAG_FIELD_ALL & ~TAG_FIELD_CHANNEL_INDEX;
    return settings;
}

void CEventManager::SetTagStorageSettings(TAG_STORAGE_SETTINGS &settings)
{
    if (Version() < 1) {
        // A caller of the base API always gets every field and neither flag,
        // and sees so in its own record.
        settings.tagFieldMask = TAG_FIELD_ALL;
        settings.reportAccessResults = 0;
        settings.discardOnStop = 0;
    }
    std::lock_guard lock(m_settingsLock);
    m_TagStorageSettings = settings;
    m_maxTagCount.store(settings.maxTagCount);
}

void CEventManager::GetTagStorageSettings(TAG_STORAGE_SETTINGS &settings) const
{
    settings = TagStorageSettings();
}

TAG_STORAGE_SETTINGS CEventManager::TagStorageSettings() const
{
    std::lock_guard lock(m_settingsLock);
    return m_TagStorageSettings;
}

void CEventManager::WarnBeyondLimit(uint32_t queuedBefore, uint32_t appended, uint32_t limit)
{
    // One line for each tag that found the queue at its limit or beyond.
    const uint64_t firstBeyond = std::max<uint64_t>(queuedBefore, limit);
    const uint64_t end = uint64_t{queuedBefore} + appended;
    for (uint64_t at = firstBeyond; at < end; ++at)
        EVENTS_WARNING(m_log, "CEventManager::QueueTagData",
                       "Unexpected: m_tagQueueSize >= m_TagStorageSettings.maxTagCount");
}

void CEventManager::QueueTagData(TAG_DATA *tag)
{
    if (tag == nullptr)
        return;
    const uint32_t limit = m_maxTagCount.load();
    const uint32_t before = m_tags.QueuedTagsFrom(limit > 0 ? limit - 1 : 0);
    WarnBeyondLimit(before, m_tags.QueueTags(std::span<TAG_DATA *const>(&tag, 1)), limit);
}

void CEventManager::QueueTagBatch(std::span<TAG_DATA *const> tags)
{
    if (tags.empty())
        return;
    const uint32_t limit = m_maxTagCount.load();
    // Exact from where this batch could reach the limit.
    const uint32_t before =
        m_tags.QueuedTagsFrom(limit > tags.size() ? limit - static_cast<uint32_t>(tags.size()) : 0);
    WarnBeyondLimit(before, m_tags.QueueTags(tags), limit);
    CheckBufferFill(m_tags.QueuedTagsFrom(WarningThreshold(limit)), limit);
}

uint32_t CEventManager::TagRoom(uint32_t pending)
{
    const uint32_t limit = m_maxTagCount.load();
    // Exact wherever an answer turns on it: from the warning threshold and
    // from where the pending records would fill the queue; below, at most
    // what is queued, so the room given is never too much.
    const uint32_t roomMark = limit > pending ? limit - pending : 0;
    const uint32_t size = m_tags.QueuedTagsFrom(std::min(WarningThreshold(limit), roomMark));
    CheckBufferFill(size, limit);
    const uint64_t used = uint64_t{size} + pending;
    return used < limit ? static_cast<uint32_t>(limit - used) : 0;
}

void CEventManager::CheckBufferFill(uint32_t size, uint32_t limit)
{
    if (Version() >= 1) {
        bool raised = false;
        if (size >= WarningThreshold(limit) && m_bufferWarningRaised.compare_exchange_strong(raised, true))
            SignalEvent(BUFFER_FULL_WARNING_EVENT);
        else if (size == limit)
            SignalEvent(BUFFER_FULL_EVENT);
    } else if (size >= limit) {
        // The base API knows only the warning, repeated while the queue stays full.
        m_bufferWarningRaised.store(true);
        SignalEvent(BUFFER_FULL_WARNING_EVENT);
    }
}

RFID_STATUS CEventManager::GetTagData(TAG_DATA *tag)
{
    switch (m_tags.DeliverOldest(tag)) {
    case CTagMemoryManager::Delivery::UnknownTarget:
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetTagData", "%s",
                            kUnknownTagRecord);
    case CTagMemoryManager::Delivery::NoTag:
        return EVENTS_QUIET(m_log, RFID_API_NO_TAGS_READ, "CEventManager::GetTagData", "No Tags available");
    case CTagMemoryManager::Delivery::Delivered:
        break;
    }
    // Looked at first: a store for every tag would pull the flag's line away
    // from the session, which reads it as the queue fills.
    if (m_bufferWarningRaised.load(std::memory_order_relaxed))
        m_bufferWarningRaised.store(false);
    EVENTS_INFO(m_log, "CEventManager::GetTagData", "Success");
    return RFID_API_SUCCESS;
}

RFID_STATUS CEventManager::GetReadTags(uint32_t wanted, TAG_DATA **tags, uint32_t *count)
{
    if (count == nullptr || (tags == nullptr && wanted != 0))
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetReadTags",
                            "Tag array or count is NULL");
    *count = m_tags.TakeOldest(wanted, tags);
    return RFID_API_SUCCESS;
}

RFID_STATUS CEventManager::DeallocateTags(TAG_DATA *const *tags, uint32_t count)
{
    if (tags == nullptr && count != 0)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::DeallocateTags",
                            "Tag array is NULL");
    m_tags.ReleaseTags(std::span<TAG_DATA *const>(tags, count));
    return RFID_API_SUCCESS;
}

void CEventManager::PurgeTags()
{
    m_tags.PurgeQueued();
}

} // namespace rfidlink::events
