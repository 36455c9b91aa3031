// CPrefilterStore: the prefilters of each antenna of one reader.
//
// The application adds prefilters per antenna (0 = every antenna) and deletes
// them by the index it got; the ROSpec construction walks each antenna's
// prefilters in index order when an operation starts. Each stored prefilter
// is a private copy of the caller's record and of its pattern. All
// prefilters of one antenna share one filter action.
//
// The store has no lock of its own: every call runs under the reader lock,
// the ROSpec construction included.
#pragma once

#include "events/event_log.h"
#include "events/index_counter.h"

#include <rfidlink/filters.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace rfidlink::events {

// What the reader's capabilities allow for prefilters.
struct PrefilterLimits {
    uint16_t antennaCount = 0;
    uint16_t maxNumPreFilters = 0; // per antenna
    bool stateAwareSingulationSupported = false;
};

class CPrefilterStore {
public:
    CPrefilterStore(ErrorManager *errors, IndexCounter &counter) : m_log(errors), m_counter(counter) {}

    // Makes one empty list per antenna when there are none yet; a store that
    // exists keeps its prefilters (a reconnect), growing or shrinking to the
    // new antenna count.
    void Prepare(uint16_t antennaCount);
    bool IsPrepared() const { return m_prepared; }
    // Deletes every prefilter and the lists themselves.
    void Release();

    // Adds a copy of `filter` to one antenna (1 to count) or every antenna (0)
    // under one new index, written to `index`: RFID_API_SUCCESS,
    // RFID_API_PARAM_OUT_OF_RANGE, RFID_API_PARAM_ERROR,
    // RFID_API_FILTER_LIMIT_REACHED, RFID_API_NO_FILTER_CRITERIA before Prepare.
    RFID_STATUS AddPrefilter(const PrefilterLimits &limits, uint16_t antenna, const PRE_FILTER &filter,
                             uint32_t *index);
    // Stores one copy under `index` on one antenna (1 to count).
    RFID_STATUS InsertPrefilter(uint16_t antenna, uint32_t index, const PRE_FILTER &filter);
    // Deletes prefilter `index` (0 = all) of one antenna or of every antenna (0).
    RFID_STATUS DeletePreFilter(const PrefilterLimits &limits, uint16_t antenna, uint32_t index);
    // The store's own copy, valid until that prefilter is deleted.
    RFID_STATUS GetPreFilter(const PrefilterLimits &limits, uint16_t antenna, uint32_t index,
                             const PRE_FILTER **filter) const;
    RFID_STATUS GetNumPreFilter(const PrefilterLimits &limits, uint16_t antenna, uint32_t *count) const;

    // For the ROSpec construction: an antenna's prefilters in index order, and
    // the filter action they share (0 while none was set).
    void ForEachPrefilter(uint16_t antenna,
                          const std::function<void(uint32_t, const PRE_FILTER &)> &visit) const;
    bool HasPrefilters(uint16_t antenna) const;
    uint32_t AntennaFilterAction(uint16_t antenna) const;

private:
    struct Stored {
        PRE_FILTER record;
        std::vector<uint8_t> pattern; // record.pTagPattern points here
    };
    using List = std::map<uint32_t, Stored>;

    // Antennas the store really holds, whatever the capabilities say.
    uint16_t Count(const PrefilterLimits &limits) const;
    List *ListOf(uint16_t antenna);
    const List *ListOf(uint16_t antenna) const;
    bool IndexInUse(uint32_t index) const;
    uint32_t NextFreeIndex();
    // Deletes `index` (0 = all) on one antenna: whether anything was deleted.
    bool DeleteOn(uint16_t antenna, uint32_t index);

    EventLog m_log;
    IndexCounter &m_counter;
    bool m_prepared = false;
    std::vector<List> m_lists;                   // antenna N at N - 1
    std::vector<uint32_t> m_antennaFilterAction; // the same
};

} // namespace rfidlink::events
