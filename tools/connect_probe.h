// Why a TCP connect to a reader fails, in the system's words ("Connection
// refused", "No route to host"): the library reports only that it could not
// open the connection, and its detail is gone with the handle of a failed
// connect, so the tool asks the system itself once the connect has failed.
#pragma once

#include "reader_address.h"

#include <cstdint>
#include <string>

namespace rfidlink::tool {

// The system's reason a TCP connect to the address fails within
// `timeoutMs`; empty when it succeeds now (the reader came up meanwhile,
// or refused only at the LLRP level).
std::string ConnectFailureReason(const ReaderAddress &address, uint32_t timeoutMs);

} // namespace rfidlink::tool
