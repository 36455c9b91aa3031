// A readable text form of any message, for trace lines and test output.
//
// One line for the message header, then one per parameter and per field,
// indented by depth, e.g.
//   READER_EVENT_NOTIFICATION id=3 version=1
//     ReaderEventNotificationData
//       UTCTimestamp
//         Microseconds=1700000000000000
//       ConnectionAttemptEvent
//         Status=Success(0)
// At most kMaxNestingDepth levels below the element dumped are shown; a part
// below them gets one line naming its type instead.
#pragma once

#include "llrp/codec/element.h"

#include <string>

namespace rfidlink::llrp {

std::string ToText(const Message &message);
// Appends the element and its subtree, starting at the given depth.
void AppendText(const Element &element, std::string &out, int depth = 0);

} // namespace rfidlink::llrp
