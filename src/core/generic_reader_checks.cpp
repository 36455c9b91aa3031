// CGenericReader: the operation state machine (which operation may start,
// how one is stopped), the access-sequence state, and the small checks the
// other operations share: antenna number, GPIO port number, handheld reader.
#include "core/generic_reader.h"

#include <rfidlink/status.h>

#include <array>
#include <string_view>

namespace rfidlink::core {

namespace {

struct OperationStatuses {
    RFID_STATUS running;    // another start while it runs
    RFID_STATUS notRunning; // a stop while it does not run
};

// Indexed by Operation; None never runs.
constexpr std::array<OperationStatuses, 6> kOperationStatuses{{
    {RFID_API_SUCCESS, RFID_API_SUCCESS},
    {RFID_API_INVENTORY_IN_PROGRESS, RFID_API_NO_INVENTORY_IN_PROGRESS},
    {RFID_API_ACCESS_IN_PROGRESS, RFID_API_NO_ACCESS_IN_PROGRESS},
    {RFID_API_LOCATING_IN_PROGRESS, RFID_API_NO_LOCATING_IN_PROGRESS},
    {RFID_API_EAS_SCAN_IN_PROGRESS, RFID_API_NO_EAS_SCAN_IN_PROGRESS},
    {RFID_API_PORTAL_DIRECTIONALITY_IN_PROGRESS, RFID_API_NO_PORTAL_DIRECTIONALITY_IN_PROGRESS},
}};

// With six table entries, types 1 to 5 pass; 0 (None) and anything from 6 up do not. Callers use
// this before indexing kOperationStatuses.
bool IsOperationType(uint32_t type)
{
    return type >= 1 && type < kOperationStatuses.size();
}

} // namespace

const std::vector<std::wstring> &HandheldModelCodes()
{
    // The handheld reader families. The model string is the reader's numeric
    // ModelName in decimal, so the families are known by its first four digits.
    static const std::vector<std::wstring> codes{L"3190", L"3390", L"9190", L"9200", L"8500"};
    return codes;
}

bool CGenericReader::IsHandheldReader() const
{
    const std::wstring_view model = m_caps.modelName;
    // A shorter model string cannot hold a full code. L"319015" is cut to L"3190" and matches,
    // while L"319" ends here.
    if (model.size() < 4)
        return false;
    for (const std::wstring &code : HandheldModelCodes())
        if (model.substr(0, 4) == code)
            return true;
    return false;
}

// This only tests the state and does not claim it: currentOperation is left as it was when the
// start is allowed.
RFID_STATUS CGenericReader::CanOperationStart()
{
    // The value is loaded once, so the range test and the table lookup below see the same
    // operation even if another thread changes it meanwhile.
    const uint32_t current = m_sessionData.currentOperation.load();
    if (current == static_cast<uint32_t>(Operation::None))
        return RFID_API_SUCCESS;
    // A current value of 2 gives RFID_API_ACCESS_IN_PROGRESS; one outside 1 to 5 has no table
    // entry and becomes RFID_API_UNKNOWN_ERROR.
    const RFID_STATUS status =
        IsOperationType(current) ? kOperationStatuses[current].running : RFID_API_UNKNOWN_ERROR;
    m_errors.SetError(status, RFIDLINK_SITE("CGenericReader::CanOperationStart"));
    return status;
}

RFID_STATUS CGenericReader::StopOperation(uint32_t type)
{
    llrp::LlrpReaderData &op = m_sessionData;
    if (type != op.currentOperation.load() && !op.triggeredStart.load() && IsOperationType(type)) {
        const RFID_STATUS status = kOperationStatuses[type].notRunning;
        m_errors.SetError(status, RFIDLINK_SITE("CGenericReader::StopOperation"));
        return status;
    }

    op.stopRequested = true;
    op.triggeredStart = false;
    op.stoppedOperation = op.currentOperation.load();
    m_session->disableTriggerGPIPorts();

    const uint32_t roSpecId = op.roSpecId.load();
    RFID_STATUS status = m_session->disableROSpec(roSpecId);
    if (status == RFID_API_SUCCESS) {
        status = m_session->deleteROSpec(roSpecId);
        // The reader's ROSpec end event normally clears the operation first;
        // the processing thread handles it on its own.
        if (status == RFID_API_SUCCESS &&
            op.currentOperation.load() != static_cast<uint32_t>(Operation::None))
            RFIDLINK_TRACE_WARNING(m_errors, "CGenericReader::StopOperation",
                                   "RoSpec-Stop Event not received from Reader");
    }

    if (op.rssiFilterActive.load())
        status = m_session->removeRSSIFilter();
    else if (op.portalDirectionalityActive.load())
        status = m_session->setPortalDirectionality(false);
    // Whichever of this and the reader's ROSpec end takes the operation out
    // first leaves the other nothing to do; the end handled later still
    // signals the stop for the operation recorded above.
    if (op.currentOperation.exchange(static_cast<uint32_t>(Operation::None)) ==
        static_cast<uint32_t>(Operation::None))
        op.stoppedOperation = static_cast<uint32_t>(Operation::None);
    return status;
}

bool CGenericReader::IsValidAntenna(uint16_t antenna)
{
    // With four antennas, 1 to 4 pass and 0 and 5 are refused; a count of 0 refuses every number.
    // The error is already recorded when false is returned.
    if (antenna >= 1 && antenna <= m_caps.numAntennas)
        return true;
    m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, RFIDLINK_SITE("CGenericReader::IsValidAntenna"),
                      "AntennaID: %d is out of range [1-%d]", antenna, m_caps.numAntennas);
    return false;
}

// The caller passes its own call site, so the recorded error names the GPIO operation and not this
// helper. Ports count from 1, and a reader with no ports of the kind refuses every number.
bool CGenericReader::IsValidPort(log::CallSite site, uint16_t port, uint16_t count, bool gpo)
{
    if (port >= 1 && port <= count)
        return true;
    // The GPO setter words its message with a blank after the colon, the others without.
    if (gpo)
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "port: %d is out of range [1-%d]", port, count);
    else
        m_errors.SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "port:%d is out of range [1-%d]", port, count);
    return false;
}

RFID_STATUS CGenericReader::SetGPOState(uint16_t port, BOOLEAN state)
{
    if (!IsValidPort(RFIDLINK_SITE("CGenericReader::SetGPOState"), port, m_caps.numGPOs, true))
        return RFID_API_PARAM_OUT_OF_RANGE;
    // Any non-zero BOOLEAN counts as on.
    return m_session->setGPOState(port, state != FALSE);
}

RFID_STATUS CGenericReader::GetGPOState(uint16_t port, BOOLEAN *state)
{
    if (!IsValidPort(RFIDLINK_SITE("CGenericReader::GetGPOState"), port, m_caps.numGPOs, false))
        return RFID_API_PARAM_OUT_OF_RANGE;
    bool high = false;
    const RFID_STATUS status = m_session->getGPOState(port, high);
    // The caller's variable is written only on success, and a NULL pointer just skips the result.
    if (status == RFID_API_SUCCESS && state)
        *state = high ? TRUE : FALSE;
    return status;
}

RFID_STATUS CGenericReader::GetGPIState(uint16_t port, BOOLEAN *enable, GpiPortStateOut state)
{
    if (!IsValidPort(RFIDLINK_SITE("CGenericReader::GetGPIState"), port, m_caps.numGPIs, false))
        return RFID_API_PARAM_OUT_OF_RANGE;
    // Locals take the answer, so a failed query leaves both of the caller's variables untouched.
    // Either pointer may be NULL when only the other value is wanted.
    uint16_t value = GPI_PORT_STATE_UNKNOWN;
    bool enabled = false;
    const RFID_STATUS status = m_session->getGPIState(port, value, enabled);
    if (status == RFID_API_SUCCESS) {
        if (enable)
            *enable = enabled ? TRUE : FALSE;
        if (state)
            *state = value;
    }
    return status;
}

RFID_STATUS CGenericReader::EnableGPIPort(uint16_t port, BOOLEAN enable)
{
    if (!IsValidPort(RFIDLINK_SITE("CGenericReader::EnableGPIPort"), port, m_caps.numGPIs, false))
        return RFID_API_PARAM_OUT_OF_RANGE;
    return m_session->enableGPIPort(port, enable != FALSE);
}

RFID_STATUS CGenericReader::GetLastAccessResult(uint32_t *successCount, uint32_t *failureCount)
{
    // Both pointers are tested before either is written, so a refused call changes nothing. This
    // refusal is returned without being recorded.
    if (successCount == nullptr || failureCount == nullptr)
        return RFID_API_PARAM_ERROR;
    *successCount = m_sessionData.accessSuccessCount.load();
    *failureCount = m_sessionData.accessFailureCount.load();
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::InitializeAccessSequence()
{
    // Only one sequence can be open per reader. Besides DeinitializeAccessSequence, a fresh
    // connect also clears the flag, so a sequence does not outlive the connection it was opened
    // on.
    if (m_accessSequenceInitialized) {
        m_errors.SetError(RFID_API_SEQUENCE_IN_USE,
                          RFIDLINK_SITE("CGenericReader::InitializeAccessSequence"));
        return RFID_API_SEQUENCE_IN_USE;
    }
    m_accessSequenceInitialized = true;
    return RFID_API_SUCCESS;
}

RFID_STATUS CGenericReader::DeinitializeAccessSequence()
{
    if (!m_accessSequenceInitialized) {
        m_errors.SetError(RFID_API_SEQUENCE_NOT_INITIALIZED,
                          RFIDLINK_SITE("CGenericReader::DeinitializeAccessSequence"));
        return RFID_API_SEQUENCE_NOT_INITIALIZED;
    }
    // The deletion runs while the sequence still counts as initialised. The flag is then cleared
    // whatever the outcome, so a failed deletion is reported but does not stop a new
    // InitializeAccessSequence.
    const RFID_STATUS status = DeleteOperationFromAccessSequence(0);
    m_accessSequenceInitialized = false;
    return status;
}

} // namespace rfidlink::core
