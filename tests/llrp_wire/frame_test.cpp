// Frame extractor: ready, need-more and error answers over hand-built headers.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "llrp/wire/byte_order.h"
#include "llrp/wire/frame.h"

namespace rfidlink::llrp {
namespace {

// Checks how ExtractFrame tells a complete frame from one that needs more bytes and from one that
// can never be valid. The byte-order helpers and WriteFrameHeader are compared with literal bytes,
// because Frame builds its input with the latter. Cases supplies a table that AnswersEachCase
// runs; the remaining tests look at header fields, the error offset and stepping through a buffer.
// Lengths count the 10 header bytes, so kMax leaves room for a body of 54.
constexpr std::size_t kMax = 64;

// The stated length and the bytes really present are independent, so a header can claim more or
// less than follows it.
std::vector<uint8_t> Frame(uint16_t type, uint32_t length, uint32_t id, std::size_t bodyBytes,
                           uint8_t version = kProtocolVersion)
{
    std::vector<uint8_t> bytes(kFrameHeaderBytes + bodyBytes, 0xA5);
    WriteFrameHeader(bytes.data(), type, length, id);
    // 0xE3 clears bits 2 to 4, where the version sits, and keeps the two high bits of the type
    // below them. Version 2 with a small type gives 0x08, version 1 gives 0x04.
    bytes[0] = static_cast<uint8_t>((bytes[0] & 0xE3) | (version << 2));
    return bytes;
}

TEST(ByteOrder, RoundTripsBigEndian)
{
    std::array<uint8_t, 8> b{};
    WriteU64(b.data(), 0x0102030405060708ull);
    EXPECT_EQ(b, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Offset 1 also covers a read that is not aligned to four bytes.
    EXPECT_EQ(ReadU32(b.data() + 1), 0x02030405u);
    EXPECT_EQ(ReadU16(b.data() + 6), 0x0708u);
    // Holds only if ReadU16 can be evaluated at compile time.
    static_assert(ReadU16(std::array<uint8_t, 2>{0xAB, 0xCD}.data()) == 0xABCD);
}

TEST(FrameHeader, WritesVersionTypeLengthAndId)
{
    std::array<uint8_t, kFrameHeaderBytes> h{};
    // 0x3FF fills all ten type bits: the top two join version 1 in the first byte, 0x04 | 0x03 =
    // 0x07, and the rest make 0xFF.
    WriteFrameHeader(h.data(), 0x3FF, 0x11223344, 0xDEADBEEF);
    EXPECT_EQ(h, (std::array<uint8_t, kFrameHeaderBytes>{0x07, 0xFF, 0x11, 0x22, 0x33, 0x44, 0xDE, 0xAD, 0xBE,
                                                         0xEF}));
}

struct ExtractCase {
    const char *name;
    std::vector<uint8_t> bytes;
    FrameStatus status;
    std::size_t needMore; // NeedMore
    ResultCode error;     // FrameError
};

std::vector<ExtractCase> Cases()
{
    std::vector<ExtractCase> cases;
    const auto keepalive = Frame(62, 10, 7, 0);
    const auto withBody = Frame(1, 14, 9, 4);
    cases.push_back({"empty", {}, FrameStatus::NeedMore, 10, ResultCode::Ok});
    // Before the header is complete, the answer counts only to its end. With 6 bytes the length of
    // 14 is already readable, yet the answer is 4, not 8.
    for (std::size_t n = 1; n < kFrameHeaderBytes; ++n)
        cases.push_back({"header prefix", std::vector<uint8_t>(withBody.begin(), withBody.begin() + n),
                         FrameStatus::NeedMore, kFrameHeaderBytes - n, ResultCode::Ok});
    // Once the header is whole, the count runs to the end of the frame: 14 - 10 = 4.
    cases.push_back({"header without body", std::vector<uint8_t>(withBody.begin(), withBody.begin() + 10),
                     FrameStatus::NeedMore, 4, ResultCode::Ok});
    cases.push_back({"body short by one", std::vector<uint8_t>(withBody.begin(), withBody.end() - 1),
                     FrameStatus::NeedMore, 1, ResultCode::Ok});
    cases.push_back({"header-only frame", keepalive, FrameStatus::Ready, 0, ResultCode::Ok});
    cases.push_back({"frame with body", withBody, FrameStatus::Ready, 0, ResultCode::Ok});
    // The maximum is inclusive: a length of exactly 64 is accepted.
    cases.push_back(
        {"largest accepted", Frame(1, kMax, 1, kMax - 10), FrameStatus::Ready, 0, ResultCode::Ok});
    cases.push_back(
        {"length below header", Frame(1, 9, 1, 0), FrameStatus::FrameError, 0, ResultCode::BadLength});
    cases.push_back({"length zero", Frame(1, 0, 1, 0), FrameStatus::FrameError, 0, ResultCode::BadLength});
    // No body is supplied, so the error must come from the header alone, without asking for 55
    // more bytes first.
    cases.push_back({"one over the maximum", Frame(1, kMax + 1, 1, 0), FrameStatus::FrameError, 0,
                     ResultCode::FrameTooLarge});
    cases.push_back({"length 0xFFFFFFFF", Frame(1, 0xFFFFFFFFu, 1, 0), FrameStatus::FrameError, 0,
                     ResultCode::FrameTooLarge});
    // The length 0x00010000 is already over the maximum, but the last 4 header bytes are still
    // asked for, so that the error can carry the message id.
    cases.push_back({"oversized length waits for the whole header",
                     std::vector<uint8_t>{0x04, 0x01, 0x00, 0x01, 0x00, 0x00}, FrameStatus::NeedMore, 4,
                     ResultCode::Ok});
    for (uint8_t v : {0, 2, 7})
        cases.push_back(
            {"bad version", Frame(1, 10, 1, 0, v), FrameStatus::FrameError, 0, ResultCode::BadVersion});
    // 0x08 holds version 2. Unlike a bad length, this is refused from a single byte, with no wait
    // for the header.
    cases.push_back(
        {"bad version seen in the first byte", {0x08}, FrameStatus::FrameError, 0, ResultCode::BadVersion});
    auto reserved = keepalive;
    // Sets the three bits above the version, turning 0x04 into 0xE4; version and type are
    // unchanged.
    reserved[0] |= 0xE0;
    cases.push_back({"reserved bits ignored", reserved, FrameStatus::Ready, 0, ResultCode::Ok});
    return cases;
}

TEST(ExtractFrame, AnswersEachCase)
{
    for (const auto &c : Cases()) {
        // The size tells apart the nine rows that share the name "header prefix".
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.bytes.size() << " bytes");
        const FrameResult r = ExtractFrame(c.bytes, kMax);
        EXPECT_EQ(r.status, c.status);
        if (c.status == FrameStatus::NeedMore) {
            EXPECT_EQ(r.needMore, c.needMore);
        }
        if (c.status == FrameStatus::FrameError) {
            EXPECT_EQ(r.error, c.error);
            // Each error must also convert to details that keep the code and name the field at
            // fault.
            const ErrorDetails d = r.details();
            EXPECT_EQ(d.code, c.error);
            EXPECT_FALSE(d.text.empty());
            EXPECT_FALSE(d.fieldName.empty());
        }
    }
}

TEST(ExtractFrame, ReportsHeaderFieldsOfReadyFrame)
{
    // Type 0x2AB needs bits from both of the first two bytes, 06 AB, and the id has its top bit
    // set, so a lost high part or a sign extension would show.
    const auto bytes = Frame(0x2AB, 14, 0xCAFEF00D, 4);
    const FrameResult r = ExtractFrame(bytes, kMax);
    ASSERT_TRUE(r.ready());
    EXPECT_EQ(r.header.version, 1);
    EXPECT_EQ(r.header.messageType, 0x2AB);
    EXPECT_EQ(r.header.length, 14u);
    EXPECT_EQ(r.header.messageId, 0xCAFEF00Du);
}

TEST(ExtractFrame, OversizedFrameStillReportsItsLengthAndMessageId)
{
    const auto bytes = Frame(1, 1000, 3, 0);
    const FrameResult r = ExtractFrame(bytes, kMax);
    ASSERT_EQ(r.status, FrameStatus::FrameError);
    EXPECT_EQ(r.header.length, 1000u);
    EXPECT_EQ(r.header.messageId, 3u);
    // The length field starts at byte 2 of the header, so the offset points at the field that
    // caused the error.
    EXPECT_EQ(r.offset, 2u);
}

TEST(ExtractFrame, FindsTwoFramesBackToBack)
{
    auto bytes = Frame(62, 10, 1, 0);
    const auto second = Frame(1, 12, 2, 2);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.push_back(0x04); // first byte of a third frame

    // The span only views the vector, so all bytes are appended before it is made; growing the
    // vector later could leave it dangling.
    std::span<const uint8_t> rest(bytes);
    const FrameResult first = ExtractFrame(rest, kMax);
    ASSERT_TRUE(first.ready());
    EXPECT_EQ(first.header.messageId, 1u);
    // The length includes the header, so skipping it lands exactly on the next frame: 10 bytes
    // here, then 12, leaving 1.
    rest = rest.subspan(first.header.length);
    const FrameResult next = ExtractFrame(rest, kMax);
    ASSERT_TRUE(next.ready());
    EXPECT_EQ(next.header.messageId, 2u);
    EXPECT_EQ(next.header.length, 12u);
    rest = rest.subspan(next.header.length);
    const FrameResult third = ExtractFrame(rest, kMax);
    EXPECT_EQ(third.status, FrameStatus::NeedMore);
    // One header byte is there, so 10 - 1 = 9 are missing.
    EXPECT_EQ(third.needMore, 9u);
}

} // namespace
} // namespace rfidlink::llrp
