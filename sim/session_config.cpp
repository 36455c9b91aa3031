// Capabilities and reader configuration: GET_READER_CAPABILITIES,
// GET_READER_CONFIG and SET_READER_CONFIG with the state kept per connection.
// A reader with vendor capabilities also reports the vendor capability
// parameters and keeps the vendor configuration parameters it is given,
// returning them when a GET_READER_CONFIG asks with QuonGeneralGetParams.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// The reader's identity: an EUI-64 built from a 48-bit MAC address.
constexpr uint8_t kReaderId[8] = {0x00, 0x16, 0x25, 0xFF, 0xFE, 0x12, 0x34, 0x56};
constexpr uint8_t kProtocolEpcGen2[1] = {1};

bool Omitted(const Capabilities &caps, const char *name)
{
    return std::find(caps.omit.begin(), caps.omit.end(), name) != caps.omit.end();
}

void AddGeneralCapabilities(const Capabilities &caps, Element &response)
{
    if (Omitted(caps, "GeneralDeviceCapabilities"))
        return;
    Element &general = response.Add(Param::GeneralDeviceCapabilities);
    general.Set(Field::MaxNumberOfAntennaSupported, caps.antennas)
        .Set(Field::CanSetAntennaProperties, caps.canSetAntennaProperties)
        .Set(Field::HasUTCClockCapability, caps.utcClock)
        .Set(Field::DeviceManufacturerName, caps.manufacturer)
        .Set(Field::ModelName, caps.model)
        .SetText(Field::ReaderFirmwareVersion, caps.firmware);
    for (std::size_t i = 0; i < caps.receiveSensitivity.size(); ++i)
        general.Add(Param::ReceiveSensitivityTableEntry)
            .Set(Field::Index, static_cast<uint16_t>(i + 1))
            .Set(Field::ReceiveSensitivityValue, caps.receiveSensitivity[i]);
    general.Add(Param::GPIOCapabilities).Set(Field::NumGPIs, caps.gpis).Set(Field::NumGPOs, caps.gpos);
    for (uint16_t antenna = 1; antenna <= caps.antennas; ++antenna)
        general.Add(Param::PerAntennaAirProtocol)
            .Set(Field::AntennaID, antenna)
            .SetBytes(Field::ProtocolID, kProtocolEpcGen2);
}

void AddLlrpCapabilities(const Capabilities &caps, Element &response)
{
    if (Omitted(caps, "LLRPCapabilities"))
        return;
    response.Add(Param::LLRPCapabilities)
        .Set(Field::CanDoRFSurvey, false)
        .Set(Field::CanReportBufferFillWarning, caps.canReportBufferFillWarning)
        .Set(Field::SupportsClientRequestOpSpec, false)
        .Set(Field::CanDoTagInventoryStateAwareSingulation, caps.stateAwareSingulation)
        .Set(Field::SupportsEventAndReportHolding, caps.supportsEventAndReportHolding)
        .Set(Field::MaxNumPriorityLevelsSupported, caps.maxPriorityLevels)
        .Set(Field::ClientRequestOpSpecTimeout, uint16_t{0})
        .Set(Field::MaxNumROSpecs, caps.maxRoSpecs)
        .Set(Field::MaxNumSpecsPerROSpec, caps.maxSpecsPerRoSpec)
        .Set(Field::MaxNumInventoryParameterSpecsPerAISpec, caps.maxInventoryParameterSpecsPerAiSpec)
        .Set(Field::MaxNumAccessSpecs, caps.maxAccessSpecs)
        .Set(Field::MaxNumOpSpecsPerAccessSpec, caps.maxOpSpecsPerAccessSpec);
}

void AddRegulatoryCapabilities(const Capabilities &caps, Element &response)
{
    if (Omitted(caps, "RegulatoryCapabilities"))
        return;
    Element &regulatory = response.Add(Param::RegulatoryCapabilities);
    regulatory.Set(Field::CountryCode, caps.countryCode)
        .Set(Field::CommunicationsStandard, static_cast<uint64_t>(caps.communicationsStandard));
    if (Omitted(caps, "UHFBandCapabilities"))
        return;
    Element &band = regulatory.Add(Param::UHFBandCapabilities);
    for (std::size_t i = 0; i < caps.transmitPower.size(); ++i)
        band.Add(Param::TransmitPowerLevelTableEntry)
            .Set(Field::Index, static_cast<uint16_t>(i + 1))
            .Set(Field::TransmitPowerValue, caps.transmitPower[i]);
    Element &frequencies = band.Add(Param::FrequencyInformation);
    frequencies.Set(Field::Hopping, caps.hopping);
    for (const HopTable &table : caps.hopTables)
        frequencies.Add(Param::FrequencyHopTable)
            .Set(Field::HopTableID, table.id)
            .SetU32s(Field::Frequency, table.frequencies);
    if (!caps.fixedFrequencies.empty())
        frequencies.Add(Param::FixedFrequencyTable).SetU32s(Field::Frequency, caps.fixedFrequencies);
    Element &modes = band.Add(Param::C1G2UHFRFModeTable);
    for (const RfModeEntry &mode : caps.rfModes)
        modes.Add(Param::C1G2UHFRFModeTableEntry)
            .Set(Field::ModeIdentifier, mode.id)
            .Set(Field::DRValue, static_cast<uint64_t>(mode.dr))
            .Set(Field::EPCHAGTCConformance, mode.epcHagTc)
            .Set(Field::MValue, static_cast<uint64_t>(mode.m))
            .Set(Field::ForwardLinkModulation, static_cast<uint64_t>(mode.forwardLink))
            .Set(Field::SpectralMaskIndicator, static_cast<uint64_t>(mode.spectralMask))
            .Set(Field::BDRValue, mode.bdr)
            .Set(Field::PIEValue, mode.pie)
            .Set(Field::MinTariValue, mode.minTari)
            .Set(Field::MaxTariValue, mode.maxTari)
            .Set(Field::StepTariValue, mode.stepTari);
}

void AddC1G2Capabilities(const Capabilities &caps, Element &response)
{
    if (Omitted(caps, "C1G2LLRPCapabilities"))
        return;
    response.Add(Param::C1G2LLRPCapabilities)
        .Set(Field::CanSupportBlockErase, caps.blockErase)
        .Set(Field::CanSupportBlockWrite, caps.blockWrite)
        .Set(Field::MaxNumSelectFiltersPerQuery, caps.maxSelectFilters);
}

namespace VP = llrp_vendor::VendorParam;
namespace VF = llrp_vendor::VendorField;

constexpr uint32_t kVendor = 161;

void AddVendorCapabilities(const VendorCapabilities &vendor, Element &response)
{
    response.Add(VP::QuonGeneralCapabilities).Set(VF::CanSupportRadioPowerState, vendor.radioPowerState);
    response.Add(VP::QuonTagEventsGenerationCapabilities).Set(VF::CanSelectTagEvents, vendor.tagEvents);
    response.Add(VP::QuonLocationCapabilities)
        .Set(VF::CanSupportQuonFindItem, vendor.findItem)
        .Set(VF::CanSupportQuonPortalDirectionality, vendor.portalDirectionality);
    response.Add(VP::QuonFilterCapabilities).Set(VF::CanFilterTagsBasedOnRSSI, vendor.rssiFilter);
    response.Add(VP::QuonC1G2LLRPCapabilities)
        .Set(VF::CanSupportBlockPermalock, vendor.blockPermalock)
        .Set(VF::CanSupportRecommissioning, vendor.recommission)
        .Set(VF::CanWriteUMI, vendor.writeUmi)
        .Set(VF::CanSupportNXPCustomCommands, vendor.nxp)
        .Set(VF::CanSupportFujitsuCustomCommands, vendor.fujitsu)
        .Set(VF::CanSupportImpinjCustomCommands, vendor.impinj);
    if (!vendor.dutyCycles.empty())
        response.Add(VP::QuonRadioDutyCycleTable).SetU16s(VF::DutyCyclePercentage, vendor.dutyCycles);
    Element &list = response.Add(VP::QuonVersionList);
    for (const VendorCapabilities::Version &version : vendor.versions)
        list.Add(VP::QuonVersion)
            .SetText(VF::ModuleName, version.module)
            .SetText(VF::ModuleVersion, version.version);
}

// The vendor configuration parameters a reader keeps, by subtype: what
// QuonGeneralGetParams.RequestedData names it, and its body after a factory
// reset.
struct VendorConfigItem {
    uint32_t subtype;
    uint8_t requestedData;
    std::vector<uint8_t> defaultBody;
};
const std::vector<VendorConfigItem> &VendorConfigItems()
{
    static const std::vector<VendorConfigItem> items = {
        {VP::QuonAutonomousState.subtype, 1, {0x00}},
        {VP::QuonFilterList.subtype, 2, {0x00, 0x00, 0x00, 0x00}},
        {VP::QuonPersistenceSaveParams.subtype, 3, {0x00}},
        {VP::QuonDefaultSpec.subtype, 4, {}},
        {VP::QuonRadioPowerState.subtype, 5, {0x80}},
        {VP::QuonRadioDutyCycle.subtype, 6, {0x00}},
        {VP::QuonCustomCommandOptions.subtype, 7, {0x00, 0x00, 0x00, 0x00}},
        {VP::QuonPortalDirectionalityConfiguration.subtype, 8, {}},
        {VP::QuonPortalDirectionalityEngineerParameter.subtype, 0, {}},
        {VP::QuonGenericParameter.subtype, 0, {}},
    };
    return items;
}

const VendorConfigItem *FindVendorConfig(uint32_t subtype)
{
    for (const VendorConfigItem &item : VendorConfigItems())
        if (item.subtype == subtype)
            return &item;
    return nullptr;
}

bool IsOurs(const Element &custom)
{
    return custom.Def().IsCustom() && custom.Has(Field::VendorIdentifier) &&
           custom.Get<uint32_t>(Field::VendorIdentifier) == kVendor;
}

// The vendor configuration a GET_READER_CONFIG asks for with
// QuonGeneralGetParams: all kept parameters for 0, else the one named.
void AddVendorConfig(const ReaderSession::State &st, const Message &request, Element &response)
{
    for (const Element &custom : request.Children()) {
        if (!IsOurs(custom) ||
            custom.Get<uint32_t>(Field::ParameterSubtype) != VP::QuonGeneralGetParams.subtype)
            continue;
        std::span<const uint8_t> data = custom.Bytes(Field::Data);
        const uint8_t requested = data.empty() ? 0 : data[0];
        for (const auto &[subtype, body] : st.vendorConfig) {
            const VendorConfigItem *item = FindVendorConfig(subtype);
            if (requested != 0 && (item == nullptr || item->requestedData != requested))
                continue;
            response.Add(Param::Custom)
                .Set(Field::VendorIdentifier, kVendor)
                .Set(Field::ParameterSubtype, subtype)
                .SetBytes(Field::Data, body);
        }
    }
}

bool Wants(uint8_t requested, GetReaderConfigRequestedData what)
{
    return requested == 0 || requested == static_cast<uint8_t>(what);
}

// Checks of one SET_READER_CONFIG before anything is applied, so a refused
// request changes nothing. Returns the failure text, empty when acceptable.
std::string CheckSetConfig(const Capabilities &caps, const Message &request)
{
    auto antennaOk = [&](uint16_t id, bool zeroAllowed) {
        return (zeroAllowed && id == 0) || (id >= 1 && id <= caps.antennas);
    };
    for (const Element &props : request.Children(Param::AntennaProperties)) {
        if (!antennaOk(props.Get<uint16_t>(Field::AntennaID), false))
            return "AntennaProperties names an antenna the reader does not have";
        if (!caps.canSetAntennaProperties)
            return "this reader cannot set antenna properties";
    }
    for (const Element &config : request.Children(Param::AntennaConfiguration)) {
        if (!antennaOk(config.Get<uint16_t>(Field::AntennaID), true))
            return "AntennaConfiguration names an antenna the reader does not have";
        if (const Element *rx = config.Child(Param::RFReceiver)) {
            const uint16_t index = rx->Get<uint16_t>(Field::ReceiverSensitivity);
            if (index < 1 || index > caps.receiveSensitivity.size())
                return "ReceiverSensitivity is not an index of the receive sensitivity table";
        }
        if (const Element *tx = config.Child(Param::RFTransmitter)) {
            const uint16_t power = tx->Get<uint16_t>(Field::TransmitPower);
            if (power < 1 || power > caps.transmitPower.size())
                return "TransmitPower is not an index of the transmit power table";
            const uint16_t hop = tx->Get<uint16_t>(Field::HopTableID);
            if (caps.hopping && std::none_of(caps.hopTables.begin(), caps.hopTables.end(),
                                             [hop](const HopTable &t) { return t.id == hop; }))
                return "HopTableID is not a hop table of the reader";
            const uint16_t channel = tx->Get<uint16_t>(Field::ChannelIndex);
            if (!caps.hopping && !caps.fixedFrequencies.empty() &&
                (channel < 1 || channel > caps.fixedFrequencies.size()))
                return "ChannelIndex is not a channel of the reader";
        }
    }
    if (const Element *keepalive = request.Child(Param::KeepaliveSpec)) {
        if (keepalive->Get<KeepaliveTriggerType>(Field::KeepaliveTriggerType) ==
                KeepaliveTriggerType::Periodic &&
            keepalive->Get<uint32_t>(Field::PeriodicTriggerValue) == 0)
            return "a periodic keep-alive needs a period";
    }
    for (const Element &gpo : request.Children(Param::GPOWriteData)) {
        const uint16_t port = gpo.Get<uint16_t>(Field::GPOPortNumber);
        if (port < 1 || port > caps.gpos)
            return "GPOWriteData names a GPO port the reader does not have";
    }
    for (const Element &gpi : request.Children(Param::GPIPortCurrentState)) {
        const uint16_t port = gpi.Get<uint16_t>(Field::GPIPortNum);
        if (port < 1 || port > caps.gpis)
            return "GPIPortCurrentState names a GPI port the reader does not have";
    }
    return {};
}

void ApplyAntennaConfiguration(AntennaState &antenna, const Element &config)
{
    if (const Element *rx = config.Child(Param::RFReceiver))
        antenna.receiverSensitivity = rx->Get<uint16_t>(Field::ReceiverSensitivity);
    if (const Element *tx = config.Child(Param::RFTransmitter)) {
        antenna.hopTableId = tx->Get<uint16_t>(Field::HopTableID);
        antenna.channelIndex = tx->Get<uint16_t>(Field::ChannelIndex);
        antenna.transmitPower = tx->Get<uint16_t>(Field::TransmitPower);
    }
    bool anyCommand = false;
    for (const Element &child : config.Children())
        anyCommand = anyCommand || child.Is(Param::C1G2InventoryCommand) || child.Def().IsCustom();
    if (!anyCommand)
        return;
    // Inventory commands replace the earlier ones as a whole.
    Message holder(Msg::SET_READER_CONFIG);
    Element &kept = holder.Add(Param::AntennaConfiguration);
    for (const Element &child : config.Children())
        if (child.Is(Param::C1G2InventoryCommand) || child.Def().IsCustom())
            CopyElement(child, kept);
    antenna.inventorySettings = std::move(holder);
    antenna.hasInventorySettings = true;
}

void AddAntennaConfiguration(Element &response, uint16_t id, const AntennaState &antenna)
{
    Element &config = response.Add(Param::AntennaConfiguration);
    config.Set(Field::AntennaID, id);
    config.Add(Param::RFReceiver).Set(Field::ReceiverSensitivity, antenna.receiverSensitivity);
    config.Add(Param::RFTransmitter)
        .Set(Field::HopTableID, antenna.hopTableId)
        .Set(Field::ChannelIndex, antenna.channelIndex)
        .Set(Field::TransmitPower, antenna.transmitPower);
    if (antenna.hasInventorySettings)
        if (const Element *kept = antenna.inventorySettings.Child(Param::AntennaConfiguration))
            for (const Element &child : kept->Children())
                CopyElement(child, config);
}

} // namespace

ReportSelector SessionOps::ReadReportSpec(const Element &spec)
{
    ReportSelector selector;
    selector.trigger = spec.Get<uint8_t>(Field::ROReportTrigger);
    selector.n = spec.Get<uint16_t>(Field::N);
    if (const Element *content = spec.Child(Param::TagReportContentSelector)) {
        selector.roSpecId = content->Get<bool>(Field::EnableROSpecID);
        selector.specIndex = content->Get<bool>(Field::EnableSpecIndex);
        selector.inventoryParameterSpecId = content->Get<bool>(Field::EnableInventoryParameterSpecID);
        selector.antennaId = content->Get<bool>(Field::EnableAntennaID);
        selector.channelIndex = content->Get<bool>(Field::EnableChannelIndex);
        selector.peakRssi = content->Get<bool>(Field::EnablePeakRSSI);
        selector.firstSeen = content->Get<bool>(Field::EnableFirstSeenTimestamp);
        selector.lastSeen = content->Get<bool>(Field::EnableLastSeenTimestamp);
        selector.seenCount = content->Get<bool>(Field::EnableTagSeenCount);
        selector.accessSpecId = content->Get<bool>(Field::EnableAccessSpecID);
        if (const Element *memory = content->Child(Param::C1G2EPCMemorySelector)) {
            selector.crc = memory->Get<bool>(Field::EnableCRC);
            selector.pc = memory->Get<bool>(Field::EnablePCBits);
        }
    }
    return selector;
}

void SessionOps::AddReportSpec(Element &parent, const ReportSelector &selector)
{
    Element &spec = parent.Add(Param::ROReportSpec);
    spec.Set(Field::ROReportTrigger, static_cast<uint64_t>(selector.trigger)).Set(Field::N, selector.n);
    Element &content = spec.Add(Param::TagReportContentSelector);
    content.Set(Field::EnableROSpecID, selector.roSpecId)
        .Set(Field::EnableSpecIndex, selector.specIndex)
        .Set(Field::EnableInventoryParameterSpecID, selector.inventoryParameterSpecId)
        .Set(Field::EnableAntennaID, selector.antennaId)
        .Set(Field::EnableChannelIndex, selector.channelIndex)
        .Set(Field::EnablePeakRSSI, selector.peakRssi)
        .Set(Field::EnableFirstSeenTimestamp, selector.firstSeen)
        .Set(Field::EnableLastSeenTimestamp, selector.lastSeen)
        .Set(Field::EnableTagSeenCount, selector.seenCount)
        .Set(Field::EnableAccessSpecID, selector.accessSpecId);
    content.Add(Param::C1G2EPCMemorySelector)
        .Set(Field::EnableCRC, selector.crc)
        .Set(Field::EnablePCBits, selector.pc);
}

void SessionOps::ResetToDefaults(ReaderSession &s)
{
    ReaderSession::State &st = StateOf(s);
    const Capabilities &caps = Caps(s);
    st.antennas.clear();
    st.antennas.resize(caps.antennas);
    for (AntennaState &antenna : st.antennas)
        antenna.hopTableId = caps.hopTables.empty() ? 0 : caps.hopTables.front().id;
    st.events = {};
    st.roReport = ReportSelector{};
    st.roReport.trigger = static_cast<uint8_t>(ROReportTriggerType::Upon_N_Tags_Or_End_Of_ROSpec);
    st.accessReportTrigger = 0;
    st.keepaliveType = 0;
    st.keepalivePeriodMs = 0;
    st.nextKeepalive = SimClock::time_point::max();
    st.gpis.assign(caps.gpis, GpiState{});
    st.gpos.assign(caps.gpos, false);
    st.holdEventsAndReports = false;
    st.vendorConfig.clear();
    if (caps.vendor)
        for (const VendorConfigItem &item : VendorConfigItems())
            if (!item.defaultBody.empty())
                st.vendorConfig[item.subtype] = item.defaultBody;
}

void SessionOps::GetCapabilities(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    const uint8_t requested = request.Get<uint8_t>(Field::RequestedData);
    Message response(Msg::GET_READER_CAPABILITIES_RESPONSE, AnswerId(s, request));
    if (requested > 4) {
        AddStatus(response, StatusCode::M_FieldError, "RequestedData is not a capability set");
        return Emit(response, out);
    }
    AddStatus(response, StatusCode::M_Success);
    const Capabilities &caps = Caps(s);
    if (requested == 0 || requested == 1)
        AddGeneralCapabilities(caps, response);
    if (requested == 0 || requested == 2)
        AddLlrpCapabilities(caps, response);
    if (requested == 0 || requested == 3)
        AddRegulatoryCapabilities(caps, response);
    if (requested == 0 || requested == 4)
        AddC1G2Capabilities(caps, response);
    // The reader's answer to "all" carries its vendor capabilities unasked.
    if (requested == 0 && caps.vendor)
        AddVendorCapabilities(*caps.vendor, response);
    Emit(response, out);
}

void SessionOps::GetConfig(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    using R = GetReaderConfigRequestedData;
    const ReaderSession::State &st = StateOf(s);
    const Capabilities &caps = Caps(s);
    const uint8_t requested = request.Get<uint8_t>(Field::RequestedData);
    const uint16_t antennaId = request.Get<uint16_t>(Field::AntennaID);
    const uint16_t gpiPort = request.Get<uint16_t>(Field::GPIPortNum);
    const uint16_t gpoPort = request.Get<uint16_t>(Field::GPOPortNum);
    Message response(Msg::GET_READER_CONFIG_RESPONSE, AnswerId(s, request));
    const char *refusal = nullptr;
    if (requested > static_cast<uint8_t>(R::EventsAndReports))
        refusal = "RequestedData is not a configuration item";
    else if (antennaId > caps.antennas)
        refusal = "AntennaID names an antenna the reader does not have";
    else if (gpiPort > caps.gpis)
        refusal = "GPIPortNum names a GPI port the reader does not have";
    else if (gpoPort > caps.gpos)
        refusal = "GPOPortNum names a GPO port the reader does not have";
    if (refusal) {
        AddStatus(response, StatusCode::M_FieldError, refusal);
        return Emit(response, out);
    }
    AddStatus(response, StatusCode::M_Success);
    auto antennaWanted = [antennaId](uint16_t id) { return antennaId == 0 || antennaId == id; };
    if (Wants(requested, R::Identification))
        response.Add(Param::Identification)
            .Set(Field::IDType, IdentificationType::MAC_Address)
            .SetBytes(Field::ReaderID, kReaderId);
    if (Wants(requested, R::AntennaProperties))
        for (uint16_t id = 1; id <= caps.antennas; ++id)
            if (antennaWanted(id))
                response.Add(Param::AntennaProperties)
                    .Set(Field::AntennaConnected, st.antennas[id - 1].connected)
                    .Set(Field::AntennaID, id)
                    .Set(Field::AntennaGain, st.antennas[id - 1].gain);
    if (Wants(requested, R::AntennaConfiguration))
        for (uint16_t id = 1; id <= caps.antennas; ++id)
            if (antennaWanted(id))
                AddAntennaConfiguration(response, id, st.antennas[id - 1]);
    if (Wants(requested, R::ReaderEventNotificationSpec)) {
        Element &spec = response.Add(Param::ReaderEventNotificationSpec);
        for (std::size_t type = 0; type < st.events.size(); ++type)
            spec.Add(Param::EventNotificationState)
                .Set(Field::EventType, static_cast<uint64_t>(type))
                .Set(Field::NotificationState, st.events[type]);
    }
    if (Wants(requested, R::ROReportSpec))
        AddReportSpec(response, st.roReport);
    if (Wants(requested, R::AccessReportSpec))
        response.Add(Param::AccessReportSpec)
            .Set(Field::AccessReportTrigger, static_cast<uint64_t>(st.accessReportTrigger));
    if (Wants(requested, R::LLRPConfigurationStateValue))
        response.Add(Param::LLRPConfigurationStateValue)
            .Set(Field::LLRPConfigurationStateValue, st.configState);
    if (Wants(requested, R::KeepaliveSpec))
        response.Add(Param::KeepaliveSpec)
            .Set(Field::KeepaliveTriggerType, static_cast<uint64_t>(st.keepaliveType))
            .Set(Field::PeriodicTriggerValue, st.keepalivePeriodMs);
    if (Wants(requested, R::GPIPortCurrentState))
        for (uint16_t port = 1; port <= caps.gpis; ++port)
            if (gpiPort == 0 || gpiPort == port)
                response.Add(Param::GPIPortCurrentState)
                    .Set(Field::GPIPortNum, port)
                    .Set(Field::Config, st.gpis[port - 1].config)
                    .Set(Field::State, static_cast<uint64_t>(st.gpis[port - 1].state));
    if (Wants(requested, R::GPOWriteData))
        for (uint16_t port = 1; port <= caps.gpos; ++port)
            if (gpoPort == 0 || gpoPort == port)
                response.Add(Param::GPOWriteData)
                    .Set(Field::GPOPortNumber, port)
                    .Set(Field::GPOData, static_cast<bool>(st.gpos[port - 1]));
    if (Wants(requested, R::EventsAndReports))
        response.Add(Param::EventsAndReports)
            .Set(Field::HoldEventsAndReportsUponReconnect, st.holdEventsAndReports);
    if (caps.vendor)
        AddVendorConfig(st, request, response);
    Emit(response, out);
}

void SessionOps::SetConfig(ReaderSession &s, const Message &request, Now now, Outbox &out)
{
    ReaderSession::State &st = StateOf(s);
    const Capabilities &caps = Caps(s);
    if (std::string refusal = CheckSetConfig(caps, request); !refusal.empty()) {
        Emit(StatusMessage(Msg::SET_READER_CONFIG_RESPONSE, AnswerId(s, request), StatusCode::P_FieldError,
                           refusal),
             out);
        return;
    }
    for (const Element &child : request.Children()) {
        if (!child.Def().IsCustom())
            continue;
        const char *refusal = nullptr;
        if (!caps.vendor)
            refusal = "no vendor extensions on this reader";
        else if (!IsOurs(child) || !FindVendorConfig(child.Get<uint32_t>(Field::ParameterSubtype)))
            refusal = "not a vendor configuration parameter of this reader";
        if (refusal) {
            Emit(StatusMessage(Msg::SET_READER_CONFIG_RESPONSE, AnswerId(s, request),
                               StatusCode::P_UnsupportedParameter, refusal),
                 out);
            return;
        }
    }
    if (request.Get<bool>(Field::ResetToFactoryDefault))
        ResetToDefaults(s);
    if (const Element *spec = request.Child(Param::ReaderEventNotificationSpec))
        for (const Element &state : spec->Children(Param::EventNotificationState)) {
            const auto type = state.Get<uint16_t>(Field::EventType);
            if (type < st.events.size())
                st.events[type] = state.Get<bool>(Field::NotificationState);
        }
    for (const Element &props : request.Children(Param::AntennaProperties)) {
        AntennaState &antenna = st.antennas[props.Get<uint16_t>(Field::AntennaID) - 1];
        antenna.connected = props.Get<bool>(Field::AntennaConnected);
        antenna.gain = props.Get<int16_t>(Field::AntennaGain);
    }
    for (const Element &config : request.Children(Param::AntennaConfiguration)) {
        const uint16_t id = config.Get<uint16_t>(Field::AntennaID);
        for (uint16_t antenna = 1; antenna <= caps.antennas; ++antenna)
            if (id == 0 || id == antenna)
                ApplyAntennaConfiguration(st.antennas[antenna - 1], config);
    }
    if (const Element *spec = request.Child(Param::ROReportSpec))
        st.roReport = ReadReportSpec(*spec);
    if (const Element *spec = request.Child(Param::AccessReportSpec))
        st.accessReportTrigger = spec->Get<uint8_t>(Field::AccessReportTrigger);
    if (const Element *spec = request.Child(Param::KeepaliveSpec)) {
        st.keepaliveType = spec->Get<uint8_t>(Field::KeepaliveTriggerType);
        st.keepalivePeriodMs = spec->Get<uint32_t>(Field::PeriodicTriggerValue);
        st.nextKeepalive = st.keepaliveType == 1 ? now + Scaled(s, st.keepalivePeriodMs) : Now::max();
    }
    for (const Element &gpo : request.Children(Param::GPOWriteData))
        st.gpos[gpo.Get<uint16_t>(Field::GPOPortNumber) - 1] = gpo.Get<bool>(Field::GPOData);
    for (const Element &gpi : request.Children(Param::GPIPortCurrentState))
        st.gpis[gpi.Get<uint16_t>(Field::GPIPortNum) - 1].config = gpi.Get<bool>(Field::Config);
    if (const Element *spec = request.Child(Param::EventsAndReports))
        st.holdEventsAndReports = spec->Get<bool>(Field::HoldEventsAndReportsUponReconnect);
    for (const Element &child : request.Children())
        if (child.Def().IsCustom()) {
            std::span<const uint8_t> body = child.Bytes(Field::Data);
            st.vendorConfig[child.Get<uint32_t>(Field::ParameterSubtype)].assign(body.begin(), body.end());
        }
    ++st.configState;
    Emit(StatusMessage(Msg::SET_READER_CONFIG_RESPONSE, AnswerId(s, request), StatusCode::M_Success), out);
}

} // namespace rfidlink::sim
