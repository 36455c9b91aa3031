// CRfidGlobalData: construction, teardown and the store operations.
#include "events/rfid_global_data.h"

#include <algorithm>

namespace rfidlink::events {

// Builds one reader's shared state and routes calls to its parts: the statistics are handled here
// under m_statsLock, while prefilter, singulation and access sequence calls go on to the stores
// with the limits they need. Members are built in declaration order, so the index counter exists
// before the two stores that share it, and the tag memory manager before the event manager that is
// constructed on it. Deinit takes the parts down, and the destructor calls it in case nobody has.
CRfidGlobalData::CRfidGlobalData(ErrorManager *errors, std::pmr::memory_resource *tagBuffers)
    : m_pErrorManager(errors), m_log(errors), m_prefilters(errors, m_indexCounter), m_singulation(errors),
      m_accessSequence(errors, m_indexCounter),
      m_pTagMemoryManager(std::make_unique<CTagMemoryManager>(errors, tagBuffers)),
      m_pEventManager(std::make_unique<CEventManager>(*m_pTagMemoryManager, errors, wideCaller))
{
}

CRfidGlobalData::~CRfidGlobalData()
{
    Deinit();
}

void CRfidGlobalData::Deinit()
{
    // Both pointers are null only after an earlier run, so an explicit call followed by the
    // destructor does the work once.
    if (!m_pEventManager && !m_pTagMemoryManager)
        return;
    SetPrivateStatsAvailable(false);
    m_accessSequence.DeleteOperationFromAccessSequence(0);
    m_prefilters.Release();
    m_singulation.Release();
    // The event manager was built on the tag memory manager, so it must be destroyed while that
    // object still exists.
    m_pEventManager.reset();
    m_pTagMemoryManager.reset();
    EVENTS_INFO(m_log, "CRfidGlobalData::Deinit", "Complete");
}

void CRfidGlobalData::SetHostName(std::string_view host)
{
    // The copy below writes no terminator; this fill supplies it and wipes the tail of a longer
    // earlier name. The view must not point into m_hostName, since its text would be cleared
    // before the copy.
    m_hostName.fill('\0');
    host.copy(m_hostName.data(), std::min(host.size(), m_hostName.size() - 1));
}

void CRfidGlobalData::SetVersion(uint32_t version)
{
    m_version = version;
    if (m_pEventManager)
        m_pEventManager->SetVersion(version);
}

void CRfidGlobalData::ResetPrivateStats()
{
    std::lock_guard lock(m_statsLock);
    m_privateStats = RFID_PRIVATE_STATS{};
    m_privateStatsAvailable = true;
}

void CRfidGlobalData::SetPrivateStatsAvailable(bool available)
{
    std::lock_guard lock(m_statsLock);
    m_privateStatsAvailable = available;
}

bool CRfidGlobalData::PrivateStatsAvailable() const
{
    std::lock_guard lock(m_statsLock);
    return m_privateStatsAvailable;
}

void CRfidGlobalData::CountPrivateStat(uint32_t RFID_PRIVATE_STATS::*counter)
{
    std::lock_guard lock(m_statsLock);
    if (m_privateStatsAvailable)
        ++(m_privateStats.*counter);
}

void CRfidGlobalData::UncountPrivateStat(uint32_t RFID_PRIVATE_STATS::*counter)
{
    std::lock_guard lock(m_statsLock);
    // The counter is unsigned, so taking one from 0 would wrap to 4294967295. This can come up
    // when ResetPrivateStats runs between a count and its matching uncount.
    if (m_privateStatsAvailable && m_privateStats.*counter > 0)
        --(m_privateStats.*counter);
}

bool CRfidGlobalData::GetPrivateStats(RFID_PRIVATE_STATS &out) const
{
    std::lock_guard lock(m_statsLock);
    // On false, out is left as the caller passed it.
    if (!m_privateStatsAvailable)
        return false;
    out = m_privateStats;
    return true;
}

void CRfidGlobalData::PrepareStores(uint16_t antennaCount)
{
    m_prefilters.Prepare(antennaCount);
    m_singulation.Prepare(antennaCount);
}

PrefilterLimits CRfidGlobalData::PrefilterLimitsNow() const
{
    return {limits.numAntennas, limits.maxNumPreFilters, limits.stateAwareSingulationSupported};
}

RFID_STATUS CRfidGlobalData::AddPrefilter(uint16_t antenna, const PRE_FILTER &filter, uint32_t *index)
{
    return m_prefilters.AddPrefilter(PrefilterLimitsNow(), antenna, filter, index);
}

RFID_STATUS CRfidGlobalData::DeletePreFilter(uint16_t antenna, uint32_t index)
{
    return m_prefilters.DeletePreFilter(PrefilterLimitsNow(), antenna, index);
}

RFID_STATUS CRfidGlobalData::GetPreFilter(uint16_t antenna, uint32_t index, const PRE_FILTER **filter) const
{
    return m_prefilters.GetPreFilter(PrefilterLimitsNow(), antenna, index, filter);
}

RFID_STATUS CRfidGlobalData::GetNumPreFilter(uint16_t antenna, uint32_t *count) const
{
    return m_prefilters.GetNumPreFilter(PrefilterLimitsNow(), antenna, count);
}

RFID_STATUS CRfidGlobalData::SetSingulationControl(uint16_t antenna, const SINGULATION_CONTROL &control)
{
    // The antenna is checked against the entries PrepareStores created, not against
    // limits.numAntennas.
    return m_singulation.SetSingulationControl(limits.stateAwareSingulationSupported, antenna, control);
}

RFID_STATUS CRfidGlobalData::GetSingulationControl(uint16_t antenna, SINGULATION_CONTROL *control) const
{
    return m_singulation.GetSingulationControl(antenna, control);
}

RFID_STATUS CRfidGlobalData::AddOperationToAccessSequence(const ACCESS_SEQUENCE_OPERATION &operation,
                                                          uint32_t *index)
{
    return m_accessSequence.AddOperationToAccessSequence(limits.maxNumOperationsInAccessSequence, operation,
                                                         index);
}

RFID_STATUS CRfidGlobalData::DeleteOperationFromAccessSequence(uint32_t index)
{
    return m_accessSequence.DeleteOperationFromAccessSequence(index);
}

} // namespace rfidlink::events
