// The mapping of the reader's LLRPStatus onto statuses, and the wait for the
// result of a single-tag access operation.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <array>

namespace rfidlink::llrp {

// Gives the library's status for what the reader answered, by two routes. An answer's LLRPStatus
// element is looked up in a table of code ranges, and a failure is recorded with the reader's own
// description. A single-tag access operation instead has its result left in shared data, and the
// wait reads it once the operation's event is set.
const Element *CLlrpFW::StatusOf(const Message &response)
{
    return response.Child(Param::LLRPStatus);
}

namespace {
struct StatusRange {
    uint16_t first;
    uint16_t last;
    RFID_STATUS status;
};

// LLRP StatusCode ranges onto library statuses; codes outside every range are 5.
constexpr StatusRange kStatusMap[] = {
    {0, 0, RFID_API_SUCCESS},         {1, 99, RFID_API_UNKNOWN_ERROR},
    {100, 104, RFID_API_PARAM_ERROR}, {105, 106, RFID_API_PARAM_OUT_OF_RANGE},
    {107, 108, RFID_API_PARAM_ERROR}, {109, 111, RFID_API_FEATURE_NOT_SUPPORTED},
    {200, 204, RFID_API_PARAM_ERROR}, {205, 206, RFID_API_PARAM_OUT_OF_RANGE},
    {207, 208, RFID_API_PARAM_ERROR}, {209, 209, RFID_API_FEATURE_NOT_SUPPORTED},
    {300, 300, RFID_API_PARAM_ERROR}, {301, 301, RFID_API_PARAM_OUT_OF_RANGE},
};
} // namespace

// The ranges include both ends and do not overlap, so their order does not matter. Code 105 gives
// RFID_API_PARAM_OUT_OF_RANGE; 150 lies in a gap and gives RFID_API_UNKNOWN_ERROR.
RFID_STATUS MapLlrpStatusCode(uint16_t code)
{
    for (const StatusRange &range : kStatusMap)
        if (code >= range.first && code <= range.last)
            return range.status;
    return RFID_API_UNKNOWN_ERROR;
}

RFID_STATUS CLlrpFW::checkLLRPStatus(const Element *status, const char *context)
{
    const log::CallSite site{context ? context : "CLlrpFW::checkLLRPStatus", __LINE__};
    if (status == nullptr) {
        m_pLogger->SetError(RFID_API_UNKNOWN_ERROR, site, "%s failed, no LLRP Status", site.function);
        return MapLlrpStatusCode(100);
    }
    auto code = status->Get<uint16_t>(Field::StatusCode);
    RFID_STATUS mapped = MapLlrpStatusCode(code);
    if (code != 0) {
        std::string_view description = status->Text(Field::ErrorDescription);
        // A code of a later protocol version has no name here: its number
        // is all that tells what the reader meant.
        if (EnumDefinition(EnumId::StatusCode).Contains(code))
            m_pLogger->SetError(mapped, site, "%.*s", static_cast<int>(description.size()),
                                description.data());
        else
            m_pLogger->SetError(mapped, site, "LLRPStatus code %u: %.*s", static_cast<unsigned>(code),
                                static_cast<int>(description.size()), description.data());
    }
    return mapped;
}

RFID_STATUS CLlrpFW::waitForResponse()
{
    LLRP_ENTER_LEAVE("waitForResponse");
    CurrentAccessOpInfo &info = m_pGlobalData->m_CurrentAccessOpInfo;
    // The local shared pointer keeps the event alive through the wait, even if the shared one is
    // replaced meanwhile.
    std::shared_ptr<platform::EventObject> event = info.singleAccessOpEvent.load();
    if (!event)
        return LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "waitForResponse", "no access operation to wait for");
    uint32_t wait = RFID_WAIT_FAILED;
    // The order fixes the results tested below: index 0 is the operation's event, index 1 the link
    // going down.
    std::array<platform::EventObject *, 2> events{event.get(), &m_link.Down()};
    // A failed wait on a live event is retried; a closed event ends the wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
        wait = platform::EventObject::WaitMultiple(events, false, m_channel.ResponseTimeout());
        if (wait != RFID_WAIT_FAILED)
            break;
    }
    if (wait == RFID_WAIT_OBJECT_0 + 1)
        return LLRP_ERROR(RFID_API_NO_CONNECTION, "waitForResponse", "No connection exists to the reader");
    // Covers a time-out, which is not retried, and also a wait that failed three times.
    if (wait != RFID_WAIT_OBJECT_0)
        return LLRP_ERROR(RFID_API_COMMAND_TIMEOUT, "waitForResponse", "No response from Reader.");
    // Read only after the event was signalled; before that the code need not belong to this
    // operation's outcome.
    RFID_STATUS result = info.resultCode.load();
    if (result == RFID_API_TAG_NOT_FOUND)
        LLRP_ERROR_NO_TEXT(RFID_API_TAG_NOT_FOUND, "waitForResponse");
    return result;
}

} // namespace rfidlink::llrp
