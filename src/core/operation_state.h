// The operation state of one reader that only the reader core keeps.
//
// Which operation runs, how its reports are read, the ROSpec in use and the
// single access operation being waited for live in the LLRP session's part
// of the per-reader data (llrp::LlrpReaderData), since the session's
// processing thread follows and changes them. The fields here are the rest;
// the processing thread writes the access counters too, so every field is
// a single atomic word or byte.
#pragma once

#include "llrp/operation_types.h"

#include <atomic>
#include <cstdint>

namespace rfidlink::core {

using llrp::kNoAccessOperation;
using llrp::Operation;

struct OperationState {
    std::atomic<uint32_t> accessSpecId{0};
    std::atomic<uint32_t> accessSuccessCount{0};
    std::atomic<uint32_t> accessFailureCount{0};
};

} // namespace rfidlink::core
