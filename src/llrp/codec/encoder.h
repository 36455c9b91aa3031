// Encoding a Message into one LLRP frame.
//
// The encoder checks the tree against the same definitions the decoder uses
// (sub-parameter order and cardinality, enumerations, array and parameter
// sizes) and refuses a tree that breaks them with ResultCode::InvalidElement,
// naming the type and field, so that nothing malformed reaches the wire. A
// tree nested deeper than kMaxNestingDepth is refused as NestingTooDeep,
// naming the first type below the bound, as the decoder would refuse it.
#pragma once

#include "llrp/codec/element.h"
#include "llrp/wire/error_details.h"

#include <cstdint>
#include <vector>

namespace rfidlink::llrp {

struct EncodeOptions {
    // TV items of one plain field are written straight; false sends them
    // through the general field walk, so tests can show both agree.
    bool directTvWrites = true;
    // What the library sends is checked against its enumerations; false
    // writes back a decoded tree whose values this version has no name for
    // (a tree from a later reader, re-encoded as it came).
    bool checkEnumerations = true;
};

// Replaces the content of `out` with the frame (its capacity is reused). On
// failure `out` is empty.
ErrorDetails Encode(const Message &message, std::vector<uint8_t> &out, const EncodeOptions &options = {});

// Checks the tree without producing bytes.
ErrorDetails Validate(const Message &message);

} // namespace rfidlink::llrp
