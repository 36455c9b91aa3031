// The vendor table as a whole: what it holds, how it enrols, how requests
// pair with responses, and typed access to vendor fields and enumerations.
#include "llrp_vendor/vendor_types.h"

#include "llrp/codec/codec.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rfidlink::llrp_vendor {
namespace {

using llrp::Element;
using llrp::ErrorDetails;
using llrp::Message;
using llrp::ResultCode;
namespace VF = VendorField;
namespace VP = VendorParam;
namespace VM = VendorMsg;

TEST(VendorTable, HoldsTwelveMessagesAndEightyThreeParametersOfVendor161)
{
    // Messages and parameters number their subtypes independently, so one number may appear once
    // in each set. Names share a single set, because the registry's FindByName takes no kind to
    // tell the two apart.
    std::set<uint32_t> messageSubtypes, paramSubtypes;
    std::set<std::string> names;
    for (const VendorTypeEntry &entry : VendorTypes()) {
        const TypeDef &def = *entry.type;
        EXPECT_TRUE(def.vendorDefined) << def.name;
        EXPECT_EQ(def.vendor, kVendorId) << def.name;
        EXPECT_TRUE(names.insert(def.name).second) << def.name << " listed twice";
        // This must stay a reference. A copy would take the insert and vanish, leaving the outer
        // sets empty for the size checks after the loop.
        auto &subtypes = def.IsMessage() ? messageSubtypes : paramSubtypes;
        EXPECT_TRUE(subtypes.insert(def.subtype).second)
            << def.name << ": subtype " << def.subtype << " taken";
        ErrorDetails error = llrp::CheckDefinition(def);
        EXPECT_TRUE(error.ok()) << error.text;
    }
    // The sets hold distinct subtypes, so a duplicated entry fails twice: at its insert above and
    // as a short count here. Adding a type to the table means raising one of these numbers.
    EXPECT_EQ(messageSubtypes.size(), 12u);
    EXPECT_EQ(paramSubtypes.size(), 83u);
}

TEST(VendorTable, EveryParameterHasAPlaceAndEveryChildIsInTheTable)
{
    // `nested` is filled by one complete pass before anything reads it, because a parameter may be
    // listed ahead of the type that contains it.
    std::set<const TypeDef *> listed, nested;
    for (const VendorTypeEntry &entry : VendorTypes())
        listed.insert(entry.type);
    for (const VendorTypeEntry &entry : VendorTypes()) {
        for (const llrp::ChildRule &rule : entry.type->children) {
            std::vector<const TypeDef *> members;
            // A rule names either one type or a choice of several. The choice is dereferenced only
            // when `type` is null, so the order of this test matters.
            if (rule.type)
                members.push_back(rule.type);
            else
                members.assign(rule.choice->members.begin(), rule.choice->members.end());
            for (const TypeDef *member : members) {
                // Standard types may be children of vendor types too. They are passed over, since
                // the vendor table does not enrol them.
                if (member->vendorDefined) {
                    nested.insert(member);
                    EXPECT_TRUE(listed.count(member)) << member->name << " is used but not enrolled";
                }
            }
        }
        for (const TypeDef *host : entry.carriedIn)
            EXPECT_FALSE(host->vendorDefined) << entry.type->name << ": hosts name standard types only";
    }
    for (const VendorTypeEntry &entry : VendorTypes()) {
        if (!entry.type->IsMessage()) {
            // One of two places is enough: a standard host in `carriedIn`, or a rule of some
            // vendor type collected in `nested`. Messages are exempt because they travel as frames
            // of their own.
            EXPECT_TRUE(!entry.carriedIn.empty() || nested.count(entry.type))
                << entry.type->name << " has no place to be carried";
        }
    }
}

TEST(VendorTable, EnrolsOnceIntoARegistry)
{
    llrp::TypeRegistry registry;
    ErrorDetails error = EnrolVendorTypes(registry);
    ASSERT_TRUE(error.ok()) << error.text;
    // Lookups are compared by address, so the registry has to hand out the very definition objects
    // and not copies of them. Code that compares TypeDef pointers, as the sets in these tests do,
    // depends on that.
    EXPECT_EQ(registry.FindCustomParameter(kVendorId, 500), &VP::QuonRadioPowerState);
    EXPECT_EQ(registry.FindCustomMessage(kVendorId, 3), &VM::QUON_PURGE_TAGS);
    EXPECT_EQ(registry.FindByName("QuonFilterTimeRange"), &VP::QuonFilterTimeRange);
    // No standard type is enrolled by this test, yet ROSpec has to be found beside the vendor
    // types.
    EXPECT_EQ(registry.FindByName("ROSpec"), &llrp::defs::ROSpec);
    // Vendor and subtype together form the key: first a known vendor with an unused subtype, then
    // a known subtype under the neighbouring vendor number. Both must miss.
    EXPECT_EQ(registry.FindCustomParameter(kVendorId, 999), nullptr);
    EXPECT_EQ(registry.FindCustomParameter(kVendorId + 1, 500), nullptr);
    // A second enrolment is refused and leaves the registry as it was.
    std::size_t before = registry.Types().size();
    EXPECT_EQ(EnrolVendorTypes(registry).code, ResultCode::InvalidArgument);
    EXPECT_EQ(registry.Types().size(), before);

    // Both calls must yield the same object. Its size equals that of the registry filled by hand
    // above, so the shared one holds the same number of types, each enrolled once.
    const llrp::TypeRegistry &shared = StandardAndVendorRegistry();
    EXPECT_EQ(&shared, &StandardAndVendorRegistry());
    EXPECT_EQ(shared.Types().size(), before);
    EXPECT_EQ(shared.FindCustomParameter(kVendorId, 1014), &VP::QuonGenericCustomOpSpecResult);
}

TEST(VendorTable, RequestsNameTheirResponsesAndTheOthersNone)
{
    struct Pair {
        const TypeDef *request;
        const TypeDef *response;
    };
    // A null response is an expectation in its own right: responses, the notification and
    // QUON_GET_TAG_EVENT_REPORT must not name a partner. A new vendor message needs a row here,
    // since the loop does not consult the table.
    const Pair pairs[] = {
        {&VM::QUON_GET_TAG_EVENT_REPORT, nullptr},
        {&VM::QUON_PURGE_TAGS, &VM::QUON_PURGE_TAGS_RESPONSE},
        {&VM::QUON_PURGE_TAGS_RESPONSE, nullptr},
        {&VM::QUON_TAG_EVENT_NOTIFY, nullptr},
        {&VM::QUON_UPDATE_RADIO_FIRMWARE, &VM::QUON_UPDATE_RADIO_FIRMWARE_RESPONSE},
        {&VM::QUON_UPDATE_RADIO_FIRMWARE_RESPONSE, nullptr},
        {&VM::QUON_UPDATE_RADIO_CONFIG, &VM::QUON_UPDATE_RADIO_CONFIG_RESPONSE},
        {&VM::QUON_UPDATE_RADIO_CONFIG_RESPONSE, nullptr},
        {&VM::QUON_GET_RADIO_UPDATE_STATUS, &VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE},
        {&VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE, nullptr},
        {&VM::QUON_C2_COMMAND, &VM::QUON_C2_COMMAND_RESPONSE},
        {&VM::QUON_C2_COMMAND_RESPONSE, nullptr},
    };
    for (const Pair &pair : pairs) {
        EXPECT_TRUE(pair.request->IsMessage()) << pair.request->name;
        // Vendor messages share the one Custom type number and differ by vendor and subtype, so a
        // definition with a number of its own would not be framed as Custom.
        EXPECT_EQ(pair.request->typeNum, llrp::kCustomTypeNumber) << pair.request->name;
        EXPECT_EQ(pair.request->response, pair.response) << pair.request->name;
    }
}

// Misuse reports are collected instead of aborting the test.
std::vector<std::string> g_misuse;
// The handler receives nothing but the error, so it has to store its text in a global that the
// fixture clears before each test.
void CollectMisuse(const ErrorDetails &error)
{
    g_misuse.push_back(error.text);
}

// Swaps in the collecting handler for the length of one test, so that a test can provoke misuse
// and count the reports.
class VendorFieldAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_misuse.clear();
        previous_ = llrp::SetMisuseHandler(CollectMisuse);
    }
    // The handler outlives the test that sets it, so the earlier one is put back for tests that do
    // not use this fixture.
    void TearDown() override { llrp::SetMisuseHandler(previous_); }

    llrp::MisuseHandler previous_ = nullptr;
};

TEST_F(VendorFieldAccess, EnumeratedFieldsTakeOnlyTheirOwnEnumeration)
{
    Message message(llrp::defs::SET_READER_CONFIG, 1);
    Element &range = message.Add(VP::QuonFilterTimeRange);
    range.Set(VF::TimeFormat, QuonFilterTimeFormat::UTC_Timestamp)
        .Set(VF::Match, QuonFilterMatch::Outside_Range);
    EXPECT_EQ(range.Get<QuonFilterMatch>(VF::Match), QuonFilterMatch::Outside_Range);
    EXPECT_EQ(range.Get<QuonFilterTimeFormat>(VF::TimeFormat), QuonFilterTimeFormat::UTC_Timestamp);
    // The plain number of an enumerated field can be read as well, here 1 for Outside_Range, and
    // that does not count as misuse.
    EXPECT_EQ(range.Get<uint8_t>(VF::Match), 1);
    EXPECT_TRUE(g_misuse.empty());

    // Another vendor enumeration, or a standard one, is refused.
    EXPECT_FALSE(range.TryGet<QuonFilterRuleType>(VF::Match).has_value());
    EXPECT_FALSE(range.TryGet<llrp::C1G2StateAwareTarget>(VF::Match).has_value());
    range.Set(VF::Match, QuonPortalDirection::Output);
    // Only the Set is reported. The two failed TryGet calls before it return empty without a
    // report, hence one and not three, and the refused Set leaves the earlier value in place.
    EXPECT_EQ(g_misuse.size(), 1u);
    EXPECT_EQ(range.Get<QuonFilterMatch>(VF::Match), QuonFilterMatch::Outside_Range);

    // Fields another type has are not this one's.
    EXPECT_FALSE(range.Has(VF::RadioPowerState));
    range.Set(VF::RadioPowerState, true);
    EXPECT_EQ(g_misuse.size(), 2u);
}

TEST_F(VendorFieldAccess, StandardNamedFieldsReadAlikeInStandardAndVendorOpSpecs)
{
    Message message(llrp::defs::ADD_ACCESSSPEC, 1);
    Element &command = message.Add(llrp::Param::AccessSpec).Add(llrp::Param::AccessCommand);
    Element &standard = command.Add(llrp::Param::C1G2Read);
    // `standard` is still used after this second Add to the same parent, so adding a sibling must
    // not invalidate references to earlier children.
    Element &vendor = command.Add(VP::QuonFujitsuBurstErase);
    for (Element *opSpec : {&standard, &vendor})
        opSpec->Set(llrp::Field::OpSpecID, uint16_t{9})
            .Set(VF::AccessPassword, 0xCAFEu)
            .Set(VF::MB, uint8_t{3});
    // The reads cross over on purpose: OpSpecID was set through the standard name and is read
    // through the vendor one, AccessPassword the other way round. Both names must lead to the same
    // field.
    EXPECT_EQ(vendor.Get<uint16_t>(VF::OpSpecID), 9);
    EXPECT_EQ(vendor.Get<uint32_t>(llrp::Field::AccessPassword), 0xCAFEu);
    EXPECT_EQ(standard.Get<uint8_t>(VF::MB), 3);
    EXPECT_TRUE(g_misuse.empty());
}

TEST(VendorText, DumpNamesVendorFieldsAndValues)
{
    Message message(llrp::defs::SET_READER_CONFIG, 1);
    message.Add(VP::QuonFilterRule).Set(VF::RuleType, QuonFilterRuleType::Exclusive);
    // The version sits two levels below the message, so its text appears in the dump only if
    // ToText descends through nested vendor elements.
    message.Add(VP::QuonVersionList).Add(VP::QuonVersion).SetText(VF::ModuleName, "radio");
    std::string text = llrp::ToText(message);
    EXPECT_NE(text.find("QuonFilterRule"), std::string::npos) << text;
    EXPECT_NE(text.find("RuleType=Exclusive(1)"), std::string::npos) << text;
    EXPECT_NE(text.find("ModuleName=\"radio\""), std::string::npos) << text;
}

} // namespace
} // namespace rfidlink::llrp_vendor
