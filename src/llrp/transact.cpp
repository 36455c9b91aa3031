// Sending requests, the request/response transaction every query and setting
// goes through, and the mapping of the reader's LLRPStatus onto statuses.
#include "llrp/llrp_fw.h"

#include "llrp/codec/encoder.h"
#include "llrp/session_trace.h"

#include <array>
#include <optional>
#include <vector>

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::sendMessage(const Message &message)
{
    LLRP_VERBOSE("sendMessage", "ENTER [%s]", message.TypeName());
    std::vector<uint8_t> frame;
    ErrorDetails error = Encode(message, frame);
    if (error.ok()) {
        std::lock_guard lock(m_sendLock);
        if (!m_pConnection)
            error = ErrorDetails{ResultCode::NotConnected, "no connection", {}, {}, 0};
        else
            // A reader that stops reading must not hold the sender (and the
            // send lock) for ever: a send gets the response time-out.
            error = m_pConnection->Send(frame, static_cast<int>(m_responseTimeoutMs.load()));
    }
    if (error.ok())
        return RFID_API_SUCCESS;
    LLRP_ERROR(RFID_API_SEND_FAILED, "sendMessage", "failed %s, %s", message.TypeName(),
               error.text.empty() ? "no reason given" : error.text.c_str());
    if (!error.typeName.empty())
        LLRP_ERROR(RFID_API_SEND_FAILED, "sendMessage", "reference type %s", error.typeName.c_str());
    if (!error.fieldName.empty())
        LLRP_ERROR(RFID_API_SEND_FAILED, "sendMessage", "reference field %s", error.fieldName.c_str());
    return RFID_API_SEND_FAILED;
}

RFID_STATUS CLlrpFW::transact(const Message &request, std::unique_ptr<Message> &response)
{
    std::lock_guard transactionLock(m_transactionLock);
    const char *name = request.TypeName();
    LLRP_VERBOSE("transact", "ENTER: Sending %s", name);
    uint32_t waits = 0;
    auto leave = [&](RFID_STATUS status) {
        LLRP_VERBOSE("transact", "LEAVE: %s - %u retries", name, waits);
        return status;
    };

    uint32_t state = m_connectionState.load();
    if (state == KeepAliveLost || state == ReceiveLost || state == ClosedByReader || state == Closed)
        return leave(LLRP_ERROR(RFID_API_NO_CONNECTION, "transact", "No connection exists to the reader"));
    if (request.Def().response == nullptr) {
        LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact", "invoked when there is no response expected");
        return leave(LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact", "for %s packet mismatch - %u retries",
                                name, waits));
    }

    countStat(&RFID_PRIVATE_STATS::requestsOutstanding);
    m_responseSlot.Await(request.Id());
    struct AwaitEnds {
        ResponseSlot &slot;
        ~AwaitEnds() { slot.Await(std::nullopt); }
    } awaitEnds{m_responseSlot};
    if (RFID_STATUS sent = sendMessage(request); sent != RFID_API_SUCCESS)
        return leave(sent);

    RFID_STATUS result = RFID_API_COMMAND_TIMEOUT;
    while (waits < m_timings.transactWaits) {
        ++waits;
        uint32_t wait = waitForReader(m_responseSlot.Filled(), m_responseTimeoutMs.load());
        if (wait == kWaitLinkDown) {
            LLRP_WARNING("transact", "for %s the connection failed: %s", name, linkDownReason().c_str());
            return leave(
                LLRP_ERROR(RFID_API_NO_CONNECTION, "transact", "No connection exists to the reader"));
        }
        if (wait == RFID_WAIT_TIMEOUT) {
            result = RFID_API_COMMAND_TIMEOUT;
            countStat(&RFID_PRIVATE_STATS::responseTimeouts);
            continue;
        }
        std::unique_ptr<Message> taken = m_responseSlot.Take();
        if (!taken) {
            result = RFID_API_UNKNOWN_ERROR;
            LLRP_WARNING("transact", "m_responseMessage is NULL, erroneous signal received");
            continue;
        }
        if (taken->Id() == request.Id()) {
            response = std::move(taken);
            uncountStat(&RFID_PRIVATE_STATS::requestsOutstanding);
            countStat(&RFID_PRIVATE_STATS::responsesMatched);
            return leave(RFID_API_SUCCESS);
        }
        // A late answer to an earlier request: dropped, and the wait goes on.
        LLRP_WARNING("transact", "for %s packet mismatch - MessageID %u, expected %u", name, taken->Id(),
                     request.Id());
        result = RFID_API_UNKNOWN_ERROR;
    }
    if (result == RFID_API_COMMAND_TIMEOUT)
        LLRP_ERROR(RFID_API_COMMAND_TIMEOUT, "transact", "for %s timeout - %u retries", name, waits);
    else
        LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "transact", "for %s packet mismatch - %u retries", name, waits);
    return leave(result);
}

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
        m_pLogger->SetError(mapped, site, "%.*s", static_cast<int>(description.size()), description.data());
    }
    return mapped;
}

RFID_STATUS CLlrpFW::waitForResponse()
{
    LLRP_ENTER_LEAVE("waitForResponse");
    CurrentAccessOpInfo &info = m_pGlobalData->m_CurrentAccessOpInfo;
    std::shared_ptr<platform::EventObject> event = info.singleAccessOpEvent.load();
    if (!event)
        return LLRP_ERROR(RFID_API_UNKNOWN_ERROR, "waitForResponse", "no access operation to wait for");
    uint32_t wait = RFID_WAIT_FAILED;
    std::array<platform::EventObject *, 2> events{event.get(), &m_link.Down()};
    // A failed wait on a live event is retried; a closed event ends the wait.
    for (int attempt = 0; attempt < 3; ++attempt) {
        wait = platform::EventObject::WaitMultiple(events, false, m_responseTimeoutMs.load());
        if (wait != RFID_WAIT_FAILED)
            break;
    }
    if (wait == RFID_WAIT_OBJECT_0 + 1)
        return LLRP_ERROR(RFID_API_NO_CONNECTION, "waitForResponse", "No connection exists to the reader");
    if (wait != RFID_WAIT_OBJECT_0)
        return LLRP_ERROR(RFID_API_COMMAND_TIMEOUT, "waitForResponse", "No response from Reader.");
    RFID_STATUS result = info.resultCode.load();
    if (result == RFID_API_TAG_NOT_FOUND)
        LLRP_ERROR_NO_TEXT(RFID_API_TAG_NOT_FOUND, "waitForResponse");
    return result;
}

} // namespace rfidlink::llrp
