// CGenericReader: the operations that pass through to the per-reader
// stores (tag storage settings, tag records, event data, prefilters,
// singulation controls, the access sequence) after the reader's own checks.
#include "core/generic_reader.h"

#include <rfidlink/status.h>

namespace rfidlink::core {

// Requests here get only the checks the reader object can make itself, mostly null pointers, the
// antenna number and whether an access sequence exists, and then go to the event manager, the tag
// memory manager or m_data. A request refused by such a check reaches no store, and some refusals
// also leave a record in m_errors. Where the store returns a status of its own, it is usually
// handed back unchanged.
RFID_STATUS CGenericReader::GetTagStorageSettings(TAG_STORAGE_SETTINGS *settings)
{
    if (settings == nullptr) {
        m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::GetTagStorageSettings"));
        return RFID_API_PARAM_ERROR;
    }
    m_data.EventManager()->GetTagStorageSettings(*settings);
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::AllocateTag(TAG_DATA **out)
{
    // Refused before anything is allocated, so no record is created that the caller has no pointer
    // to.
    if (out == nullptr)
        return RFID_API_PARAM_ERROR;
    *out = m_data.TagMemoryManager()->AllocateTagMemory();
    if (*out == nullptr) {
        m_errors.SetError(RFID_API_CANNOT_ALLOC_MEM, RFIDLINK_SITE("CGenericReader::AllocateTag"),
                          "Memory allocation failed");
        return RFID_API_CANNOT_ALLOC_MEM;
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::DeallocateTag(TAG_DATA *tag)
{
    // The null test comes first and short-circuits, so FreeTagMemory sees only non-null pointers.
    // A negative result from it is reported with the same status as null.
    if (tag == nullptr || m_data.TagMemoryManager()->FreeTagMemory(tag) < 0) {
        m_errors.SetError(RFID_API_PARAM_ERROR, RFIDLINK_SITE("CGenericReader::DeallocateTag"));
        return RFID_API_PARAM_ERROR;
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::GetEventData(RFID_EVENT_TYPE type, void *record)
{
    return m_data.EventManager()->GetEventData(type, record);
}

RFID_STATUS CGenericReader::GetReadTags(uint32_t wanted, TAG_DATA **tags, uint32_t *count)
{
    return m_data.EventManager()->GetReadTags(wanted, tags, count);
}

RFID_STATUS CGenericReader::DeallocateTags(TAG_DATA *const *tags, uint32_t count)
{
    return m_data.EventManager()->DeallocateTags(tags, count);
}

RFID_STATUS CGenericReader::AddPreFilter(uint16_t antenna, PRE_FILTER *filter, uint32_t *index)
{
    if (filter == nullptr)
        return RFID_API_PARAM_ERROR;
    // Callers written for version 0 do not know the newer truncate field;
    // it is cleared in the stored copy, the caller's record stays as it is.
    PRE_FILTER stored = *filter;
    if (m_data.Version() == 0)
        stored.truncate = 0;
    return m_data.AddPrefilter(antenna, stored, index);
}

RFID_STATUS CGenericReader::DeletePreFilter(uint16_t antenna, uint32_t index)
{
    return m_data.DeletePreFilter(antenna, index);
}

RFID_STATUS CGenericReader::GetPreFilter(uint16_t antenna, uint32_t index, PRE_FILTER *out)
{
    if (out == nullptr)
        return RFID_API_PARAM_ERROR;
    // The store hands out a pointer to its own entry. The assignment below gives the caller a
    // separate struct, and on a failed lookup the caller's record is left as it was.
    const PRE_FILTER *stored = nullptr;
    const RFID_STATUS status = m_data.GetPreFilter(antenna, index, &stored);
    if (status == RFID_API_SUCCESS && stored != nullptr)
        *out = *stored;
    return status;
}

RFID_STATUS CGenericReader::GetNumPreFilter(uint16_t antenna, uint32_t *count)
{
    return m_data.GetNumPreFilter(antenna, count);
}

RFID_STATUS CGenericReader::GetSingulationControl(uint16_t antenna, SINGULATION_CONTROL *out)
{
    // SetSingulationControl lets antenna 0 through without asking IsValidAntenna; reading has no
    // such exception.
    if (!IsValidAntenna(antenna))
        return RFID_API_PARAM_OUT_OF_RANGE;
    return m_data.GetSingulationControl(antenna, out);
}

RFID_STATUS CGenericReader::DeleteOperationFromAccessSequence(uint32_t index)
{
    // PerformOperation tests this same flag before it starts a sequence. The index is not looked
    // at until the flag is set.
    if (!m_accessSequenceInitialized) {
        m_errors.SetError(RFID_API_SEQUENCE_NOT_INITIALIZED,
                          RFIDLINK_SITE("CGenericReader::DeleteOperationFromAccessSequence"));
        return RFID_API_SEQUENCE_NOT_INITIALIZED;
    }
    return m_data.DeleteOperationFromAccessSequence(index);
}

} // namespace rfidlink::core
