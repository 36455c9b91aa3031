// Written by hand from the LLRP 1.0.1 type list (no generator); the codec tests check the tables are well
// formed and consistent. Text names of fields and enumerations, for traces, errors and the text dump.
#include "llrp/codec/type_def.h"

#include <iterator>
#include <string_view>

namespace rfidlink::llrp {

namespace {

// Turns field and enumeration identifiers into text through tables indexed by the constant's
// value. Two macro lists generate the field names and the enum definitions, and slot 0 of both
// holds an empty entry for None. An enum definition pairs a name with one of the value tables in
// between, which map wire numbers to labels. The lookup functions at the end cast the constant to
// an index and fall back to an empty result when it is out of range. The tables are constant, so
// lookups need neither setup nor locking.
constexpr const char *kFieldNames[] = {"",
#define RFIDLINK_FIELD_NAME(name) #name,
                                       RFIDLINK_LLRP_STANDARD_FIELDS(RFIDLINK_FIELD_NAME)
#undef RFIDLINK_FIELD_NAME
};

// The array name matters: RFIDLINK_ENUM_DEF puts k in front of the list entry, so AirProtocols
// finds kAirProtocols. Renaming the array without the list entry stops the build where kEnums is
// filled.
constexpr EnumEntry kAirProtocols[] = {
    {0, "Unspecified"},
    {1, "EPCGlobalClass1Gen2"},
};
constexpr EnumEntry kGetReaderCapabilitiesRequestedData[] = {
    {0, "All"},
    {1, "General_Device_Capabilities"},
    {2, "LLRP_Capabilities"},
    {3, "Regulatory_Capabilities"},
    {4, "LLRP_Air_Protocol_Capabilities"},
};
constexpr EnumEntry kCommunicationsStandard[] = {
    {0, "Unspecified"},           {1, "US_FCC_Part_15"},      {2, "ETSI_302_208"},
    {3, "ETSI_300_220"},          {4, "Australia_LIPD_1W"},   {5, "Australia_LIPD_4W"},
    {6, "Japan_ARIB_STD_T89"},    {7, "Hong_Kong_OFTA_1049"}, {8, "Taiwan_DGT_LP0002"},
    {9, "Korea_MIC_Article_5_2"},
};
// A raw state of 1 is Inactive here but Active in kAccessSpecState. Both kinds of spec use the
// field CurrentState, so the table has to come from the field's definition and not from the field
// name.
constexpr EnumEntry kROSpecState[] = {
    {0, "Disabled"},
    {1, "Inactive"},
    {2, "Active"},
};
constexpr EnumEntry kROSpecStartTriggerType[] = {
    {0, "Null"},
    {1, "Immediate"},
    {2, "Periodic"},
    {3, "GPI"},
};
// Start and stop triggers number their causes differently: 2 is GPI_With_Timeout here and Periodic
// in the start table.
constexpr EnumEntry kROSpecStopTriggerType[] = {
    {0, "Null"},
    {1, "Duration"},
    {2, "GPI_With_Timeout"},
};
// Values 0 to 2 match the ROSpec stop triggers, and 3 exists only for an AISpec, so the two tables
// are not interchangeable.
constexpr EnumEntry kAISpecStopTriggerType[] = {
    {0, "Null"},
    {1, "Duration"},
    {2, "GPI_With_Timeout"},
    {3, "Tag_Observation"},
};
constexpr EnumEntry kTagObservationTriggerType[] = {
    {0, "Upon_Seeing_N_Tags_Or_Timeout"},
    {1, "Upon_Seeing_No_More_New_Tags_For_Tms_Or_Timeout"},
    {2, "N_Attempts_To_See_All_Tags_In_FOV_Or_Timeout"},
};
// Here 2 is a count of iterations, not the GPI trigger that 2 stands for in the ROSpec and AISpec
// stop tables.
constexpr EnumEntry kRFSurveySpecStopTriggerType[] = {
    {0, "Null"},
    {1, "Duration"},
    {2, "N_Iterations_Through_Frequency_Range"},
};
constexpr EnumEntry kAccessSpecState[] = {
    {0, "Disabled"},
    {1, "Active"},
};
constexpr EnumEntry kAccessSpecStopTriggerType[] = {
    {0, "Null"},
    {1, "Operation_Count"},
};
constexpr EnumEntry kGetReaderConfigRequestedData[] = {
    {0, "All"},
    {1, "Identification"},
    {2, "AntennaProperties"},
    {3, "AntennaConfiguration"},
    {4, "ROReportSpec"},
    {5, "ReaderEventNotificationSpec"},
    {6, "AccessReportSpec"},
    {7, "LLRPConfigurationStateValue"},
    {8, "KeepaliveSpec"},
    {9, "GPIPortCurrentState"},
    {10, "GPOWriteData"},
    {11, "EventsAndReports"},
};
constexpr EnumEntry kIdentificationType[] = {
    {0, "MAC_Address"},
    {1, "EPC"},
};
constexpr EnumEntry kKeepaliveTriggerType[] = {
    {0, "Null"},
    {1, "Periodic"},
};
constexpr EnumEntry kGPIPortState[] = {
    {0, "Low"},
    {1, "High"},
    {2, "Unknown"},
};
constexpr EnumEntry kROReportTriggerType[] = {
    {0, "None"},
    {1, "Upon_N_Tags_Or_End_Of_AISpec"},
    {2, "Upon_N_Tags_Or_End_Of_ROSpec"},
};
constexpr EnumEntry kAccessReportTriggerType[] = {
    {0, "Whenever_ROReport_Is_Generated"},
    {1, "End_Of_AccessSpec"},
};
// These values name kinds of events, not what happened. ROSpec_Event is 2 here, whereas a 2 in
// kROSpecEventType reports a preemption.
constexpr EnumEntry kNotificationEventType[] = {
    {0, "Upon_Hopping_To_Next_Channel"},
    {1, "GPI_Event"},
    {2, "ROSpec_Event"},
    {3, "Report_Buffer_Fill_Warning"},
    {4, "Reader_Exception_Event"},
    {5, "RFSurvey_Event"},
    {6, "AISpec_Event"},
    {7, "AISpec_Event_With_Details"},
    {8, "Antenna_Event"},
};
constexpr EnumEntry kROSpecEventType[] = {
    {0, "Start_Of_ROSpec"},
    {1, "End_Of_ROSpec"},
    {2, "Preemption_Of_ROSpec"},
};
constexpr EnumEntry kRFSurveyEventType[] = {
    {0, "Start_Of_RFSurvey"},
    {1, "End_Of_RFSurvey"},
};
constexpr EnumEntry kAISpecEventType[] = {
    {0, "End_Of_AISpec"},
};
constexpr EnumEntry kAntennaEventType[] = {
    {0, "Antenna_Disconnected"},
    {1, "Antenna_Connected"},
};
constexpr EnumEntry kConnectionAttemptStatusType[] = {
    {0, "Success"},
    {1, "Failed_A_Reader_Initiated_Connection_Already_Exists"},
    {2, "Failed_A_Client_Initiated_Connection_Already_Exists"},
    {3, "Failed_Reason_Other_Than_A_Connection_Already_Exists"},
    {4, "Another_Connection_Attempted"},
};
// The values have gaps, so an entry must be found by comparing values and not by indexing:
// M_ParameterError has value 100 but sits at index 1. The M and P ranges are not exact copies 100
// apart either, since 109 is M_UnsupportedMessage while 209 is P_UnsupportedParameter.
constexpr EnumEntry kStatusCode[] = {
    {0, "M_Success"},
    {100, "M_ParameterError"},
    {101, "M_FieldError"},
    {102, "M_UnexpectedParameter"},
    {103, "M_MissingParameter"},
    {104, "M_DuplicateParameter"},
    {105, "M_OverflowParameter"},
    {106, "M_OverflowField"},
    {107, "M_UnknownParameter"},
    {108, "M_UnknownField"},
    {109, "M_UnsupportedMessage"},
    {110, "M_UnsupportedVersion"},
    {111, "M_UnsupportedParameter"},
    {200, "P_ParameterError"},
    {201, "P_FieldError"},
    {202, "P_UnexpectedParameter"},
    {203, "P_MissingParameter"},
    {204, "P_DuplicateParameter"},
    {205, "P_OverflowParameter"},
    {206, "P_OverflowField"},
    {207, "P_UnknownParameter"},
    {208, "P_UnknownField"},
    {209, "P_UnsupportedParameter"},
    {300, "A_Invalid"},
    {301, "A_OutOfRange"},
    {401, "R_DeviceError"},
};
constexpr EnumEntry kC1G2DRValue[] = {
    {0, "DRV_8"},
    {1, "DRV_64_3"},
};
// The number is a code, not the Miller factor itself: code 3 stands for 8, and code 0 selects FM0.
constexpr EnumEntry kC1G2MValue[] = {
    {0, "MV_FM0"},
    {1, "MV_2"},
    {2, "MV_4"},
    {3, "MV_8"},
};
constexpr EnumEntry kC1G2ForwardLinkModulation[] = {
    {0, "PR_ASK"},
    {1, "SSB_ASK"},
    {2, "DSB_ASK"},
};
constexpr EnumEntry kC1G2SpectralMaskIndicator[] = {
    {0, "Unknown"},
    {1, "SI"},
    {2, "MI"},
    {3, "DI"},
};
constexpr EnumEntry kC1G2TruncateAction[] = {
    {0, "Unspecified"},
    {1, "Do_Not_Truncate"},
    {2, "Truncate"},
};
// SL takes value 0, which moves the sessions up by one: session S2 is value 3, not 2.
constexpr EnumEntry kC1G2StateAwareTarget[] = {
    {0, "SL"},
    {1, "Inventoried_State_For_Session_S0"},
    {2, "Inventoried_State_For_Session_S1"},
    {3, "Inventoried_State_For_Session_S2"},
    {4, "Inventoried_State_For_Session_S3"},
};
// The part before the underscore applies to tags that match the filter and the part after it to
// those that do not. Value 3 thus negates SL or swaps A and B on matching tags and leaves the
// others alone, while 7 does the same to the non-matching ones.
constexpr EnumEntry kC1G2StateAwareAction[] = {
    {0, "AssertSLOrA_DeassertSLOrB"}, {1, "AssertSLOrA_Noop"},          {2, "Noop_DeassertSLOrB"},
    {3, "NegateSLOrABBA_Noop"},       {4, "DeassertSLOrB_AssertSLOrA"}, {5, "DeassertSLOrB_Noop"},
    {6, "Noop_AssertSLOrA"},          {7, "Noop_NegateSLOrABBA"},
};
// Uses the same matching-then-non-matching order, but the numbers differ in meaning from the
// state-aware table: 3 unselects matching tags here and negates their state there.
constexpr EnumEntry kC1G2StateUnawareAction[] = {
    {0, "Select_Unselect"},    {1, "Select_DoNothing"}, {2, "DoNothing_Unselect"},
    {3, "Unselect_DoNothing"}, {4, "Unselect_Select"},  {5, "DoNothing_Select"},
};
constexpr EnumEntry kC1G2TagInventoryStateAwareI[] = {
    {0, "State_A"},
    {1, "State_B"},
};
constexpr EnumEntry kC1G2TagInventoryStateAwareS[] = {
    {0, "SL"},
    {1, "Not_SL"},
};
constexpr EnumEntry kC1G2LockPrivilege[] = {
    {0, "Read_Write"},
    {1, "Perma_Lock"},
    {2, "Perma_Unlock"},
    {3, "Unlock"},
};
constexpr EnumEntry kC1G2LockDataField[] = {
    {0, "Kill_Password"}, {1, "Access_Password"}, {2, "EPC_Memory"}, {3, "TID_Memory"}, {4, "User_Memory"},
};
// The result tables share labels but not numbers. Nonspecific_Tag_Error is 1 for a read, 4 for a
// write, 3 for a kill and 2 for a lock, so a result is readable only with the table of its own
// operation.
constexpr EnumEntry kC1G2ReadResultType[] = {
    {0, "Success"},
    {1, "Nonspecific_Tag_Error"},
    {2, "No_Response_From_Tag"},
    {3, "Nonspecific_Reader_Error"},
};
constexpr EnumEntry kC1G2WriteResultType[] = {
    {0, "Success"},
    {1, "Tag_Memory_Overrun_Error"},
    {2, "Tag_Memory_Locked_Error"},
    {3, "Insufficient_Power"},
    {4, "Nonspecific_Tag_Error"},
    {5, "No_Response_From_Tag"},
    {6, "Nonspecific_Reader_Error"},
};
constexpr EnumEntry kC1G2KillResultType[] = {
    {0, "Success"},
    {1, "Zero_Kill_Password_Error"},
    {2, "Insufficient_Power"},
    {3, "Nonspecific_Tag_Error"},
    {4, "No_Response_From_Tag"},
    {5, "Nonspecific_Reader_Error"},
};
constexpr EnumEntry kC1G2LockResultType[] = {
    {0, "Success"},
    {1, "Insufficient_Power"},
    {2, "Nonspecific_Tag_Error"},
    {3, "No_Response_From_Tag"},
    {4, "Nonspecific_Reader_Error"},
};
// Has the same entries as the write and block write tables, but the macro looks for one array per
// enum name, so each needs its own.
constexpr EnumEntry kC1G2BlockEraseResultType[] = {
    {0, "Success"},
    {1, "Tag_Memory_Overrun_Error"},
    {2, "Tag_Memory_Locked_Error"},
    {3, "Insufficient_Power"},
    {4, "Nonspecific_Tag_Error"},
    {5, "No_Response_From_Tag"},
    {6, "Nonspecific_Reader_Error"},
};
constexpr EnumEntry kC1G2BlockWriteResultType[] = {
    {0, "Success"},
    {1, "Tag_Memory_Overrun_Error"},
    {2, "Tag_Memory_Locked_Error"},
    {3, "Insufficient_Power"},
    {4, "Nonspecific_Tag_Error"},
    {5, "No_Response_From_Tag"},
    {6, "Nonspecific_Reader_Error"},
};

// Rows follow the macro list, so looking up by EnumId works as long as the constants are numbered
// in that same order.
constexpr EnumDef kEnums[] = {{"", {}},
#define RFIDLINK_ENUM_DEF(name) {#name, k##name},
                              RFIDLINK_LLRP_STANDARD_ENUMS(RFIDLINK_ENUM_DEF)
#undef RFIDLINK_ENUM_DEF
};

// Counts the entries of a list: "0 +1 +1 ...", which parentheses would break.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define RFIDLINK_COUNT_ONE(name) +1
// NOLINTEND(bugprone-macro-parentheses)
constexpr std::size_t kStandardFieldCount = 0 RFIDLINK_LLRP_STANDARD_FIELDS(RFIDLINK_COUNT_ONE);
// The macro ignores its argument, so a list of three names becomes 0 +1 +1 +1, or 3, and the
// matching table must then hold 4 entries.
constexpr std::size_t kStandardEnumCount = 0 RFIDLINK_LLRP_STANDARD_ENUMS(RFIDLINK_COUNT_ONE);
#undef RFIDLINK_COUNT_ONE
// One name per constant, at the constant's index (None first).
static_assert(std::size(kFieldNames) == kStandardFieldCount + 1);
// The additional 1 is the None entry. This compares sizes only, so rows in the wrong order would
// still pass.
static_assert(std::size(kEnums) == kStandardEnumCount + 1);

} // namespace

// Returns a string literal with static lifetime, so the caller neither frees nor copies it, and
// the pointer is not null.
const char *FieldName(Field field)
{
    auto index = static_cast<std::size_t>(field);
    // A value beyond the table, for instance one cast from an unchecked number, yields the same
    // empty text as None, so the two cannot be told apart from the result.
    return index < std::size(kFieldNames) ? kFieldNames[index] : "";
}

// Returns a reference into the static table, so it stays valid for the whole run of the program.
const EnumDef &EnumDefinition(EnumId id)
{
    auto index = static_cast<std::size_t>(id);
    // An unknown id gets the None entry, which has an empty name and no values, so callers can
    // search the result without a special case.
    return index < std::size(kEnums) ? kEnums[index] : kEnums[0];
}

} // namespace rfidlink::llrp
