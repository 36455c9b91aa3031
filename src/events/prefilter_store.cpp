// CPrefilterStore: adding, deleting and reading prefilters.
#include "events/prefilter_store.h"

#include <algorithm>
#include <new>

namespace rfidlink::events {

// Holds an index-ordered map of prefilter copies for each antenna, next to the filter action last
// recorded for that antenna. Adding and deleting are refused until the lists are prepared. An add
// checks the request and the room on the antennas it addresses, draws one index from the shared
// counter, then inserts a copy antenna by antenna; deletion and reading find the copies by antenna
// and index. The antenna range comes from both the capabilities and the lists really held, which
// is what lets later steps use a list without a null check.
void CPrefilterStore::Prepare(uint16_t antennaCount)
{
    // Both vectors must keep the same length, because InsertPrefilter checks the antenna against
    // m_lists only and then indexes the actions with it.
    m_lists.resize(antennaCount);
    m_antennaFilterAction.resize(antennaCount, FILTER_ACTION_DEFAULT);
    m_prepared = true;
}

// The index counter is not reset, so prefilters added after a new Prepare carry on with the
// numbering.
void CPrefilterStore::Release()
{
    m_lists.clear();
    m_antennaFilterAction.clear();
    m_prepared = false;
}

// Takes the smaller of the two counts: capabilities of 4 antennas on a store prepared for 2 give
// 2. An antenna from 1 to this result therefore has a list. The cast loses nothing, as the result
// cannot exceed the 16-bit antennaCount.
uint16_t CPrefilterStore::Count(const PrefilterLimits &limits) const
{
    return static_cast<uint16_t>(std::min<std::size_t>(limits.antennaCount, m_lists.size()));
}

// Antenna 1 is element 0. Antenna 0, which means every antenna to the callers, has no list of its
// own and gives null, as does a number past the end.
CPrefilterStore::List *CPrefilterStore::ListOf(uint16_t antenna)
{
    return antenna >= 1 && antenna <= m_lists.size() ? &m_lists[antenna - 1] : nullptr;
}

const CPrefilterStore::List *CPrefilterStore::ListOf(uint16_t antenna) const
{
    return antenna >= 1 && antenna <= m_lists.size() ? &m_lists[antenna - 1] : nullptr;
}

// Looks through the lists of all antennas, because one index may name copies on several of them.
bool CPrefilterStore::IndexInUse(uint32_t index) const
{
    return std::any_of(m_lists.begin(), m_lists.end(),
                       [index](const List &list) { return list.contains(index); });
}

uint32_t CPrefilterStore::NextFreeIndex()
{
    // After the counter wrapped, an index may still name a prefilter: it is
    // passed over, so a new prefilter never hides behind an old one.
    uint32_t index = m_counter.Next();
    // With the counter at 9999 and indexes 1 and 2 in use, this gives 3. The bound ends the search
    // after one round of the counter even if no index is free; InsertPrefilter still refuses an
    // index its antenna already holds.
    for (uint32_t tries = 1; tries < IndexCounter::kLast && IndexInUse(index); ++tries)
        index = m_counter.Next();
    return index;
}

RFID_STATUS CPrefilterStore::AddPrefilter(const PrefilterLimits &limits, uint16_t antenna,
                                          const PRE_FILTER &filter, uint32_t *index)
{
    if (!m_prepared)
        return EVENTS_ERROR(m_log, RFID_API_NO_FILTER_CRITERIA, "CRfidGlobalData::AddPrefilter",
                            "Filters not initialized");
    const uint16_t count = Count(limits);

    // Each failing check replaces the status and detail of an earlier one.
    RFID_STATUS status = RFID_API_SUCCESS;
    if (antenna > count)
        status = EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::AddPrefilter",
                              "AntennaID: %d is out of range [0-%d]", antenna, count);
    else if (filter.memoryBank == MEMORY_BANK_RESERVED)
        status = EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::AddPrefilter",
                              "Prefilter cannot be set on MEMORY_BANK_RESERVED");
    // Runs even when a check above has failed: an antenna out of range together with an
    // unsupported state-aware action returns RFID_API_PARAM_ERROR, not
    // RFID_API_PARAM_OUT_OF_RANGE.
    if (filter.filterAction == FILTER_ACTION_STATE_AWARE && !limits.stateAwareSingulationSupported)
        status = EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::AddPrefilter",
                              "STATE_AWARE filterAction is not supported by Reader");
    else if (filter.filterAction > FILTER_ACTION_STATE_UNAWARE)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::AddPrefilter",
                            "Invalid filterAction");
    // Must stay ahead of the loops below, which use ListOf(a) without a null check and so need the
    // antenna to be within count.
    if (status != RFID_API_SUCCESS)
        return status;
    if (filter.pTagPattern == nullptr && filter.tagPatternBitCount != 0)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::AddPrefilter",
                            "pTagPattern is NULL");

    // With a count of 4, antenna 0 gives the range 1 to 4 and antenna 3 gives 3 to 3.
    const uint16_t first = antenna == 0 ? 1 : antenna;
    const uint16_t last = antenna == 0 ? count : antenna;
    // Room is checked on the whole range before an index is drawn, so one full antenna refuses the
    // request with nothing stored. With a limit of 32, an antenna holding 31 passes and one
    // holding 32 does not.
    for (uint16_t a = first; a <= last; ++a) {
        const std::size_t held = ListOf(a)->size();
        if (held >= limits.maxNumPreFilters)
            return EVENTS_ERROR(m_log, RFID_API_FILTER_LIMIT_REACHED, "CRfidGlobalData::AddPrefilter",
                                "%d filters set out of max %d for antenna %d", static_cast<int>(held),
                                limits.maxNumPreFilters, a);
    }

    const uint32_t newIndex = NextFreeIndex();
    // Written before the inserts, so if one is refused partway the caller already has the index
    // with which to delete the copies made so far.
    if (index != nullptr)
        *index = newIndex;
    // On every antenna, the ones before a refusal keep what they received.
    for (uint16_t a = first; a <= last; ++a) {
        const RFID_STATUS inserted = InsertPrefilter(a, newIndex, filter);
        if (inserted != RFID_API_SUCCESS)
            return inserted;
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS CPrefilterStore::InsertPrefilter(uint16_t antenna, uint32_t index, const PRE_FILTER &filter)
{
    List *list = ListOf(antenna);
    if (list == nullptr)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::InsertPrefilter",
                            "AntennaID:%d out of range [1-%d]", antenna, static_cast<int>(m_lists.size()));
    uint32_t &action = m_antennaFilterAction[antenna - 1];
    // The recorded action binds only while the list holds something. Once the antenna's prefilters
    // are deleted, the next one may bring a different action.
    if (!list->empty() && action != FILTER_ACTION_DEFAULT && filter.filterAction != action)
        return EVENTS_ERROR(
            m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::InsertPrefilter",
            "All prefilters set on an Antenna should have the same filterAction. Antenna %d is "
            "already set to filter action %d",
            antenna, static_cast<int>(action));
    // Repeated from AddPrefilter because this method can also be called directly. A null pattern
    // gets past here only with 0 bits, which copies nothing.
    if (filter.pTagPattern == nullptr && filter.tagPatternBitCount != 0)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::InsertPrefilter",
                            "pTagPattern is NULL");

    try {
        Stored copy{filter, {}};
        // Bits are rounded up to whole bytes: 12 bits take 2 bytes, 16 also take 2, and 0 take
        // none.
        const std::size_t bytes = (static_cast<std::size_t>(filter.tagPatternBitCount) + 7) / 8;
        copy.pattern.assign(filter.pTagPattern, filter.pTagPattern + bytes);
        // If the index is already present, try_emplace leaves the old entry as it is and the new
        // copy is dropped.
        auto [entry, added] = list->try_emplace(index, std::move(copy));
        if (!added)
            return EVENTS_ERROR(m_log, RFID_API_INVALID_INDEX, "CRfidGlobalData::InsertPrefilter",
                                "FilterIndex:%d is already in use", static_cast<int>(index));
        // The copied record still points at the caller's pattern, so it is turned to the private
        // copy; otherwise it would depend on the caller's buffer staying alive.
        entry->second.record.pTagPattern =
            entry->second.pattern.empty() ? nullptr : entry->second.pattern.data();
    } catch (const std::bad_alloc &) {
        // The allocations come before the entry is in the list, so a failure leaves both the list
        // and the recorded action unchanged.
        return EVENTS_ERROR(m_log, RFID_API_CANNOT_ALLOC_MEM, "CRfidGlobalData::InsertPrefilter",
                            "Memory allocation failed");
    }
    // Recorded only after the copy is stored, so a refused prefilter does not change the antenna's
    // action.
    action = filter.filterAction;
    return RFID_API_SUCCESS;
}

bool CPrefilterStore::DeleteOn(uint16_t antenna, uint32_t index)
{
    List *list = ListOf(antenna);
    if (list == nullptr)
        return false;
    // The counter starts at 1, which leaves 0 free to mean all. Whether the list held anything has
    // to be read before it is cleared.
    if (index == 0) {
        const bool any = !list->empty();
        list->clear();
        return any;
    }
    return list->erase(index) != 0;
}

RFID_STATUS CPrefilterStore::DeletePreFilter(const PrefilterLimits &limits, uint16_t antenna, uint32_t index)
{
    if (!m_prepared)
        return EVENTS_ERROR(m_log, RFID_API_NO_FILTER_CRITERIA, "CRfidGlobalData::DeletePreFilter",
                            "Filters not initialized");
    const uint16_t count = Count(limits);
    if (antenna != 0 && antenna > count)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::DeletePreFilter",
                            "AntennaID:%d out of range [0-%d]", antenna, count);
    if (antenna != 0) {
        // Index 0 on an antenna without prefilters deletes nothing, so it too ends in
        // RFID_API_INVALID_INDEX.
        if (DeleteOn(antenna, index))
            return RFID_API_SUCCESS;
        return EVENTS_QUIET(m_log, RFID_API_INVALID_INDEX, "CRfidGlobalData::DeletePreFilter",
                            "Invalid Index:%d", static_cast<int>(index));
    }

    // The two flags give three results. If index 7 is on antennas 1 and 2 of 4, both copies are
    // deleted, yet the result is RFID_API_INVALID_INDEX because 3 and 4 lacked it. Found on all
    // four it is success; found on none, RFID_API_NO_FILTER_CRITERIA.
    bool deletedAny = false;
    bool notFound = false;
    for (uint16_t a = 1; a <= count; ++a) {
        if (DeleteOn(a, index)) {
            deletedAny = true;
        } else {
            notFound = true;
            EVENTS_QUIET(m_log, RFID_API_INVALID_INDEX, "CRfidGlobalData::DeletePreFilter",
                         "Invalid Index:%d", static_cast<int>(index));
        }
    }
    if (!deletedAny)
        return EVENTS_QUIET(m_log, RFID_API_NO_FILTER_CRITERIA, "CRfidGlobalData::DeletePreFilter",
                            "No filters added yet");
    return notFound ? RFID_API_INVALID_INDEX : RFID_API_SUCCESS;
}

RFID_STATUS CPrefilterStore::GetPreFilter(const PrefilterLimits &limits, uint16_t antenna, uint32_t index,
                                          const PRE_FILTER **filter) const
{
    // Before Prepare there are no lists, so the count is 0 and any antenna is reported as out of
    // range.
    const uint16_t count = Count(limits);
    if (antenna == 0 || antenna > count)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::GetPreFilter",
                            "AntennaID:%d is out of range [1-%d]", antenna, count);
    const List *list = ListOf(antenna);
    const auto found = list->find(index);
    if (found == list->end())
        return EVENTS_ERROR(m_log, RFID_API_INVALID_INDEX, "CRfidGlobalData::GetPreFilter",
                            "FilterIndex:%d is not valid", static_cast<int>(index));
    // With a null `filter` the call only tells whether the index exists.
    if (filter != nullptr)
        *filter = &found->second.record;
    return RFID_API_SUCCESS;
}

RFID_STATUS CPrefilterStore::GetNumPreFilter(const PrefilterLimits &limits, uint16_t antenna,
                                             uint32_t *count) const
{
    const uint16_t antennas = Count(limits);
    if (antenna == 0 || antenna > antennas)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::GetNumPreFilter",
                            "AntennaID:%d is out of range [1-%d]", antenna, antennas);
    if (count != nullptr)
        *count = static_cast<uint32_t>(ListOf(antenna)->size());
    return RFID_API_SUCCESS;
}

void CPrefilterStore::ForEachPrefilter(uint16_t antenna,
                                       const std::function<void(uint32_t, const PRE_FILTER &)> &visit) const
{
    // The map gives ascending indexes, so after the counter wraps a newer prefilter can come
    // before an older one. `visit` must not delete the entry it is given, since the loop still
    // stands on it.
    if (const List *list = ListOf(antenna))
        for (const auto &[index, stored] : *list)
            visit(index, stored.record);
}

bool CPrefilterStore::HasPrefilters(uint16_t antenna) const
{
    const List *list = ListOf(antenna);
    return list != nullptr && !list->empty();
}

// Deleting prefilters does not reset the action, so an emptied antenna still reports its last one;
// HasPrefilters tells whether it applies to anything.
uint32_t CPrefilterStore::AntennaFilterAction(uint16_t antenna) const
{
    return antenna >= 1 && antenna <= m_antennaFilterAction.size() ? m_antennaFilterAction[antenna - 1]
                                                                   : FILTER_ACTION_DEFAULT;
}

} // namespace rfidlink::events
