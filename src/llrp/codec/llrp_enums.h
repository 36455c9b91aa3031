// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// The standard enumerations as C++ enums, e.g. StatusCode::M_Success, with the
// trait that ties each to its EnumId so that typed field access can check it.
#pragma once

#include "llrp/codec/llrp_ids.h"

#include <cstdint>

namespace rfidlink::llrp {

// Gives the LLRP enumerations scoped C++ types whose enumerators hold the protocol's numbers, then
// ties the types to run-time ids. The numbers are written out because they are protocol values:
// renumbering one changes what the peer understands, with no compile error. The uint16_t base is
// the in-memory type and says nothing of the width on the wire, where LLRP packs some of these
// into fields as narrow as one bit. EnumTraits at the end maps a type to its EnumId, so a new
// enumeration needs its enum, an EnumId entry and a specialization together.
enum class AirProtocols : uint16_t {
    Unspecified = 0,
    EPCGlobalClass1Gen2 = 1,
};
enum class GetReaderCapabilitiesRequestedData : uint16_t {
    All = 0,
    General_Device_Capabilities = 1,
    LLRP_Capabilities = 2,
    Regulatory_Capabilities = 3,
    LLRP_Air_Protocol_Capabilities = 4,
};
// Zero stands for an unstated standard, so a zeroed field names no region. Australia has two
// entries, 4 and 5, which means that a country alone does not determine the number.
enum class CommunicationsStandard : uint16_t {
    Unspecified = 0,
    US_FCC_Part_15 = 1,
    ETSI_302_208 = 2,
    ETSI_300_220 = 3,
    Australia_LIPD_1W = 4,
    Australia_LIPD_4W = 5,
    Japan_ARIB_STD_T89 = 6,
    Hong_Kong_OFTA_1049 = 7,
    Taiwan_DGT_LP0002 = 8,
    Korea_MIC_Article_5_2 = 9,
};
// The numbers do not line up with AccessSpecState below. Here 1 is Inactive (enabled but not
// running) and 2 is Active, while there 1 is already Active. Code that handles both kinds of spec
// must compare against the enumerators of the right type, not a shared number.
enum class ROSpecState : uint16_t {
    Disabled = 0,
    Inactive = 1,
    Active = 2,
};
enum class ROSpecStartTriggerType : uint16_t {
    Null = 0,
    Immediate = 1,
    Periodic = 2,
    GPI = 3,
};
// GPI_With_Timeout is 2 here, but 2 in ROSpecStartTriggerType is Periodic and GPI is 3 there.
// Casting a start trigger number to a stop trigger would therefore turn a periodic start into a
// GPI stop without an error.
enum class ROSpecStopTriggerType : uint16_t {
    Null = 0,
    Duration = 1,
    GPI_With_Timeout = 2,
};
enum class AISpecStopTriggerType : uint16_t {
    Null = 0,
    Duration = 1,
    GPI_With_Timeout = 2,
    Tag_Observation = 3,
};
// The three conditions also end on a timeout, as their names say, so the trigger needs its Timeout
// value as well as the count or quiet time that belongs to the chosen condition. Zero is a real
// condition here, not an "off" value as in the stop trigger types above.
enum class TagObservationTriggerType : uint16_t {
    Upon_Seeing_N_Tags_Or_Timeout = 0,
    Upon_Seeing_No_More_New_Tags_For_Tms_Or_Timeout = 1,
    N_Attempts_To_See_All_Tags_In_FOV_Or_Timeout = 2,
};
enum class RFSurveySpecStopTriggerType : uint16_t {
    Null = 0,
    Duration = 1,
    N_Iterations_Through_Frequency_Range = 2,
};
enum class AccessSpecState : uint16_t {
    Disabled = 0,
    Active = 1,
};
enum class AccessSpecStopTriggerType : uint16_t {
    Null = 0,
    Operation_Count = 1,
};
// These are selector numbers, not parameter type numbers, although the names match. Identification
// is 1 here and Param::Identification is 218; KeepaliveSpec is 8 here and 220 there. Map between
// them by name, since a cast gives an unrelated parameter. Zero asks for the whole configuration.
enum class GetReaderConfigRequestedData : uint16_t {
    All = 0,
    Identification = 1,
    AntennaProperties = 2,
    AntennaConfiguration = 3,
    ROReportSpec = 4,
    ReaderEventNotificationSpec = 5,
    AccessReportSpec = 6,
    LLRPConfigurationStateValue = 7,
    KeepaliveSpec = 8,
    GPIPortCurrentState = 9,
    GPOWriteData = 10,
    EventsAndReports = 11,
};
enum class IdentificationType : uint16_t {
    MAC_Address = 0,
    EPC = 1,
};
enum class KeepaliveTriggerType : uint16_t {
    Null = 0,
    Periodic = 1,
};
// Three states, so the value cannot be handled as a bool: Unknown is 2 and would convert to true,
// just as High does.
enum class GPIPortState : uint16_t {
    Low = 0,
    High = 1,
    Unknown = 2,
};
enum class ROReportTriggerType : uint16_t {
    None = 0,
    Upon_N_Tags_Or_End_Of_AISpec = 1,
    Upon_N_Tags_Or_End_Of_ROSpec = 2,
};
enum class AccessReportTriggerType : uint16_t {
    Whenever_ROReport_Is_Generated = 0,
    End_Of_AccessSpec = 1,
};
// AISpec_Event and AISpec_Event_With_Details are separate switches, 6 and 7, for the same kind of
// event at two levels of detail. Connection attempt and close events have no number here, so they
// cannot be selected through this enumeration.
enum class NotificationEventType : uint16_t {
    Upon_Hopping_To_Next_Channel = 0,
    GPI_Event = 1,
    ROSpec_Event = 2,
    Report_Buffer_Fill_Warning = 3,
    Reader_Exception_Event = 4,
    RFSurvey_Event = 5,
    AISpec_Event = 6,
    AISpec_Event_With_Details = 7,
    Antenna_Event = 8,
};
enum class ROSpecEventType : uint16_t {
    Start_Of_ROSpec = 0,
    End_Of_ROSpec = 1,
    Preemption_Of_ROSpec = 2,
};
enum class RFSurveyEventType : uint16_t {
    Start_Of_RFSurvey = 0,
    End_Of_RFSurvey = 1,
};
// The single value is zero, so a field left at its default looks the same as a real end event. The
// number alone cannot show that the field was set.
enum class AISpecEventType : uint16_t {
    End_Of_AISpec = 0,
};
enum class AntennaEventType : uint16_t {
    Antenna_Disconnected = 0,
    Antenna_Connected = 1,
};
enum class ConnectionAttemptStatusType : uint16_t {
    Success = 0,
    Failed_A_Reader_Initiated_Connection_Already_Exists = 1,
    Failed_A_Client_Initiated_Connection_Already_Exists = 2,
    Failed_Reason_Other_Than_A_Connection_Already_Exists = 3,
    Another_Connection_Attempted = 4,
};
// The hundreds digit gives the group: 1xx for M_, 2xx for P_, 3xx for A_ and 4xx for R_. Zero is
// the one success value, so test against M_Success and not against the M_ group, which also holds
// errors from 100 to 111. Values above 255 occur, so the number must not be narrowed to a byte.
enum class StatusCode : uint16_t {
    M_Success = 0,
    M_ParameterError = 100,
    M_FieldError = 101,
    M_UnexpectedParameter = 102,
    M_MissingParameter = 103,
    M_DuplicateParameter = 104,
    M_OverflowParameter = 105,
    M_OverflowField = 106,
    M_UnknownParameter = 107,
    M_UnknownField = 108,
    M_UnsupportedMessage = 109,
    M_UnsupportedVersion = 110,
    M_UnsupportedParameter = 111,
    P_ParameterError = 200,
    P_FieldError = 201,
    P_UnexpectedParameter = 202,
    P_MissingParameter = 203,
    P_DuplicateParameter = 204,
    P_OverflowParameter = 205,
    P_OverflowField = 206,
    P_UnknownParameter = 207,
    P_UnknownField = 208,
    P_UnsupportedParameter = 209,
    A_Invalid = 300,
    A_OutOfRange = 301,
    R_DeviceError = 401,
};
enum class C1G2DRValue : uint16_t {
    DRV_8 = 0,
    DRV_64_3 = 1,
};
enum class C1G2MValue : uint16_t {
    MV_FM0 = 0,
    MV_2 = 1,
    MV_4 = 2,
    MV_8 = 3,
};
enum class C1G2ForwardLinkModulation : uint16_t {
    PR_ASK = 0,
    SSB_ASK = 1,
    DSB_ASK = 2,
};
enum class C1G2SpectralMaskIndicator : uint16_t {
    Unknown = 0,
    SI = 1,
    MI = 2,
    DI = 3,
};
// Do_Not_Truncate is 1, so testing the value as a bool would read it as a request to truncate.
// Zero leaves the choice open, which differs from refusing truncation.
enum class C1G2TruncateAction : uint16_t {
    Unspecified = 0,
    Do_Not_Truncate = 1,
    Truncate = 2,
};
enum class C1G2StateAwareTarget : uint16_t {
    SL = 0,
    Inventoried_State_For_Session_S0 = 1,
    Inventoried_State_For_Session_S1 = 2,
    Inventoried_State_For_Session_S2 = 3,
    Inventoried_State_For_Session_S3 = 4,
};
// The part of a name before the underscore applies to tags that match the filter, the part after
// it to tags that do not. Value 1, AssertSLOrA_Noop, changes matching tags and leaves the others
// alone; value 6, Noop_AssertSLOrA, does the reverse. Swapping the halves selects the opposite set
// of tags.
enum class C1G2StateAwareAction : uint16_t {
    AssertSLOrA_DeassertSLOrB = 0,
    AssertSLOrA_Noop = 1,
    Noop_DeassertSLOrB = 2,
    NegateSLOrABBA_Noop = 3,
    DeassertSLOrB_AssertSLOrA = 4,
    DeassertSLOrB_Noop = 5,
    Noop_AssertSLOrA = 6,
    Noop_NegateSLOrABBA = 7,
};
enum class C1G2StateUnawareAction : uint16_t {
    Select_Unselect = 0,
    Select_DoNothing = 1,
    DoNothing_Unselect = 2,
    Unselect_DoNothing = 3,
    Unselect_Select = 4,
    DoNothing_Select = 5,
};
enum class C1G2TagInventoryStateAwareI : uint16_t {
    State_A = 0,
    State_B = 1,
};
enum class C1G2TagInventoryStateAwareS : uint16_t {
    SL = 0,
    Not_SL = 1,
};
// Zero is a real privilege, not "no change", so a zeroed lock payload still asks for something.
// Gen2 treats the Perma states, 1 and 2, as permanent, so sending a wrong number here may not be
// correctable by a later lock command.
enum class C1G2LockPrivilege : uint16_t {
    Read_Write = 0,
    Perma_Lock = 1,
    Perma_Unlock = 2,
    Unlock = 3,
};
enum class C1G2LockDataField : uint16_t {
    Kill_Password = 0,
    Access_Password = 1,
    EPC_Memory = 2,
    TID_Memory = 3,
    User_Memory = 4,
};
// Success is 0 in the six result types, but the failure numbers are particular to the operation.
// No_Response_From_Tag is 2 here, 5 for a write, 4 for a kill and 3 for a lock. Decode a result
// with the type that belongs to its operation.
enum class C1G2ReadResultType : uint16_t {
    Success = 0,
    Nonspecific_Tag_Error = 1,
    No_Response_From_Tag = 2,
    Nonspecific_Reader_Error = 3,
};
enum class C1G2WriteResultType : uint16_t {
    Success = 0,
    Tag_Memory_Overrun_Error = 1,
    Tag_Memory_Locked_Error = 2,
    Insufficient_Power = 3,
    Nonspecific_Tag_Error = 4,
    No_Response_From_Tag = 5,
    Nonspecific_Reader_Error = 6,
};
enum class C1G2KillResultType : uint16_t {
    Success = 0,
    Zero_Kill_Password_Error = 1,
    Insufficient_Power = 2,
    Nonspecific_Tag_Error = 3,
    No_Response_From_Tag = 4,
    Nonspecific_Reader_Error = 5,
};
enum class C1G2LockResultType : uint16_t {
    Success = 0,
    Insufficient_Power = 1,
    Nonspecific_Tag_Error = 2,
    No_Response_From_Tag = 3,
    Nonspecific_Reader_Error = 4,
};
enum class C1G2BlockEraseResultType : uint16_t {
    Success = 0,
    Tag_Memory_Overrun_Error = 1,
    Tag_Memory_Locked_Error = 2,
    Insufficient_Power = 3,
    Nonspecific_Tag_Error = 4,
    No_Response_From_Tag = 5,
    Nonspecific_Reader_Error = 6,
};
enum class C1G2BlockWriteResultType : uint16_t {
    Success = 0,
    Tag_Memory_Overrun_Error = 1,
    Tag_Memory_Locked_Error = 2,
    Insufficient_Power = 3,
    Nonspecific_Tag_Error = 4,
    No_Response_From_Tag = 5,
    Nonspecific_Reader_Error = 6,
};

// Which enumeration a C++ enum type stands for, so that typed access can check
// that a field is read with the right enumeration.
template <class E> struct EnumTraits;
// The primary template above is declared without a body, so using a type that has no
// specialization stops at compile time instead of yielding a default id. The id is a constant
// expression and can be checked without an object. A specialization must be visible before the
// first use that would instantiate it.
template <> struct EnumTraits<AirProtocols> {
    static constexpr EnumId id = EnumId::AirProtocols;
};
template <> struct EnumTraits<GetReaderCapabilitiesRequestedData> {
    static constexpr EnumId id = EnumId::GetReaderCapabilitiesRequestedData;
};
template <> struct EnumTraits<CommunicationsStandard> {
    static constexpr EnumId id = EnumId::CommunicationsStandard;
};
template <> struct EnumTraits<ROSpecState> {
    static constexpr EnumId id = EnumId::ROSpecState;
};
template <> struct EnumTraits<ROSpecStartTriggerType> {
    static constexpr EnumId id = EnumId::ROSpecStartTriggerType;
};
template <> struct EnumTraits<ROSpecStopTriggerType> {
    static constexpr EnumId id = EnumId::ROSpecStopTriggerType;
};
template <> struct EnumTraits<AISpecStopTriggerType> {
    static constexpr EnumId id = EnumId::AISpecStopTriggerType;
};
template <> struct EnumTraits<TagObservationTriggerType> {
    static constexpr EnumId id = EnumId::TagObservationTriggerType;
};
template <> struct EnumTraits<RFSurveySpecStopTriggerType> {
    static constexpr EnumId id = EnumId::RFSurveySpecStopTriggerType;
};
template <> struct EnumTraits<AccessSpecState> {
    static constexpr EnumId id = EnumId::AccessSpecState;
};
template <> struct EnumTraits<AccessSpecStopTriggerType> {
    static constexpr EnumId id = EnumId::AccessSpecStopTriggerType;
};
template <> struct EnumTraits<GetReaderConfigRequestedData> {
    static constexpr EnumId id = EnumId::GetReaderConfigRequestedData;
};
template <> struct EnumTraits<IdentificationType> {
    static constexpr EnumId id = EnumId::IdentificationType;
};
template <> struct EnumTraits<KeepaliveTriggerType> {
    static constexpr EnumId id = EnumId::KeepaliveTriggerType;
};
template <> struct EnumTraits<GPIPortState> {
    static constexpr EnumId id = EnumId::GPIPortState;
};
template <> struct EnumTraits<ROReportTriggerType> {
    static constexpr EnumId id = EnumId::ROReportTriggerType;
};
template <> struct EnumTraits<AccessReportTriggerType> {
    static constexpr EnumId id = EnumId::AccessReportTriggerType;
};
template <> struct EnumTraits<NotificationEventType> {
    static constexpr EnumId id = EnumId::NotificationEventType;
};
template <> struct EnumTraits<ROSpecEventType> {
    static constexpr EnumId id = EnumId::ROSpecEventType;
};
template <> struct EnumTraits<RFSurveyEventType> {
    static constexpr EnumId id = EnumId::RFSurveyEventType;
};
template <> struct EnumTraits<AISpecEventType> {
    static constexpr EnumId id = EnumId::AISpecEventType;
};
template <> struct EnumTraits<AntennaEventType> {
    static constexpr EnumId id = EnumId::AntennaEventType;
};
template <> struct EnumTraits<ConnectionAttemptStatusType> {
    static constexpr EnumId id = EnumId::ConnectionAttemptStatusType;
};
template <> struct EnumTraits<StatusCode> {
    static constexpr EnumId id = EnumId::StatusCode;
};
template <> struct EnumTraits<C1G2DRValue> {
    static constexpr EnumId id = EnumId::C1G2DRValue;
};
template <> struct EnumTraits<C1G2MValue> {
    static constexpr EnumId id = EnumId::C1G2MValue;
};
template <> struct EnumTraits<C1G2ForwardLinkModulation> {
    static constexpr EnumId id = EnumId::C1G2ForwardLinkModulation;
};
template <> struct EnumTraits<C1G2SpectralMaskIndicator> {
    static constexpr EnumId id = EnumId::C1G2SpectralMaskIndicator;
};
template <> struct EnumTraits<C1G2TruncateAction> {
    static constexpr EnumId id = EnumId::C1G2TruncateAction;
};
template <> struct EnumTraits<C1G2StateAwareTarget> {
    static constexpr EnumId id = EnumId::C1G2StateAwareTarget;
};
template <> struct EnumTraits<C1G2StateAwareAction> {
    static constexpr EnumId id = EnumId::C1G2StateAwareAction;
};
template <> struct EnumTraits<C1G2StateUnawareAction> {
    static constexpr EnumId id = EnumId::C1G2StateUnawareAction;
};
template <> struct EnumTraits<C1G2TagInventoryStateAwareI> {
    static constexpr EnumId id = EnumId::C1G2TagInventoryStateAwareI;
};
template <> struct EnumTraits<C1G2TagInventoryStateAwareS> {
    static constexpr EnumId id = EnumId::C1G2TagInventoryStateAwareS;
};
template <> struct EnumTraits<C1G2LockPrivilege> {
    static constexpr EnumId id = EnumId::C1G2LockPrivilege;
};
template <> struct EnumTraits<C1G2LockDataField> {
    static constexpr EnumId id = EnumId::C1G2LockDataField;
};
template <> struct EnumTraits<C1G2ReadResultType> {
    static constexpr EnumId id = EnumId::C1G2ReadResultType;
};
// The write, block erase and block write results share the same names and numbers, so a wrong id
// in one of these specializations would not show in the values. It would show only where the ids
// are compared, which is why the three stay distinct.
template <> struct EnumTraits<C1G2WriteResultType> {
    static constexpr EnumId id = EnumId::C1G2WriteResultType;
};
template <> struct EnumTraits<C1G2KillResultType> {
    static constexpr EnumId id = EnumId::C1G2KillResultType;
};
template <> struct EnumTraits<C1G2LockResultType> {
    static constexpr EnumId id = EnumId::C1G2LockResultType;
};
template <> struct EnumTraits<C1G2BlockEraseResultType> {
    static constexpr EnumId id = EnumId::C1G2BlockEraseResultType;
};
template <> struct EnumTraits<C1G2BlockWriteResultType> {
    static constexpr EnumId id = EnumId::C1G2BlockWriteResultType;
};

} // namespace rfidlink::llrp
