// CEventManager, tag side: the tag queue, the tag storage settings and the
// buffer-fill events.
#include "events/event_manager.h"

#include <new>
#include <vector>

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

void CEventManager::QueueTagData(TAG_DATA *tag)
{
    if (tag == nullptr)
        return;
    const uint32_t limit = m_maxTagCount.load();
    bool beyondLimit = false;
    try {
        std::lock_guard lock(m_queueLock);
        beyondLimit = m_tagQueueSize.load() >= limit;
        m_tagQueue.push_back(tag);
        m_tagQueueSize.fetch_add(1);
    } catch (const std::bad_alloc &) {
        // Not queued, so released here rather than left listed and unreachable.
        m_tags.FreeTagMemory(tag);
        EVENTS_WARNING(m_log, "CEventManager::QueueTagData", "Tag dropped: out of memory");
        return;
    }
    if (beyondLimit)
        EVENTS_WARNING(m_log, "CEventManager::QueueTagData",
                       "Unexpected: m_tagQueueSize >= m_TagStorageSettings.maxTagCount");
}

void CEventManager::QueueTagBatch(std::span<TAG_DATA *const> tags)
{
    if (tags.empty())
        return;
    const uint32_t limit = m_maxTagCount.load();
    bool beyondLimit = false;
    std::size_t queued = 0;
    try {
        std::lock_guard lock(m_queueLock);
        beyondLimit = m_tagQueueSize.load() + tags.size() > limit;
        for (TAG_DATA *tag : tags) {
            m_tagQueue.push_back(tag);
            m_tagQueueSize.fetch_add(1);
            ++queued;
        }
    } catch (const std::bad_alloc &) {
        // What was not queued is released here rather than left listed and unreachable.
        for (std::size_t i = queued; i < tags.size(); ++i)
            m_tags.FreeTagMemory(tags[i]);
        EVENTS_WARNING(m_log, "CEventManager::QueueTagData", "Tag dropped: out of memory");
    }
    if (beyondLimit)
        EVENTS_WARNING(m_log, "CEventManager::QueueTagData",
                       "Unexpected: m_tagQueueSize >= m_TagStorageSettings.maxTagCount");
    CheckBufferFill();
}

bool CEventManager::HasRoomForTag(uint32_t pending)
{
    const bool room = static_cast<uint64_t>(m_tagQueueSize.load()) + pending < m_maxTagCount.load();
    CheckBufferFill();
    return room;
}

void CEventManager::CheckBufferFill()
{
    const uint32_t size = m_tagQueueSize.load();
    const uint32_t limit = m_maxTagCount.load();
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
    // The caller's record is checked by the delivery itself when a tag
    // waits (one pass through the tag memory manager's lock per tag rather
    // than two), and on its own when none does.
    TAG_DATA *queued = nullptr;
    {
        std::lock_guard lock(m_queueLock);
        if (!m_tagQueue.empty()) {
            queued = m_tagQueue.front();
            m_tagQueue.pop_front();
            m_tagQueueSize.fetch_sub(1);
        }
    }
    if (queued == nullptr) {
        if (!m_tags.IsTagAllocated(tag))
            return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetTagData", "%s",
                                kUnknownTagRecord);
        return EVENTS_QUIET(m_log, RFID_API_NO_TAGS_READ, "CEventManager::GetTagData", "No Tags available");
    }

    if (!m_tags.DeliverTag(tag, queued)) {
        // The caller's record is not one of the manager's (or was released
        // by another thread meanwhile): the tag goes back to the head of the
        // queue, so nothing is lost.
        {
            std::lock_guard lock(m_queueLock);
            m_tagQueue.push_front(queued);
            m_tagQueueSize.fetch_add(1);
        }
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetTagData", "%s",
                            kUnknownTagRecord);
    }
    m_bufferWarningRaised.store(false);
    EVENTS_INFO(m_log, "CEventManager::GetTagData", "Success");
    return RFID_API_SUCCESS;
}

RFID_STATUS CEventManager::GetReadTags(uint32_t wanted, TAG_DATA **tags, uint32_t *count)
{
    if (count == nullptr || (tags == nullptr && wanted != 0))
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::GetReadTags",
                            "Tag array or count is NULL");
    uint32_t taken = 0;
    {
        std::lock_guard lock(m_queueLock);
        while (taken < wanted && !m_tagQueue.empty()) {
            tags[taken++] = m_tagQueue.front();
            m_tagQueue.pop_front();
        }
        m_tagQueueSize.fetch_sub(taken);
    }
    *count = taken;
    return RFID_API_SUCCESS;
}

RFID_STATUS CEventManager::DeallocateTags(TAG_DATA *const *tags, uint32_t count)
{
    if (tags == nullptr && count != 0)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CEventManager::DeallocateTags",
                            "Tag array is NULL");
    for (uint32_t i = 0; i < count; ++i)
        m_tags.FreeTagMemory(tags[i]);
    return RFID_API_SUCCESS;
}

void CEventManager::PurgeTags()
{
    // Taken out under the queue lock, released after it, so the tag memory
    // manager's lock is never taken inside the queue lock.
    std::deque<TAG_DATA *> purged;
    {
        std::lock_guard lock(m_queueLock);
        purged.swap(m_tagQueue);
        m_tagQueueSize.store(0);
    }
    for (TAG_DATA *tag : purged)
        m_tags.FreeTagMemory(tag);
}

} // namespace rfidlink::events
