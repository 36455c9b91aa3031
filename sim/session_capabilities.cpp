// GET_READER_CAPABILITIES: the reader's capabilities, by capability set. A
// reader with vendor capabilities also reports the vendor capability
// parameters when asked for everything.
#include <algorithm>

#include "llrp_vendor/vendor_defs.h"
#include "sim/session_ops.h"

namespace rfidlink::sim {

using namespace rfidlink::llrp;

namespace {

// A list of one protocol, because ProtocolID is an array field; each antenna reports the same
// list.
constexpr uint8_t kProtocolEpcGen2[1] = {1};

// Compares whole names, case included, so an entry in `omit` has an effect only when spelled
// exactly like the string a caller here passes.
bool Omitted(const Capabilities &caps, const char *name)
{
    return std::find(caps.omit.begin(), caps.omit.end(), name) != caps.omit.end();
}

// Omitting this parameter also drops what is nested in it: the sensitivity table, the GPIO counts
// and the air protocols per antenna.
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
    // Index is the position counted from 1, so receiveSensitivity[0] is sent as index 1. The
    // receiver sensitivity kept per antenna is such an index, and the defaults in
    // session_config.cpp count the same way; change both together.
    for (std::size_t i = 0; i < caps.receiveSensitivity.size(); ++i)
        general.Add(Param::ReceiveSensitivityTableEntry)
            .Set(Field::Index, static_cast<uint16_t>(i + 1))
            .Set(Field::ReceiveSensitivityValue, caps.receiveSensitivity[i]);
    general.Add(Param::GPIOCapabilities).Set(Field::NumGPIs, caps.gpis).Set(Field::NumGPOs, caps.gpos);
    // Antenna IDs start at 1, since requests use AntennaID 0 for all antennas.
    for (uint16_t antenna = 1; antenna <= caps.antennas; ++antenna)
        general.Add(Param::PerAntennaAirProtocol)
            .Set(Field::AntennaID, antenna)
            .SetBytes(Field::ProtocolID, kProtocolEpcGen2);
}

void AddLlrpCapabilities(const Capabilities &caps, Element &response)
{
    if (Omitted(caps, "LLRPCapabilities"))
        return;
    // RF survey and client request OpSpecs are fixed as unsupported, with a timeout of 0 to go
    // with the latter. The other values come from the capability profile.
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

// The band capabilities are nested here, so omitting RegulatoryCapabilities removes them too.
// Omitting UHFBandCapabilities alone still reports the country code and the communications
// standard.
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
    // Numbered from 1 like the sensitivity table. An antenna's transmitPower holds this index and
    // not the power value: with a table of {1000, 2000}, index 2 selects 2000.
    for (std::size_t i = 0; i < caps.transmitPower.size(); ++i)
        band.Add(Param::TransmitPowerLevelTableEntry)
            .Set(Field::Index, static_cast<uint16_t>(i + 1))
            .Set(Field::TransmitPowerValue, caps.transmitPower[i]);
    // Added even when the profile has no frequency tables, so the hopping flag is reported in any
    // case.
    Element &frequencies = band.Add(Param::FrequencyInformation);
    frequencies.Set(Field::Hopping, caps.hopping);
    // The ID comes from the profile, not from the position. ResetToDefaults puts the first table's
    // ID into each antenna's hopTableId, so the two must refer to the same numbering.
    for (const HopTable &table : caps.hopTables)
        frequencies.Add(Param::FrequencyHopTable)
            .Set(Field::HopTableID, table.id)
            .SetU32s(Field::Frequency, table.frequencies);
    // An empty list leaves the parameter out and does not send an empty table.
    if (!caps.fixedFrequencies.empty())
        frequencies.Add(Param::FixedFrequencyTable).SetU32s(Field::Frequency, caps.fixedFrequencies);
    // Modes are known by the identifier from the profile, unlike the power and sensitivity
    // entries, which are known by position. SetDefaultInventory uses the first mode's identifier
    // as its ModeIndex.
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

// Stands beside the regulatory parameter in the response and is omitted independently of it,
// although the mode table there also concerns Gen2.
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

// The omit list is not consulted here. The caller makes sure that the profile has vendor
// capabilities before it passes them.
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
    // Left out when there are no duty cycles, whereas the version list below is added even if it
    // stays empty.
    if (!vendor.dutyCycles.empty())
        response.Add(VP::QuonRadioDutyCycleTable).SetU16s(VF::DutyCyclePercentage, vendor.dutyCycles);
    Element &list = response.Add(VP::QuonVersionList);
    for (const VendorCapabilities::Version &version : vendor.versions)
        list.Add(VP::QuonVersion)
            .SetText(VF::ModuleName, version.module)
            .SetText(VF::ModuleVersion, version.version);
}

} // namespace

// Answers with a status and then the sets asked for. Nothing in the session is changed by the
// request.
void SessionOps::GetCapabilities(ReaderSession &s, const Message &request, Now, Outbox &out)
{
    // 0 asks for everything, 1 for the general set, 2 for LLRP, 3 for regulatory and 4 for C1G2.
    // The value 3, for example, gives the status and RegulatoryCapabilities alone.
    const uint8_t requested = request.Get<uint8_t>(Field::RequestedData);
    Message response(Msg::GET_READER_CAPABILITIES_RESPONSE, AnswerId(s, request));
    // The refusal carries the status and no capability parameter, and goes out under the request's
    // own answer ID like a success.
    if (requested > 4) {
        AddStatus(response, StatusCode::M_FieldError, "RequestedData is not a capability set");
        return Emit(response, out);
    }
    // Added before the capabilities because LLRP places the status first in a response.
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

} // namespace rfidlink::sim
