// CGenericReader: one access operation on one tag (waits for the result)
// or on every matching tag (returns at once), and the editing of access
// sequences that need a capability.
#include "core/generic_reader.h"

#include "platform/event_object.h"

#include <rfidlink/status.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace rfidlink::core {

namespace {

using llrp::ReportMode;

// Tag IDs up to this length also select the tag in the ROSpec; the access
// filter alone singles out a longer one.
constexpr uint32_t kMaxPrefilteredTagId = 29;
// The PC word's length field counts at most 31 words of EPC.
constexpr uint32_t kMaxTagIdBytes = 62;

// Indexed directly by the read's memoryBank value, so the order must follow the bank numbers. The
// one use compares the value with the array's size first: bank 2 traces as "TID", while bank 4
// would lie past the end and traces as "Unknown".
constexpr const char *kBankNames[] = {"RSVD", "EPC", "TID", "USR"};

// Codes whose single-tag result fills the caller's record.
bool FillsResultTag(ACCESS_OPERATION_CODE code)
{
    // Codes that fall to the default, such as ACCESS_OPERATION_WRITE, get no result record: the
    // caller's TAG_DATA is then never put into the records.
    switch (code) {
    case ACCESS_OPERATION_READ:
    case ACCESS_OPERATION_BLOCK_PERMALOCK:
    case ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK:
    case ACCESS_OPERATION_FUJITSU_BURST_WRITE:
    case ACCESS_OPERATION_FUJITSU_BURST_ERASE:
    case ACCESS_OPERATION_IMPINJ_QT_WRITE:
    case ACCESS_OPERATION_IMPINJ_QT_READ:
    case ACCESS_OPERATION_NXP_CHANGE_CONFIG:
        return true;
    default:
        return false;
    }
}

// The filter that singles out one tag: its PC length field and its whole EPC.
struct SingleTagFilter {
    // tagPattern points into these two vectors and filter points at tagPattern, so an object must
    // stay where it was built: a copy or move would leave its pointers aimed at the old one. It
    // must also outlive every use of filter.
    std::vector<uint8_t> pattern;
    std::vector<uint8_t> mask;
    TAG_PATTERN tagPattern{};
    ACCESS_FILTER filter{};

    SingleTagFilter(const uint8_t *tagId, uint32_t length)
    {
        // Sized once and filled in place (GCC 12 misreads an insert after
        // a two-byte start as a write past it).
        pattern.assign(std::size_t{length} + 2, 0);
        // The PC word's top five bits count the EPC's 16-bit words, so the count is shifted up by
        // three: 12 bytes are 6 words, giving 0x30. The longest ID allowed, 62 bytes, gives 31 * 8
        // = 0xF8; 64 bytes would wrap to 0.
        pattern[0] = static_cast<uint8_t>((length / 2) * 8);
        std::copy_n(tagId, length, pattern.begin() + 2);
        mask.assign(std::size_t{length} + 2, 0xFF);
        // Only the five length bits of the PC word are compared; its other eleven bits may differ
        // from tag to tag. Comparing the length keeps a longer EPC that merely begins with the
        // same bytes from matching.
        mask[0] = 0xF8;
        mask[1] = 0x00;
        // Pattern and mask cover the PC word plus the ID, counted in bits: 12 bytes give (12 + 2)
        // * 8 = 112. The match starts at bit 16 of the EPC bank, past the CRC word that comes
        // first there.
        const auto bits = static_cast<uint16_t>((length + 2) * 8);
        tagPattern = {MEMORY_BANK_EPC, 16, pattern.data(), bits, mask.data(), bits};
        filter.lpTagPatternA = &tagPattern;
        filter.matchPattern = A_AND_B;
    }
};

} // namespace

// The steps are checks, then session state, then the start on the reader. With a tag ID the call
// blocks for the result and cleans up itself; without one it returns once the operation has
// started, leaving the records and currentOperation in place.
RFID_STATUS CGenericReader::C1G2AccessOperation(ACCESS_OPERATION_CODE operationCode, const uint8_t *tagId,
                                                uint32_t tagIdLength, const void *params,
                                                AccessFilterRef accessFilter, AntennaInfoRef antennaInfo,
                                                TAG_DATA *resultTag)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::C1G2AccessOperation");
    llrp::LlrpReaderData &op = m_sessionData;
    auto refuse = [&](RFID_STATUS status, const char *message) {
        m_errors.SetError(status, site, "%s", message);
        return status;
    };

    RFID_STATUS status = CanOperationStart();
    if (status == RFID_API_SUCCESS)
        status = ValidateTriggerSettings(antennaInfo, nullptr, static_cast<uint32_t>(Operation::None));
    if (status != RFID_API_SUCCESS)
        return status;
    // A null pointer or a zero length alone is enough to turn the call into a multiple-tag
    // operation.
    const bool singleTag = tagId != nullptr && tagIdLength != 0;
    if (singleTag && tagIdLength > kMaxTagIdBytes) {
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "Tag ID of %u bytes: at most %u bytes are taken",
                          tagIdLength, kMaxTagIdBytes);
        return RFID_API_PARAM_OUT_OF_RANGE;
    }

    op.accessSuccessCount = 0;
    op.accessFailureCount = 0;
    if (const char *missing = MissingAccessCapability(operationCode, false))
        return refuse(RFID_API_FEATURE_NOT_SUPPORTED, missing);
    if (operationCode == ACCESS_OPERATION_NXP_READ_PROTECT ||
        operationCode == ACCESS_OPERATION_NXP_RESET_READ_PROTECT)
        if (status = EnableNXPQuietCommands(); status != RFID_API_SUCCESS)
            return status;

    // A late end of the operation before must not be taken for this one's.
    op.ForgetROSpec();
    llrp::AccessOperationRecords records;
    records.operationCode = operationCode;
    // params is untyped, so the operation code alone decides which structure it is read as. Other
    // codes, or null params, leave these records at their defaults; the reader's command takes its
    // parameters from `operation` below.
    if (params) {
        if (operationCode == ACCESS_OPERATION_READ)
            records.read = *static_cast<const READ_ACCESS_PARAMS *>(params);
        if (operationCode == ACCESS_OPERATION_WRITE || operationCode == ACCESS_OPERATION_BLOCK_WRITE)
            records.write = *static_cast<const WRITE_ACCESS_PARAMS *>(params);
        if (operationCode == ACCESS_OPERATION_BLOCK_PERMALOCK)
            records.permalock = *static_cast<const BLOCK_PERMALOCK_ACCESS_PARAMS *>(params);
    }
    // The copied structures carry pointers to the caller's buffers. A multiple-tag call returns
    // while the records are still set, so the pointers are dropped here.
    records.write.pWriteData = nullptr;
    records.permalock.pMask = nullptr;
    if (singleTag && FillsResultTag(operationCode))
        records.resultTag = resultTag;
    if (operationCode == ACCESS_OPERATION_READ) {
        const uint32_t bank = records.read.memoryBank;
        if (bank < std::size(kBankNames)) {
            RFIDLINK_TRACE_INFO(m_errors, "CGenericReader::C1G2AccessOperation",
                                "Read Access for MemoryBank: %s", kBankNames[bank]);
        } else {
            RFIDLINK_TRACE_INFO(m_errors, "CGenericReader::C1G2AccessOperation",
                                "Read Access for MemoryBank: Unknown");
            RFIDLINK_TRACE_WARNING(m_errors, "CGenericReader::C1G2AccessOperation",
                                   "Read Access for MemoryBank: Unknown");
        }
    }
    op.m_CurrentAccessOpInfo.opIndex = static_cast<uint8_t>(operationCode);
    op.m_CurrentAccessOpInfo.SetRecords(records);

    const ACCESS_SEQUENCE_OPERATION operation{operationCode, const_cast<void *>(params)};
    // Declared outside the branch because `filter` may point into it until StartAccessOnReader has
    // returned.
    std::optional<SingleTagFilter> singleFilter;
    const ACCESS_FILTER *filter = accessFilter;
    if (singleTag) {
        op.reportMode = static_cast<uint32_t>(ReportMode::SingleTagAccess);
        // The single-tag filter replaces the caller's accessFilter, which counts only when no tag
        // ID is given.
        singleFilter.emplace(tagId, tagIdLength);
        filter = &singleFilter->filter;
        RFIDLINK_TRACE_INFO(m_errors, "CGenericReader::C1G2AccessOperation", "Single Tag operation");
    } else {
        op.reportMode = static_cast<uint32_t>(ReportMode::MultipleTagAccess);
        RFIDLINK_TRACE_INFO(m_errors, "CGenericReader::C1G2AccessOperation", "Multiple Tags operation");
    }

    // One attempt, one tag per report, started at once.
    TRIGGER_INFO trigger{};
    trigger.startTrigger.type = START_TRIGGER_TYPE_IMMEDIATE;
    trigger.stopTrigger.type = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
    trigger.stopTrigger.n = 1;
    trigger.stopTrigger.timeoutMilliseconds = 0;
    trigger.tagsPerReport = 1;

    op.stopRequested = false;
    op.stoppedOperation = static_cast<uint32_t>(Operation::None);
    op.currentOperation = static_cast<uint32_t>(Operation::Access);
    // Preset before the start, so the result reads as "tag not found" until something overwrites
    // it.
    op.m_CurrentAccessOpInfo.resultCode = RFID_API_TAG_NOT_FOUND;
    // Reset before the start: a signal left from an earlier operation must not end this wait, and
    // a reset after the start could wipe out this operation's own signal.
    if (auto event = op.m_CurrentAccessOpInfo.singleAccessOpEvent.load())
        event->Reset();

    // A 12-byte ID is passed both here and in the filter; a 30-byte one goes as null and 0,
    // leaving the selection to the filter.
    status = StartAccessOnReader(
        operation, singleTag && tagIdLength <= kMaxPrefilteredTagId ? tagId : nullptr,
        singleTag && tagIdLength <= kMaxPrefilteredTagId ? tagIdLength : 0, filter, antennaInfo, trigger);
    if (status != RFID_API_SUCCESS) {
        EndAccessOperation();
        return status;
    }
    if (!singleTag)
        return RFID_API_SUCCESS;

    status = m_session->waitForAccessResult();
    RFIDLINK_TRACE_INFO(m_errors, "CGenericReader::C1G2AccessOperation", "API return status: %d", status);
    // The specs go before the records are cleared, and the status returned stays that of the wait,
    // whatever the deletion gives.
    m_session->deleteAllSpecs();
    EndAccessOperation();
    return status;
}

// Each step runs only if the one before succeeded, and the first failure is returned. The
// AccessSpec needs the ROSpec's ID, and is enabled before the ROSpec starts so that the first tags
// seen already meet it.
RFID_STATUS CGenericReader::StartAccessOnReader(const ACCESS_SEQUENCE_OPERATION &operation,
                                                const uint8_t *tagId, uint32_t tagIdLength,
                                                const ACCESS_FILTER *filter, AntennaInfoRef antennaInfo,
                                                TRIGGER_INFO &trigger)
{
    llrp::LlrpReaderData &op = m_sessionData;
    m_session->deleteAllSpecs();
    uint32_t roSpecId = llrp::kNoROSpec;
    RFID_STATUS status = m_session->addROSpec(roSpecId, antennaInfo, &trigger, tagId, tagIdLength,
                                              static_cast<uint32_t>(Operation::None));
    // Stored before the status is checked, so a failed add replaces the previous operation's ID
    // too.
    op.roSpecId = roSpecId;
    if (status != RFID_API_SUCCESS)
        return status;
    uint32_t accessSpecId = 0;
    status = m_session->addAccessSpec(roSpecId, &operation, filter, accessSpecId);
    op.accessSpecId = accessSpecId;
    if (status == RFID_API_SUCCESS)
        status = m_session->enableAccessSpec(accessSpecId);
    if (status == RFID_API_SUCCESS)
        status = m_session->enableROSpec(roSpecId);
    if (status == RFID_API_SUCCESS)
        status = m_session->startROSpec(roSpecId);
    return status;
}

// Runs after a failed start and after a single-tag wait, before the caller gets its TAG_DATA back.
void CGenericReader::EndAccessOperation()
{
    llrp::LlrpReaderData &op = m_sessionData;
    // Clearing the records takes the result record back from the processing thread.
    op.m_CurrentAccessOpInfo.SetRecords(llrp::AccessOperationRecords{});
    op.m_CurrentAccessOpInfo.opIndex = kNoAccessOperation;
    op.accessSpecId = kNoAccessOperation;
    op.currentOperation = static_cast<uint32_t>(Operation::None);
}

RFID_STATUS CGenericReader::AddOperationToAccessSequence(const ACCESS_SEQUENCE_OPERATION *operation,
                                                         uint32_t *index)
{
    const log::CallSite site = RFIDLINK_SITE("CGenericReader::AddOperationToAccessSequence");
    if (!m_accessSequenceInitialized) {
        m_errors.SetError(RFID_API_SEQUENCE_NOT_INITIALIZED, site);
        return RFID_API_SEQUENCE_NOT_INITIALIZED;
    }
    if (operation == nullptr || index == nullptr)
        return RFID_API_PARAM_ERROR;
    // The capability check below compares codes by value, so it depends on the enumeration's
    // order: a code numbered above ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD skips it.
    const ACCESS_OPERATION_CODE code = operation->operationCode;
    if (code == ACCESS_OPERATION_NONE) {
        m_errors.SetError(RFID_API_PARAM_ERROR, site,
                          "ACCESS_OPERATION_NONE is not a valid opCode for AccessSequence");
        return RFID_API_PARAM_ERROR;
    }
    // The Impinj and NXP change-config commands go in unchecked; the reader refuses them if it must.
    if (code <= ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD)
        if (const char *missing = MissingAccessCapability(code, true)) {
            m_errors.SetError(RFID_API_FEATURE_NOT_SUPPORTED, site, "%s", missing);
            return RFID_API_FEATURE_NOT_SUPPORTED;
        }
    // The quiet commands are enabled when the operation is added, and a failure there keeps it out
    // of the sequence.
    if (code == ACCESS_OPERATION_NXP_READ_PROTECT || code == ACCESS_OPERATION_NXP_RESET_READ_PROTECT)
        if (RFID_STATUS status = EnableNXPQuietCommands(); status != RFID_API_SUCCESS)
            return status;
    return m_data.AddOperationToAccessSequence(*operation, index);
}

} // namespace rfidlink::core
