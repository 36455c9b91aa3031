// The vendor (161) message and parameter types, one definition object each,
// for building and reading vendor elements like standard ones:
//
//   Message purge(VendorMsg::QUON_PURGE_TAGS, id);
//   purge.Set(VendorField::PurgeTagEventStateOnly, false);
//   for (const Element &entry : list.Children(VendorParam::QuonTagEventEntry)) ...
//
// The definitions are data only; vendor_types.h enrols them in a registry.
#pragma once

#include "llrp/codec/type_def.h"
#include "llrp_vendor/vendor_ids.h"

namespace rfidlink::llrp_vendor {

using llrp::ChoiceDef;
using llrp::TypeDef;

namespace VendorParam {
// Capabilities.
extern const TypeDef QuonGeneralRequestCapabilities;
// extern is what makes these declarations: a namespace-scope const is otherwise private to its
// source file. With it, the whole program shares one object per type, and its address can stand
// for the type, as the choice member arrays in vendor_config_defs.cpp do.
extern const TypeDef QuonGeneralCapabilities;
extern const TypeDef QuonAutonomousCapabilities;
extern const TypeDef QuonTagEventsGenerationCapabilities;
extern const TypeDef QuonLocationCapabilities;
extern const TypeDef QuonFilterCapabilities;
extern const TypeDef QuonPersistenceCapabilities;
extern const TypeDef QuonC1G2LLRPCapabilities;
extern const TypeDef QuonRadioDutyCycleTable;
// Has no fields of its own; its content is the QuonVersion children, one for each module name and
// version.
extern const TypeDef QuonVersionList;
extern const TypeDef QuonVersion;
// Reader configuration.
extern const TypeDef QuonGeneralGetParams;
extern const TypeDef QuonAutonomousState;
// Wraps standard elements: one ROSpec and any number of AccessSpecs follow its flag byte.
extern const TypeDef QuonDefaultSpec;
// The outermost of the filter types. It holds QuonFilterRule elements, and each rule holds at most
// one RSSI range and one time range.
extern const TypeDef QuonFilterList;
extern const TypeDef QuonFilterRule;
extern const TypeDef QuonFilterRSSIRange;
// Needs at least one limit from QuonFilterTimeFormatChoice, which is either of the two types that
// follow.
extern const TypeDef QuonFilterTimeRange;
extern const TypeDef QuonFilterTimeOfDay;
extern const TypeDef QuonUTCTimestamp;
extern const TypeDef QuonPersistenceSaveParams;
extern const TypeDef QuonRadioPowerState;
extern const TypeDef QuonRadioDutyCycle;
extern const TypeDef QuonCustomCommandOptions;
// Holds any number of sources, each with at least one antenna, and at most one member of
// ModeControlParameter.
extern const TypeDef QuonPortalDirectionalityConfiguration;
extern const TypeDef QuonPortalDirectionalitySource;
extern const TypeDef QuonPortalDirectionalityAntenna;
// The one member of the ModeControlParameter choice, so this is what a configuration carries in
// that place.
extern const TypeDef QuonPortalDirectionalityAIMControlParameter;
extern const TypeDef QuonPortalDirectionalityEngineerParameter;
extern const TypeDef QuonGenericParameter;
// Inventory, reports and events.
extern const TypeDef QuonFindItem;
extern const TypeDef QuonNXPEASAlarmSpec;
extern const TypeDef QuonTagReportMode;
extern const TypeDef QuonTagEventSelector;
extern const TypeDef QuonTagEventList;
extern const TypeDef QuonTagEventEntry;
extern const TypeDef QuonC1G2ExtendedPC;
extern const TypeDef QuonLocationResult;
extern const TypeDef QuonPortalDirectionalityEventList;
extern const TypeDef QuonPortalDirectionalityEventEntry;
extern const TypeDef QuonNXPEASAlarmNotification;
extern const TypeDef QuonConnectionFailureReason;
// Tag commands beyond the C1G2 set, in an AccessCommand.
extern const TypeDef QuonC1G2Recommission;
extern const TypeDef QuonC1G2BlockPermalock;
extern const TypeDef QuonNXPChangeEAS;
extern const TypeDef QuonNXPSetQuiet;
extern const TypeDef QuonNXPResetQuiet;
extern const TypeDef QuonNXPCalibrate;
extern const TypeDef QuonNXPChangeConfig;
extern const TypeDef QuonFujitsuChangeWordLock;
extern const TypeDef QuonFujitsuChangeBlockLock;
extern const TypeDef QuonFujitsuReadBlockLock;
extern const TypeDef QuonFujitsuChangeBlockOrAreaGroupPassword;
extern const TypeDef QuonFujitsuBurstWrite;
extern const TypeDef QuonFujitsuBurstErase;
extern const TypeDef QuonFujitsuAreaReadLock;
extern const TypeDef QuonFujitsuAreaWriteLock;
extern const TypeDef QuonFujitsuAreaWriteLockWOPassword;
extern const TypeDef QuonImpinjQT;
// The one name in this namespace without the Quon prefix; a search by prefix passes it over.
extern const TypeDef QTData;
extern const TypeDef QuonGenericCustomOpSpec;
extern const TypeDef QuonGenericParamData;
extern const TypeDef QuonGenericParamValue;
extern const TypeDef QuonGenericResponseSpec;
// Their results, in a TagReportData.
extern const TypeDef QuonC1G2RecommissionOpSpecResult;
// A result is named after its command with OpSpecResult added: QuonC1G2BlockPermalock is answered
// by QuonC1G2BlockPermalockOpSpecResult.
extern const TypeDef QuonC1G2BlockPermalockOpSpecResult;
extern const TypeDef QuonNXPChangeEASOpSpecResult;
extern const TypeDef QuonNXPSetQuietOpSpecResult;
extern const TypeDef QuonNXPResetQuietOpSpecResult;
extern const TypeDef QuonNXPCalibrateOpSpecResult;
extern const TypeDef QuonNXPChangeConfigOpSpecResult;
extern const TypeDef QuonFujitsuChangeWordLockOpSpecResult;
extern const TypeDef QuonFujitsuChangeBlockLockOpSpecResult;
extern const TypeDef QuonFujitsuReadBlockLockOpSpecResult;
extern const TypeDef QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult;
extern const TypeDef QuonFujitsuBurstWriteOpSpecResult;
extern const TypeDef QuonFujitsuBurstEraseOpSpecResult;
extern const TypeDef QuonFujitsuAreaReadLockOpSpecResult;
extern const TypeDef QuonFujitsuAreaWriteLockOpSpecResult;
extern const TypeDef QuonFujitsuAreaWriteLockWOPasswordOpSpecResult;
extern const TypeDef QuonImpinjQTOpSpecResult;
// The command's name already ends in OpSpec, so only Result is added here.
extern const TypeDef QuonGenericCustomOpSpecResult;
// Radio update progress, in QUON_GET_RADIO_UPDATE_STATUS_RESPONSE.
extern const TypeDef QuonRadioUpdateStatusInfo;
} // namespace VendorParam

namespace VendorMsg {
// Messages and parameters share the C++ type TypeDef, so the compiler does not object to one used
// in place of the other; the namespace and the upper-case names tell them apart. This message and
// QUON_TAG_EVENT_NOTIFY have no _RESPONSE partner, while the other five requests do.
extern const TypeDef QUON_GET_TAG_EVENT_REPORT;
extern const TypeDef QUON_PURGE_TAGS;
extern const TypeDef QUON_PURGE_TAGS_RESPONSE;
extern const TypeDef QUON_TAG_EVENT_NOTIFY;
extern const TypeDef QUON_UPDATE_RADIO_FIRMWARE;
extern const TypeDef QUON_UPDATE_RADIO_FIRMWARE_RESPONSE;
extern const TypeDef QUON_UPDATE_RADIO_CONFIG;
extern const TypeDef QUON_UPDATE_RADIO_CONFIG_RESPONSE;
extern const TypeDef QUON_GET_RADIO_UPDATE_STATUS;
extern const TypeDef QUON_GET_RADIO_UPDATE_STATUS_RESPONSE;
extern const TypeDef QUON_C2_COMMAND;
extern const TypeDef QUON_C2_COMMAND_RESPONSE;
} // namespace VendorMsg

// Groups of alternative sub-parameters.
namespace VendorChoice {
// A choice is not an element and is never added to a message itself. It names a set of types, and
// a parent's child rule says how many of them may appear: one or more for this group, at most one
// for ModeControlParameter.
extern const ChoiceDef QuonFilterTimeFormatChoice;
extern const ChoiceDef ModeControlParameter;
// Despite a name like those of QuonGenericParamData and QuonGenericParamValue, this is a group and
// not a parameter.
extern const ChoiceDef QuonGenericParamSpec;
} // namespace VendorChoice

} // namespace rfidlink::llrp_vendor
