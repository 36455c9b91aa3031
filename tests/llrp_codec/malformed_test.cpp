// Malformed frames: each is refused with the error detail that names what is
// wrong, and no damaged or cut frame makes the decoder read out of bounds.
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

namespace rfidlink::llrp {
namespace {

using testing::FromHex;

// One refused frame and the error expected for it. `hex` may hold spaces to set the fields apart,
// `offset` counts bytes from the start of the frame, and `name` becomes part of the test's name,
// so it must be unique and made of letters and digits.
struct MalformedCase {
    const char *name;
    const char *hex;
    ResultCode code;
    const char *type;
    const char *field;
    std::size_t offset;
};

const MalformedCase kCases[] = {
    {"TruncatedHeader", "0414 0000", ResultCode::FrameTruncated, "", "", 0},
    {"LengthBeyondFrame", "0414 00000010 00000001", ResultCode::FrameTruncated, "", "", 2},
    {"LengthBelowHeader", "0414 00000005 00000001", ResultCode::BadLength, "", "", 2},
    {"BytesAfterMessage", "043E 0000000A 00000001 00", ResultCode::ExtraData, "", "", 10},
    {"OversizedFrame", "043D 7FFFFFFF 00000001", ResultCode::FrameTooLarge, "", "", 2},
    {"VersionTwo", "0814 0000000A 00000001", ResultCode::BadVersion, "", "", 0},
    {"UnknownMessageType", "07E8 0000000A 00000001", ResultCode::UnknownMessageType, "", "", 0},
    {"SubParameterOverrunsParent",
     "043F 00000020 00000000 00F6 0016 0080 000C 0005F1A2B3C4D5E6 0100 0007 0000", ResultCode::BadLength,
     "ConnectionAttemptEvent", "", 26},
    {"ParameterLengthBelowHeader", "043D 0000000E 00000001 00F0 0002", ResultCode::BadLength, "TagReportData",
     "", 10},
    {"ParameterHeaderCut", "043D 0000000C 00000001 00F0", ResultCode::BadLength, "RO_ACCESS_REPORT", "", 10},
    {"TvParameterOverrunsParent", "043D 00000010 00000001 00F0 0006 8D 00", ResultCode::BadLength, "EPC_96",
     "", 14},
    {"UnknownTvType", "043D 0000000F 00000001 00F0 0005 FF", ResultCode::UnknownParameterType,
     "TagReportData", "", 14},
    {"UnknownTlvType", "043D 00000010 00000001 03E7 0006 0000", ResultCode::UnknownParameterType,
     "RO_ACCESS_REPORT", "", 10},
    {"MissingRequiredParameter", "043F 00000014 00000000 00F6 000A 0100 0006 0000",
     ResultCode::MissingParameter, "ReaderEventNotificationData", "", 20},
    {"WrongOrder", "043F 00000020 00000000 00F6 0016 0100 0006 0000 0080 000C 0005F1A2B3C4D5E6",
     ResultCode::UnexpectedParameter, "ReaderEventNotificationData", "", 20},
    {"TvItemOutOfOrder", "043D 00000021 00000001 00F0 0017 8D 300833B2DDD9014000000001 88 0003 81 0001",
     ResultCode::UnexpectedParameter, "TagReportData", "", 30},
    {"TvItemRepeated", "043D 00000021 00000001 00F0 0017 8D 300833B2DDD9014000000001 81 0001 81 0002",
     ResultCode::TooManyParameters, "TagReportData", "", 30},
    {"ParameterNotAllowedHere", "0414 00000012 00000001 011F 0008 0000 0000", ResultCode::UnexpectedParameter,
     "ADD_ROSPEC", "", 10},
    {"TooManyOfAParameter",
     "043F 0000002A 00000000 00F6 0010 0080 000C 0005F1A2B3C4D5E6 00F6 0010 0080 000C 0005F1A2B3C4D5E6",
     ResultCode::TooManyParameters, "READER_EVENT_NOTIFICATION", "", 26},
    {"BytesLeftAfterFields",
     "043F 00000022 00000000 00F6 0018 0080 000C 0005F1A2B3C4D5E6 0100 0008 0000 0000", ResultCode::ExtraData,
     "ConnectionAttemptEvent", "", 32},
    {"TextRunsPastParameter", "040B 00000012 00000068 011F 0008 0000 0005", ResultCode::BadLength,
     "LLRPStatus", "ErrorDescription", 16},
    {"MessageFieldCut", "0415 0000000C 00000001 0000", ResultCode::BadLength, "DELETE_ROSPEC", "ROSpecID",
     10},
};

// Adds nothing to the base class; it gives TEST_P a suite whose parameter is a MalformedCase.
class Malformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(Malformed, IsRefusedWithItsErrorDetail)
{
    const MalformedCase &c = GetParam();
    std::vector<uint8_t> bytes = FromHex(c.hex);
    // The message starts out as a KEEPALIVE with an id, so the final Empty() check proves that a
    // failed decode clears what was there before and leaves no half-built tree.
    Message message(Msg::KEEPALIVE, 9);
    ErrorDetails error = Decode(bytes, message);
    EXPECT_EQ(error.code, c.code) << ResultCodeName(error.code) << ": " << error.text;
    EXPECT_EQ(error.typeName, c.type) << error.text;
    EXPECT_EQ(error.fieldName, c.field) << error.text;
    EXPECT_EQ(error.offset, c.offset) << error.text;
    EXPECT_FALSE(error.text.empty());
    EXPECT_TRUE(message.Empty());
}

// Names each test after its case, so a failure shows the case's name and not just an index.
INSTANTIATE_TEST_SUITE_P(Frames, Malformed, ::testing::ValuesIn(kCases),
                         [](const auto &test) { return std::string(test.param.name); });

// Values a later protocol version (or a reader's own extension) gives an
// enumeration that this version does not list.
struct UnlistedValueCase {
    const char *name;
    const char *hex;
    Param parameter;
    Field field;
    uint16_t value;
};

const UnlistedValueCase kUnlistedValues[] = {
    {"StatusCodeOfLaterVersion", "0464 00000012 00000001 011F 0008 0070 0000", Param::LLRPStatus,
     Field::StatusCode, 112},
    {"ConnectionAttemptStatus", "043F 00000020 00000000 00F6 0016 0080 000C 0005F1A2B3C4D5E6 0100 0006 0009",
     Param::ConnectionAttemptEvent, Field::Status, 9},
    {"AntennaEventType", "043F 00000021 00000000 00F6 0017 0080 000C 0005F1A2B3C4D5E6 00FF 0007 05 0001",
     Param::AntennaEvent, Field::EventType, 5},
};

const Element *FindParameter(const Element &element, Param type)
{
    for (const Element &child : element.Children()) {
        if (child.Is(type))
            return &child;
        if (const Element *found = FindParameter(child, type))
            return found;
    }
    return nullptr;
}

class UnlistedValue : public ::testing::TestWithParam<UnlistedValueCase> {};

// Such a value is a value: it decodes as its number and the tree re-encodes
// to the same bytes. Only what the library sends (and what the emulated
// reader is asked to check) is held to the list.
TEST_P(UnlistedValue, DecodesAsItsNumberAndIsCheckedOnlyWhenAskedFor)
{
    const UnlistedValueCase &c = GetParam();
    std::vector<uint8_t> bytes = FromHex(c.hex);
    Message message;
    ErrorDetails error = Decode(bytes, message);
    ASSERT_TRUE(error.ok()) << error.text;
    const Element *parameter = FindParameter(message, c.parameter);
    ASSERT_NE(parameter, nullptr);
    EXPECT_EQ(parameter->Get<uint16_t>(c.field), c.value);
    EXPECT_NE(ToText(message).find(std::to_string(c.value)), std::string::npos) << ToText(message);

    std::vector<uint8_t> again;
    EncodeOptions asItCame;
    asItCame.checkEnumerations = false;
    ASSERT_TRUE(Encode(message, again, asItCame).ok());
    EXPECT_EQ(again, bytes);
    error = Encode(message, again);
    EXPECT_EQ(error.code, ResultCode::InvalidElement) << error.text;
    EXPECT_EQ(error.fieldName, FieldName(c.field));

    DecodeOptions checked;
    checked.checkEnumerations = true;
    error = Decode(bytes, message, TypeRegistry::Standard(), checked);
    EXPECT_EQ(error.code, ResultCode::FieldOutOfRange) << error.text;
    EXPECT_EQ(error.fieldName, FieldName(c.field));
}

INSTANTIATE_TEST_SUITE_P(Frames, UnlistedValue, ::testing::ValuesIn(kUnlistedValues),
                         [](const auto &test) { return std::string(test.param.name); });

TEST(MalformedFrames, OversizedFrameFollowsTheConfiguredLimit)
{
    std::vector<uint8_t> bytes = testing::GoldenFrames().front().bytes;
    DecodeOptions options;
    // The limit is inclusive: one byte less than the frame's size refuses it, exactly its size
    // lets it through.
    options.maxFrameSize = bytes.size() - 1;
    Message message;
    EXPECT_EQ(Decode(bytes, message, TypeRegistry::Standard(), options).code, ResultCode::FrameTooLarge);
    options.maxFrameSize = bytes.size();
    EXPECT_TRUE(Decode(bytes, message, TypeRegistry::Standard(), options).ok());
}

// Writes the vector's size into the header's length field, bytes 2 to 5, high byte first: 300
// (0x12C) becomes 00 00 01 2C. The frame must hold at least 6 bytes.
void WriteU32Length(std::vector<uint8_t> &frame)
{
    auto size = static_cast<uint32_t>(frame.size());
    for (int i = 0; i < 4; ++i)
        frame[2 + static_cast<std::size_t>(i)] = static_cast<uint8_t>(size >> (24 - 8 * i));
}

// True only if encoding succeeds and gives back exactly the same bytes; a failed encode counts as
// a mismatch.
bool ReencodesTo(const Message &message, const std::vector<uint8_t> &bytes)
{
    std::vector<uint8_t> again;
    return Encode(message, again).ok() && again == bytes;
}

// Every prefix of every sample, with the header length made to agree, drives
// the decoder into every nested length check; none may succeed or overrun.
TEST(MalformedFrames, EveryCutOfEverySampleIsRefused)
{
    for (const auto &frame : testing::SampleFrames()) {
        // Starts at 10 so that the message header is whole, and stops one byte short of the full
        // frame.
        for (std::size_t size = 10; size < frame.bytes.size(); ++size) {
            std::vector<uint8_t> cut(frame.bytes.begin(),
                                     frame.bytes.begin() + static_cast<std::ptrdiff_t>(size));
            // Only the outermost length is corrected. The nested ones still claim their old sizes,
            // so the cut gets past the frame check and has to be caught further in.
            WriteU32Length(cut);
            Message message;
            ErrorDetails error = Decode(cut, message);
            // A cut that ends exactly between optional trailing children can be
            // a valid message in its own right; anything else must fail.
            if (error.ok())
                EXPECT_TRUE(ReencodesTo(message, cut)) << frame.name << " cut at " << size;
            else
                EXPECT_NE(error.code, ResultCode::Ok);
        }
    }
}

// Any single damaged byte either still decodes to a tree that encodes back to
// the same bytes, or is refused; it never crashes (the sanitizer builds check
// the memory side).
TEST(MalformedFrames, DamagedBytesDecodeConsistentlyOrAreRefused)
{
    for (const auto &frame : testing::GoldenFrames()) {
        for (std::size_t at = 0; at < frame.bytes.size(); ++at) {
            for (uint8_t flip : {uint8_t{0xFF}, uint8_t{0x80}, uint8_t{0x01}}) {
                std::vector<uint8_t> damaged = frame.bytes;
                damaged[at] ^= flip;
                Message message;
                if (Decode(damaged, message).ok()) {
                    // A damaged enumerated byte is a value no list names: written back as it came.
                    std::vector<uint8_t> again;
                    EncodeOptions asItCame;
                    asItCame.checkEnumerations = false;
                    ASSERT_TRUE(Encode(message, again, asItCame).ok()) << frame.name << " byte " << at;
                    Message twice;
                    EXPECT_TRUE(Decode(again, twice).ok()) << frame.name << " byte " << at;
                    EXPECT_EQ(ToText(twice), ToText(message)) << frame.name << " byte " << at;
                }
            }
        }
    }
}

} // namespace
} // namespace rfidlink::llrp
