// Vendor types enrolled in a registry: a Custom parameter or CUSTOM_MESSAGE of
// a known vendor and subtype decodes as that type, anything else stays a
// generic Custom element; bad tables are refused whole.
#include "llrp/codec/codec.h"
#include "support/llrp_samples.h"

#include <gtest/gtest.h>

#include <array>

namespace rfidlink::llrp {
namespace {

// Defines a small set of vendor types, enrols them in a TypeRegistry and checks how frames decode
// with and without it. Enrolment comes first: Decode turns a vendor and subtype pair into a
// specific type only when it is handed a registry that knows the pair. Encoding takes no registry,
// because each element already refers to its own definition. The same definitions, plus some
// deliberately bad ones, then show that Enrol rejects a table without keeping part of it.
constexpr uint32_t kVendor = 4242;
constexpr Field kLevel{kFirstVendorField + 1};
constexpr Field kFlag{kFirstVendorField + 2};
constexpr Field kName{kFirstVendorField + 3};

constexpr EnumEntry kLevelEntries[] = {{0, "Low"}, {1, "High"}};
constexpr EnumDef kLevelEnum{"Level", kLevelEntries};

// A vendor parameter with an enumerated field, a bit field and a text, that
// may carry its own vendor child; a vendor message carrying a standard status.
constexpr FieldDef kInnerFields[] = {{kName, FieldKind::Utf8V, EnumId::None, FieldFormat::Utf8, 0, "Name"}};
extern const TypeDef kInner;
constinit const TypeDef kInner = VendorParameter("TestInner", kVendor, 2, kInnerFields);

// The fields fill whole bytes: 8 bits of Level, 1 bit of Flag and 7 reserved bits make 16. Level 1
// with Flag set is therefore 01 80 on the wire.
constexpr FieldDef kOuterFields[] = {
    VendorField(kFirstVendorField + 1, FieldKind::U8, "Level", &kLevelEnum),
    VendorField(kFirstVendorField + 2, FieldKind::U1, "Flag"),
    Reserved(7),
};
// The last two numbers are the least and greatest count, so TestInner may be absent or repeated.
// The vendor message below uses 1 and 1, which makes its status mandatory and single.
constexpr ChildRule kOuterChildren[] = {{&kInner, nullptr, 0, kMany}};
constinit const TypeDef kOuter = VendorParameter("TestOuter", kVendor, 1, kOuterFields, kOuterChildren);

constexpr ChildRule kVendorMessageChildren[] = {{&defs::LLRPStatus, nullptr, 1, 1}};
constinit const TypeDef kVendorMessage =
    VendorMessage("TEST_VENDOR_RESPONSE", kVendor, 9, {}, kVendorMessageChildren);

constexpr const TypeDef *kTestTypes[] = {&kOuter, &kInner, &kVendorMessage};

// Returns a registry with the test types enrolled. A failed enrolment is recorded as a test
// failure, but the registry is still returned.
TypeRegistry VendorRegistry()
{
    TypeRegistry registry;
    ErrorDetails error = registry.Enrol(kTestTypes);
    EXPECT_TRUE(error.ok()) << error.text;
    return registry;
}

TEST(Registry, KnownVendorParameterDecodesAsItsType)
{
    TypeRegistry registry = VendorRegistry();
    Message msg(Msg::GET_READER_CAPABILITIES, 8);
    Element &outer = msg.Add(kOuter);
    outer.Set(kLevel, 1).Set(kFlag, true);
    outer.Add(kInner).SetText(kName, "antenna");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode(msg, bytes).ok());
    // Custom header, vendor, subtype, then the fields and the nested Custom.
    EXPECT_EQ(bytes, testing::FromHex("0401 0000002E 00000008 00"
                                      "03FF 0023 00001092 00000001 01 80"
                                      "  03FF 0015 00001092 00000002 0007 616E74656E6E61"));

    Message back;
    ASSERT_TRUE(Decode(bytes, back, registry).ok());
    const Element *decoded = back.Child(kOuter);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Get<uint8_t>(kLevel), 1);
    EXPECT_TRUE(decoded->Get<bool>(kFlag));
    EXPECT_EQ(decoded->Child(kInner)->Text(kName), "antenna");
    EXPECT_NE(ToText(back).find("Level=High(1)"), std::string::npos) << ToText(back);

    // The standard registry does not know the vendor: a generic Custom.
    Message generic;
    ASSERT_TRUE(Decode(bytes, generic).ok());
    const Element *custom = generic.Child(Param::Custom);
    ASSERT_NE(custom, nullptr);
    EXPECT_EQ(custom->Get<uint32_t>(Field::VendorIdentifier), kVendor);
    EXPECT_EQ(custom->Get<uint32_t>(Field::ParameterSubtype), 1u);
    // The parameter length includes 12 bytes of header, vendor and subtype, so 35 - 12 = 23 bytes
    // remain as raw data. They hold the two field bytes and the whole nested Custom, which is why
    // encoding again restores the frame.
    EXPECT_EQ(custom->Bytes(Field::Data).size(), 0x23u - 12u);
    std::vector<uint8_t> again;
    ASSERT_TRUE(Encode(generic, again).ok());
    EXPECT_EQ(again, bytes);
}

TEST(Registry, UnknownSubtypeStaysGenericAndVendorMessageDecodes)
{
    TypeRegistry registry = VendorRegistry();
    // The vendor is enrolled but subtype 0x63 is not, so knowing the vendor alone must not be
    // enough to pick a type.
    std::vector<uint8_t> unknown =
        testing::FromHex("0401 0000001B 00000008 00 03FF 0010 00001092 00000063 AABBCCDD");
    Message message;
    ASSERT_TRUE(Decode(unknown, message, registry).ok());
    ASSERT_NE(message.Child(Param::Custom), nullptr);
    EXPECT_EQ(message.Child(Param::Custom)->Get<uint32_t>(Field::ParameterSubtype), 0x63u);

    Message reply(kVendorMessage, 12);
    reply.Add(Param::LLRPStatus).Set(Field::StatusCode, StatusCode::M_Success);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Encode(reply, bytes).ok());
    // A vendor message carries its subtype in one byte (09), where a vendor parameter uses four.
    // The length is 10 + 4 + 1 + 8 = 23 (0x17).
    EXPECT_EQ(bytes, testing::FromHex("07FF 00000017 0000000C 00001092 09 011F 0008 0000 0000"));
    Message back;
    ASSERT_TRUE(Decode(bytes, back, registry).ok());
    EXPECT_TRUE(back.Is(kVendorMessage));
    // Decodes the same bytes into the same object without the vendor registry, so the type must
    // fall back to the generic message.
    ASSERT_TRUE(Decode(bytes, back).ok());
    EXPECT_TRUE(back.Is(Msg::CUSTOM_MESSAGE));
    EXPECT_EQ(back.Get<uint8_t>(Field::MessageSubtype), 9);
}

TEST(Registry, InsideAVendorParameterOnlyItsOwnChildrenAreAccepted)
{
    TypeRegistry registry = VendorRegistry();
    // TestOuter carrying a generic Custom of another vendor.
    std::vector<uint8_t> bytes = testing::FromHex(
        "0401 00000025 00000008 00 03FF 001A 00001092 00000001 01 80 03FF 000C 00000001 00000001");
    Message message;
    ErrorDetails error = Decode(bytes, message, registry);
    EXPECT_EQ(error.code, ResultCode::UnexpectedParameter) << error.text;
    EXPECT_EQ(error.typeName, "TestOuter");
    // Its enumeration is read like a standard one: the number by default,
    // refused when the check is asked for.
    std::vector<uint8_t> badLevel =
        testing::FromHex("0401 00000019 00000008 00 03FF 000E 00001092 00000001 05 80");
    ASSERT_TRUE(Decode(badLevel, message, registry).ok());
    DecodeOptions checked;
    checked.checkEnumerations = true;
    error = Decode(badLevel, message, registry, checked);
    EXPECT_EQ(error.code, ResultCode::FieldOutOfRange) << error.text;
    EXPECT_EQ(error.fieldName, "Level");
}

// A single bit comes before a U8, so Level would start at bit 1 instead of on a byte boundary.
constexpr FieldDef kMisalignedFields[] = {{kFlag, FieldKind::U1}, {kLevel, FieldKind::U8}};
constinit const TypeDef kMisaligned = VendorParameter("TestMisaligned", kVendor, 50, kMisalignedFields);
constinit const TypeDef kNotVendor{"TestPlain", 900, TypeClass::Parameter, {}, {}};
// Has the same vendor and subtype as kOuter under another name, so the clash lies in the numbers
// and not in the name.
constinit const TypeDef kDuplicate = VendorParameter("TestDuplicate", kVendor, 1, {});

TEST(Registry, RefusesBadTablesWhole)
{
    struct Case {
        const char *name;
        std::vector<const TypeDef *> table;
    };
    // Three of the tables put the valid kInner ahead of the bad entry. Looking up subtype 2
    // afterwards would find it if Enrol added entries before it had checked the whole table.
    const Case cases[] = {
        {"misaligned fields", {&kInner, &kMisaligned}},
        {"not a vendor type", {&kInner, &kNotVendor}},
        {"duplicate in table", {&kOuter, &kDuplicate}},
        {"null entry", {&kInner, nullptr}},
    };
    for (const Case &c : cases) {
        TypeRegistry registry;
        ErrorDetails error = registry.Enrol(c.table);
        EXPECT_EQ(error.code, ResultCode::InvalidArgument) << c.name;
        EXPECT_EQ(registry.FindCustomParameter(kVendor, 2), nullptr) << c.name << ": nothing was enrolled";
    }
    TypeRegistry registry = VendorRegistry();
    // The clash is now with a type enrolled by an earlier call. The lookups below show that the
    // refusal leaves the vendor types and the standard ones in place.
    const TypeDef *again[] = {&kDuplicate};
    EXPECT_EQ(registry.Enrol(again).code, ResultCode::InvalidArgument);
    EXPECT_EQ(registry.FindByName("TestOuter"), &kOuter);
    EXPECT_EQ(registry.FindByName("ROSpec"), &defs::ROSpec);
    EXPECT_EQ(registry.FindCustomMessage(kVendor, 9), &kVendorMessage);
}

} // namespace
} // namespace rfidlink::llrp
