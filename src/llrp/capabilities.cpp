// Capability discovery at connect: the reader's whole capability response is
// asked for once per fresh connect and kept in the per-reader data; from it
// the scalar capabilities, the vendor capability flags and the reader's
// module versions are copied into the capability record. The variable-length
// tables are built from the same cached response when they are first needed
// (capability_tables.cpp).
#include "llrp/capability_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"
#include "platform/text.h"

#include <cstdio>
#include <memory>

namespace rfidlink::llrp {

RFID_STATUS CapabilityOps::getAllCapabilities()
{
    LLRP_ENTER_LEAVE("getAllCapabilities");
    Message request = m_core.newRequest(Msg::GET_READER_CAPABILITIES);
    request.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.transactChecked(
            request, {RFID_API_GET_CAP_FAILED, "CLlrpFW::getAllCapabilities"}, response);
        status != RFID_API_SUCCESS)
        return status;
    m_pGlobalData->capabilitiesResponse.Replace(std::move(response));
    LLRP_INFO("getAllCapabilities", "Got Capabilities");
    return RFID_API_SUCCESS;
}

namespace {

using VendorFlagMember = std::atomic<bool> ConnectCapabilities::*;

// Which field of which vendor capability parameter gives which flag.
struct VendorFlag {
    // A pointer to the parameter's type definition, compared through Element::Is; the definition
    // must outlive this table.
    const TypeDef *type;
    Field field;
    // A pointer to member, so that the table can name a flag without knowing the record it will be
    // applied to.
    VendorFlagMember flag;
};
// Each row is applied on its own, so one vendor parameter may fill several flags. A further flag
// needs a row here and no change in PopulateReaderCapabilities.
const VendorFlag kVendorFlags[] = {
    {&vendor::VendorParam::QuonC1G2LLRPCapabilities, vendor::VendorField::CanSupportRecommissioning,
     &ConnectCapabilities::recommissionSupported},
    {&vendor::VendorParam::QuonC1G2LLRPCapabilities, vendor::VendorField::CanSupportBlockPermalock,
     &ConnectCapabilities::blockPermalockSupported},
    {&vendor::VendorParam::QuonC1G2LLRPCapabilities, vendor::VendorField::CanWriteUMI,
     &ConnectCapabilities::writeUMISupported},
    {&vendor::VendorParam::QuonC1G2LLRPCapabilities, vendor::VendorField::CanSupportNXPCustomCommands,
     &ConnectCapabilities::nxpCommandsSupported},
    {&vendor::VendorParam::QuonC1G2LLRPCapabilities, vendor::VendorField::CanSupportFujitsuCustomCommands,
     &ConnectCapabilities::fujitsuCommandsSupported},
    {&vendor::VendorParam::QuonC1G2LLRPCapabilities, vendor::VendorField::CanSupportImpinjCustomCommands,
     &ConnectCapabilities::impinjCommandsSupported},
    {&vendor::VendorParam::QuonGeneralCapabilities, vendor::VendorField::CanSupportRadioPowerState,
     &ConnectCapabilities::radioPowerControlSupported},
    {&vendor::VendorParam::QuonTagEventsGenerationCapabilities, vendor::VendorField::CanSelectTagEvents,
     &ConnectCapabilities::tagEventReportingSupported},
    {&vendor::VendorParam::QuonFilterCapabilities, vendor::VendorField::CanFilterTagsBasedOnRSSI,
     &ConnectCapabilities::rssiFilterSupported},
    {&vendor::VendorParam::QuonLocationCapabilities, vendor::VendorField::CanSupportQuonFindItem,
     &ConnectCapabilities::tagLocatingSupported},
    {&vendor::VendorParam::QuonLocationCapabilities, vendor::VendorField::CanSupportQuonPortalDirectionality,
     &ConnectCapabilities::portalDirectionalitySupported},
};

// Communication standards the record knows; any other value is kept as 0 (unspecified).
constexpr uint32_t kLastCommunicationStandard = 9;

// The reader's module versions, in the order received. Built once: the
// record's pointer must stay valid while the reader lives.
void BuildVersionList(const Element &list, CapabilityTables &tables)
{
    // The list object itself marks the work as done. A second version list, or a later call, would
    // otherwise append to `versions` and could move entries the caller already points at.
    if (tables.versionList)
        return;
    for (const Element &version : list.Children(vendor::VendorParam::QuonVersion)) {
        // Adding a later entry may move the earlier ones, so this reference is used within one
        // turn of the loop and the address for the record is taken after the loop.
        VERSION_INFO &entry = tables.versions.emplace_back();
        platform::Utf8ToWide(version.Text(vendor::VendorField::ModuleName), entry.moduleName, MAX_PATH);
        platform::Utf8ToWide(version.Text(vendor::VendorField::ModuleVersion), entry.moduleVersion, MAX_PATH);
    }
    // Created even when the reader names no module; the list then has a count of 0 and a null
    // pointer, and the test at the top still sees it as built.
    tables.versionList = std::make_unique<VERSION_LIST>();
    tables.versionList->numModules = static_cast<uint16_t>(tables.versions.size());
    tables.versionList->pVersionList = tables.versions.empty() ? nullptr : tables.versions.data();
}

} // namespace

RFID_STATUS CapabilityOps::PopulateReaderCapabilities()
{
    LLRP_ENTER_LEAVE("PopulateReaderCapabilities");
    std::shared_ptr<const Message> response = m_pGlobalData->capabilitiesResponse.Get();
    if (!response)
        return LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilities",
                          "Reader Capability Response is not available");
    ConnectCapabilities &caps = m_pGlobalData->caps;
    RFID_STATUS result = RFID_API_SUCCESS;
    auto missing = [&](const char *text) {
        result = LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilities", "%s", text);
    };

    // A vendor parameter the reader does not send leaves its flags as they were.
    vendor::ForEachCustom(*response, [&](const Element &custom) {
        for (const VendorFlag &flag : kVendorFlags)
            if (custom.Is(*flag.type))
                (caps.*flag.flag) = custom.Get<bool>(flag.field);
        if (custom.Is(vendor::VendorParam::QuonVersionList))
            BuildVersionList(custom, m_pGlobalData->tables);
    });

    const Element *general = response->Child(Param::GeneralDeviceCapabilities);
    if (!general) {
        missing("General Device Capability not available");
    } else {
        uint32_t idType = 0;
        std::wstring id;
        if (RFID_STATUS status = m_config.GetReaderID(idType, id); status == RFID_API_SUCCESS) {
            caps.readerIdType = idType;
            caps.readerId = id;
        } else {
            result = status;
        }
        std::string_view firmware = general->Text(Field::ReaderFirmwareVersion);
        if (firmware.empty()) {
            LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilities",
                       "Firmware Version not available");
        } else {
            wchar_t text[MAX_PATH];
            platform::Utf8ToWide(firmware, text, MAX_PATH);
            caps.firmwareVersion = text;
        }
        wchar_t model[16];
        std::swprintf(model, std::size(model), L"%d",
                      static_cast<int32_t>(general->Get<uint32_t>(Field::ModelName)));
        caps.modelName = model;
        caps.utcClockSupported = general->Get<bool>(Field::HasUTCClockCapability);
        caps.numAntennas = general->Get<uint16_t>(Field::MaxNumberOfAntennaSupported);
        if (const Element *gpio = general->Child(Param::GPIOCapabilities)) {
            caps.numGPIs = gpio->Get<uint16_t>(Field::NumGPIs);
            caps.numGPOs = gpio->Get<uint16_t>(Field::NumGPOs);
        } else {
            missing("GPIO Capability not available");
        }
    }

    if (const Element *llrp = response->Child(Param::LLRPCapabilities)) {
        caps.stateAwareSingulationSupported = llrp->Get<bool>(Field::CanDoTagInventoryStateAwareSingulation);
        // The record keeps 16 bits of the reader's 32-bit limit.
        caps.maxNumOperationsInAccessSequence =
            static_cast<uint16_t>(llrp->Get<uint32_t>(Field::MaxNumOpSpecsPerAccessSpec));
    } else {
        missing("LLRP Capability not available");
    }

    caps.c1g2CapabilitiesKnown = false;
    if (const Element *c1g2 = response->Child(Param::C1G2LLRPCapabilities)) {
        caps.c1g2CapabilitiesKnown = true;
        caps.blockEraseSupported = c1g2->Get<bool>(Field::CanSupportBlockErase);
        caps.blockWriteSupported = c1g2->Get<bool>(Field::CanSupportBlockWrite);
        caps.maxNumPreFilters = c1g2->Get<uint16_t>(Field::MaxNumSelectFiltersPerQuery);
    } else {
        missing("AirProtocolLLRP Capability not available");
    }

    if (const Element *regulatory = response->Child(Param::RegulatoryCapabilities)) {
        caps.countryCode = regulatory->Get<uint16_t>(Field::CountryCode);
        const uint32_t standard = regulatory->Get<uint16_t>(Field::CommunicationsStandard);
        caps.communicationStandard = standard >= 1 && standard <= kLastCommunicationStandard ? standard : 0;
    } else {
        missing("Regulatory Capability is not available");
    }
    return result;
}

} // namespace rfidlink::llrp
