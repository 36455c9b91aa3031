// Written by hand from the LLRP 1.0.1 type list (there is no generator); the
// codec tests check that the tables are well formed and consistent.
// The standard LLRP 1.0.1 message and parameter definitions, one object per
// type, and the standard choices. Vendor tables refer to these when a vendor
// type carries a standard one (e.g. a ROSpec inside a vendor parameter).
#pragma once

#include "llrp/codec/type_def.h"

namespace rfidlink::llrp::defs {

// Declares the shared definition objects that rules, choices and vendor tables point to, and the
// function that lists them. Code refers to a type by the address of its object, and identity
// matters: PlanFor gives a plan only to the very object it was built from, so a copy of a
// definition would be checked by searching. The objects are const, and extern gives them one
// instance across all source files. A new type needs a declaration here, a definition, and an
// entry in the array behind StandardTypes.
extern const TypeDef CUSTOM_MESSAGE;
extern const TypeDef GET_READER_CAPABILITIES;
extern const TypeDef GET_READER_CAPABILITIES_RESPONSE;
extern const TypeDef ADD_ROSPEC;
extern const TypeDef ADD_ROSPEC_RESPONSE;
extern const TypeDef DELETE_ROSPEC;
extern const TypeDef DELETE_ROSPEC_RESPONSE;
extern const TypeDef START_ROSPEC;
extern const TypeDef START_ROSPEC_RESPONSE;
extern const TypeDef STOP_ROSPEC;
extern const TypeDef STOP_ROSPEC_RESPONSE;
extern const TypeDef ENABLE_ROSPEC;
extern const TypeDef ENABLE_ROSPEC_RESPONSE;
extern const TypeDef DISABLE_ROSPEC;
extern const TypeDef DISABLE_ROSPEC_RESPONSE;
extern const TypeDef GET_ROSPECS;
extern const TypeDef GET_ROSPECS_RESPONSE;
extern const TypeDef ADD_ACCESSSPEC;
extern const TypeDef ADD_ACCESSSPEC_RESPONSE;
extern const TypeDef DELETE_ACCESSSPEC;
extern const TypeDef DELETE_ACCESSSPEC_RESPONSE;
extern const TypeDef ENABLE_ACCESSSPEC;
extern const TypeDef ENABLE_ACCESSSPEC_RESPONSE;
extern const TypeDef DISABLE_ACCESSSPEC;
extern const TypeDef DISABLE_ACCESSSPEC_RESPONSE;
extern const TypeDef GET_ACCESSSPECS;
extern const TypeDef GET_ACCESSSPECS_RESPONSE;
extern const TypeDef GET_READER_CONFIG;
extern const TypeDef GET_READER_CONFIG_RESPONSE;
extern const TypeDef SET_READER_CONFIG;
extern const TypeDef SET_READER_CONFIG_RESPONSE;
extern const TypeDef CLOSE_CONNECTION;
extern const TypeDef CLOSE_CONNECTION_RESPONSE;
extern const TypeDef GET_REPORT;
extern const TypeDef RO_ACCESS_REPORT;
extern const TypeDef KEEPALIVE;
extern const TypeDef KEEPALIVE_ACK;
extern const TypeDef READER_EVENT_NOTIFICATION;
extern const TypeDef ENABLE_EVENTS_AND_REPORTS;
extern const TypeDef ERROR_MESSAGE;

// Parameters start here. Their type numbers are counted apart from those of the messages: the rule
// plans keep one table for each kind, so a message and a parameter may have the same number
// without clashing.
extern const TypeDef UTCTimestamp;
extern const TypeDef Uptime;
// Vendor parameters share this type's number, so the number alone cannot tell which rule admits
// one. RuleCursor therefore skips the plan for it and searches the rules with the child's
// definition.
extern const TypeDef Custom;
extern const TypeDef GeneralDeviceCapabilities;
extern const TypeDef ReceiveSensitivityTableEntry;
extern const TypeDef PerAntennaReceiveSensitivityRange;
extern const TypeDef PerAntennaAirProtocol;
extern const TypeDef GPIOCapabilities;
extern const TypeDef LLRPCapabilities;
extern const TypeDef RegulatoryCapabilities;
extern const TypeDef UHFBandCapabilities;
extern const TypeDef TransmitPowerLevelTableEntry;
extern const TypeDef FrequencyInformation;
extern const TypeDef FrequencyHopTable;
extern const TypeDef FixedFrequencyTable;
extern const TypeDef ROSpec;
extern const TypeDef ROBoundarySpec;
extern const TypeDef ROSpecStartTrigger;
extern const TypeDef PeriodicTriggerValue;
extern const TypeDef GPITriggerValue;
extern const TypeDef ROSpecStopTrigger;
// An alternative of the SpecParameter choice, together with RFSurveySpec and Custom.
extern const TypeDef AISpec;
extern const TypeDef AISpecStopTrigger;
extern const TypeDef TagObservationTrigger;
extern const TypeDef InventoryParameterSpec;
extern const TypeDef RFSurveySpec;
extern const TypeDef RFSurveySpecStopTrigger;
extern const TypeDef AccessSpec;
extern const TypeDef AccessSpecStopTrigger;
extern const TypeDef AccessCommand;
extern const TypeDef LLRPConfigurationStateValue;
extern const TypeDef Identification;
extern const TypeDef GPOWriteData;
extern const TypeDef KeepaliveSpec;
extern const TypeDef AntennaProperties;
extern const TypeDef AntennaConfiguration;
extern const TypeDef RFReceiver;
extern const TypeDef RFTransmitter;
extern const TypeDef GPIPortCurrentState;
extern const TypeDef EventsAndReports;
extern const TypeDef ROReportSpec;
extern const TypeDef TagReportContentSelector;
extern const TypeDef AccessReportSpec;
extern const TypeDef TagReportData;
// EPCData and EPC_96 are the two alternatives of the EPCParameter choice, so a rule can ask for
// either form through one entry.
extern const TypeDef EPCData;
extern const TypeDef EPC_96;
extern const TypeDef ROSpecID;
extern const TypeDef SpecIndex;
extern const TypeDef InventoryParameterSpecID;
extern const TypeDef AntennaID;
extern const TypeDef PeakRSSI;
extern const TypeDef ChannelIndex;
// This and the next three are separate types, not uses of UTCTimestamp or Uptime, and they are not
// in the Timestamp choice.
extern const TypeDef FirstSeenTimestampUTC;
extern const TypeDef FirstSeenTimestampUptime;
extern const TypeDef LastSeenTimestampUTC;
extern const TypeDef LastSeenTimestampUptime;
extern const TypeDef TagSeenCount;
extern const TypeDef AccessSpecID;
extern const TypeDef RFSurveyReportData;
extern const TypeDef FrequencyRSSILevelEntry;
extern const TypeDef ReaderEventNotificationSpec;
extern const TypeDef EventNotificationState;
extern const TypeDef ReaderEventNotificationData;
extern const TypeDef HoppingEvent;
extern const TypeDef GPIEvent;
extern const TypeDef ROSpecEvent;
extern const TypeDef ReportBufferLevelWarningEvent;
extern const TypeDef ReportBufferOverflowErrorEvent;
extern const TypeDef ReaderExceptionEvent;
extern const TypeDef OpSpecID;
extern const TypeDef RFSurveyEvent;
extern const TypeDef AISpecEvent;
extern const TypeDef AntennaEvent;
extern const TypeDef ConnectionAttemptEvent;
extern const TypeDef ConnectionCloseEvent;
extern const TypeDef LLRPStatus;
extern const TypeDef FieldError;
extern const TypeDef ParameterError;
// From here on the types belong to one air protocol. Parents can reach several of them through the
// AirProtocol choices below, which name the role and keep the protocol's own type out of the rule.
extern const TypeDef C1G2LLRPCapabilities;
extern const TypeDef C1G2UHFRFModeTable;
extern const TypeDef C1G2UHFRFModeTableEntry;
extern const TypeDef C1G2InventoryCommand;
extern const TypeDef C1G2Filter;
extern const TypeDef C1G2TagInventoryMask;
extern const TypeDef C1G2TagInventoryStateAwareFilterAction;
extern const TypeDef C1G2TagInventoryStateUnawareFilterAction;
extern const TypeDef C1G2RFControl;
extern const TypeDef C1G2SingulationControl;
extern const TypeDef C1G2TagInventoryStateAwareSingulationAction;
extern const TypeDef C1G2TagSpec;
extern const TypeDef C1G2TargetTag;
// An alternative of AccessCommandOpSpec, like the write, kill, lock, block erase and block write
// types that follow. C1G2LockPayload stands among them but is not an alternative itself.
extern const TypeDef C1G2Read;
extern const TypeDef C1G2Write;
extern const TypeDef C1G2Kill;
extern const TypeDef C1G2Lock;
extern const TypeDef C1G2LockPayload;
extern const TypeDef C1G2BlockErase;
extern const TypeDef C1G2BlockWrite;
extern const TypeDef C1G2EPCMemorySelector;
extern const TypeDef C1G2_PC;
extern const TypeDef C1G2_CRC;
extern const TypeDef C1G2SingulationDetails;
// The six result types match the six operations above one to one, and together with Custom they
// form AccessCommandOpSpecResult.
extern const TypeDef C1G2ReadOpSpecResult;
extern const TypeDef C1G2WriteOpSpecResult;
extern const TypeDef C1G2KillOpSpecResult;
extern const TypeDef C1G2LockOpSpecResult;
extern const TypeDef C1G2BlockEraseOpSpecResult;
extern const TypeDef C1G2BlockWriteOpSpecResult;

} // namespace rfidlink::llrp::defs

namespace rfidlink::llrp::choices {

// A rule points to one of these when its type pointer is null, which is how RuleName decides which
// name to use. The choices are not types: they have no entry in StandardTypes and no plan of their
// own.
extern const ChoiceDef SpecParameter;
extern const ChoiceDef AccessCommandOpSpec;
extern const ChoiceDef AccessCommandOpSpecResult;
extern const ChoiceDef EPCParameter;
extern const ChoiceDef Timestamp;
// This and the other AirProtocol choices currently list C1G2 types alone. Supporting another
// protocol would mean adding its types to the arrays in standard_choices.cpp, while rules that
// point to the choice could stay as they are.
extern const ChoiceDef AirProtocolLLRPCapabilities;
extern const ChoiceDef AirProtocolUHFRFModeTable;
extern const ChoiceDef AirProtocolInventoryCommandSettings;
extern const ChoiceDef AirProtocolTagSpec;
extern const ChoiceDef AirProtocolEPCMemorySelector;
extern const ChoiceDef AirProtocolTagData;
extern const ChoiceDef AirProtocolSingulationDetails;

} // namespace rfidlink::llrp::choices

namespace rfidlink::llrp {

// Every standard type, messages first; the type registry starts from this list.
std::span<const TypeDef *const> StandardTypes();

} // namespace rfidlink::llrp
