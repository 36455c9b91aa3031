// What an RM XML reply means for the caller: ProcessResponse maps the
// reply's result code (and, for an error reply, the vendor's custom error
// code) onto the library's status and records refusals.
//
//   resultCode 0 (or none that can be read)  RFID_API_SUCCESS, after the pending reading if any
//   resultCode 65535, customErrorCode 499    RFID_API_COMMAND_TIMEOUT, "Timeout Waiting for Response"
//   resultCode 65535, customErrorCode 116    RFID_API_SUCCESS while tolerated (configuration save),
//                                            else as any other code below 3000
//   resultCode 65535, customErrorCode < 3000 RFID_API_RM_COMMAND_FAILED,
//                                            "Error Code: 65535, Error Description: <description>"
//   resultCode 65535, customErrorCode >= 3000 RFID_API_SUCCESS (the reader only informs)
//   any other resultCode                     RFID_API_RM_COMMAND_FAILED,
//                                            "Error Code: <code>, Error Description: <description>"
//
// An empty reply, and one that is not XML, hold no result: success. A reply
// too large to be read is refused as RFID_API_RM_COMMAND_FAILED. The
// reader's description is cut to the last-error record's detail.
#pragma once

#include "log/error_manager.h"
#include "rm/rm_xml_reply.h"

#include <rfidlink/status.h>

#include <functional>

namespace rfidlink::rm {

inline constexpr long long kRmResultSuccess = 0;
inline constexpr long long kRmResultError = 65535;        // details in g1:error
inline constexpr long long kRmCustomTimeout = 499;        // the reader gave up waiting
inline constexpr long long kRmCustomSaveTolerated = 116;  // what a configuration save may answer
inline constexpr long long kRmCustomInformational = 3000; // from here on, no failure

struct RmResponseRules {
    // Custom error 116 counts as success (only while a configuration save is processed).
    bool tolerateError116 = false;
    // The extra reading of a successful reply that a command asked for; its status is the result.
    std::function<RFID_STATUS(const CRmXmlReply &)> pendingReading;
};

RFID_STATUS ProcessResponse(const CRmXmlReply &reply, log::CErrorManager &errors,
                            const RmResponseRules &rules = {});

} // namespace rfidlink::rm
