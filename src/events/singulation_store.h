// CSingulationStore: the singulation control of each antenna of one reader.
//
// Each antenna's entry holds a SINGULATION_CONTROL and whether it is what
// was read from the reader (readerValues) or what the application set; the
// ROSpec construction sends an antenna's control only once the application
// set it. Beside it, one byte per antenna holds the state-aware flag of the
// antenna's inventory command as read from the reader.
//
// The store has no lock of its own: every call runs under the reader lock.
#pragma once

#include "events/event_log.h"

#include <rfidlink/access.h>

#include <cstdint>
#include <vector>

namespace rfidlink::events {

struct SingulationEntry {
    bool readerValues = false;
    SINGULATION_CONTROL control{};
};

class CSingulationStore {
public:
    explicit CSingulationStore(ErrorManager *errors) : m_log(errors) {}

    // Creates one entry per antenna when there are none; existing entries are
    // kept (a reconnect), the list growing or shrinking to the new count.
    void Prepare(uint16_t antennaCount);
    bool IsPrepared() const { return m_prepared; }
    void Release();
    uint16_t AntennaCount() const { return static_cast<uint16_t>(m_entries.size()); }

    // The application's control for one antenna or every antenna (0):
    // RFID_API_SUCCESS, RFID_API_PARAM_ERROR (state-aware on a reader without
    // it), RFID_API_PARAM_OUT_OF_RANGE for an antenna the store does not hold.
    RFID_STATUS SetSingulationControl(bool stateAwareSupported, uint16_t antenna,
                                      const SINGULATION_CONTROL &control);
    RFID_STATUS GetSingulationControl(uint16_t antenna, SINGULATION_CONTROL *control) const;

    // What the reader reported for an antenna (readerValues set).
    void SetReaderValues(uint16_t antenna, const SINGULATION_CONTROL &control);
    // The antenna's entry, or NULL for an antenna the store does not hold.
    const SingulationEntry *Entry(uint16_t antenna) const;
    void SetReaderStateAware(uint16_t antenna, bool stateAware);
    bool ReaderStateAware(uint16_t antenna) const;

private:
    EventLog m_log;
    bool m_prepared = false;
    std::vector<SingulationEntry> m_entries; // antenna N at N - 1
    std::vector<uint8_t> m_readerStateAware; // the same
};

} // namespace rfidlink::events
