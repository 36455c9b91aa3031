// Vendor parameters that describe the reader's capabilities and carry its
// configuration (GET_READER_CAPABILITIES, GET/SET_READER_CONFIG).
#include "llrp/codec/standard_defs.h"
#include "llrp_vendor/vendor_tables.h"

namespace rfidlink::llrp_vendor {

using namespace tables;
using FK = FieldKind;

namespace {

// --- capabilities
constexpr FieldDef kGeneralRequestCapabilities[] = {
    F<QuonCapabilitiesRequestedData>(VF::RequestedData, FK::U8),
};
// Four one-bit flags and four reserved bits fill the byte after the 32-bit version, so the fields
// take 5 bytes. A new flag has to take its bit from Reserved (five flags, Reserved(3)), otherwise
// the element no longer ends on a byte boundary.
constexpr FieldDef kGeneralCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanGetGeneralParams, FK::U1),
    F(VF::CanReportPartNumber, FK::U1),
    F(VF::CanReportRadioVersion, FK::U1),
    F(VF::CanSupportRadioPowerState, FK::U1),
    Reserved(4),
};
// The same shape with a single flag: 32 + 1 + 7 bits, again 5 bytes.
constexpr FieldDef kAutonomousCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanSupportAutonomousMode, FK::U1),
    Reserved(7),
};
// Two flags leave six bits of padding. Entries stand in wire order, so swapping the two flags
// would swap their meaning without any error.
constexpr FieldDef kTagEventsGenerationCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanSelectTagEvents, FK::U1),
    F(VF::CanSelectTagReportingFormat, FK::U1),
    Reserved(6),
};
// The first Reserved finishes the flag byte and the second is a whole 32-bit word of its own,
// which makes 9 bytes: 4 + 1 + 4. Leaving out the second would make the element 4 bytes short.
constexpr FieldDef kLocationCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanSupportQuonFindItem, FK::U1),
    F(VF::CanSupportQuonPortalDirectionality, FK::U1),
    Reserved(6),
    Reserved(32),
};
// Three flags and five reserved bits make up the byte after the version.
constexpr FieldDef kFilterCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanFilterTagsBasedOnRSSI, FK::U1),
    F(VF::CanFilterTagsBasedOnTimeOfDay, FK::U1),
    F(VF::CanFilterTagsBasedOnUTCTimeStamp, FK::U1),
    Reserved(5),
};
constexpr FieldDef kPersistenceCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanSaveConfiguration, FK::U1),
    F(VF::CanSaveTags, FK::U1),
    F(VF::CanSaveEvents, FK::U1),
    Reserved(5),
};
// Six flags leave just two spare bits in this byte; a third new flag would need a further byte and
// so change the element's length.
constexpr FieldDef kC1G2LLRPCapabilities[] = {
    F(VF::Version, FK::U32),
    F(VF::CanSupportBlockPermalock, FK::U1),
    F(VF::CanSupportRecommissioning, FK::U1),
    F(VF::CanWriteUMI, FK::U1),
    F(VF::CanSupportNXPCustomCommands, FK::U1),
    F(VF::CanSupportFujitsuCustomCommands, FK::U1),
    F(VF::CanSupportImpinjCustomCommands, FK::U1),
    Reserved(2),
};
// A list of 16-bit values rather than a single one, so the element's length varies with the number
// of entries.
constexpr FieldDef kRadioDutyCycleTable[] = {
    F(VF::DutyCyclePercentage, FK::U16V),
};
// Any accepts an empty list as well, unlike AtLeastOne, which is used for the RSSI limits and
// portal antennas below.
constexpr ChildRule kVersionListChildren[] = {Any(VP::QuonVersion)};
// Two variable-length strings in a row: the second starts where the first ends, so their order
// here decides which text is read as the name and which as the version.
constexpr FieldDef kVersion[] = {
    F(VF::ModuleName, FK::Utf8V),
    F(VF::ModuleVersion, FK::Utf8V),
};

// --- configuration
constexpr FieldDef kGeneralGetParams[] = {
    F<QuonConfigRequestedData>(VF::RequestedData, FK::U8),
};
constexpr FieldDef kAutonomousState[] = {
    F(VF::AutonomousModeState, FK::U1),
    Reserved(7),
};
// The flag is padded to a full byte because sub-parameters follow it and start on a byte boundary.
constexpr FieldDef kDefaultSpec[] = {
    F(VF::UseDefaultSpecForAutoMode, FK::U1),
    Reserved(7),
};
// Both children are standard LLRP types, not vendor ones: one ROSpec is required, while
// AccessSpecs may be absent or repeated.
constexpr ChildRule kDefaultSpecChildren[] = {One(llrp::defs::ROSpec), Any(llrp::defs::AccessSpec)};
// Here the padding runs to 32 bits (1 + 31), not to one byte as in kDefaultSpec, so the child
// rules start 4 bytes in.
constexpr FieldDef kFilterList[] = {
    F(VF::UseFilter, FK::U1),
    Reserved(31),
};
constexpr ChildRule kFilterListChildren[] = {Any(VP::QuonFilterRule)};
// The template argument ties the byte to its enumeration, so 0, 1 and 2 read as Inclusive,
// Exclusive and Continue. The wire width comes from FK::U8, not from the enumeration's 16-bit C++
// type.
constexpr FieldDef kFilterRule[] = {
    F<QuonFilterRuleType>(VF::RuleType, FK::U8),
};
// The two ranges are independent of each other: a rule may carry either one, both or neither.
constexpr ChildRule kFilterRuleChildren[] = {Optional(VP::QuonFilterRSSIRange),
                                             Optional(VP::QuonFilterTimeRange)};
// The match byte is followed by a reserved byte, so the RSSI limits start at the third byte of the
// fields.
constexpr FieldDef kFilterRSSIRange[] = {
    F<QuonFilterMatch>(VF::Match, FK::U8),
    Reserved(8),
};
constexpr ChildRule kFilterRSSIRangeChildren[] = {AtLeastOne(llrp::defs::PeakRSSI)};
constexpr FieldDef kFilterTimeRange[] = {
    F<QuonFilterTimeFormat>(VF::TimeFormat, FK::U8),
    F<QuonFilterMatch>(VF::Match, FK::U8),
};
// The bounds 1 and kMany ask for at least one member of the group and allow more, for instance a
// lower and an upper limit.
constexpr ChildRule kFilterTimeRangeChildren[] = {Choice(VC::QuonFilterTimeFormatChoice, 1, kMany)};
constexpr FieldDef kFilterTimeOfDay[] = {
    F(VF::Microseconds, FK::U64),
};
// The same field and width as in kFilterTimeOfDay; only the Datetime format differs, since this
// count stands for a calendar time and the other for a time within a day.
constexpr FieldDef kUTCTimestamp[] = {
    F(VF::Microseconds, FK::U64, FieldFormat::Datetime),
};
constexpr FieldDef kPersistenceSaveParams[] = {
    F(VF::SaveConfiguration, FK::U1),
    F(VF::SaveTagData, FK::U1),
    F(VF::SaveTagEventData, FK::U1),
    Reserved(5),
};
constexpr FieldDef kRadioPowerState[] = {
    F(VF::RadioPowerState, FK::U1),
    Reserved(7),
};
constexpr FieldDef kRadioDutyCycle[] = {
    F(VF::DutyCycleIndex, FK::U8),
};
// One flag in a 32-bit word, as in kFilterList; the other 31 bits stay reserved.
constexpr FieldDef kCustomCommandOptions[] = {
    F(VF::EnableNXPSetAndResetQuietCommands, FK::U1),
    Reserved(31),
};
constexpr FieldDef kPortalConfiguration[] = {
    F<QuonPortalDirectionalityMode>(VF::Mode, FK::U8),
};
// Sources may be absent or repeated, while the bounds 0 and 1 make the mode's control parameter
// optional and single.
constexpr ChildRule kPortalConfigurationChildren[] = {
    Any(VP::QuonPortalDirectionalitySource),
    Choice(VC::ModeControlParameter, 0, 1),
};
constexpr FieldDef kPortalSource[] = {
    F(VF::SourceID, FK::U16),
};
constexpr ChildRule kPortalSourceChildren[] = {AtLeastOne(VP::QuonPortalDirectionalityAntenna)};
// A 16-bit antenna number and an 8-bit direction make 3 bytes. Whole-byte fields need no padding.
constexpr FieldDef kPortalAntenna[] = {
    F(VF::AntennaID, FK::U16),
    F<QuonPortalDirection>(VF::Direction, FK::U8),
};
constexpr FieldDef kPortalAIMControl[] = {
    F(VF::ConfidenceThreshold, FK::U32),
};
constexpr FieldDef kPortalEngineer[] = {
    F(VF::TimeSinceFirst, FK::U32),
    F(VF::TimeSinceLast, FK::U32),
    F(VF::Generic, FK::U32),
};
// The bit list has no fixed length, so it has to stay last or be followed by fields that can start
// after a varying number of bits.
constexpr FieldDef kGenericParameter[] = {
    F(VF::ParamNumber, FK::U16),
    F(VF::QuonParam, FK::U1V),
};

// Only the addresses are taken, so these arrays can refer to type definitions that come further
// down in the file.
constexpr const TypeDef *kTimeFormatMembers[] = {&VP::QuonFilterTimeOfDay, &VP::QuonUTCTimestamp};
constexpr const TypeDef *kModeControlMembers[] = {&VP::QuonPortalDirectionalityAIMControlParameter};

} // namespace

namespace VendorChoice {
// constinit makes the compiler reject any initialisation at run time, so other static objects can
// use these definitions during start-up whatever the order of initialisation.
constinit const ChoiceDef QuonFilterTimeFormatChoice{"QuonFilterTimeFormatChoice", kTimeFormatMembers};
constinit const ChoiceDef ModeControlParameter{"ModeControlParameter", kModeControlMembers};
} // namespace VendorChoice

namespace VendorParam {
// clang-format off
constinit const TypeDef QuonGeneralRequestCapabilities = P("QuonGeneralRequestCapabilities", 50, kGeneralRequestCapabilities);
// The object's name is repeated as text in the first argument. The compiler does not compare the
// two, so a rename has to change both.
constinit const TypeDef QuonGeneralCapabilities = P("QuonGeneralCapabilities", 1, kGeneralCapabilities);
constinit const TypeDef QuonAutonomousCapabilities = P("QuonAutonomousCapabilities", 100, kAutonomousCapabilities);
constinit const TypeDef QuonTagEventsGenerationCapabilities = P("QuonTagEventsGenerationCapabilities", 120, kTagEventsGenerationCapabilities);
constinit const TypeDef QuonLocationCapabilities = P("QuonLocationCapabilities", 130, kLocationCapabilities);
constinit const TypeDef QuonFilterCapabilities = P("QuonFilterCapabilities", 200, kFilterCapabilities);
constinit const TypeDef QuonPersistenceCapabilities = P("QuonPersistenceCapabilities", 300, kPersistenceCapabilities);
constinit const TypeDef QuonC1G2LLRPCapabilities = P("QuonC1G2LLRPCapabilities", 400, kC1G2LLRPCapabilities);
constinit const TypeDef QuonRadioDutyCycleTable = P("QuonRadioDutyCycleTable", 503, kRadioDutyCycleTable);
// The list has no fields of its own. The empty braces hold the place of the field table, so that
// the child rules arrive as the fourth argument.
constinit const TypeDef QuonVersionList = P("QuonVersionList", 504, {}, kVersionListChildren);
constinit const TypeDef QuonVersion = P("QuonVersion", 256, kVersion);

constinit const TypeDef QuonGeneralGetParams = P("QuonGeneralGetParams", 51, kGeneralGetParams);
constinit const TypeDef QuonAutonomousState = P("QuonAutonomousState", 101, kAutonomousState);
constinit const TypeDef QuonDefaultSpec = P("QuonDefaultSpec", 102, kDefaultSpec, kDefaultSpecChildren);
// The filter types count down from the outside in: list 255, rule 254, RSSI range 253, time range
// 252, time of day 251 and UTC timestamp 250.
constinit const TypeDef QuonFilterList = P("QuonFilterList", 255, kFilterList, kFilterListChildren);
constinit const TypeDef QuonFilterRule = P("QuonFilterRule", 254, kFilterRule, kFilterRuleChildren);
constinit const TypeDef QuonFilterRSSIRange = P("QuonFilterRSSIRange", 253, kFilterRSSIRange, kFilterRSSIRangeChildren);
constinit const TypeDef QuonFilterTimeRange = P("QuonFilterTimeRange", 252, kFilterTimeRange, kFilterTimeRangeChildren);
constinit const TypeDef QuonFilterTimeOfDay = P("QuonFilterTimeOfDay", 251, kFilterTimeOfDay);
constinit const TypeDef QuonUTCTimestamp = P("QuonUTCTimestamp", 250, kUTCTimestamp);
constinit const TypeDef QuonPersistenceSaveParams = P("QuonPersistenceSaveParams", 350, kPersistenceSaveParams);
constinit const TypeDef QuonRadioPowerState = P("QuonRadioPowerState", 500, kRadioPowerState);
constinit const TypeDef QuonRadioDutyCycle = P("QuonRadioDutyCycle", 502, kRadioDutyCycle);
constinit const TypeDef QuonCustomCommandOptions = P("QuonCustomCommandOptions", 466, kCustomCommandOptions);
// The field and child tables of the portal types have shorter names than the types themselves;
// this one uses kPortalConfiguration and kPortalConfigurationChildren.
constinit const TypeDef QuonPortalDirectionalityConfiguration = P("QuonPortalDirectionalityConfiguration", 505, kPortalConfiguration, kPortalConfigurationChildren);
constinit const TypeDef QuonPortalDirectionalitySource = P("QuonPortalDirectionalitySource", 272, kPortalSource, kPortalSourceChildren);
constinit const TypeDef QuonPortalDirectionalityAntenna = P("QuonPortalDirectionalityAntenna", 273, kPortalAntenna);
constinit const TypeDef QuonPortalDirectionalityAIMControlParameter = P("QuonPortalDirectionalityAIMControlParameter", 506, kPortalAIMControl);
constinit const TypeDef QuonPortalDirectionalityEngineerParameter = P("QuonPortalDirectionalityEngineerParameter", 507, kPortalEngineer);
constinit const TypeDef QuonGenericParameter = P("QuonGenericParameter", 600, kGenericParameter);
// clang-format on
} // namespace VendorParam

} // namespace rfidlink::llrp_vendor
