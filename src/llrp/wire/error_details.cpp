// Building the LLRP layer's failures, and the names of its result codes.
#include "llrp/wire/error_details.h"

namespace rfidlink::llrp {

// Null names in the site become empty strings, so callers can leave either one out. For example,
// type "A", field "B", text "bad" and offset 6 with hasOffset set give "A.B: bad (offset 6)"; with
// only the field set the text starts "B: bad".
ErrorDetails MakeError(ResultCode code, std::string text, const ErrorSite &site)
{
    ErrorDetails error;
    error.code = code;
    // Assigning a null pointer to a std::string is undefined, hence the test before each of these
    // two copies.
    error.typeName = site.type ? site.type : "";
    error.fieldName = site.field ? site.field : "";
    // The offset is stored even when hasOffset is false; that flag only decides whether the text
    // mentions it. FrameResult::details relies on this.
    error.offset = site.offset;
    std::string where = error.typeName;
    // The dot is added only after a type name, so a field on its own does not start with one. The
    // parentheses are needed because + binds tighter than ?:.
    if (!error.fieldName.empty())
        where += (where.empty() ? "" : ".") + error.fieldName;
    error.text = where.empty() ? std::move(text) : where + ": " + text;
    if (site.hasOffset)
        error.text += " (offset " + std::to_string(site.offset) + ")";
    return error;
}

// The strings returned are literals, so they stay valid for the whole run and must not be freed.
const char *ResultCodeName(ResultCode code)
{
    switch (code) {
    case ResultCode::Ok:
        return "Ok";
    case ResultCode::FrameTruncated:
        return "FrameTruncated";
    case ResultCode::FrameTooLarge:
        return "FrameTooLarge";
    case ResultCode::BadVersion:
        return "BadVersion";
    case ResultCode::BadLength:
        return "BadLength";
    case ResultCode::UnknownMessageType:
        return "UnknownMessageType";
    case ResultCode::UnknownParameterType:
        return "UnknownParameterType";
    case ResultCode::UnexpectedParameter:
        return "UnexpectedParameter";
    case ResultCode::MissingParameter:
        return "MissingParameter";
    case ResultCode::TooManyParameters:
        return "TooManyParameters";
    case ResultCode::FieldOutOfRange:
        return "FieldOutOfRange";
    case ResultCode::ExtraData:
        return "ExtraData";
    case ResultCode::InvalidElement:
        return "InvalidElement";
    case ResultCode::NotConnected:
        return "NotConnected";
    case ResultCode::ResolveFailed:
        return "ResolveFailed";
    case ResultCode::ConnectFailed:
        return "ConnectFailed";
    case ResultCode::ConnectTimeout:
        return "ConnectTimeout";
    case ResultCode::SendFailed:
        return "SendFailed";
    case ResultCode::ReceiveFailed:
        return "ReceiveFailed";
    case ResultCode::ReceiveTimeout:
        return "ReceiveTimeout";
    case ResultCode::PeerClosed:
        return "PeerClosed";
    case ResultCode::InvalidArgument:
        return "InvalidArgument";
    case ResultCode::AlreadyConnected:
        return "AlreadyConnected";
    case ResultCode::NestingTooDeep:
        return "NestingTooDeep";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer. With no
    // default label in the switch, compilers can warn when a new code is left out.
    return "Unknown";
}

} // namespace rfidlink::llrp
