// Mapping RM XML replies onto statuses (see rm_xml_result.h).
#include "rm/rm_xml_result.h"

namespace rfidlink::rm {

// Judges a reply in stages, each returning as soon as it is decided: first the reply's state, then
// the result code, and for code 65535 the custom error code. A failure found here is recorded
// before its status is returned, while the status of a pending reading is handed back as it comes.
RFID_STATUS ProcessResponse(const CRmXmlReply &reply, log::CErrorManager &errors,
                            const RmResponseRules &rules)
{
    if (reply.State() == RmReplyState::Empty) {
        return RFID_API_SUCCESS;
    }
    if (reply.State() == RmReplyState::TooLarge) {
        errors.SetError(
            RFID_API_RM_COMMAND_FAILED, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::ProcessResponse"),
            "Reply of %zu bytes is larger than the %zu bytes accepted", reply.Size(), kMaxReplyBytes);
        return RFID_API_RM_COMMAND_FAILED;
    }

    long long resultCode = kRmResultSuccess;
    // A code that cannot be read is set back to 0, so such a reply takes the success path, pending
    // reading included.
    if (!reply.ReadNumber({"g1:reply", "g1:resultCode"}, resultCode)) {
        resultCode = kRmResultSuccess;
    }
    if (resultCode == kRmResultSuccess) {
        return rules.pendingReading ? rules.pendingReading(reply) : RFID_API_SUCCESS;
    }

    wchar_t description[MAX_PATH];
    reply.ReadValue({"g1:reply", "g1:error", "g1:description"}, description, MAX_PATH);
    if (resultCode == kRmResultError) {
        long long customCode = 0;
        if (!reply.ReadNumber({"g1:reply", "g1:error", "g3:customErrorCode"}, customCode)) {
            customCode = 0;
        }
        if (customCode == kRmCustomTimeout) {
            errors.SetError(RFID_API_COMMAND_TIMEOUT,
                            RFIDLINK_SITE("CProxyCommandHandlerVELTRA::ProcessResponse"),
                            "Timeout Waiting for Response");
            return RFID_API_COMMAND_TIMEOUT;
        }
        // With tolerateError116 set, 116 passes; without it, 116 is below 3000 and falls through
        // to the failure below. 2999 falls through too, 3000 passes. An unreadable custom code
        // became 0 and so also ends as a failure.
        if ((customCode == kRmCustomSaveTolerated && rules.tolerateError116) ||
            customCode >= kRmCustomInformational) {
            return RFID_API_SUCCESS;
        }
    }
    errors.SetError(RFID_API_RM_COMMAND_FAILED, RFIDLINK_SITE("CProxyCommandHandlerVELTRA::ProcessResponse"),
                    "Error Code: %lld, Error Description: %ls", resultCode, description);
    return RFID_API_RM_COMMAND_FAILED;
}

} // namespace rfidlink::rm
