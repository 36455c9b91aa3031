// Where vendor parameters may appear and what the decoder does with the rest:
// any vendor or plain Custom parameter among a standard element's Custom
// extensions; inside a vendor parameter only its own sub-parameters, in their
// order and number; unknown subtypes and other vendors stay generic Custom
// elements with their bytes; malformed vendor elements fail the message.
#include "llrp_vendor/vendor_types.h"
#include "vendor_frames.h"

#include "llrp/codec/codec.h"

#include <gtest/gtest.h>

#include <string>

namespace rfidlink::llrp_vendor {
namespace {

using llrp::Element;
using llrp::ErrorDetails;
using llrp::Message;
using llrp::ResultCode;
using testing::Bytes;
using testing::Cat;
using testing::Custom;
using testing::Hex;
using testing::InSetReaderConfig;
namespace VF = VendorField;
namespace VP = VendorParam;
namespace VM = VendorMsg;

// Decodes with the standard and vendor types registered together, so a Custom element whose vendor
// and subtype are known comes out as its own type. Enumeration checking is off unless asked for:
// an unlisted value then decodes, and a case that expects FieldOutOfRange has to pass true.
ErrorDetails DecodeVendor(const Bytes &frame, Message &out, bool checkEnumerations = false)
{
    llrp::DecodeOptions options;
    options.checkEnumerations = checkEnumerations;
    return llrp::Decode(frame, out, StandardAndVendorRegistry(), options);
}

// Compares the whole encoded frame, so a dropped, reordered or altered byte shows even where the
// element checks before it pass. A failed ASSERT here returns from this helper only; the calling
// test carries on after it.
void ExpectReencodes(const Message &message, const Bytes &frame, const std::string &label)
{
    std::vector<uint8_t> again;
    ErrorDetails error = llrp::Encode(message, again);
    ASSERT_TRUE(error.ok()) << label << ": " << error.text;
    EXPECT_EQ(again, frame) << label;
}

// Both entries are complete Custom parameters, 4 bytes of TLV header, 4 of vendor, 4 of subtype
// and 8 of value, 20 in all, so they can be joined in any order without adjusting a length.
const Bytes kTimeOfDay = Custom(251, Hex("0000000A7A358200"));
const Bytes kUtc = Custom(250, Hex("0005F1A2B3C4D5E6"));

// QuonFilterTimeRange (UTC timestamps, within range) around the given entries.
Bytes TimeRange(const Bytes &entries)
{
    // The two field bytes come first and the entries follow as they are. Empty entries still give
    // a well-formed parameter with correct lengths, which the missing-entry case depends on.
    return Custom(252, Cat({Hex("01 00"), entries}));
}

TEST(VendorPlacement, TimeRangeTakesTimeOfDayAndUtcEntriesInAnyOrder)
{
    // Covers both orders, a repeated kind on either side of the other, and a single entry. One
    // entry of either kind is enough, and neither kind has to be present.
    const Bytes orders[] = {
        Cat({kTimeOfDay, kUtc}),
        Cat({kUtc, kTimeOfDay}),
        Cat({kUtc, kUtc, kTimeOfDay, kUtc}),
        kTimeOfDay,
    };
    for (const Bytes &entries : orders) {
        Bytes frame = InSetReaderConfig(TimeRange(entries));
        Message message;
        ErrorDetails error = DecodeVendor(frame, message);
        ASSERT_TRUE(error.ok()) << error.text;
        const Element *range = message.Child(VP::QuonFilterTimeRange);
        ASSERT_NE(range, nullptr);
        // The two kinds together must account for every child. In the third order that is 1 time
        // of day plus 3 UTC entries against 4 children; an entry left as a generic Custom would
        // make the sum fall short.
        std::size_t count =
            range->Children(VP::QuonFilterTimeOfDay).size() + range->Children(VP::QuonUTCTimestamp).size();
        EXPECT_EQ(count, range->ChildCount());
        ExpectReencodes(message, frame, "time range");
    }
    // In the model as on the wire.
    Message built(llrp::defs::SET_READER_CONFIG, 1);
    // Add returns the new child itself, so the entries below go into the range and not into the
    // message. UTC goes first here, to show that the model does not impose an order on the two
    // kinds either.
    Element &range = built.Add(VP::QuonFilterTimeRange);
    range.Add(VP::QuonUTCTimestamp).Set(VF::Microseconds, uint64_t{1});
    range.Add(VP::QuonFilterTimeOfDay).Set(VF::Microseconds, uint64_t{2});
    EXPECT_TRUE(llrp::Validate(built).ok());
}

TEST(VendorPlacement, TimeRangeRefusesAnyOtherSubParameter)
{
    struct Case {
        const char *name;
        Bytes entries;
        ResultCode code;
    };
    // Apart from the empty case, each list starts with a valid entry. The minimum of one is
    // therefore met, and the error can only come from what follows it. The last case uses a
    // parameter that is valid elsewhere, so being a known vendor type is not enough to be accepted
    // here.
    const Case cases[] = {
        {"no entry", {}, ResultCode::MissingParameter},
        {"standard PeakRSSI", Cat({kTimeOfDay, Hex("86 C9")}), ResultCode::UnexpectedParameter},
        {"plain Custom of another vendor", Cat({kUtc, Custom(1, {}, 4242)}), ResultCode::UnexpectedParameter},
        {"unknown vendor subtype", Cat({kUtc, Custom(999, {})}), ResultCode::UnexpectedParameter},
        {"another vendor parameter", Cat({kUtc, Custom(500, Hex("80"))}), ResultCode::UnexpectedParameter},
    };
    for (const Case &c : cases) {
        Message message;
        ErrorDetails error = DecodeVendor(InSetReaderConfig(TimeRange(c.entries)), message);
        EXPECT_EQ(error.code, c.code) << c.name << ": " << error.text;
        // The error names the range that refused the child, not the child. That holds for the
        // missing entry too, where there is no child to name.
        EXPECT_EQ(error.typeName, "QuonFilterTimeRange") << c.name;
        EXPECT_TRUE(message.Empty()) << c.name;
    }
}

// The lengths in the frame nest: the Custom is 4 + 4 + 4 + 1 = 13 (000D), the ROReportSpec 4 + 1 +
// 2 + 6 + 13 = 26 (001A), and the message 10 + 1 + 26 = 37 (25 hex). Changing the body of the
// extension means changing all three.
TEST(VendorPlacement, RadioPowerStateInAnROReportSpecIsKeptAsACustomExtension)
{
    // SET_READER_CONFIG: ROReportSpec (no trigger, N 0, selector all off),
    // then QuonRadioPowerState on among its Custom extensions.
    Bytes frame = Hex("0403 00000025 00000001 00"
                      "  00ED 001A 00 0000"
                      "    00EE 0006 0000"
                      "    03FF 000D 000000A1 000001F4 80");
    Message message;
    ErrorDetails error = DecodeVendor(frame, message);
    ASSERT_TRUE(error.ok()) << error.text;
    const Element *spec = message.Child(llrp::Param::ROReportSpec);
    ASSERT_NE(spec, nullptr);
    const Element *power = spec->Child(VP::QuonRadioPowerState);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(power->Get<bool>(VF::RadioPowerState));
    // The two children are the content selector and the power state, so the extension was neither
    // dropped nor decoded twice.
    EXPECT_EQ(spec->ChildCount(), 2u);
    ExpectReencodes(message, frame, "ROReportSpec");
}

TEST(VendorPlacement, FilterRuleCarryingAPortalAntennaFailsToDecode)
{
    Bytes antenna = Custom(273, Hex("0001 00"));
    // The rule's own field byte is valid and the antenna is well formed, which leaves its place
    // inside the rule as the one reason to refuse it.
    Bytes rule = Custom(254, Cat({Hex("00"), antenna}));
    Bytes list = Custom(255, Cat({Hex("00000000"), rule}));
    Message message;
    ErrorDetails error = DecodeVendor(InSetReaderConfig(list), message);
    EXPECT_EQ(error.code, ResultCode::UnexpectedParameter) << error.text;
    // The fault is two levels down, in a rule inside a list, and the error names the rule as the
    // innermost element whose contents are wrong.
    EXPECT_EQ(error.typeName, "QuonFilterRule");
    EXPECT_TRUE(message.Empty());

    // The same antenna where it belongs decodes.
    Bytes source = Custom(272, Cat({Hex("0003"), antenna}));
    // The antenna now sits in a portal source, after the source's 2-byte field. The leading 01 is
    // the Mode checked below, and subtype 506 is the control parameter that follows the source.
    Bytes portal = Custom(505, Cat({Hex("01"), source, Custom(506, Hex("00000050"))}));
    error = DecodeVendor(InSetReaderConfig(portal), message);
    ASSERT_TRUE(error.ok()) << error.text;
    const Element *config = message.Child(VP::QuonPortalDirectionalityConfiguration);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Get<QuonPortalDirectionalityMode>(VF::Mode),
              QuonPortalDirectionalityMode::AntennaIndexMethodWithRFMetrics);
    EXPECT_NE(config->Child(VP::QuonPortalDirectionalityAIMControlParameter), nullptr);
}

TEST(VendorPlacement, UnknownSubtypesAndOtherVendorsStayGenericWithTheirBytes)
{
    struct Case {
        const char *name;
        uint32_t vendor;
        uint32_t subtype;
    };
    // A type is found by vendor and subtype together. Subtype 500 is QuonRadioPowerState for
    // vendor 161, whose body is a single byte; matched on the subtype alone, the 5-byte body below
    // would fail with ExtraData instead of staying generic.
    const Case cases[] = {
        {"vendor 161, unknown subtype", kVendorId, 999},
        {"another vendor, a subtype 161 uses", 4242, 500},
    };
    for (const Case &c : cases) {
        Bytes body = Hex("DEADBEEF01");
        Bytes frame = InSetReaderConfig(Custom(c.subtype, body, c.vendor));
        Message message;
        ErrorDetails error = DecodeVendor(frame, message);
        ASSERT_TRUE(error.ok()) << c.name << ": " << error.text;
        const Element *custom = message.Child(llrp::Param::Custom);
        ASSERT_NE(custom, nullptr) << c.name;
        EXPECT_EQ(custom->Get<uint32_t>(llrp::Field::VendorIdentifier), c.vendor) << c.name;
        EXPECT_EQ(custom->Get<uint32_t>(llrp::Field::ParameterSubtype), c.subtype) << c.name;
        // The data must be just what follows the vendor and subtype, the 5 bytes of the body,
        // since those two numbers have fields of their own.
        auto data = custom->Bytes(llrp::Field::Data);
        EXPECT_EQ(Bytes(data.begin(), data.end()), body) << c.name;
        ExpectReencodes(message, frame, c.name);
    }

    // Messages likewise: an unknown subtype stays a CUSTOM_MESSAGE.
    Bytes frame = Hex("07FF 00000011 00000004 000000A1 63 AABB");
    // The frame length 11 hex is 17: a header of 10, a vendor of 4, a subtype of 1 and 2 bytes of
    // data.
    Message message;
    ASSERT_TRUE(DecodeVendor(frame, message).ok());
    EXPECT_TRUE(message.Is(llrp::Msg::CUSTOM_MESSAGE));
    EXPECT_EQ(message.Get<uint8_t>(llrp::Field::MessageSubtype), 0x63);
    ExpectReencodes(message, frame, "custom message");
}

TEST(VendorPlacement, OpSpecsAndResultsSitBesideTheStandardOnes)
{
    Message add(llrp::defs::ADD_ACCESSSPEC, 2);
    Element &spec = add.Add(llrp::Param::AccessSpec);
    spec.Set(llrp::Field::AccessSpecID, 5u).Set(llrp::Field::ROSpecID, 1u);
    spec.Add(llrp::Param::AccessSpecStopTrigger);
    Element &command = spec.Add(llrp::Param::AccessCommand);
    Element &tagSpec = command.Add(llrp::Param::C1G2TagSpec);
    tagSpec.Add(llrp::Param::C1G2TargetTag);
    // A vendor operation stands on each side of the standard read, so the command has to accept
    // the two sorts mixed and not just vendor ones at the end. Each operation gets an OpSpecID of
    // its own.
    command.Add(VP::QuonNXPSetQuiet).Set(VF::OpSpecID, uint16_t{1});
    command.Add(llrp::Param::C1G2Read).Set(VF::OpSpecID, uint16_t{2});
    command.Add(VP::QuonC1G2Recommission)
        .Set(VF::OpSpecID, uint16_t{3})
        .Set(VF::Operation, QuonRecommissionOperation::Disable_User_Memory);
    std::vector<uint8_t> bytes;
    ErrorDetails error = llrp::Encode(add, bytes);
    ASSERT_TRUE(error.ok()) << error.text;
    Message back;
    ASSERT_TRUE(DecodeVendor(bytes, back).ok());
    const Element *decoded = back.Child(llrp::Param::AccessSpec)->Child(llrp::Param::AccessCommand);
    ASSERT_NE(decoded, nullptr);
    EXPECT_NE(decoded->Child(VP::QuonNXPSetQuiet), nullptr);
    EXPECT_EQ(decoded->Child(VP::QuonC1G2Recommission)->Get<QuonRecommissionOperation>(VF::Operation),
              QuonRecommissionOperation::Disable_User_Memory);

    // A result reads by its own outcome set.
    Message report(llrp::defs::RO_ACCESS_REPORT, 3);
    Element &tag = report.Add(llrp::Param::TagReportData);
    // Twelve bytes are the 96 bits the EPC_96 field holds; their value plays no part in the test.
    std::array<uint8_t, 12> epc{};
    tag.Add(llrp::Param::EPC_96).SetBytes(llrp::Field::EPC, epc);
    tag.Add(VP::QuonFujitsuBurstWriteOpSpecResult)
        .Set(VF::Result, QuonMemoryAccessResult::Tag_Memory_Locked_Error)
        .Set(VF::OpSpecID, uint16_t{4})
        .Set(VF::WordsNotWritten, uint8_t{2});
    ASSERT_TRUE(llrp::Encode(report, bytes).ok());
    ASSERT_TRUE(DecodeVendor(bytes, back).ok());
    const Element *result =
        back.Child(llrp::Param::TagReportData)->Child(VP::QuonFujitsuBurstWriteOpSpecResult);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Get<QuonMemoryAccessResult>(VF::Result),
              QuonMemoryAccessResult::Tag_Memory_Locked_Error);
    EXPECT_EQ(result->Get<uint8_t>(VF::WordsNotWritten), 2);
}

TEST(VendorMalformed, BrokenVendorElementsFailTheWholeMessage)
{
    struct Case {
        const char *name;
        Bytes frame;
        ResultCode code;
        const char *typeName;
    };
    // Lengths are computed or written to match the frame, so each case breaks one inner rule. In
    // the utf8v case the count says 5 but 2 bytes follow; in the extra data case 80 fills the
    // one-byte field and 00 is left over. The status response with the info first has both parts
    // it needs, in the wrong order: 10 + 5 + 18 + 8 = 41, or 29 hex.
    const Case cases[] = {
        {"length does not cover the fields", InSetReaderConfig(Custom(502, {})), ResultCode::BadLength,
         "QuonRadioDutyCycle"},
        {"utf8v count beyond the parameter", InSetReaderConfig(Custom(465, Hex("00 0005 6F6B"))),
         ResultCode::BadLength, "QuonConnectionFailureReason"},
        {"bytes after the last field", InSetReaderConfig(Custom(500, Hex("80 00"))), ResultCode::ExtraData,
         "QuonRadioPowerState"},
        {"enumeration value not listed", InSetReaderConfig(Custom(254, Hex("03"))),
         ResultCode::FieldOutOfRange, "QuonFilterRule"},
        {"recommission operation 0", InSetReaderConfig(Custom(451, Hex("0001 00000000 00"))),
         ResultCode::FieldOutOfRange, "QuonC1G2Recommission"},
        {"RSSI range without PeakRSSI", InSetReaderConfig(Custom(253, Hex("00 00"))),
         ResultCode::MissingParameter, "QuonFilterRSSIRange"},
        {"portal source without antenna", InSetReaderConfig(Custom(272, Hex("0001"))),
         ResultCode::MissingParameter, "QuonPortalDirectionalitySource"},
        {"default spec without ROSpec", InSetReaderConfig(Custom(102, Hex("80"))),
         ResultCode::MissingParameter, "QuonDefaultSpec"},
        {"two RSSI ranges in one rule",
         InSetReaderConfig(
             Custom(254, Cat({Hex("00"), Custom(253, Hex("00 00 86C9")), Custom(253, Hex("00 00 86C9"))}))),
         ResultCode::TooManyParameters, "QuonFilterRule"},
        {"time range before RSSI range",
         InSetReaderConfig(Custom(254, Cat({Hex("00"), TimeRange(kUtc), Custom(253, Hex("00 00 86C9"))}))),
         ResultCode::UnexpectedParameter, "QuonFilterRule"},
        {"generic OpSpec without param data or value",
         InSetReaderConfig(Custom(1010, Hex("0001 00000000 0000 0000 0000 00000000 00000000 00000000"))),
         ResultCode::MissingParameter, "QuonGenericCustomOpSpec"},
        {"generic OpSpec with only a response spec",
         InSetReaderConfig(Custom(1010, Cat({Hex("0001 00000000 0000 0000 0000 00000000 00000000 00000000"),
                                             Custom(1013, Hex("0001 00000000"))}))),
         ResultCode::MissingParameter, "QuonGenericCustomOpSpec"},
        {"radio update status response without the status info",
         Hex("07FF 00000017 00000007 000000A1 0F 011F 0008 0000 0000"), ResultCode::MissingParameter,
         "QUON_GET_RADIO_UPDATE_STATUS_RESPONSE"},
        {"radio update status response with the info first",
         Hex("07FF 00000029 00000007 000000A1 0F 03FF 0012 000000A1 000001F5 32 01 0002 6F6B 011F 0008 0000 "
             "0000"),
         ResultCode::UnexpectedParameter, "QUON_GET_RADIO_UPDATE_STATUS_RESPONSE"},
        {"purge response without status", Hex("07FF 0000000F 00000007 000000A1 04"),
         ResultCode::MissingParameter, "QUON_PURGE_TAGS_RESPONSE"},
        {"message too short for its field", Hex("07FF 00000010 00000007 000000A1 0A 00"),
         ResultCode::BadLength, "QUON_UPDATE_RADIO_FIRMWARE"},
    };
    for (const Case &c : cases) {
        Message message;
        // As a reader checks what it is sent; a client reads an unlisted value as its number.
        if (c.code == ResultCode::FieldOutOfRange) {
            // Shows that the enumeration value is the only thing wrong with the frame: with the
            // check off, the same bytes decode.
            EXPECT_TRUE(DecodeVendor(c.frame, message).ok()) << c.name;
        }
        // For the enumeration cases the message still holds the tree decoded just above, so the
        // Empty check below also proves that a failed decode clears what was there before.
        ErrorDetails error = DecodeVendor(c.frame, message, true);
        EXPECT_EQ(error.code, c.code) << c.name << ": " << error.text;
        EXPECT_EQ(error.typeName, c.typeName) << c.name << ": " << error.text;
        EXPECT_TRUE(message.Empty()) << c.name;
    }
}

TEST(VendorMalformed, TreesBreakingTheRulesAreNotEncoded)
{
    // The status is present but the status info is not, the same gap as in the decoding case.
    // Decoding reports it as MissingParameter, while encoding reports InvalidElement.
    Message status(VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE, 1);
    status.Add(llrp::Param::LLRPStatus);
    std::vector<uint8_t> bytes;
    ErrorDetails error = llrp::Encode(status, bytes);
    EXPECT_EQ(error.code, ResultCode::InvalidElement) << error.text;
    // A refused tree leaves no partial frame behind for a caller to send.
    EXPECT_TRUE(bytes.empty());

    Message generic(llrp::defs::SET_READER_CONFIG, 1);
    // The chained calls end on the response spec, so Set fills its field and not one of the
    // OpSpec. A response spec alone does not meet the OpSpec's need for param data or a value.
    generic.Add(VP::QuonGenericCustomOpSpec)
        .Add(VP::QuonGenericResponseSpec)
        .Set(VF::ResponseParameter, QuonGenericResponse::SUCCESS0);
    error = llrp::Encode(generic, bytes);
    EXPECT_EQ(error.code, ResultCode::InvalidElement) << error.text;
    EXPECT_EQ(error.typeName, "QuonGenericCustomOpSpec");

    // A zero Operation is not one of its values.
    Message recommission(llrp::defs::SET_READER_CONFIG, 1);
    // Operation is never set, so it keeps its zero. Encoding refuses that without any option,
    // whereas decoding objects to an unlisted value only when enumeration checking is on.
    recommission.Add(VP::QuonC1G2Recommission);
    error = llrp::Encode(recommission, bytes);
    EXPECT_EQ(error.code, ResultCode::InvalidElement) << error.text;
    EXPECT_EQ(error.fieldName, "Operation");
}

} // namespace
} // namespace rfidlink::llrp_vendor
