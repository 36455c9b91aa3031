// CGenericReader: starting an operation that runs as a ROSpec on the reader
// (inventory, tag locating, NXP EAS scan, portal directionality, access
// sequence), and purging the tags the reader and the library hold.
#include "core/generic_reader.h"

#include "events/event_manager.h"

#include <rfidlink/status.h>

namespace rfidlink::core {

namespace {

using llrp::ReportMode;

// Starting an operation runs in a fixed order: check that it may start, apply the RSSI filter or
// portal settings, delete old specs, then add, enable and, if no trigger does it, start a new
// ROSpec. PerformOperation handles the checks and the undoing, and StartOnReader the steps that
// create and run the specs. Both write the operation type, report mode and spec ids into the
// shared m_sessionData, which is set back to None for operation and mode when StartOnReader fails.
// Purging is separate and covers both the reader and the library's queue.
constexpr uint32_t Type(Operation operation)
{
    return static_cast<uint32_t>(operation);
}
constexpr uint32_t Mode(ReportMode mode)
{
    return static_cast<uint32_t>(mode);
}

// A filtered inventory reads each matching tag's PC word (EPC bank, byte
// offset 2), so that every report of the AccessSpec carries the tag.
READ_ACCESS_PARAMS PcWordRead()
{
    READ_ACCESS_PARAMS read{};
    read.memoryBank = MEMORY_BANK_EPC;
    // In the Gen2 EPC bank bytes 0 and 1 hold the CRC, bytes 2 and 3 the PC word, and the EPC
    // starts at byte 4. Offset 2 with count 2 therefore reads exactly the PC word.
    read.byteOffset = 2;
    read.byteCount = 2;
    read.accessPassword = 0;
    return read;
}

} // namespace

RFID_STATUS CGenericReader::PerformOperation(uint32_t type, const uint8_t *tagId, uint32_t tagIdLength,
                                             PostFilterRef postFilter, AccessFilterRef accessFilter,
                                             AntennaInfoRef antennaInfo, TriggerInfoRef triggerInfo,
                                             PortalParamsRef portalParams)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::PerformOperation");
    llrp::LlrpReaderData &op = m_sessionData;
    const bool accessSequence = type == Type(Operation::Access);

    RFID_STATUS status = CanOperationStart();
    if (status == RFID_API_SUCCESS)
        status = ValidateTriggerSettings(antennaInfo, triggerInfo, type);
    if (accessSequence) {
        // The sequence's own state is the answer, even while another operation runs.
        if (!m_accessSequenceInitialized)
            status = RFID_API_SEQUENCE_NOT_INITIALIZED;
        else if (m_data.AccessSequence().Count() == 0)
            status = RFID_API_SEQUENCE_EMPTY;
        if (status == RFID_API_SEQUENCE_NOT_INITIALIZED || status == RFID_API_SEQUENCE_EMPTY)
            m_errors.SetError(status, site);
    }
    if (status != RFID_API_SUCCESS)
        return status;

    // A late end of the operation before must not end this one, nor undo its filter or ports.
    op.ForgetROSpec();
    const ACCESS_FILTER *filter = postFilter ? postFilter : accessFilter;
    const RSSI_RANGE_FILTER *rssiFilter =
        filter && m_data.Version() >= 1 ? filter->lpRSSIRangeFilter : nullptr;
    if (rssiFilter)
        if (status = m_session->setRSSIFilter(*rssiFilter); status != RFID_API_SUCCESS)
            return status;
    if (portalParams)
        if (status = m_session->applyPortalDirectionality(*portalParams); status != RFID_API_SUCCESS)
            return status;
    if (rssiFilter)
        if (status = ValidateRSSIFilter(rssiFilter); status != RFID_API_SUCCESS)
            return status;

    if (accessSequence) {
        op.currentOperation = type;
        op.reportMode = Mode(ReportMode::AccessSequence);
        m_sessionData.accessSuccessCount = 0;
        m_sessionData.accessFailureCount = 0;
        op.m_CurrentAccessOpInfo.opIndex = llrp::kNoAccessOperation;
        op.m_CurrentAccessOpInfo.seqIndex = llrp::kNoAccessOperation;
        op.m_CurrentAccessOpInfo.resultCode = 0;
    }

    // Whatever an earlier operation left on the reader goes first.
    m_session->deleteAllSpecs();

    status = StartOnReader(type, tagId, tagIdLength, postFilter, accessFilter, antennaInfo, triggerInfo);
    if (status == RFID_API_SUCCESS)
        return status;

    op.currentOperation = Type(Operation::None);
    op.reportMode = Mode(ReportMode::None);
    if (op.rssiFilterActive.load())
        m_session->removeRSSIFilter();
    else if (op.portalDirectionalityActive.load())
        m_session->setPortalDirectionality(false);
    return status;
}

RFID_STATUS CGenericReader::StartOnReader(uint32_t type, const uint8_t *tagId, uint32_t tagIdLength,
                                          PostFilterRef postFilter, AccessFilterRef accessFilter,
                                          AntennaInfoRef antennaInfo, TriggerInfoRef triggerInfo)
{
    llrp::LlrpReaderData &op = m_sessionData;
    uint32_t roSpecId = llrp::kNoROSpec;
    RFID_STATUS status = m_session->addROSpec(roSpecId, antennaInfo, triggerInfo, tagId, tagIdLength, type);
    op.roSpecId = roSpecId;
    if (status != RFID_API_SUCCESS)
        return status;

    const bool postFiltered = type == Type(Operation::Inventory) && postFilter && postFilter->lpTagPatternA;
    if (postFiltered) {
        op.reportMode = Mode(ReportMode::FilteredInventory);
        READ_ACCESS_PARAMS read = PcWordRead();
        const ACCESS_SEQUENCE_OPERATION pcWord{ACCESS_OPERATION_READ, &read};
        uint32_t accessSpecId = 0;
        status = m_session->addAccessSpec(roSpecId, &pcWord, postFilter, accessSpecId);
        if (status == RFID_API_SUCCESS)
            status = m_session->enableAccessSpec(accessSpecId);
        if (status != RFID_API_SUCCESS)
            return status;
    } else if (type == Type(Operation::Access)) {
        uint32_t accessSpecId = 0;
        status = m_session->addAccessSpec(roSpecId, nullptr, accessFilter, accessSpecId);
        m_sessionData.accessSpecId = accessSpecId;
        if (status == RFID_API_SUCCESS)
            status = m_session->enableAccessSpec(accessSpecId);
        if (status != RFID_API_SUCCESS)
            return status;
    } else if (type != Type(Operation::NxpEasScan)) {
        op.reportMode = Mode(ReportMode::Inventory);
    }

    if (status = m_session->enableROSpec(roSpecId); status != RFID_API_SUCCESS)
        return status;
    op.stopRequested = false;
    op.stoppedOperation = Type(Operation::None);
    op.currentOperation = type;

    // A ROSpec with its own start trigger is started by the reader.
    if (triggerInfo && triggerInfo->startTrigger.type != START_TRIGGER_TYPE_IMMEDIATE)
        return RFID_API_SUCCESS;
    return m_session->startROSpec(roSpecId);
}

RFID_STATUS CGenericReader::PurgeTags()
{
    const RFID_STATUS status = m_session->purgeTags();
    // The library's own queue is emptied whatever the reader answered.
    if (events::CEventManager *events = m_data.EventManager())
        events->PurgeTags();
    return status;
}

} // namespace rfidlink::core
