// What went wrong in the LLRP layer, returned as a value beside every result.
//
// Decoding, encoding, framing and the connection all report failures the
// same way: a result code, a readable text, and where known the type and field
// at fault and the byte offset in the frame. Nothing in the layer throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rfidlink::llrp {

enum class ResultCode : uint16_t {
    Ok = 0,
    // Framing and decoding of what arrives.
    FrameTruncated, // fewer bytes than the header or its length announces
    FrameTooLarge,  // the announced length exceeds the frame buffer
    BadVersion,     // protocol version other than 1
    BadLength,      // a length field smaller than its header or beyond its parent
    UnknownMessageType,
    UnknownParameterType,
    UnexpectedParameter, // a parameter that its parent does not allow, or out of order
    MissingParameter,    // a required sub-parameter is absent
    TooManyParameters,   // more instances than the rule allows
    FieldOutOfRange,     // an enumeration or value the standard forbids
    ExtraData,           // bytes left over inside a message or parameter
    // Encoding.
    InvalidElement, // a tree that breaks the type's rules cannot be encoded
    // Connection.
    NotConnected,
    ResolveFailed,
    ConnectFailed,
    ConnectTimeout,
    SendFailed,
    ReceiveFailed,
    ReceiveTimeout,
    PeerClosed,
    InvalidArgument,
    AlreadyConnected, // open or adopt on a connection that is already open
    // Decoding and encoding (kept last so that no other code changes number).
    NestingTooDeep, // parameters nested deeper than kMaxNestingDepth
};

struct ErrorDetails {
    ResultCode code = ResultCode::Ok;
    std::string text;       // human-readable, for traces
    std::string typeName;   // offending message or parameter type, empty when unknown
    std::string fieldName;  // offending field, empty when unknown
    std::size_t offset = 0; // byte offset in the frame where the fault was found

    bool ok() const { return code == ResultCode::Ok; }
};

// Where a failure was found, as far as it is known.
struct ErrorSite {
    const char *type = nullptr;  // message or parameter type name
    const char *field = nullptr; // field name
    std::size_t offset = 0;      // byte offset in the frame
    bool hasOffset = false;      // whether the text names the offset
};

// The one way the layer builds a failure: `text` led by "Type.Field: " when
// the site names them and followed by " (offset N)" when it has one.
ErrorDetails MakeError(ResultCode code, std::string text, const ErrorSite &site = {});

// Name of a result code, e.g. "FrameTruncated".
const char *ResultCodeName(ResultCode code);

} // namespace rfidlink::llrp
