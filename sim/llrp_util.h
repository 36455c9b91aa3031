// Small helpers the emulator's session files share for building LLRP answers:
// encoding into an outbox, status responses, and copying a parameter subtree
// from a received message into an answer (GET_ROSPECS, GET_READER_CONFIG).
#pragma once

#include <string_view>

#include "llrp/codec/codec.h"
#include "sim/reader_session.h"

namespace rfidlink::sim {

// Encodes the message and appends the frame. A message the encoder refuses is
// a fault of the emulator itself: it is reported on stderr and an
// ERROR_MESSAGE with R_DeviceError goes out instead, so the client never waits
// for nothing.
void Emit(const llrp::Message &message, Outbox &out);

// A message of the given type whose only content is its LLRPStatus.
llrp::Message StatusMessage(llrp::Msg type, uint32_t id, llrp::StatusCode code, std::string_view text = {});
// Adds LLRPStatus (first child) to a response being built.
void AddStatus(llrp::Element &response, llrp::StatusCode code, std::string_view text = {});

// Appends to `parent` a deep copy of `source` (fields and children).
llrp::Element &CopyElement(const llrp::Element &source, llrp::Element &parent);

// The status a reader answers for a request it could not decode.
llrp::StatusCode StatusForDecodeError(llrp::ResultCode code);

} // namespace rfidlink::sim
