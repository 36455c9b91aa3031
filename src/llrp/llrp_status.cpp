// The mapping of the reader's LLRPStatus onto statuses, and its log line.
#include "llrp/session_core.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

const Element *SessionCore::StatusOf(const Message &response)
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

RFID_STATUS MapLlrpStatusCode(uint16_t code)
{
    for (const StatusRange &range : kStatusMap)
        if (code >= range.first && code <= range.last)
            return range.status;
    return RFID_API_UNKNOWN_ERROR;
}

RFID_STATUS SessionCore::checkLLRPStatus(const Element *status, const char *context)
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

} // namespace rfidlink::llrp
