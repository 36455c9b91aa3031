// CAccessSequenceStore: the access sequence of one reader, the tag access
// operations the application assembles and then runs as one AccessSpec.
//
// Each entry is an index from the reader's index counter and a private copy
// of the operation: its code, its parameter record and, for the writes and
// the block permalock, the data or mask the record points at; changing or
// freeing the caller's buffers afterwards changes nothing here.
//
// The application edits the sequence under the reader lock while the LLRP
// processing thread may read it (to interpret results of a running
// sequence) without that lock, so m_lock guards the list; visitors run
// under it and must not call back into the store.
#pragma once

#include "events/event_log.h"
#include "events/index_counter.h"

#include <rfidlink/access.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>

namespace rfidlink::events {

class CAccessSequenceStore {
public:
    CAccessSequenceStore(ErrorManager *errors, IndexCounter &counter);
    ~CAccessSequenceStore();
    CAccessSequenceStore(const CAccessSequenceStore &) = delete;
    CAccessSequenceStore &operator=(const CAccessSequenceStore &) = delete;

    // Appends a copy with a new index (written to `index`): RFID_API_SUCCESS,
    // RFID_API_SEQUENCE_LIMIT_REACHED when `maxOperations` are held, or
    // RFID_API_PARAM_ERROR when the operation cannot be copied.
    RFID_STATUS AddOperationToAccessSequence(uint16_t maxOperations,
                                             const ACCESS_SEQUENCE_OPERATION &operation, uint32_t *index);
    // Deletes the entry with `index`, or every entry (0): RFID_API_SUCCESS or
    // RFID_API_PARAM_ERROR for an unknown index.
    RFID_STATUS DeleteOperationFromAccessSequence(uint32_t index);

    std::size_t Count() const;
    // Every entry in insertion order; the operation points at the store's copy.
    void
    ForEachOperation(const std::function<void(uint32_t, const ACCESS_SEQUENCE_OPERATION &)> &visit) const;
    // The first entry with `index`; false when there is none.
    bool VisitOperation(uint32_t index,
                        const std::function<void(const ACCESS_SEQUENCE_OPERATION &)> &visit) const;

    // Bytes of the parameter record of `code`, 0 for a code without one.
    static std::size_t ParameterSize(ACCESS_OPERATION_CODE code);

private:
    struct Stored;

    EventLog m_log;
    IndexCounter &m_counter;
    mutable std::mutex m_lock; // guards m_entries
    std::list<Stored> m_entries;
};

} // namespace rfidlink::events
