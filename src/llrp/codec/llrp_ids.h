// Generated from our LLRP 1.0.1 type list; edit the list, not this file by hand.
// Names of every standard LLRP message type, parameter type, field and
// enumeration, as constants for code that builds and reads messages
// (e.g. Param::LLRPStatus, Field::StatusCode, StatusCode::M_Success).
// Message and parameter constants carry the type number used on the wire.
#pragma once

#include <cstdint>

namespace rfidlink::llrp {

// Supplies the numeric vocabulary for handling LLRP messages: Msg and Param identify what is on
// the wire, Field names a value inside a type, and EnumId names the enumeration that a value
// belongs to. The number spaces are separate, so the same number or name can occur in several of
// them, and the scoped enums keep the compiler from mixing them. Msg and Param numbers are fixed
// by the protocol, while Field and EnumId numbers follow from their position in the list. The
// value enums follow, and EnumTraits leads from such a type back to its EnumId.
enum class Msg : uint16_t {
    GET_READER_CAPABILITIES = 1,
    GET_READER_CONFIG = 2,
    SET_READER_CONFIG = 3,
    // The close pair runs against the pattern of the other requests. A response number is usually
    // the request plus 10, as with GET_READER_CONFIG 2 and its response 12, or ADD_ROSPEC 20 and
    // 30. Here the request is 14 and the response 4, so computing a response number by adding 10
    // would give 24, which is ENABLE_ROSPEC.
    CLOSE_CONNECTION_RESPONSE = 4,
    GET_READER_CAPABILITIES_RESPONSE = 11,
    GET_READER_CONFIG_RESPONSE = 12,
    SET_READER_CONFIG_RESPONSE = 13,
    CLOSE_CONNECTION = 14,
    ADD_ROSPEC = 20,
    DELETE_ROSPEC = 21,
    START_ROSPEC = 22,
    STOP_ROSPEC = 23,
    ENABLE_ROSPEC = 24,
    DISABLE_ROSPEC = 25,
    GET_ROSPECS = 26,
    ADD_ROSPEC_RESPONSE = 30,
    DELETE_ROSPEC_RESPONSE = 31,
    START_ROSPEC_RESPONSE = 32,
    STOP_ROSPEC_RESPONSE = 33,
    ENABLE_ROSPEC_RESPONSE = 34,
    DISABLE_ROSPEC_RESPONSE = 35,
    GET_ROSPECS_RESPONSE = 36,
    ADD_ACCESSSPEC = 40,
    DELETE_ACCESSSPEC = 41,
    ENABLE_ACCESSSPEC = 42,
    DISABLE_ACCESSSPEC = 43,
    GET_ACCESSSPECS = 44,
    ADD_ACCESSSPEC_RESPONSE = 50,
    DELETE_ACCESSSPEC_RESPONSE = 51,
    ENABLE_ACCESSSPEC_RESPONSE = 52,
    DISABLE_ACCESSSPEC_RESPONSE = 53,
    GET_ACCESSSPECS_RESPONSE = 54,
    GET_REPORT = 60,
    // Carries tag reports both as the answer to GET_REPORT and unasked when a report trigger
    // fires. Its arrival therefore does not prove that a request was outstanding, and its number
    // is not GET_REPORT plus 10.
    RO_ACCESS_REPORT = 61,
    // Sent by the reader and answered by the client with KEEPALIVE_ACK, so here the plus 10 step,
    // 62 to 72, leads from a reader message to a client one.
    KEEPALIVE = 62,
    READER_EVENT_NOTIFICATION = 63,
    ENABLE_EVENTS_AND_REPORTS = 64,
    KEEPALIVE_ACK = 72,
    // Has no request of its own: a reader can send it in place of the expected response, for
    // example when it cannot make sense of a message. Code that waits for a particular response
    // number must also accept this one, or it would wait until its timeout.
    ERROR_MESSAGE = 100,
    // The highest number that fits the 10-bit message type in the LLRP header (0x3FF). All vendor
    // messages share it, so the type number alone does not identify one; the vendor identifier and
    // message subtype are needed too.
    CUSTOM_MESSAGE = 1023,
};

// The number also decides the encoding. Types 1 to 127 are TV parameters: one byte with the top
// bit set and the type in the lower seven, and no length, so a reader of the frame must know the
// size from the type. AntennaID, 1, starts with 0x81 and EPC_96, 13, with 0x8D. Types from 128 up
// are TLV parameters, with a 10-bit type and a 16-bit length. The numbers have gaps, so they
// cannot serve as dense array indexes without a table.
enum class Param : uint16_t {
    AntennaID = 1,
    FirstSeenTimestampUTC = 2,
    FirstSeenTimestampUptime = 3,
    LastSeenTimestampUTC = 4,
    LastSeenTimestampUptime = 5,
    PeakRSSI = 6,
    ChannelIndex = 7,
    TagSeenCount = 8,
    ROSpecID = 9,
    InventoryParameterSpecID = 10,
    C1G2_CRC = 11,
    C1G2_PC = 12,
    EPC_96 = 13,
    SpecIndex = 14,
    AccessSpecID = 16,
    OpSpecID = 17,
    C1G2SingulationDetails = 18,
    // First of the TLV types. 128 no longer fits the seven type bits of a TV header, so from here
    // on a parameter carries its own length and one of unknown type can be skipped, which is not
    // possible for an unknown TV type.
    UTCTimestamp = 128,
    Uptime = 129,
    GeneralDeviceCapabilities = 137,
    ReceiveSensitivityTableEntry = 139,
    PerAntennaAirProtocol = 140,
    GPIOCapabilities = 141,
    LLRPCapabilities = 142,
    RegulatoryCapabilities = 143,
    UHFBandCapabilities = 144,
    TransmitPowerLevelTableEntry = 145,
    FrequencyInformation = 146,
    FrequencyHopTable = 147,
    FixedFrequencyTable = 148,
    PerAntennaReceiveSensitivityRange = 149,
    ROSpec = 177,
    ROBoundarySpec = 178,
    ROSpecStartTrigger = 179,
    PeriodicTriggerValue = 180,
    GPITriggerValue = 181,
    ROSpecStopTrigger = 182,
    AISpec = 183,
    AISpecStopTrigger = 184,
    TagObservationTrigger = 185,
    InventoryParameterSpec = 186,
    RFSurveySpec = 187,
    RFSurveySpecStopTrigger = 188,
    AccessSpec = 207,
    AccessSpecStopTrigger = 208,
    AccessCommand = 209,
    LLRPConfigurationStateValue = 217,
    Identification = 218,
    GPOWriteData = 219,
    KeepaliveSpec = 220,
    AntennaProperties = 221,
    AntennaConfiguration = 222,
    RFReceiver = 223,
    RFTransmitter = 224,
    GPIPortCurrentState = 225,
    EventsAndReports = 226,
    ROReportSpec = 237,
    TagReportContentSelector = 238,
    AccessReportSpec = 239,
    TagReportData = 240,
    // Holds a tag's EPC with an explicit bit count, so it can take lengths other than 96 bits.
    // EPC_96, type 13, is the compact TV form for exactly 96 bits. Code that reads tag reports has
    // to accept either one.
    EPCData = 241,
    RFSurveyReportData = 242,
    FrequencyRSSILevelEntry = 243,
    ReaderEventNotificationSpec = 244,
    EventNotificationState = 245,
    ReaderEventNotificationData = 246,
    HoppingEvent = 247,
    GPIEvent = 248,
    ROSpecEvent = 249,
    ReportBufferLevelWarningEvent = 250,
    ReportBufferOverflowErrorEvent = 251,
    ReaderExceptionEvent = 252,
    RFSurveyEvent = 253,
    AISpecEvent = 254,
    AntennaEvent = 255,
    ConnectionAttemptEvent = 256,
    ConnectionCloseEvent = 257,
    // Reports the outcome of a request inside its response. The two types after it, FieldError and
    // ParameterError, give the place of an error, and a ParameterError can hold another one, so
    // finding the innermost cause means walking down the nesting.
    LLRPStatus = 287,
    FieldError = 288,
    ParameterError = 289,
    C1G2LLRPCapabilities = 327,
    C1G2UHFRFModeTable = 328,
    C1G2UHFRFModeTableEntry = 329,
    C1G2InventoryCommand = 330,
    C1G2Filter = 331,
    C1G2TagInventoryMask = 332,
    C1G2TagInventoryStateAwareFilterAction = 333,
    C1G2TagInventoryStateUnawareFilterAction = 334,
    C1G2RFControl = 335,
    C1G2SingulationControl = 336,
    C1G2TagInventoryStateAwareSingulationAction = 337,
    C1G2TagSpec = 338,
    C1G2TargetTag = 339,
    C1G2Read = 341,
    C1G2Write = 342,
    C1G2Kill = 343,
    C1G2Lock = 344,
    C1G2LockPayload = 345,
    C1G2BlockErase = 346,
    C1G2BlockWrite = 347,
    C1G2EPCMemorySelector = 348,
    C1G2ReadOpSpecResult = 349,
    C1G2WriteOpSpecResult = 350,
    C1G2KillOpSpecResult = 351,
    C1G2LockOpSpecResult = 352,
    C1G2BlockEraseOpSpecResult = 353,
    C1G2BlockWriteOpSpecResult = 354,
    // Shares 1023 with Msg::CUSTOM_MESSAGE, but in the parameter number space. Vendor parameters
    // are told apart by vendor identifier and parameter subtype, not by this number.
    Custom = 1023,
};

// Field names shared by all types; a type lists the ones it has.
enum class Field : uint16_t {
    // Zero is kept for "no field", so real fields start at 1. The names below are in byte order,
    // capitals before small letters, which is why AISpecStopTriggerType comes before
    // AccessPassword. Values follow from position: AISpecStopTriggerType is 1, AccessPassword 2,
    // and a name inserted between them would move the later ones up by one. Unlike Msg and Param
    // numbers these are not protocol values, so do not store them or exchange them between builds.
    None = 0,
    AISpecStopTriggerType,
    AccessPassword,
    AccessReportTrigger,
    AccessSpecID,
    AccessSpecStopTrigger,
    Action,
    AntennaConnected,
    AntennaGain,
    AntennaID,
    AntennaIDs,
    AverageRSSI,
    BDRValue,
    Bandwidth,
    CRC,
    CanDoRFSurvey,
    CanDoTagInventoryStateAwareSingulation,
    CanReportBufferFillWarning,
    CanSetAntennaProperties,
    CanSupportBlockErase,
    CanSupportBlockWrite,
    ChannelIndex,
    ClientRequestOpSpecTimeout,
    CommunicationsStandard,
    Config,
    CountryCode,
    CurrentState,
    DRValue,
    Data,
    DataField,
    DeviceManufacturerName,
    DurationPeriod,
    DurationTrigger,
    DurationTriggerValue,
    EPC,
    EPCHAGTCConformance,
    EnableAccessSpecID,
    EnableAntennaID,
    EnableCRC,
    EnableChannelIndex,
    EnableFirstSeenTimestamp,
    EnableInventoryParameterSpecID,
    EnableLastSeenTimestamp,
    EnablePCBits,
    EnablePeakRSSI,
    EnableROSpecID,
    EnableSpecIndex,
    EnableTagSeenCount,
    EndFrequency,
    ErrorCode,
    ErrorDescription,
    EventType,
    FieldNum,
    ForwardLinkModulation,
    Frequency,
    GPIEvent,
    // GPIPortNum and GPIPortNumber are two different constants, as are GPOPortNum and
    // GPOPortNumber below. Either one compiles wherever a Field is expected, so take the spelling
    // that the type in question lists.
    GPIPortNum,
    GPIPortNumber,
    GPOData,
    GPOPortNum,
    GPOPortNumber,
    HasUTCClockCapability,
    HoldEventsAndReportsUponReconnect,
    HopTableID,
    Hopping,
    I,
    IDType,
    Index,
    InventoryParameterSpecID,
    KeepaliveTriggerType,
    KillPassword,
    LLRPConfigurationStateValue,
    MB,
    MValue,
    Match,
    MaxNumAccessSpecs,
    MaxNumInventoryParameterSpecsPerAISpec,
    MaxNumOpSpecsPerAccessSpec,
    MaxNumPriorityLevelsSupported,
    MaxNumROSpecs,
    MaxNumSelectFiltersPerQuery,
    MaxNumSpecsPerROSpec,
    MaxNumberOfAntennaSupported,
    MaxTariValue,
    Message,
    MessageSubtype,
    Microseconds,
    MinTariValue,
    ModeIdentifier,
    ModeIndex,
    ModelName,
    N,
    NextChannelIndex,
    NotificationState,
    NumCollisionSlots,
    NumEmptySlots,
    NumGPIs,
    NumGPOs,
    NumWordsWritten,
    NumberOfAttempts,
    NumberOfTags,
    Offset,
    OpSpecID,
    OperationCountValue,
    PC_Bits,
    PIEValue,
    ParameterSubtype,
    ParameterType,
    PeakRSSI,
    Period,
    PeriodicTriggerValue,
    Pointer,
    PreemptingROSpecID,
    Priority,
    Privilege,
    ProtocolID,
    ROReportTrigger,
    ROSpecID,
    ROSpecStartTriggerType,
    ROSpecStopTriggerType,
    ReadData,
    ReaderFirmwareVersion,
    ReaderID,
    ReceiveSensitivityIndexMax,
    ReceiveSensitivityIndexMin,
    ReceiveSensitivityValue,
    // Differs from ReceiveSensitivityValue above by more than one letter: in LLRP this one is an
    // index into the reader's sensitivity table, and the other is the table entry's value. Writing
    // a sensitivity value here would select a wrong or nonexistent entry.
    ReceiverSensitivity,
    ReportBufferPercentageFull,
    RequestedData,
    ResetToFactoryDefault,
    Result,
    S,
    Session,
    SpecIndex,
    SpectralMaskIndicator,
    StartFrequency,
    State,
    Status,
    StatusCode,
    StepTariValue,
    StopTriggerType,
    SupportsClientRequestOpSpec,
    SupportsEventAndReportHolding,
    T,
    TagCount,
    TagData,
    TagInventoryStateAware,
    TagMask,
    TagPopulation,
    TagTransitTime,
    Target,
    Tari,
    Timeout,
    TransmitPower,
    // The entry's power in the transmit power table, in hundredths of a dBm, while TransmitPower
    // above is the index that selects such an entry. A table value of 3000 means 30 dBm and must
    // not be sent as an index.
    TransmitPowerValue,
    TriggerType,
    VendorIdentifier,
    WordCount,
    WordPointer,
    // Last standard field, with the value 159. That is far below kFirstVendorField, 0x8000 or
    // 32768, so added standard names do not run into the vendor numbers, and a comparison with
    // that bound tells the two groups apart.
    WriteData,
};

// Vendor types number their fields from here on and name them in their tables.
inline constexpr uint16_t kFirstVendorField = 0x8000;

// Run-time name of an enumeration, for places where the C++ type is not at hand. None, zero, is
// not the id of an enumeration, and no EnumTraits specialization yields it. The rest count up from
// AirProtocols at 1 to C1G2BlockWriteResultType at 42, in the order in which the enums are
// declared below. An entry added in the middle shifts the later ids, so anything indexed by id has
// to change with it.
enum class EnumId : uint8_t {
    None = 0,
    AirProtocols,
    GetReaderCapabilitiesRequestedData,
    CommunicationsStandard,
    ROSpecState,
    ROSpecStartTriggerType,
    ROSpecStopTriggerType,
    AISpecStopTriggerType,
    TagObservationTriggerType,
    RFSurveySpecStopTriggerType,
    AccessSpecState,
    AccessSpecStopTriggerType,
    GetReaderConfigRequestedData,
    IdentificationType,
    KeepaliveTriggerType,
    GPIPortState,
    ROReportTriggerType,
    AccessReportTriggerType,
    NotificationEventType,
    ROSpecEventType,
    RFSurveyEventType,
    AISpecEventType,
    AntennaEventType,
    ConnectionAttemptStatusType,
    StatusCode,
    C1G2DRValue,
    C1G2MValue,
    C1G2ForwardLinkModulation,
    C1G2SpectralMaskIndicator,
    C1G2TruncateAction,
    C1G2StateAwareTarget,
    C1G2StateAwareAction,
    C1G2StateUnawareAction,
    C1G2TagInventoryStateAwareI,
    C1G2TagInventoryStateAwareS,
    C1G2LockPrivilege,
    C1G2LockDataField,
    C1G2ReadResultType,
    C1G2WriteResultType,
    C1G2KillResultType,
    C1G2LockResultType,
    C1G2BlockEraseResultType,
    C1G2BlockWriteResultType,
};

enum class AirProtocols : uint16_t {
    Unspecified = 0,
    EPCGlobalClass1Gen2 = 1,
};
// All is zero, so a request whose selector was left at zero asks for every capability group, which
// gives the largest response and not an empty one.
enum class GetReaderCapabilitiesRequestedData : uint16_t {
    All = 0,
    General_Device_Capabilities = 1,
    LLRP_Capabilities = 2,
    Regulatory_Capabilities = 3,
    LLRP_Air_Protocol_Capabilities = 4,
};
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
enum class ROSpecState : uint16_t {
    Disabled = 0,
    Inactive = 1,
    Active = 2,
};
// Null means that the ROSpec does not start by itself and waits for START_ROSPEC. Immediate starts
// it as soon as it is enabled. Periodic and GPI need their details in a PeriodicTriggerValue or
// GPITriggerValue parameter, so setting the type alone is not enough for them.
enum class ROSpecStartTriggerType : uint16_t {
    Null = 0,
    Immediate = 1,
    Periodic = 2,
    GPI = 3,
};
enum class ROSpecStopTriggerType : uint16_t {
    Null = 0,
    Duration = 1,
    GPI_With_Timeout = 2,
};
// Values 0 to 2 agree with ROSpecStopTriggerType, but 3 exists only here. A cast from this type to
// that one works until Tag_Observation turns up. That value also needs a TagObservationTrigger
// parameter to say what to observe.
enum class AISpecStopTriggerType : uint16_t {
    Null = 0,
    Duration = 1,
    GPI_With_Timeout = 2,
    Tag_Observation = 3,
};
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
enum class GPIPortState : uint16_t {
    Low = 0,
    High = 1,
    Unknown = 2,
};
// None turns off triggered reports, so results stay in the reader until the client sends
// GET_REPORT. The other two differ in when leftover tags are delivered: at the end of the AISpec
// or at the end of the whole ROSpec.
enum class ROReportTriggerType : uint16_t {
    None = 0,
    Upon_N_Tags_Or_End_Of_AISpec = 1,
    Upon_N_Tags_Or_End_Of_ROSpec = 2,
};
enum class AccessReportTriggerType : uint16_t {
    Whenever_ROReport_Is_Generated = 0,
    End_Of_AccessSpec = 1,
};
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
enum class AISpecEventType : uint16_t {
    End_Of_AISpec = 0,
};
enum class AntennaEventType : uint16_t {
    Antenna_Disconnected = 0,
    Antenna_Connected = 1,
};
// Reported in a ConnectionAttemptEvent and separate from StatusCode, although both use zero for
// success. Nonzero does not always mean that this connection failed: Another_Connection_Attempted,
// 4, tells the client already connected that someone else tried, and its own connection goes on.
enum class ConnectionAttemptStatusType : uint16_t {
    Success = 0,
    Failed_A_Reader_Initiated_Connection_Already_Exists = 1,
    Failed_A_Client_Initiated_Connection_Already_Exists = 2,
    Failed_Reason_Other_Than_A_Connection_Already_Exists = 3,
    Another_Connection_Attempted = 4,
};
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
    // Up to 208 the P_ codes are the M_ codes plus 100, for example M_MissingParameter 103 and
    // P_MissingParameter 203. The rule ends there: 109 is M_UnsupportedMessage but 209 is
    // P_UnsupportedParameter, whose M_ counterpart is 111. Convert between the groups by name.
    P_UnknownField = 208,
    P_UnsupportedParameter = 209,
    A_Invalid = 300,
    A_OutOfRange = 301,
    R_DeviceError = 401,
};
// The numbers are codes, not the quantities in the names: DRV_8 is 0, not 8. The same holds for
// C1G2MValue below, where MV_8 is 3. Calculations need a lookup from code to quantity.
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
enum class C1G2TruncateAction : uint16_t {
    Unspecified = 0,
    Do_Not_Truncate = 1,
    Truncate = 2,
};
// SL takes zero, so a session's number is one less than its value here: session S2 is 3. Casting a
// plain session number gives the wrong target, since 2 would mean S1 and 0 would mean SL.
enum class C1G2StateAwareTarget : uint16_t {
    SL = 0,
    Inventoried_State_For_Session_S0 = 1,
    Inventoried_State_For_Session_S1 = 2,
    Inventoried_State_For_Session_S2 = 3,
    Inventoried_State_For_Session_S3 = 4,
};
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
// As in C1G2StateAwareAction, the first half of a name is for matching tags and the second for the
// rest, but the codes differ. Here 3 is Unselect_DoNothing, there it is NegateSLOrABBA_Noop. This
// set ends at 5, so 6 and 7 are valid only in the state-aware one.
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
// SL is the zero value and Not_SL is one, so the number must not be read as a flag that is true
// for SL. Copying such a flag in directly would select the opposite tags.
enum class C1G2TagInventoryStateAwareS : uint16_t {
    SL = 0,
    Not_SL = 1,
};
enum class C1G2LockPrivilege : uint16_t {
    Read_Write = 0,
    Perma_Lock = 1,
    Perma_Unlock = 2,
    Unlock = 3,
};
// Not the Gen2 memory bank numbers. The two passwords have entries of their own, which puts the
// memories one above their bank: EPC is bank 1 but 2 here, TID bank 2 but 3, User bank 3 but 4.
// Passing a bank number would lock the neighbouring area.
enum class C1G2LockDataField : uint16_t {
    Kill_Password = 0,
    Access_Password = 1,
    EPC_Memory = 2,
    TID_Memory = 3,
    User_Memory = 4,
};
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
// Insufficient_Power is 2 here, 3 for writes and 1 for locks, because a kill has
// Zero_Kill_Password_Error in front of it and a lock has nothing. Gen2 tags refuse a kill when the
// stored kill password is zero, which is the case that code 1 reports.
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
// Lets generic code go from the C++ type to the EnumId at compile time, with no run-time table.
// The type and the id have the same name but are different entities, so the EnumId:: qualifier is
// required. EnumTraits has no general definition, so a type without a line here fails to compile
// when its id is asked for.
template <> struct EnumTraits<AirProtocols> { static constexpr EnumId id = EnumId::AirProtocols; };
template <> struct EnumTraits<GetReaderCapabilitiesRequestedData> { static constexpr EnumId id = EnumId::GetReaderCapabilitiesRequestedData; };
template <> struct EnumTraits<CommunicationsStandard> { static constexpr EnumId id = EnumId::CommunicationsStandard; };
template <> struct EnumTraits<ROSpecState> { static constexpr EnumId id = EnumId::ROSpecState; };
template <> struct EnumTraits<ROSpecStartTriggerType> { static constexpr EnumId id = EnumId::ROSpecStartTriggerType; };
template <> struct EnumTraits<ROSpecStopTriggerType> { static constexpr EnumId id = EnumId::ROSpecStopTriggerType; };
template <> struct EnumTraits<AISpecStopTriggerType> { static constexpr EnumId id = EnumId::AISpecStopTriggerType; };
template <> struct EnumTraits<TagObservationTriggerType> { static constexpr EnumId id = EnumId::TagObservationTriggerType; };
template <> struct EnumTraits<RFSurveySpecStopTriggerType> { static constexpr EnumId id = EnumId::RFSurveySpecStopTriggerType; };
template <> struct EnumTraits<AccessSpecState> { static constexpr EnumId id = EnumId::AccessSpecState; };
template <> struct EnumTraits<AccessSpecStopTriggerType> { static constexpr EnumId id = EnumId::AccessSpecStopTriggerType; };
template <> struct EnumTraits<GetReaderConfigRequestedData> { static constexpr EnumId id = EnumId::GetReaderConfigRequestedData; };
template <> struct EnumTraits<IdentificationType> { static constexpr EnumId id = EnumId::IdentificationType; };
template <> struct EnumTraits<KeepaliveTriggerType> { static constexpr EnumId id = EnumId::KeepaliveTriggerType; };
template <> struct EnumTraits<GPIPortState> { static constexpr EnumId id = EnumId::GPIPortState; };
template <> struct EnumTraits<ROReportTriggerType> { static constexpr EnumId id = EnumId::ROReportTriggerType; };
template <> struct EnumTraits<AccessReportTriggerType> { static constexpr EnumId id = EnumId::AccessReportTriggerType; };
template <> struct EnumTraits<NotificationEventType> { static constexpr EnumId id = EnumId::NotificationEventType; };
template <> struct EnumTraits<ROSpecEventType> { static constexpr EnumId id = EnumId::ROSpecEventType; };
template <> struct EnumTraits<RFSurveyEventType> { static constexpr EnumId id = EnumId::RFSurveyEventType; };
template <> struct EnumTraits<AISpecEventType> { static constexpr EnumId id = EnumId::AISpecEventType; };
template <> struct EnumTraits<AntennaEventType> { static constexpr EnumId id = EnumId::AntennaEventType; };
template <> struct EnumTraits<ConnectionAttemptStatusType> { static constexpr EnumId id = EnumId::ConnectionAttemptStatusType; };
template <> struct EnumTraits<StatusCode> { static constexpr EnumId id = EnumId::StatusCode; };
template <> struct EnumTraits<C1G2DRValue> { static constexpr EnumId id = EnumId::C1G2DRValue; };
template <> struct EnumTraits<C1G2MValue> { static constexpr EnumId id = EnumId::C1G2MValue; };
template <> struct EnumTraits<C1G2ForwardLinkModulation> { static constexpr EnumId id = EnumId::C1G2ForwardLinkModulation; };
template <> struct EnumTraits<C1G2SpectralMaskIndicator> { static constexpr EnumId id = EnumId::C1G2SpectralMaskIndicator; };
template <> struct EnumTraits<C1G2TruncateAction> { static constexpr EnumId id = EnumId::C1G2TruncateAction; };
template <> struct EnumTraits<C1G2StateAwareTarget> { static constexpr EnumId id = EnumId::C1G2StateAwareTarget; };
template <> struct EnumTraits<C1G2StateAwareAction> { static constexpr EnumId id = EnumId::C1G2StateAwareAction; };
template <> struct EnumTraits<C1G2StateUnawareAction> { static constexpr EnumId id = EnumId::C1G2StateUnawareAction; };
template <> struct EnumTraits<C1G2TagInventoryStateAwareI> { static constexpr EnumId id = EnumId::C1G2TagInventoryStateAwareI; };
template <> struct EnumTraits<C1G2TagInventoryStateAwareS> { static constexpr EnumId id = EnumId::C1G2TagInventoryStateAwareS; };
template <> struct EnumTraits<C1G2LockPrivilege> { static constexpr EnumId id = EnumId::C1G2LockPrivilege; };
template <> struct EnumTraits<C1G2LockDataField> { static constexpr EnumId id = EnumId::C1G2LockDataField; };
template <> struct EnumTraits<C1G2ReadResultType> { static constexpr EnumId id = EnumId::C1G2ReadResultType; };
template <> struct EnumTraits<C1G2WriteResultType> { static constexpr EnumId id = EnumId::C1G2WriteResultType; };
template <> struct EnumTraits<C1G2KillResultType> { static constexpr EnumId id = EnumId::C1G2KillResultType; };
template <> struct EnumTraits<C1G2LockResultType> { static constexpr EnumId id = EnumId::C1G2LockResultType; };
template <> struct EnumTraits<C1G2BlockEraseResultType> { static constexpr EnumId id = EnumId::C1G2BlockEraseResultType; };
// Ends the mapping in the same order as EnumId, which makes a skipped or doubled entry easy to
// spot when a new enumeration is added.
template <> struct EnumTraits<C1G2BlockWriteResultType> { static constexpr EnumId id = EnumId::C1G2BlockWriteResultType; };

} // namespace rfidlink::llrp
