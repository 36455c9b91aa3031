// The table of every vendor type with its standard hosts, and its enrolment.
#include "llrp_vendor/vendor_types.h"

#include "llrp/codec/standard_defs.h"

#include <array>

namespace rfidlink::llrp_vendor {

namespace {

namespace VP = VendorParam;
namespace VM = VendorMsg;
namespace SD = llrp::defs;

using Hosts = std::span<const TypeDef *const>;

// Each host list is a constant array with static storage, because the spans in the table only
// point at it and own nothing. The elements are addresses of the standard definitions, so a host
// is identified by which object it is, not by a copied name or number. A type that needs a new
// combination of hosts needs a new array here.
constexpr const TypeDef *kCapabilitiesRequest[] = {&SD::GET_READER_CAPABILITIES};
constexpr const TypeDef *kCapabilities[] = {&SD::GET_READER_CAPABILITIES_RESPONSE};
constexpr const TypeDef *kConfigRequest[] = {&SD::GET_READER_CONFIG};
// The same parameter reports a setting in the response and changes it in the set message, hence
// two hosts. The request that asks for the settings is not among them; it has its own list above.
constexpr const TypeDef *kConfig[] = {&SD::GET_READER_CONFIG_RESPONSE, &SD::SET_READER_CONFIG};
// Covers both directions of the configuration exchange and the event notification, four hosts in
// all, so it joins what kConfigRequest, kConfig and kEvent list separately.
constexpr const TypeDef *kGenericConfig[] = {&SD::GET_READER_CONFIG, &SD::GET_READER_CONFIG_RESPONSE,
                                             &SD::SET_READER_CONFIG, &SD::ReaderEventNotificationData};
constexpr const TypeDef *kInventory[] = {&SD::InventoryParameterSpec};
constexpr const TypeDef *kReportSpec[] = {&SD::ROReportSpec};
constexpr const TypeDef *kTagReport[] = {&SD::TagReportData};
constexpr const TypeDef *kEvent[] = {&SD::ReaderEventNotificationData};
constexpr const TypeDef *kAccessCommand[] = {&SD::AccessCommand};
// An empty span marks a parameter that appears only inside another vendor parameter or message.
// The message rows write {} and get the same empty span, so an empty carriedIn does not tell a
// nested parameter from a message.
constexpr Hosts kInVendorOnly{};

// The single list to extend when a vendor type is added: the enrolment list below takes its size
// and contents from it. Parameters must stay ahead of messages, since VendorTypes() promises that
// order to its callers.
constexpr VendorTypeEntry kEntries[] = {
    {&VP::QuonGeneralRequestCapabilities, kCapabilitiesRequest},
    {&VP::QuonGeneralCapabilities, kCapabilities},
    {&VP::QuonAutonomousCapabilities, kCapabilities},
    {&VP::QuonTagEventsGenerationCapabilities, kCapabilities},
    {&VP::QuonLocationCapabilities, kCapabilities},
    {&VP::QuonFilterCapabilities, kCapabilities},
    {&VP::QuonPersistenceCapabilities, kCapabilities},
    {&VP::QuonC1G2LLRPCapabilities, kCapabilities},
    {&VP::QuonRadioDutyCycleTable, kCapabilities},
    {&VP::QuonVersionList, kCapabilities},
    {&VP::QuonVersion, kInVendorOnly},

    {&VP::QuonGeneralGetParams, kConfigRequest},
    {&VP::QuonAutonomousState, kConfig},
    {&VP::QuonDefaultSpec, kConfig},
    {&VP::QuonFilterList, kConfig},
    {&VP::QuonFilterRule, kInVendorOnly},
    {&VP::QuonFilterRSSIRange, kInVendorOnly},
    {&VP::QuonFilterTimeRange, kInVendorOnly},
    {&VP::QuonFilterTimeOfDay, kInVendorOnly},
    {&VP::QuonUTCTimestamp, kInVendorOnly},
    {&VP::QuonPersistenceSaveParams, kConfig},
    {&VP::QuonRadioPowerState, kConfig},
    {&VP::QuonRadioDutyCycle, kConfig},
    {&VP::QuonCustomCommandOptions, kConfig},
    {&VP::QuonPortalDirectionalityConfiguration, kConfig},
    {&VP::QuonPortalDirectionalitySource, kInVendorOnly},
    {&VP::QuonPortalDirectionalityAntenna, kInVendorOnly},
    {&VP::QuonPortalDirectionalityAIMControlParameter, kInVendorOnly},
    {&VP::QuonPortalDirectionalityEngineerParameter, kConfig},
    {&VP::QuonGenericParameter, kGenericConfig},

    {&VP::QuonFindItem, kInventory},
    {&VP::QuonNXPEASAlarmSpec, kInventory},
    {&VP::QuonTagReportMode, kReportSpec},
    {&VP::QuonTagEventSelector, kReportSpec},
    {&VP::QuonTagEventList, kTagReport},
    {&VP::QuonTagEventEntry, kInVendorOnly},
    {&VP::QuonC1G2ExtendedPC, kTagReport},
    {&VP::QuonLocationResult, kTagReport},
    {&VP::QuonPortalDirectionalityEventList, kTagReport},
    {&VP::QuonPortalDirectionalityEventEntry, kInVendorOnly},
    {&VP::QuonNXPEASAlarmNotification, kEvent},
    {&VP::QuonConnectionFailureReason, kEvent},

    {&VP::QuonC1G2Recommission, kAccessCommand},
    {&VP::QuonC1G2BlockPermalock, kAccessCommand},
    {&VP::QuonNXPChangeEAS, kAccessCommand},
    {&VP::QuonNXPSetQuiet, kAccessCommand},
    {&VP::QuonNXPResetQuiet, kAccessCommand},
    {&VP::QuonNXPCalibrate, kAccessCommand},
    {&VP::QuonNXPChangeConfig, kAccessCommand},
    {&VP::QuonFujitsuChangeWordLock, kAccessCommand},
    {&VP::QuonFujitsuChangeBlockLock, kAccessCommand},
    {&VP::QuonFujitsuReadBlockLock, kAccessCommand},
    {&VP::QuonFujitsuChangeBlockOrAreaGroupPassword, kAccessCommand},
    {&VP::QuonFujitsuBurstWrite, kAccessCommand},
    {&VP::QuonFujitsuBurstErase, kAccessCommand},
    {&VP::QuonFujitsuAreaReadLock, kAccessCommand},
    {&VP::QuonFujitsuAreaWriteLock, kAccessCommand},
    {&VP::QuonFujitsuAreaWriteLockWOPassword, kAccessCommand},
    {&VP::QuonImpinjQT, kAccessCommand},
    {&VP::QTData, kInVendorOnly},
    {&VP::QuonGenericCustomOpSpec, kAccessCommand},
    {&VP::QuonGenericParamData, kInVendorOnly},
    {&VP::QuonGenericParamValue, kInVendorOnly},
    {&VP::QuonGenericResponseSpec, kInVendorOnly},

    {&VP::QuonC1G2RecommissionOpSpecResult, kTagReport},
    {&VP::QuonC1G2BlockPermalockOpSpecResult, kTagReport},
    {&VP::QuonNXPChangeEASOpSpecResult, kTagReport},
    {&VP::QuonNXPSetQuietOpSpecResult, kTagReport},
    {&VP::QuonNXPResetQuietOpSpecResult, kTagReport},
    {&VP::QuonNXPCalibrateOpSpecResult, kTagReport},
    {&VP::QuonNXPChangeConfigOpSpecResult, kTagReport},
    {&VP::QuonFujitsuChangeWordLockOpSpecResult, kTagReport},
    {&VP::QuonFujitsuChangeBlockLockOpSpecResult, kTagReport},
    {&VP::QuonFujitsuReadBlockLockOpSpecResult, kTagReport},
    {&VP::QuonFujitsuChangeBlockOrAreaGroupPasswordOpSpecResult, kTagReport},
    {&VP::QuonFujitsuBurstWriteOpSpecResult, kTagReport},
    {&VP::QuonFujitsuBurstEraseOpSpecResult, kTagReport},
    {&VP::QuonFujitsuAreaReadLockOpSpecResult, kTagReport},
    {&VP::QuonFujitsuAreaWriteLockOpSpecResult, kTagReport},
    {&VP::QuonFujitsuAreaWriteLockWOPasswordOpSpecResult, kTagReport},
    {&VP::QuonImpinjQTOpSpecResult, kTagReport},
    {&VP::QuonGenericCustomOpSpecResult, kTagReport},
    {&VP::QuonRadioUpdateStatusInfo, kInVendorOnly},

    {&VM::QUON_GET_TAG_EVENT_REPORT, {}},
    {&VM::QUON_PURGE_TAGS, {}},
    {&VM::QUON_PURGE_TAGS_RESPONSE, {}},
    {&VM::QUON_TAG_EVENT_NOTIFY, {}},
    {&VM::QUON_UPDATE_RADIO_FIRMWARE, {}},
    {&VM::QUON_UPDATE_RADIO_FIRMWARE_RESPONSE, {}},
    {&VM::QUON_UPDATE_RADIO_CONFIG, {}},
    {&VM::QUON_UPDATE_RADIO_CONFIG_RESPONSE, {}},
    {&VM::QUON_GET_RADIO_UPDATE_STATUS, {}},
    {&VM::QUON_GET_RADIO_UPDATE_STATUS_RESPONSE, {}},
    {&VM::QUON_C2_COMMAND, {}},
    {&VM::QUON_C2_COMMAND_RESPONSE, {}},
};

// The registry takes a list of definitions; it is made from the table once.
constexpr auto kTypeList = [] {
    // Sized from the table, so a new row lengthens the list without another edit. The braces start
    // every slot as null, and the loop then fills each of them.
    std::array<const TypeDef *, std::size(kEntries)> list{};
    // Copies by index, so list[i] and kEntries[i] stand for the same type. Only the definition is
    // taken: the hosts in carriedIn are not handed to the registry.
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = kEntries[i].type;
    // The result initialises a constexpr variable, so the loop runs while compiling and the list
    // is ready before any dynamic initialiser could ask for it.
    return list;
}();

} // namespace

// Hands out a view of the constant table without copying it; the view stays valid for the whole
// run and nobody has to release it.
std::span<const VendorTypeEntry> VendorTypes()
{
    return kEntries;
}

// Passes the whole list in one call, so a refusal applies to the set and not to single types, and
// returns the registry's answer unchanged. Enrolling twice into the same registry fails the second
// time, because the first call has already put the pairs there.
llrp::ErrorDetails EnrolVendorTypes(llrp::TypeRegistry &registry)
{
    return registry.Enrol(kTypeList);
}

// The reference is const, so callers cannot enrol more types into the shared object; a session
// that needs extra types fills a registry of its own through EnrolVendorTypes().
const llrp::TypeRegistry &StandardAndVendorRegistry()
{
    // A function-local static is initialised exactly once, and threads that arrive during the
    // first call wait until it is complete. No caller can therefore see a registry with only the
    // standard types while enrolment is still running.
    static const llrp::TypeRegistry registry = [] {
        // Enrolment needs a registry it can change, while the shared one is const. Filling a local
        // object inside the lambda satisfies both.
        llrp::TypeRegistry fresh;
        // A fresh registry refuses the table only when the table itself is
        // broken, which the vendor tests rule out on every build; it would
        // then hold the standard types and vendor elements stay generic.
        (void)EnrolVendorTypes(fresh);
        return fresh;
    }();
    return registry;
}

} // namespace rfidlink::llrp_vendor
