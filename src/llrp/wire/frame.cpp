// Frame extraction over a byte span: header checks and the "need more" count.
#include "llrp/wire/frame.h"

#include <string>

#include "llrp/wire/byte_order.h"

namespace rfidlink::llrp {
namespace {

// Offsets of the header fields.
constexpr std::size_t kVersionOffset = 0;
constexpr std::size_t kLengthOffset = 2;
constexpr std::size_t kIdOffset = 6;

// Works on a copy of the result so far, so header fields decoded before the fault still reach the
// caller. needMore is cleared because more bytes cannot mend a fault.
FrameResult Error(FrameResult r, ResultCode code, const char *reason, std::size_t offset)
{
    r.status = FrameStatus::FrameError;
    r.error = code;
    r.reason = reason;
    r.offset = offset;
    r.needMore = 0;
    return r;
}

} // namespace

// Keeps no state: the caller passes the same bytes again with more behind them, and parsing
// restarts at the header. needMore asks first for the rest of the header, then for the rest of the
// frame: with a 10-byte header, 3 bytes give 7, and then a length of 30 gives 20. Bytes beyond the
// length are left for the next frame.
FrameResult ExtractFrame(std::span<const uint8_t> bytes, std::size_t maxFrameBytes) noexcept
{
    FrameResult r;
    const std::size_t have = bytes.size();
    if (have == 0) {
        r.needMore = kFrameHeaderBytes;
        return r;
    }
    // The version sits in bits 2 to 4 of the first byte, so 0x04 gives 1 and 0x08 gives 2. Testing
    // it on one byte rejects a foreign stream without waiting for a whole header.
    r.header.version = static_cast<uint8_t>((bytes[0] >> 2) & 0x07);
    if (r.header.version != kProtocolVersion)
        return Error(r, ResultCode::BadVersion, "unsupported LLRP protocol version", kVersionOffset);
    if (have >= 2)
        r.header.messageType = static_cast<uint16_t>(ReadU16(bytes.data()) & kMaxMessageType);
    if (have < kFrameHeaderBytes) {
        r.needMore = kFrameHeaderBytes - have;
        return r;
    }
    // Length faults wait for the whole header, so the report names the
    // message ID of the frame at fault.
    r.header.length = ReadU32(bytes.data() + kLengthOffset);
    r.header.messageId = ReadU32(bytes.data() + kIdOffset);
    // ReceiveFrame advances by this length, so a value of 0 would hand out the same position
    // forever.
    if (r.header.length < kFrameHeaderBytes)
        return Error(r, ResultCode::BadLength, "message length is smaller than its header", kLengthOffset);
    // Tested before needMore is worked out, so the receive buffer is never grown for a frame over
    // the limit. A length equal to the limit is accepted.
    if (r.header.length > maxFrameBytes)
        return Error(r, ResultCode::FrameTooLarge, "message length exceeds the largest frame accepted",
                     kLengthOffset);
    if (have < r.header.length) {
        r.needMore = r.header.length - have;
        return r;
    }
    r.status = FrameStatus::Ready;
    return r;
}

ErrorDetails FrameResult::details() const
{
    std::string text = reason;
    const char *field = nullptr;
    switch (error) {
    case ResultCode::BadVersion:
        // std::to_string promotes the small integer to int, so the version prints as digits, not
        // as a character.
        text += " (" + std::to_string(header.version) + ")";
        field = "Version";
        break;
    case ResultCode::BadLength:
    case ResultCode::FrameTooLarge:
        text += " (" + std::to_string(header.length) + " bytes)";
        field = "MessageLength";
        break;
    default:
        break;
    }
    // The header field is named beside the text, which reads as a sentence.
    ErrorDetails d = MakeError(error, std::move(text), {nullptr, nullptr, offset, false});
    d.fieldName = field ? field : "";
    return d;
}

// The buffer must have room for the whole header, and length must count the header too, as
// ExtractFrame expects. Nothing here checks either.
void WriteFrameHeader(uint8_t *out, uint16_t messageType, uint32_t length, uint32_t messageId) noexcept
{
    // Masking the type keeps an oversized value out of the version bits. Version 1 with type 1
    // gives 0x0401, whose first byte 0x04 ExtractFrame reads back as version 1.
    const auto typeAndVersion =
        static_cast<uint16_t>((kProtocolVersion << 10) | (messageType & kMaxMessageType));
    WriteU16(out, typeAndVersion);
    WriteU32(out + kLengthOffset, length);
    WriteU32(out + kIdOffset, messageId);
}

} // namespace rfidlink::llrp
