// Shared answer-building helpers of the emulator's session.
#include "sim/llrp_util.h"

#include <cstdio>

namespace rfidlink::sim {

using namespace rfidlink::llrp;

// Builds the emulator's answers and turns them into frames. An answer starts as a Message, gets
// its LLRPStatus from AddStatus, directly or through StatusMessage, and may take in parts of
// another element through CopyElement. Emit then encodes it and appends the frame to the outbox.
// No state is kept between calls.
void Emit(const Message &message, Outbox &out)
{
    std::vector<uint8_t> frame;
    ErrorDetails error = Encode(message, frame);
    if (error.ok()) {
        out.frames.push_back(std::move(frame));
        return;
    }
    std::fprintf(stderr, "rfidlink-sim: cannot encode %s: %s (%s %s)\n", message.TypeName(),
                 error.text.c_str(), error.typeName.c_str(), error.fieldName.c_str());
    // The fallback keeps the message's ID, so the client can still match it to its request. If
    // even this does not encode, no frame is appended.
    Message fallback = StatusMessage(Msg::ERROR_MESSAGE, message.Id(), StatusCode::R_DeviceError,
                                     "reader failed to build its answer");
    if (Encode(fallback, frame).ok())
        out.frames.push_back(std::move(frame));
}

// Has to run before other children are added for the status to come first. An empty text still
// sets ErrorDescription, to a zero-length string.
void AddStatus(Element &response, StatusCode code, std::string_view text)
{
    Element &status = response.Add(Param::LLRPStatus);
    status.Set(Field::StatusCode, code);
    status.SetText(Field::ErrorDescription, text);
}

Message StatusMessage(Msg type, uint32_t id, StatusCode code, std::string_view text)
{
    Message message(type, id);
    AddStatus(message, code, text);
    return message;
}

// Walks the fields of the definition, picking the accessor that fits each field's kind, then calls
// itself for the children in order. The returned reference lets the caller go on changing the
// copy.
Element &CopyElement(const Element &source, Element &parent)
{
    Element &copy = parent.Add(source.Def());
    const auto fields = source.Def().fields;
    for (const FieldDef &field : fields) {
        if (field.kind == FieldKind::Reserved)
            continue;
        switch (field.kind) {
        case FieldKind::S8:
        case FieldKind::S16:
        case FieldKind::S32:
            copy.Set(field.id, source.Get<int64_t>(field.id));
            break;
        case FieldKind::U1:
            copy.Set(field.id, source.Get<uint8_t>(field.id));
            break;
        case FieldKind::U2:
        case FieldKind::U8:
        case FieldKind::U16:
        case FieldKind::U32:
        case FieldKind::U64:
            copy.Set(field.id, source.Get<uint64_t>(field.id));
            break;
        case FieldKind::U1V:
            // The bit count goes along because the bytes alone do not tell it: 12 bits and 16 bits
            // both fill two bytes.
            copy.SetBits(field.id, source.Bytes(field.id), source.BitCount(field.id));
            break;
        case FieldKind::U16V:
            copy.SetU16s(field.id, source.U16s(field.id));
            break;
        case FieldKind::U32V:
            copy.SetU32s(field.id, source.U32s(field.id));
            break;
        case FieldKind::Utf8V:
            copy.SetText(field.id, source.Text(field.id));
            break;
        case FieldKind::U8V:
        case FieldKind::U96:
        case FieldKind::BytesToEnd:
            copy.SetBytes(field.id, source.Bytes(field.id));
            break;
        case FieldKind::Reserved:
            break;
        }
    }
    for (const Element &child : source.Children())
        CopyElement(child, copy);
    return copy;
}

// Meant for failed decodes: a code without a case of its own comes out as M_ParameterError.
StatusCode StatusForDecodeError(ResultCode code)
{
    switch (code) {
    case ResultCode::BadVersion:
        return StatusCode::M_UnsupportedVersion;
    case ResultCode::UnknownMessageType:
        return StatusCode::M_UnsupportedMessage;
    case ResultCode::UnknownParameterType:
        return StatusCode::M_UnknownParameter;
    case ResultCode::UnexpectedParameter:
        return StatusCode::M_UnexpectedParameter;
    case ResultCode::MissingParameter:
        return StatusCode::M_MissingParameter;
    case ResultCode::TooManyParameters:
        return StatusCode::M_DuplicateParameter;
    case ResultCode::FieldOutOfRange:
        return StatusCode::M_FieldError;
    default:
        return StatusCode::M_ParameterError;
    }
}

} // namespace rfidlink::sim
