// Decoding one whole LLRP frame into a Message.
//
// The decoder is strict about structure: header and parameter lengths, TV
// types and the sub-parameter rules (order, choices, required and repeated
// ones) are all checked against the definition tables, and no parameter may
// lie deeper than kMaxNestingDepth (NestingTooDeep). Enumerated fields are
// not: readers of later protocol versions send values (status codes, event
// types) this version has no name for, and such a value is still a value,
// decoded as its number. A peer that validates what it is sent (the
// emulated reader) asks for the enumeration check. A failure is
// returned as ErrorDetails naming the type, the field and the byte offset in
// the frame; the decoder never reads outside the span and never aborts.
// Finding frames in a byte stream is the frame extractor's job (frame.h).
#pragma once

#include "llrp/codec/element.h"
#include "llrp/codec/type_registry.h"
#include "llrp/wire/error_details.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace rfidlink::llrp {

struct DecodeOptions {
    // Frames announcing more are refused as FrameTooLarge.
    std::size_t maxFrameSize = std::size_t{16} << 20;
    // TV items of one plain field (most of a tag report) are read straight
    // from their type's entry; false sends them through the general field
    // walk, so tests can show both give the same tree.
    bool directTvReads = true;
    // A value that its enumeration does not list is refused (FieldOutOfRange).
    bool checkEnumerations = false;
};

// Decodes `frame`, which must hold exactly one message, into `out` (its
// previous tree is dropped, its memory reused). On failure `out` is empty.
ErrorDetails Decode(std::span<const uint8_t> frame, Message &out,
                    const TypeRegistry &registry = TypeRegistry::Standard(),
                    const DecodeOptions &options = {});

} // namespace rfidlink::llrp
