// Vendor elements against bytes worked out by hand: each case builds the
// element through the model, encodes it to exactly those bytes, and decodes
// the bytes back to the same tree.
#include "llrp_vendor/vendor_types.h"
#include "vendor_frames.h"

#include "llrp/codec/codec.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace rfidlink::llrp_vendor {
namespace {

using llrp::Element;
using llrp::ErrorDetails;
using llrp::Message;
using testing::Bytes;
using testing::Hex;
namespace VF = VendorField;
namespace VP = VendorParam;
namespace VM = VendorMsg;

// Parameter cases sit among the Custom extensions of a SET_READER_CONFIG
// with id 1; their hex is the parameter alone.
struct GoldenCase {
    const char *name;
    bool parameterOnly;
    void (*build)(Message &);
    const char *hex;
};

const GoldenCase kCases[] = {
    {"QuonRadioPowerState on: Custom header, then 0x80", true,
     [](Message &m) { m.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, true); },
     "03FF 000D 000000A1 000001F4 80"},
    {"QuonFilterList without filter or rules: four zero bytes", true,
     [](Message &m) { m.Add(VP::QuonFilterList).Set(VF::UseFilter, false); },
     "03FF 0010 000000A1 000000FF 00000000"},
    {"QuonLocationCapabilities both flags, version 0: 9-byte body", true,
     [](Message &m) {
         m.Add(VP::QuonLocationCapabilities)
             .Set(VF::CanSupportQuonFindItem, true)
             .Set(VF::CanSupportQuonPortalDirectionality, true);
     },
     "03FF 0015 000000A1 00000082 00000000 C0 00000000"},
    {"QuonNXPSetQuiet OpSpecID 5, no password: 18 bytes", true,
     [](Message &m) {
         m.Add(VP::QuonNXPSetQuiet).Set(VF::OpSpecID, uint16_t{5}).Set(VF::AccessPassword, 0u);
     },
     "03FF 0012 000000A1 000001C9 0005 00000000"},
    {"QuonFujitsuBurstErase MB 3, WordPointer 2, WordCount 4", true,
     [](Message &m) {
         m.Add(VP::QuonFujitsuBurstErase)
             .Set(VF::OpSpecID, uint16_t{7})
             .Set(VF::AccessPassword, 0x11223344u)
             .Set(VF::MB, uint8_t{3})
             .Set(VF::WordPointer, uint16_t{2})
             .Set(VF::WordCount, uint8_t{4});
     },
     "03FF 0016 000000A1 000001DD 0007 11223344 C0 0002 04"},
    {"QuonFujitsuBurstWrite pads MB to 16 bits and WordPointer with 16 more", true,
     [](Message &m) {
         std::array<uint16_t, 2> data{0xABCD, 0x0102};
         m.Add(VP::QuonFujitsuBurstWrite)
             .Set(VF::OpSpecID, uint16_t{8})
             .Set(VF::MB, uint8_t{1})
             .Set(VF::WordPointer, uint16_t{6})
             .SetU16s(VF::BurstWriteData, data);
     },
     "03FF 001E 000000A1 000001DB 0008 00000000 4000 0006 0000 0002 ABCD 0102"},
    {"QuonNXPChangeConfig keeps 8 reserved bits before the word", true,
     [](Message &m) {
         m.Add(VP::QuonNXPChangeConfig)
             .Set(VF::OpSpecID, uint16_t{3})
             .Set(VF::AccessPassword, 1u)
             .Set(VF::NXPChangeConfigWord, uint16_t{0x8001});
     },
     "03FF 0015 000000A1 000001E5 0003 00000001 00 8001"},
    {"QuonImpinjQT without QTData ends after its flag byte", true,
     [](Message &m) { m.Add(VP::QuonImpinjQT).Set(VF::OpSpecID, uint16_t{1}).Set(VF::QT_Write, true); },
     "03FF 0013 000000A1 000001E7 0001 00000000 80"},
    {"QuonImpinjQT with QTData: a 14-byte QTData follows", true,
     [](Message &m) {
         Element &qt = m.Add(VP::QuonImpinjQT).Set(VF::OpSpecID, uint16_t{1}).Set(VF::QT_Persist, true);
         qt.Add(VP::QTData).Set(VF::QT_Control, uint16_t{0x4000});
     },
     "03FF 0021 000000A1 000001E7 0001 00000000 40"
     "  03FF 000E 000000A1 000001E8 4000"},
    {"QuonTagEventSelector e8/u16 pairs", true,
     [](Message &m) {
         m.Add(VP::QuonTagEventSelector)
             .Set(VF::ReportNewTagEvent, QuonTagEventReporting::Moderated)
             .Set(VF::NewTagEventModeratedTimeout, uint16_t{500})
             .Set(VF::ReportTagInvisibleEvent, QuonTagEventReporting::Immediate)
             .Set(VF::ReportTagVisibilityChangeEvent, QuonTagEventReporting::Never)
             .Set(VF::TagVisibilityChangeEventModeratedTimeout, uint16_t{0xFFFF});
     },
     "03FF 0015 000000A1 00000079 02 01F4 01 0000 00 FFFF"},
    {"QuonLocationResult is signed", true,
     [](Message &m) { m.Add(VP::QuonLocationResult).Set(VF::RelativeDistance, int16_t{-2}); },
     "03FF 000E 000000A1 0000010F FFFE"},
    {"QuonGenericParameter carries a bit count and its bytes", true,
     [](Message &m) {
         std::array<uint8_t, 2> bits{0xA5, 0xC0};
         m.Add(VP::QuonGenericParameter)
             .Set(VF::ParamNumber, uint16_t{0x0102})
             .SetBits(VF::QuonParam, bits, 10);
     },
     "03FF 0012 000000A1 00000258 0102 000A A5C0"},
    {"QUON_UPDATE_RADIO_FIRMWARE with a 10-byte path and its terminating zero: count 11", false,
     [](Message &m) {
         m = Message(VM::QUON_UPDATE_RADIO_FIRMWARE, 42);
         m.SetText(VF::FirmwareFilePath, std::string_view("/fw/r1.bin\0", 11));
     },
     "07FF 0000001C 0000002A 000000A1 0A 000B 2F66772F72312E62696E00"},
    {"QUON_GET_RADIO_UPDATE_STATUS_RESPONSE: status, then the update progress", false,
     [](Message &m) {
         m = Message(VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE, 7);
         m.Add(llrp::Param::LLRPStatus).Set(llrp::Field::StatusCode, llrp::StatusCode::M_Success);
         m.Add(VP::QuonRadioUpdateStatusInfo)
             .Set(VF::PercentageComplete, uint8_t{50})
             .Set(VF::RadioUpdateStatusCode, uint8_t{1})
             .SetText(VF::StatusDescription, "ok");
     },
     "07FF 00000029 00000007 000000A1 0F"
     "  011F 0008 0000 0000"
     "  03FF 0012 000000A1 000001F5 32 01 0002 6F6B"},
    {"QUON_PURGE_TAGS of one EPC", false,
     [](Message &m) {
         m = Message(VM::QUON_PURGE_TAGS, 9);
         std::array<uint8_t, 2> epc{0x30, 0x08};
         m.Add(llrp::Param::EPCData).SetBits(llrp::Field::EPC, epc, 16);
     },
     "07FF 00000018 00000009 000000A1 03 00"
     "  00F1 0008 0010 3008"},
    {"QUON_GET_TAG_EVENT_REPORT is the header alone", false,
     [](Message &m) { m = Message(VM::QUON_GET_TAG_EVENT_REPORT, 3); }, "07FF 0000000F 00000003 000000A1 02"},
};

TEST(VendorGolden, BuiltElementsEncodeToTheirBytesAndDecodeBack)
{
    for (const GoldenCase &c : kCases) {
        Message built(llrp::defs::SET_READER_CONFIG, 1);
        c.build(built);
        Bytes expected = c.parameterOnly ? testing::InSetReaderConfig(Hex(c.hex)) : Hex(c.hex);

        std::vector<uint8_t> encoded;
        ErrorDetails error = llrp::Encode(built, encoded);
        ASSERT_TRUE(error.ok()) << c.name << ": " << error.text;
        EXPECT_EQ(encoded, expected) << c.name;

        Message decoded;
        error = llrp::Decode(expected, decoded, StandardAndVendorRegistry());
        ASSERT_TRUE(error.ok()) << c.name << ": " << error.text;
        EXPECT_EQ(llrp::ToText(decoded), llrp::ToText(built)) << c.name;
    }
}

TEST(VendorGolden, DecodedFieldsReadBackTyped)
{
    Message message;
    Bytes frame = testing::InSetReaderConfig(Hex("03FF 0021 000000A1 000001E7 0001 00000000 C0"
                                                 "  03FF 000E 000000A1 000001E8 4000"));
    ASSERT_TRUE(llrp::Decode(frame, message, StandardAndVendorRegistry()).ok());
    const Element *qt = message.Child(VP::QuonImpinjQT);
    ASSERT_NE(qt, nullptr);
    EXPECT_TRUE(qt->Get<bool>(VF::QT_Write));
    EXPECT_TRUE(qt->Get<bool>(VF::QT_Persist));
    ASSERT_NE(qt->Child(VP::QTData), nullptr);
    EXPECT_EQ(qt->Child(VP::QTData)->Get<uint16_t>(VF::QT_Control), 0x4000);

    Bytes status = Hex("07FF 00000029 00000007 000000A1 0F 011F 0008 0000 0000"
                       "  03FF 0012 000000A1 000001F5 32 01 0002 6F6B");
    ASSERT_TRUE(llrp::Decode(status, message, StandardAndVendorRegistry()).ok());
    EXPECT_TRUE(message.Is(VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE));
    EXPECT_EQ(message.Id(), 7u);
    const Element *info = message.Child(VP::QuonRadioUpdateStatusInfo);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Get<uint8_t>(VF::PercentageComplete), 50);
    EXPECT_EQ(info->Text(VF::StatusDescription), "ok");
}

} // namespace
} // namespace rfidlink::llrp_vendor
