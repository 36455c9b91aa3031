// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// The standard choices (groups of alternative parameter types) and the list
// of all standard types.
#include "llrp/codec/standard_defs.h"

namespace rfidlink::llrp::choices {

namespace {

// Holds the constant tables behind the standard choices and the full type list. Each choice pairs
// a name with an array of pointers to the definitions in defs, so a rule can point at the choice
// instead of at one type. How often an alternative may occur is not stored here but in the min and
// max of the rule that uses the choice. The type list at the end is what StandardTypes hands out,
// and the rule plans are built by walking it. Nothing here changes at run time.
constexpr const TypeDef *kSpecParameter[] = {&defs::AISpec, &defs::RFSurveySpec, &defs::Custom};
// Six tag operations plus Custom. Helper parameters such as C1G2LockPayload and C1G2TargetTag are
// not alternatives, so they do not belong in this list.
constexpr const TypeDef *kAccessCommandOpSpec[] = {
    &defs::C1G2Read,       &defs::C1G2Write,      &defs::C1G2Kill, &defs::C1G2Lock,
    &defs::C1G2BlockErase, &defs::C1G2BlockWrite, &defs::Custom};
// Runs parallel to kAccessCommandOpSpec: index 0 is the read in both, index 5 the block write and
// index 6 Custom. Keeping the two in step makes an operation without a result type easy to spot.
constexpr const TypeDef *kAccessCommandOpSpecResult[] = {&defs::C1G2ReadOpSpecResult,
                                                         &defs::C1G2WriteOpSpecResult,
                                                         &defs::C1G2KillOpSpecResult,
                                                         &defs::C1G2LockOpSpecResult,
                                                         &defs::C1G2BlockEraseOpSpecResult,
                                                         &defs::C1G2BlockWriteOpSpecResult,
                                                         &defs::Custom};
// Unlike the three lists above, this one has no Custom entry, so the choice does not offer a
// vendor element in place of the EPC.
constexpr const TypeDef *kEPCParameter[] = {&defs::EPCData, &defs::EPC_96};
// The first-seen and last-seen timestamps of a tag report are parameter types of their own and are
// not alternatives here.
constexpr const TypeDef *kTimestamp[] = {&defs::UTCTimestamp, &defs::Uptime};
// A choice with a single alternative is still a choice: for a rule that names it and no type,
// RuleName gives the choice's name, AirProtocolLLRPCapabilities, and not C1G2LLRPCapabilities. The
// same holds for the other one-entry lists below.
constexpr const TypeDef *kAirProtocolLLRPCapabilities[] = {&defs::C1G2LLRPCapabilities};
constexpr const TypeDef *kAirProtocolUHFRFModeTable[] = {&defs::C1G2UHFRFModeTable};
constexpr const TypeDef *kAirProtocolInventoryCommandSettings[] = {&defs::C1G2InventoryCommand};
constexpr const TypeDef *kAirProtocolTagSpec[] = {&defs::C1G2TagSpec};
constexpr const TypeDef *kAirProtocolEPCMemorySelector[] = {&defs::C1G2EPCMemorySelector};
// The one air protocol list with two entries. Whether both may appear under the same parent
// depends on the maximum of the rule, not on this array.
constexpr const TypeDef *kAirProtocolTagData[] = {&defs::C1G2_PC, &defs::C1G2_CRC};
constexpr const TypeDef *kAirProtocolSingulationDetails[] = {&defs::C1G2SingulationDetails};

} // namespace

// constinit makes the compiler reject an initializer that would have to run at start-up, so the
// choices are ready before any dynamic initialization in other source files. The header's extern
// declarations give these const objects external linkage; without them each would be private to
// this file.
constinit const ChoiceDef SpecParameter{"SpecParameter", kSpecParameter};
constinit const ChoiceDef AccessCommandOpSpec{"AccessCommandOpSpec", kAccessCommandOpSpec};
constinit const ChoiceDef AccessCommandOpSpecResult{"AccessCommandOpSpecResult", kAccessCommandOpSpecResult};
// The string is the text RuleName returns when a rule has no single type, so it can end up in
// whatever reports a missing element.
constinit const ChoiceDef EPCParameter{"EPCParameter", kEPCParameter};
constinit const ChoiceDef Timestamp{"Timestamp", kTimestamp};
constinit const ChoiceDef AirProtocolLLRPCapabilities{"AirProtocolLLRPCapabilities",
                                                      kAirProtocolLLRPCapabilities};
constinit const ChoiceDef AirProtocolUHFRFModeTable{"AirProtocolUHFRFModeTable", kAirProtocolUHFRFModeTable};
constinit const ChoiceDef AirProtocolInventoryCommandSettings{"AirProtocolInventoryCommandSettings",
                                                              kAirProtocolInventoryCommandSettings};
constinit const ChoiceDef AirProtocolTagSpec{"AirProtocolTagSpec", kAirProtocolTagSpec};
constinit const ChoiceDef AirProtocolEPCMemorySelector{"AirProtocolEPCMemorySelector",
                                                       kAirProtocolEPCMemorySelector};
constinit const ChoiceDef AirProtocolTagData{"AirProtocolTagData", kAirProtocolTagData};
constinit const ChoiceDef AirProtocolSingulationDetails{"AirProtocolSingulationDetails",
                                                        kAirProtocolSingulationDetails};

} // namespace rfidlink::llrp::choices

namespace rfidlink::llrp {

namespace {

// Messages come first, then parameters, in the order of the declarations in standard_defs.h. A
// parent left out of this list gets no rule plan, and a parameter left out is marked kNone in the
// plans; in both cases RuleCursor falls back to searching the rules, so the loss would show as
// slower checks rather than as an error from the cursor. A type listed twice would do harm: a
// second pass over the same parameter turns its rule into kAmbiguous.
constexpr const TypeDef *kStandardTypes[] = {
    &defs::CUSTOM_MESSAGE,
    &defs::GET_READER_CAPABILITIES,
    &defs::GET_READER_CAPABILITIES_RESPONSE,
    &defs::ADD_ROSPEC,
    &defs::ADD_ROSPEC_RESPONSE,
    &defs::DELETE_ROSPEC,
    &defs::DELETE_ROSPEC_RESPONSE,
    &defs::START_ROSPEC,
    &defs::START_ROSPEC_RESPONSE,
    &defs::STOP_ROSPEC,
    &defs::STOP_ROSPEC_RESPONSE,
    &defs::ENABLE_ROSPEC,
    &defs::ENABLE_ROSPEC_RESPONSE,
    &defs::DISABLE_ROSPEC,
    &defs::DISABLE_ROSPEC_RESPONSE,
    &defs::GET_ROSPECS,
    &defs::GET_ROSPECS_RESPONSE,
    &defs::ADD_ACCESSSPEC,
    &defs::ADD_ACCESSSPEC_RESPONSE,
    &defs::DELETE_ACCESSSPEC,
    &defs::DELETE_ACCESSSPEC_RESPONSE,
    &defs::ENABLE_ACCESSSPEC,
    &defs::ENABLE_ACCESSSPEC_RESPONSE,
    &defs::DISABLE_ACCESSSPEC,
    &defs::DISABLE_ACCESSSPEC_RESPONSE,
    &defs::GET_ACCESSSPECS,
    &defs::GET_ACCESSSPECS_RESPONSE,
    &defs::GET_READER_CONFIG,
    &defs::GET_READER_CONFIG_RESPONSE,
    &defs::SET_READER_CONFIG,
    &defs::SET_READER_CONFIG_RESPONSE,
    &defs::CLOSE_CONNECTION,
    &defs::CLOSE_CONNECTION_RESPONSE,
    &defs::GET_REPORT,
    &defs::RO_ACCESS_REPORT,
    &defs::KEEPALIVE,
    &defs::KEEPALIVE_ACK,
    &defs::READER_EVENT_NOTIFICATION,
    &defs::ENABLE_EVENTS_AND_REPORTS,
    &defs::ERROR_MESSAGE,
    &defs::UTCTimestamp,
    &defs::Uptime,
    &defs::Custom,
    &defs::GeneralDeviceCapabilities,
    &defs::ReceiveSensitivityTableEntry,
    &defs::PerAntennaReceiveSensitivityRange,
    &defs::PerAntennaAirProtocol,
    &defs::GPIOCapabilities,
    &defs::LLRPCapabilities,
    &defs::RegulatoryCapabilities,
    &defs::UHFBandCapabilities,
    &defs::TransmitPowerLevelTableEntry,
    &defs::FrequencyInformation,
    &defs::FrequencyHopTable,
    &defs::FixedFrequencyTable,
    &defs::ROSpec,
    &defs::ROBoundarySpec,
    &defs::ROSpecStartTrigger,
    &defs::PeriodicTriggerValue,
    &defs::GPITriggerValue,
    &defs::ROSpecStopTrigger,
    &defs::AISpec,
    &defs::AISpecStopTrigger,
    &defs::TagObservationTrigger,
    &defs::InventoryParameterSpec,
    &defs::RFSurveySpec,
    &defs::RFSurveySpecStopTrigger,
    &defs::AccessSpec,
    &defs::AccessSpecStopTrigger,
    &defs::AccessCommand,
    &defs::LLRPConfigurationStateValue,
    &defs::Identification,
    &defs::GPOWriteData,
    &defs::KeepaliveSpec,
    &defs::AntennaProperties,
    &defs::AntennaConfiguration,
    &defs::RFReceiver,
    &defs::RFTransmitter,
    &defs::GPIPortCurrentState,
    &defs::EventsAndReports,
    &defs::ROReportSpec,
    &defs::TagReportContentSelector,
    &defs::AccessReportSpec,
    &defs::TagReportData,
    &defs::EPCData,
    &defs::EPC_96,
    &defs::ROSpecID,
    &defs::SpecIndex,
    &defs::InventoryParameterSpecID,
    &defs::AntennaID,
    &defs::PeakRSSI,
    &defs::ChannelIndex,
    &defs::FirstSeenTimestampUTC,
    &defs::FirstSeenTimestampUptime,
    &defs::LastSeenTimestampUTC,
    &defs::LastSeenTimestampUptime,
    &defs::TagSeenCount,
    &defs::AccessSpecID,
    &defs::RFSurveyReportData,
    &defs::FrequencyRSSILevelEntry,
    &defs::ReaderEventNotificationSpec,
    &defs::EventNotificationState,
    &defs::ReaderEventNotificationData,
    &defs::HoppingEvent,
    &defs::GPIEvent,
    &defs::ROSpecEvent,
    &defs::ReportBufferLevelWarningEvent,
    &defs::ReportBufferOverflowErrorEvent,
    &defs::ReaderExceptionEvent,
    &defs::OpSpecID,
    &defs::RFSurveyEvent,
    &defs::AISpecEvent,
    &defs::AntennaEvent,
    &defs::ConnectionAttemptEvent,
    &defs::ConnectionCloseEvent,
    &defs::LLRPStatus,
    &defs::FieldError,
    &defs::ParameterError,
    &defs::C1G2LLRPCapabilities,
    &defs::C1G2UHFRFModeTable,
    &defs::C1G2UHFRFModeTableEntry,
    &defs::C1G2InventoryCommand,
    &defs::C1G2Filter,
    &defs::C1G2TagInventoryMask,
    &defs::C1G2TagInventoryStateAwareFilterAction,
    &defs::C1G2TagInventoryStateUnawareFilterAction,
    &defs::C1G2RFControl,
    &defs::C1G2SingulationControl,
    &defs::C1G2TagInventoryStateAwareSingulationAction,
    &defs::C1G2TagSpec,
    &defs::C1G2TargetTag,
    &defs::C1G2Read,
    &defs::C1G2Write,
    &defs::C1G2Kill,
    &defs::C1G2Lock,
    &defs::C1G2LockPayload,
    &defs::C1G2BlockErase,
    &defs::C1G2BlockWrite,
    &defs::C1G2EPCMemorySelector,
    &defs::C1G2_PC,
    &defs::C1G2_CRC,
    &defs::C1G2SingulationDetails,
    &defs::C1G2ReadOpSpecResult,
    &defs::C1G2WriteOpSpecResult,
    &defs::C1G2KillOpSpecResult,
    &defs::C1G2LockOpSpecResult,
    &defs::C1G2BlockEraseOpSpecResult,
    &defs::C1G2BlockWriteOpSpecResult,
};

} // namespace

// Returns a view of the static array, valid for the whole run and not owned by the caller. The
// length follows from the initializer, so adding an entry needs no count: 40 messages and 108
// parameters now give 148.
std::span<const TypeDef *const> StandardTypes()
{
    return kStandardTypes;
}

} // namespace rfidlink::llrp
