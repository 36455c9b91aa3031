// CSingulationStore: setting and reading per-antenna singulation controls.
#include "events/singulation_store.h"

namespace rfidlink::events {

// Keeps one singulation control per antenna, antenna N at index N - 1, and marks whether the
// application or the reader supplied it. Prepare sizes both vectors and has to run before the
// other calls can reach an antenna; a later write from either source replaces the whole entry. The
// reader's state-aware flags live in their own vector, so setting a control leaves them alone.
void CSingulationStore::Prepare(uint16_t antennaCount)
{
    // Going from 4 antennas to 2 drops the entries of 3 and 4; growing back to 4 gives those two
    // default entries.
    m_entries.resize(antennaCount);
    m_readerStateAware.resize(antennaCount, 0);
    m_prepared = true;
}

void CSingulationStore::Release()
{
    m_entries.clear();
    m_readerStateAware.clear();
    m_prepared = false;
}

RFID_STATUS CSingulationStore::SetSingulationControl(bool stateAwareSupported, uint16_t antenna,
                                                     const SINGULATION_CONTROL &control)
{
    if (control.stateAware && !stateAwareSupported)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::SetSingulationControl",
                            "STATE_AWARE filterAction not supported by Reader");
    if (antenna > m_entries.size())
        return EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::SetSingulationControl",
                            "AntennaID:%d out of range [0-%d]", antenna, static_cast<int>(m_entries.size()));
    // With 4 entries, antenna 0 yields indexes 0 to 3, and antenna 3 yields first 2 and last 3, so
    // just index 2.
    const std::size_t first = antenna == 0 ? 0 : antenna - 1u;
    const std::size_t last = antenna == 0 ? m_entries.size() : antenna;
    for (std::size_t i = first; i < last; ++i)
        m_entries[i] = SingulationEntry{false, control};
    return RFID_API_SUCCESS;
}

RFID_STATUS CSingulationStore::GetSingulationControl(uint16_t antenna, SINGULATION_CONTROL *control) const
{
    // Entry refuses 0, so unlike the setter this call does not take 0 for all antennas.
    const SingulationEntry *entry = Entry(antenna);
    if (entry == nullptr)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_OUT_OF_RANGE, "CRfidGlobalData::GetSingulationControl",
                            "AntennaID:%d is out of range [1-%d]", antenna,
                            static_cast<int>(m_entries.size()));
    if (control == nullptr)
        return EVENTS_ERROR(m_log, RFID_API_PARAM_ERROR, "CRfidGlobalData::GetSingulationControl",
                            "pSingulationControl is NULL");
    *control = entry->control;
    return RFID_API_SUCCESS;
}

void CSingulationStore::SetReaderValues(uint16_t antenna, const SINGULATION_CONTROL &control)
{
    if (antenna >= 1 && antenna <= m_entries.size())
        m_entries[antenna - 1] = SingulationEntry{true, control};
}

const SingulationEntry *CSingulationStore::Entry(uint16_t antenna) const
{
    // The pointer leads into the vector, so a Prepare that resizes it or a Release can leave it
    // dangling.
    return antenna >= 1 && antenna <= m_entries.size() ? &m_entries[antenna - 1] : nullptr;
}

void CSingulationStore::SetReaderStateAware(uint16_t antenna, bool stateAware)
{
    if (antenna >= 1 && antenna <= m_readerStateAware.size())
        m_readerStateAware[antenna - 1] = stateAware ? 1 : 0;
}

bool CSingulationStore::ReaderStateAware(uint16_t antenna) const
{
    // False also covers an antenna with no flag set yet or outside the vector.
    return antenna >= 1 && antenna <= m_readerStateAware.size() && m_readerStateAware[antenna - 1] != 0;
}

} // namespace rfidlink::events
