// Enabling, starting, disabling and deleting the ROSpec of an operation.
// An operation is stopped by disabling and then deleting its ROSpec, so the
// session never sends STOP_ROSPEC.
#include "llrp/rospec_ops.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

namespace {

// Sends the four commands that take nothing but a ROSpec id. The public methods pass their message
// type to roSpecCommand, which looks up the texts and the configuration flag in kCommands,
// exchanges the message and maps the reader's status. Deleting with id 0 takes another path,
// through deleteAllROSpecs.
struct ROSpecCommandText {
    const char *context;
    const char *failureText; // for an LLRP status that maps to RFID_API_UNKNOWN_ERROR
    const char *successText;
    Msg type;
    bool changesConfiguration;
};

// Each text is a format with one %d that receives the ROSpec id, so a new entry must keep exactly
// that one.
constexpr ROSpecCommandText kCommands[] = {
    {"CLlrpFW::enableROSpec", "Failed to enable ROSpec %d", "ROSpec enabled: %d", Msg::ENABLE_ROSPEC, false},
    {"CLlrpFW::startROSpec", "Failed to start ROSpec %d", "ROSpec started: %d", Msg::START_ROSPEC, false},
    {"CLlrpFW::disableROSpec", "Failed to disable RO Spec %d", "ROSpec %d is disabled", Msg::DISABLE_ROSPEC,
     false},
    {"CLlrpFW::deleteROSpec", "Failed to Delete RO Spec %d", "ROSpec %d is deleted", Msg::DELETE_ROSPEC,
     true},
};

} // namespace

RFID_STATUS RoSpecOps::roSpecCommand(Msg type, uint32_t id)
{
    const ROSpecCommandText *text = nullptr;
    for (const ROSpecCommandText &command : kCommands)
        if (command.type == type)
            text = &command;
    if (!text)
        return LLRP_ERROR(RFID_API_PARAM_ERROR, "roSpecCommand", "not a ROSpec command");
    Message request = m_core.newRequest(type);
    request.Set(Field::ROSpecID, id);
    const FailureText failure(text->failureText, id);
    const SessionCore::Refusal refusal{RFID_API_UNKNOWN_ERROR, text->context, failure.c_str()};
    std::unique_ptr<Message> response;
    const RFID_STATUS status = text->changesConfiguration
                                   ? m_core.transactChange(request, refusal, response)
                                   : m_core.transactChecked(request, refusal, response);
    if (status != RFID_API_SUCCESS)
        return status;
    if (m_pLogger->IsTracing(log::kTraceInfo))
        m_pLogger->Write(log::kTraceInfo, log::CallSite{text->context, __LINE__}, text->successText, id);
    return status;
}

RFID_STATUS RoSpecOps::enableROSpec(uint32_t id)
{
    LLRP_ENTER_LEAVE("enableROSpec");
    return roSpecCommand(Msg::ENABLE_ROSPEC, id);
}

RFID_STATUS RoSpecOps::startROSpec(uint32_t id)
{
    LLRP_ENTER_LEAVE("startROSpec");
    return roSpecCommand(Msg::START_ROSPEC, id);
}

RFID_STATUS RoSpecOps::disableROSpec(uint32_t id)
{
    LLRP_ENTER_LEAVE("disableROSpec");
    return roSpecCommand(Msg::DISABLE_ROSPEC, id);
}

RFID_STATUS RoSpecOps::deleteROSpec(uint32_t id)
{
    LLRP_ENTER_LEAVE("deleteROSpec");
    if (id == 0)
        return deleteAllROSpecs();
    return roSpecCommand(Msg::DELETE_ROSPEC, id);
}

RFID_STATUS RoSpecOps::deleteAllROSpecs()
{
    LLRP_ENTER_LEAVE("deleteAllROSpecs");
    return m_core.deleteAllSpecs(Msg::DELETE_ROSPEC, Field::ROSpecID, "CLlrpFW::deleteAllROSpecs");
}

} // namespace rfidlink::llrp
