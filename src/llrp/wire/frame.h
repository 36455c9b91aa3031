// Frame extraction: finding whole LLRP messages in a stream of bytes.
//
// Every LLRP message starts with a 10-byte big-endian header: 3 reserved bits,
// a 3-bit protocol version, a 10-bit message type, the 32-bit length of the
// whole message (header included) and a 32-bit message ID. ExtractFrame looks
// at the bytes received so far and answers one of three things:
//   Ready      - a whole frame starts at the first byte (its header is given);
//   NeedMore   - at least `needMore` further bytes must arrive first;
//   FrameError - the bytes cannot start a frame (bad version, a length below
//                the header size or above the largest frame accepted).
// A bad version is reported as soon as the first byte is present; length
// faults once the whole header is, so that the report carries the frame's
// type and message ID. The extractor never allocates and keeps no state: a
// receive loop, the decoder's fuzz target and tests call it on whatever span
// they hold. Only whole frames go on to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "llrp/wire/error_details.h"

namespace rfidlink::llrp {

inline constexpr std::size_t kFrameHeaderBytes = 10;
inline constexpr uint8_t kProtocolVersion = 1;
inline constexpr uint16_t kMaxMessageType = 0x3FF;

enum class FrameStatus : uint8_t { Ready, NeedMore, FrameError };

struct FrameHeader {
    uint8_t version = 0;
    uint16_t messageType = 0;
    uint32_t length = 0; // whole frame, header included
    uint32_t messageId = 0;
};

struct FrameResult {
    FrameStatus status = FrameStatus::NeedMore;
    // Ready and length faults: the whole header. NeedMore and BadVersion: the
    // fields whose bytes were present (others are zero).
    FrameHeader header;
    // NeedMore: the least number of further bytes before the answer can change.
    std::size_t needMore = 0;
    // FrameError: what is wrong, a fixed text and the offset of the field.
    ResultCode error = ResultCode::Ok;
    const char *reason = "";
    std::size_t offset = 0;

    bool ready() const { return status == FrameStatus::Ready; }
    // The failure as error details (allocates; call only on FrameError).
    ErrorDetails details() const;
};

// Looks for one frame at the start of `bytes`. Frames whose announced length
// exceeds `maxFrameBytes` are a FrameError (FrameTooLarge); the header is still
// reported so the caller can trace the length and message ID at fault.
FrameResult ExtractFrame(std::span<const uint8_t> bytes, std::size_t maxFrameBytes) noexcept;

// Writes a 10-byte header (version 1, reserved bits zero) at `out`.
// `messageType` must fit in 10 bits; higher bits are dropped.
void WriteFrameHeader(uint8_t *out, uint16_t messageType, uint32_t length, uint32_t messageId) noexcept;

} // namespace rfidlink::llrp
