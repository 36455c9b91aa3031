// Names of the vendor (161) LLRP fields and enumerations, as constants that
// read like the standard ones:
//
//   Element &power = config.Add(VendorParam::QuonRadioPowerState);
//   power.Set(VendorField::RadioPowerState, true);
//   auto result = report.Get<QuonMemoryAccessResult>(VendorField::Result);
//
// Each field and enumeration is listed once below; the lists give the C++
// constants and names here and the value tables in vendor_enums.cpp. Fields
// whose name is a standard LLRP field (OpSpecID, AccessPassword, MB, ...)
// reuse the standard constant, so one builder reads them the same way from a
// standard and a vendor OpSpec.
#pragma once

#include "llrp/codec/llrp_ids.h"

#include <cstdint>

namespace rfidlink::llrp_vendor {

// The vendor number that marks these Custom parameters and messages.
inline constexpr uint32_t kVendorId = 161;

// clang-format off
// Vendor-only field names, in the order of their numbers.
#define RFIDLINK_VENDOR_FIELDS(X)                                                                              \
    X(Version) X(CanGetGeneralParams) X(CanReportPartNumber) X(CanReportRadioVersion)                          \
    X(CanSupportRadioPowerState) X(CanSupportAutonomousMode) X(CanSelectTagEvents)                             \
    X(CanSelectTagReportingFormat) X(CanSupportQuonFindItem) X(CanSupportQuonPortalDirectionality)             \
    X(CanFilterTagsBasedOnRSSI) X(CanFilterTagsBasedOnTimeOfDay) X(CanFilterTagsBasedOnUTCTimeStamp)           \
    X(CanSaveConfiguration) X(CanSaveTags) X(CanSaveEvents) X(CanSupportBlockPermalock)                        \
    X(CanSupportRecommissioning) X(CanWriteUMI) X(CanSupportNXPCustomCommands)                                 \
    X(CanSupportFujitsuCustomCommands) X(CanSupportImpinjCustomCommands) X(DutyCyclePercentage) X(ModuleName)  \
    X(ModuleVersion) X(AutonomousModeState) X(UseDefaultSpecForAutoMode) X(UseFilter) X(RuleType) X(TimeFormat) \
    X(SaveConfiguration) X(SaveTagData) X(SaveTagEventData) X(RadioPowerState) X(DutyCycleIndex)               \
    X(EnableNXPSetAndResetQuietCommands) X(Mode) X(SourceID) X(Direction) X(ConfidenceThreshold)               \
    X(TimeSinceFirst) X(TimeSinceLast) X(Generic) X(ParamNumber) X(QuonParam) X(ModeParam) X(ReportFormat)     \
    X(ReportNewTagEvent) X(NewTagEventModeratedTimeout) X(ReportTagInvisibleEvent)                             \
    X(TagInvisibleEventModeratedTimeout) X(ReportTagVisibilityChangeEvent)                                     \
    X(TagVisibilityChangeEventModeratedTimeout) X(XPC) X(RelativeDistance) X(Confidence) X(EASAlarmCode)       \
    X(Operation) X(ReadLock) X(BlockPointer) X(ReadBlockRange) X(Mask) X(EASState) X(NXPChangeConfigWord)      \
    X(PayloadMask) X(PayloadAction) X(BlockGroupPassword) X(BlockGroupPointer) X(BlockOrAreaGroupPointer)      \
    X(currentPassword) X(newPassword) X(BurstWriteData) X(AreaGroupPointer) X(AreaReadLockMask)                \
    X(AreaReadLockAction) X(AreaGroupPassword) X(AreaWriteLockMask) X(AreaWriteLockAction)                     \
    X(AreaWriteLockWOPasswordAction) X(QT_Write) X(QT_Persist) X(QT_Control) X(IsSecureMode) X(Gen2Command)    \
    X(ManufacturerID) X(GenericData) X(NumberOfBits) X(Parameter) X(ResponseParameter) X(BlockLockStatus)      \
    X(WordsNotWritten) X(WordsNotErased) X(PurgeTagEventStateOnly) X(FirmwareFilePath) X(ConfigFilePath)       \
    X(PercentageComplete) X(RadioUpdateStatusCode) X(StatusDescription) X(c2Command) X(c2Response)

// Vendor fields that carry the name of a standard field.
#define RFIDLINK_VENDOR_STANDARD_FIELDS(X)                                                                     \
    X(AccessPassword) X(AntennaID) X(AntennaIDs) X(Data) X(ErrorCode) X(ErrorDescription) X(EventType)         \
    X(KillPassword) X(MB) X(Match) X(Microseconds) X(OpSpecID) X(ReadData) X(RequestedData) X(Result)          \
    X(Status) X(WordCount) X(WordPointer)

// clang-format on

namespace detail {
// Numbers the fields from 0 in list order, so Version is 0 and CanGetGeneralParams is 1. Inserting
// or moving a name in RFIDLINK_VENDOR_FIELDS renumbers the fields after it; adding at the end
// leaves existing numbers alone.
enum class VendorFieldIndex : uint16_t {
// The comma belongs to the macro, so the last field is followed by one too and Count can come
// right after the list. Count then equals the number of fields.
#define RFIDLINK_VENDOR_FIELD_INDEX(name) name,
    RFIDLINK_VENDOR_FIELDS(RFIDLINK_VENDOR_FIELD_INDEX)
#undef RFIDLINK_VENDOR_FIELD_INDEX
        Count
};
} // namespace detail

namespace VendorField {
// A field's number is kFirstVendorField plus its position: CanReportPartNumber, at position 2,
// becomes kFirstVendorField + 2. The sum of two 16-bit values is an int, hence the outer cast back
// to 16 bits.
#define RFIDLINK_VENDOR_FIELD_CONSTANT(name)                                                                 \
    inline constexpr llrp::Field name{static_cast<uint16_t>(                                                 \
        llrp::kFirstVendorField + static_cast<uint16_t>(detail::VendorFieldIndex::name))};
// Both lists define constants in this one namespace, so a name may stand in only one of them; a
// name in both would be defined twice and fail to compile.
RFIDLINK_VENDOR_FIELDS(RFIDLINK_VENDOR_FIELD_CONSTANT)
#undef RFIDLINK_VENDOR_FIELD_CONSTANT
#define RFIDLINK_VENDOR_STANDARD_FIELD_CONSTANT(name) inline constexpr llrp::Field name = llrp::Field::name;
RFIDLINK_VENDOR_STANDARD_FIELDS(RFIDLINK_VENDOR_STANDARD_FIELD_CONSTANT)
#undef RFIDLINK_VENDOR_STANDARD_FIELD_CONSTANT
} // namespace VendorField

namespace detail {
// Built from the same list as VendorFieldIndex, so entry i is the text of the field at position i.
// VendorFieldName relies on this, and it holds as long as neither is written by hand.
inline constexpr const char *kVendorFieldNames[] = {
#define RFIDLINK_VENDOR_FIELD_NAME(name) #name,
    RFIDLINK_VENDOR_FIELDS(RFIDLINK_VENDOR_FIELD_NAME)
#undef RFIDLINK_VENDOR_FIELD_NAME
};
} // namespace detail

// Name of a vendor-only field; nullptr for any other number.
constexpr const char *VendorFieldName(llrp::Field field)
{
    // The field is turned into its plain number first, because the range checks and the table
    // index below need arithmetic that a field constant does not offer.
    auto number = static_cast<uint16_t>(field);
    // Numbers below the vendor range leave here, so the subtraction that follows cannot go below
    // zero and wrap round to a large unsigned value. The standard constants reused in VendorField,
    // such as OpSpecID, are not in the name table either.
    if (number < llrp::kFirstVendorField)
        return nullptr;
    // Turns the number into a position in the name table: kFirstVendorField + 3 becomes 3, which
    // gives "CanReportRadioVersion".
    number = static_cast<uint16_t>(number - llrp::kFirstVendorField);
    // Count itself is already one past the last name, so the comparison has to be strict. A number
    // beyond the list gives nullptr, and callers must allow for that before they use the result as
    // text.
    return number < static_cast<uint16_t>(detail::VendorFieldIndex::Count) ? detail::kVendorFieldNames[number]
                                                                           : nullptr;
}

// clang-format off
// Enumerations: (C++ name, list of (value name, number)).
#define RFIDLINK_QUON_CAPABILITIES_REQUESTED_DATA(V)                                                           \
    V(All, 0) V(General_Capabilities, 1) V(Autonomous_Mode_Capabilities, 2)                                    \
    V(Tag_Events_Generation_Capabilities, 3) V(Filtering_Capabilities, 4) V(Persistence_Capabilities, 5)       \
    V(C1G2_Capabilities, 6) V(Tag_Locating_Capabilities, 7) V(Radio_DutyCycle_Capabilities, 8)                 \
    V(Versions_Capabilities, 9) V(Max_Custom_Capabilities, 10)
// Several value names match parameter types, such as QuonFilterList. They do not clash, because
// these become members of a scoped enumeration while the types live in VendorParam.
#define RFIDLINK_QUON_CONFIG_REQUESTED_DATA(V)                                                                 \
    V(All, 0) V(QuonAutonomousState, 1) V(QuonFilterList, 2) V(QuonPersistenceSaveParams, 3)                   \
    V(QuonDefaultSpec, 4) V(QuonRadioPowerState, 5) V(QuonRadioDutyCycle, 6) V(QuonCustomCommandOptions, 7)    \
    V(QuonPortalDirectionalityConfiguration, 8) V(QuonMaxCustomConfig, 9)
// The numbers are written out because they are what travels on the wire. Reordering the entries
// changes nothing, but changing a number changes the protocol.
#define RFIDLINK_QUON_FILTER_RULE_TYPE(V) V(Inclusive, 0) V(Exclusive, 1) V(Continue, 2)
// The last two values use a single limit, while the first two describe a range. Both the RSSI
// range and the time range read their Match field through this list.
#define RFIDLINK_QUON_FILTER_MATCH(V)                                                                          \
    V(Within_Range, 0) V(Outside_Range, 1) V(Greater_Than_Lower_Limit, 2) V(Lower_Than_Upper_Limit, 3)
// The two values run parallel to the members of QuonFilterTimeFormatChoice: 0 goes with
// QuonFilterTimeOfDay and 1 with QuonUTCTimestamp.
#define RFIDLINK_QUON_FILTER_TIME_FORMAT(V) V(Time_Of_Day, 0) V(UTC_Timestamp, 1)
#define RFIDLINK_QUON_PORTAL_MODE(V) V(AntennaIndexMethod, 0) V(AntennaIndexMethodWithRFMetrics, 1)
#define RFIDLINK_QUON_PORTAL_DIRECTION(V) V(Input, 0) V(Output, 1)
#define RFIDLINK_QUON_TAG_EVENT_REPORTING(V) V(Never, 0) V(Immediate, 1) V(Moderated, 2)
#define RFIDLINK_QUON_TAG_REPORT_FORMAT(V) V(No_Reporting, 0) V(Report_Notifications, 1) V(Report_Events, 2)
#define RFIDLINK_QUON_TAG_EVENT_TYPE(V)                                                                        \
    V(Unknown, 0) V(New_Tag_Visible, 1) V(Tag_Not_Visible, 2) V(Tag_Visibility_Changed, 3)
// The spelling here, lower-case ending included, is also the text stored in the value table, so
// renaming a value changes the text as well as the C++ name.
#define RFIDLINK_QUON_CONNECTION_FAILURE_CODE(V) V(Unknown_error, 0) V(Region_Not_Configured_error, 1)
// Not interchangeable with RFIDLINK_QUON_ACCESS_RESULT, although the names overlap: the extra
// value at 1 shifts the rest, so Insufficient_Power is 2 here and 1 there. A result has to be read
// with the enumeration of its own operation.
#define RFIDLINK_QUON_RECOMMISSION_RESULT(V)                                                                   \
    V(Success, 0) V(Zero_Kill_Password_Error, 1) V(Insufficient_Power, 2) V(Nonspecific_Tag_Error, 3)          \
    V(No_Response_From_Tag, 4) V(Nonspecific_Reader_Error, 5)
// This list is used twice, for QuonAccessResult and as the first part of the memory access
// results, so a change here reaches both.
#define RFIDLINK_QUON_ACCESS_RESULT(V)                                                                         \
    V(Success, 0) V(Insufficient_Power, 1) V(Nonspecific_Tag_Error, 2) V(No_Response_From_Tag, 3)              \
    V(Nonspecific_Reader_Error, 4)
// Takes over values 0 to 4 from the list above and adds 5 and 6. A value added to that list must
// therefore not use 5 or 6: C++ lets two enumerators share a number, so the enumeration itself
// would still compile.
#define RFIDLINK_QUON_MEMORY_ACCESS_RESULT(V)                                                                  \
    RFIDLINK_QUON_ACCESS_RESULT(V) V(Tag_Memory_Overrun_Error, 5) V(Tag_Memory_Locked_Error, 6)
// There is no value 0, so a zeroed field names no operation. Values 5 to 7 are 1 to 3 with 4
// added, combining each of those operations with Undo_Lock_And_Make_Passwords_Unreadable: 2 + 4 =
// 6 is Disable_User_Memory together with it.
#define RFIDLINK_QUON_RECOMMISSION_OPERATION(V)                                                                \
    V(Undo_And_Disable_Block_Permalock, 1) V(Disable_User_Memory, 2) V(Disable_User_Memory_2ndOption, 3)       \
    V(Undo_Lock_And_Make_Passwords_Unreadable, 4)                                                              \
    V(Undo_And_Disable_Block_Permalock_And_Undo_Lock_And_Make_Passwords_Unreadable, 5)                         \
    V(Disable_User_Memory_And_Undo_Lock_And_Make_Passwords_Unreadable, 6)                                      \
    V(Disable_User_Memory_And_Undo_Lock_And_Make_Passwords_Unreadable_2ndOption, 7)
// Starts at 1, as the response list below does, so 0 has no name in either. The same number means
// different things in the two lists: 2 is CRC_16 here and HANDLE_VALIDATE there.
#define RFIDLINK_QUON_GENERIC_PARAM(V)                                                                         \
    V(TAG_HANDLE_16, 1) V(CRC_16, 2) V(DR_1, 3) V(M_1, 4) V(TRExt_1, 5) V(AccessPassword_XOR_2_32, 6)          \
    V(CONFIG_XOR_16, 7)
#define RFIDLINK_QUON_GENERIC_RESPONSE(V)                                                                      \
    V(SUCCESS0, 1) V(HANDLE_VALIDATE, 2) V(CRC16_VALIDATE, 3) V(CRC5_VALIDATE_64, 4)                           \
    V(CALIBRATE_USERDATA_512, 5) V(RECV_DATA_16, 6) V(SUCCESS0_HEADER_1, 7)

// Every vendor enumeration: C++ type and its value list.
#define RFIDLINK_VENDOR_ENUMS(E)                                                                               \
    E(QuonCapabilitiesRequestedData, RFIDLINK_QUON_CAPABILITIES_REQUESTED_DATA)                                \
    E(QuonConfigRequestedData, RFIDLINK_QUON_CONFIG_REQUESTED_DATA)                                            \
    E(QuonFilterRuleType, RFIDLINK_QUON_FILTER_RULE_TYPE)                                                      \
    E(QuonFilterMatch, RFIDLINK_QUON_FILTER_MATCH)                                                             \
    E(QuonFilterTimeFormat, RFIDLINK_QUON_FILTER_TIME_FORMAT)                                                  \
    E(QuonPortalDirectionalityMode, RFIDLINK_QUON_PORTAL_MODE)                                                 \
    E(QuonPortalDirection, RFIDLINK_QUON_PORTAL_DIRECTION)                                                     \
    E(QuonTagEventReporting, RFIDLINK_QUON_TAG_EVENT_REPORTING)                                                \
    E(QuonTagReportFormat, RFIDLINK_QUON_TAG_REPORT_FORMAT)                                                    \
    E(QuonTagEventType, RFIDLINK_QUON_TAG_EVENT_TYPE)                                                          \
    E(QuonConnectionFailureCode, RFIDLINK_QUON_CONNECTION_FAILURE_CODE)                                        \
    E(QuonRecommissionResult, RFIDLINK_QUON_RECOMMISSION_RESULT)                                               \
    E(QuonAccessResult, RFIDLINK_QUON_ACCESS_RESULT)                                                           \
    E(QuonMemoryAccessResult, RFIDLINK_QUON_MEMORY_ACCESS_RESULT)                                              \
    E(QuonRecommissionOperation, RFIDLINK_QUON_RECOMMISSION_OPERATION)                                         \
    E(QuonGenericParam, RFIDLINK_QUON_GENERIC_PARAM)                                                           \
    E(QuonGenericResponse, RFIDLINK_QUON_GENERIC_RESPONSE)

// clang-format on

// `name` and `type` are names these declare, so they cannot be parenthesised.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define RFIDLINK_VENDOR_ENUMERATOR(name, value) name = value,
// The enumerations are scoped, which lets names such as All and Success appear in several of them.
// Each is 16 bits wide in C++ whatever its size on the wire; the field tables set that, for
// example FK::U8 for QuonFilterMatch.
#define RFIDLINK_VENDOR_ENUM_TYPE(type, values)                                                              \
    enum class type : uint16_t { values(RFIDLINK_VENDOR_ENUMERATOR) };
// NOLINTEND(bugprone-macro-parentheses)
RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_TYPE)
#undef RFIDLINK_VENDOR_ENUM_TYPE
#undef RFIDLINK_VENDOR_ENUMERATOR

// The codec tells enumerations apart by EnumId; the standard ones stay far
// below this, so vendor enumerations take numbers from here on and typed
// access checks them like standard ones.
inline constexpr uint8_t kFirstVendorEnumId = 0x80;

namespace detail {
// Gives each enumeration a position in the order of RFIDLINK_VENDOR_ENUMS, from
// QuonCapabilitiesRequestedData at 0 to QuonGenericResponse at 16, so Count is 17. Inserting an
// enumeration in the middle shifts the identifiers of those after it.
enum class VendorEnumIndex : uint8_t {
// Only the type name is used; the value list is passed along because the shared list macro hands
// over both.
#define RFIDLINK_VENDOR_ENUM_INDEX(type, values) type,
    RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_INDEX)
#undef RFIDLINK_VENDOR_ENUM_INDEX
        Count
};
} // namespace detail
// With 17 enumerations the sum is 0x80 + 17 = 145, well within the limit. The check allows up to
// 127, whose highest identifier would be 254; beyond that the build stops here, before the
// narrowing cast below could wrap and give two enumerations the same identifier.
static_assert(kFirstVendorEnumId + static_cast<unsigned>(detail::VendorEnumIndex::Count) <= 0xFF,
              "vendor enumerations must fit the codec's 8-bit enumeration numbers");

} // namespace rfidlink::llrp_vendor

namespace rfidlink::llrp {
// Specialises the codec's trait for each vendor enumeration, which has to happen in the trait's
// own namespace; that is why the vendor namespace is closed first. The identifier is 0x80 plus the
// position: QuonFilterMatch, at position 3, gets 0x83.
#define RFIDLINK_VENDOR_ENUM_CODEC_TRAITS(type, values)                                                      \
    template <> struct EnumTraits<llrp_vendor::type> {                                                       \
        static constexpr EnumId id{                                                                          \
            static_cast<uint8_t>(llrp_vendor::kFirstVendorEnumId +                                           \
                                 static_cast<uint8_t>(llrp_vendor::detail::VendorEnumIndex::type))};         \
    };
// The specialisations have to be visible before the trait is first used with one of these
// enumerations. Keeping them in the header that declares the enumerations ensures that code which
// can name the type also sees its identifier.
RFIDLINK_VENDOR_ENUMS(RFIDLINK_VENDOR_ENUM_CODEC_TRAITS)
#undef RFIDLINK_VENDOR_ENUM_CODEC_TRAITS
} // namespace rfidlink::llrp
