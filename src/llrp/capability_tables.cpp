// The variable-length capability tables, built from the cached capability
// response the first time the reader core needs them: receive sensitivity,
// transmit power, RF modes, hop tables or fixed frequencies, and the vendor
// duty cycle table. A table is built only while it is still empty, so the
// reader core may refresh before every use at no cost, and the pointers it
// hands out never move. Also the copy of the record into the caller's shape.
#include "llrp/capability_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"
#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace rfidlink::llrp {

namespace {

// Copies one reader entry into the public form. The structure is zeroed first, so a member without
// an assignment below has a defined value. Enumerations and the conformance flag are taken as
// plain 32-bit numbers.
RF_MODE_TABLE_ENTRY RfModeEntry(const Element &entry)
{
    RF_MODE_TABLE_ENTRY out{};
    out.modeIdentifier = entry.Get<uint32_t>(Field::ModeIdentifier);
    out.divideRatio = entry.Get<uint32_t>(Field::DRValue);
    out.bdrValue = entry.Get<uint32_t>(Field::BDRValue);
    out.modulation = entry.Get<uint32_t>(Field::MValue);
    out.forwardLinkModulation = entry.Get<uint32_t>(Field::ForwardLinkModulation);
    out.pieValue = entry.Get<uint32_t>(Field::PIEValue);
    out.minTariValue = entry.Get<uint32_t>(Field::MinTariValue);
    out.maxTariValue = entry.Get<uint32_t>(Field::MaxTariValue);
    out.stepTariValue = entry.Get<uint32_t>(Field::StepTariValue);
    out.spectralMaskIndicator = entry.Get<uint32_t>(Field::SpectralMaskIndicator);
    out.epcHAGTCConformance = entry.Get<uint32_t>(Field::EPCHAGTCConformance);
    return out;
}

// An empty vector's data() need not be null, so it is made null here for callers that test the
// pointer. The vector keeps ownership, and the pointer holds until the vector is resized or
// destroyed.
template <class T> T *DataOrNull(std::vector<T> &values)
{
    return values.empty() ? nullptr : values.data();
}

// The public structures count in 16 bits. A larger size is limited to 65535, where a plain cast
// would turn 70000 into 4464.
template <class T> uint16_t Count(const std::vector<T> &values)
{
    return static_cast<uint16_t>(std::min<std::size_t>(values.size(), UINT16_MAX));
}

// Texts of the version list came from UTF-8, so they always convert back.
void NarrowText(const wchar_t (&in)[MAX_PATH], char (&out)[MAX_PATH])
{
    // The length is capped one short of the array, so a text without a terminator is not read past
    // its end.
    platform::WideToUtf8(std::wstring_view(in, platform::BoundedLength(in, MAX_PATH - 1)), out, MAX_PATH);
}

} // namespace

RFID_STATUS CapabilityOps::PopulateReaderCapabilityTables()
{
    LLRP_ENTER_LEAVE("PopulateReaderCapabilityTables");
    std::shared_ptr<const Message> response = m_pGlobalData->capabilitiesResponse.Get();
    if (!response)
        return LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilityTables",
                          "Reader Capability Response is not available");
    CapabilityTables &tables = m_pGlobalData->tables;
    RFID_STATUS result = RFID_API_SUCCESS;

    if (const Element *general = response->Child(Param::GeneralDeviceCapabilities); !general) {
        result = LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilityTables",
                            "General Device Capability not available");
    } else if (tables.receiveSensitivity.empty()) {
        for (const Element &entry : general->Children(Param::ReceiveSensitivityTableEntry)) {
            tables.receiveSensitivity.push_back(entry.Get<int16_t>(Field::ReceiveSensitivityValue));
            tables.receiveSensitivityIndexes.push_back(entry.Get<uint16_t>(Field::Index));
        }
        if (tables.receiveSensitivity.empty())
            LLRP_INFO("PopulateReaderCapabilityTables", "Empty receive sensitivity Table");
        else
            LLRP_INFO("PopulateReaderCapabilityTables", "Memory Allocated for ReceiveSensitivityTable");
    }

    const Element *regulatory =
        result == RFID_API_SUCCESS ? response->Child(Param::RegulatoryCapabilities) : nullptr;
    if (result == RFID_API_SUCCESS && !regulatory) {
        result = LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilityTables",
                            "Regulatory Capability is not available");
    } else if (regulatory) {
        const Element *band = regulatory->Child(Param::UHFBandCapabilities);
        if (!band) {
            LLRP_INFO("PopulateReaderCapabilityTables", "Optional UHFBand Capabilities is not available");
        } else {
            if (tables.transmitPower.empty()) {
                for (const Element &entry : band->Children(Param::TransmitPowerLevelTableEntry)) {
                    tables.transmitPower.push_back(entry.Get<int16_t>(Field::TransmitPowerValue));
                    tables.transmitPowerIndexes.push_back(entry.Get<uint16_t>(Field::Index));
                }
                if (tables.transmitPower.empty())
                    LLRP_INFO("PopulateReaderCapabilityTables", "Empty TransmitPower Table");
            }
            if (tables.rfModeTables.empty()) {
                const auto modeTables = band->Children(Param::C1G2UHFRFModeTable);
                if (modeTables.empty()) {
                    LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilityTables",
                               "AirProtcol UHF RF mode table not available");
                } else {
                    // Headers first, so that the entry lists never move once pointed at.
                    tables.rfModeTables.assign(modeTables.size(), RF_MODE_TABLE{});
                    tables.rfModeEntries.assign(modeTables.size(), {});
                    std::size_t index = 0;
                    for (const Element &table : modeTables) {
                        RF_MODE_TABLE &header = tables.rfModeTables[index];
                        header.protocol = RF_MODE_PROTOCOL_EPC_C1G2;
                        std::vector<RF_MODE_TABLE_ENTRY> &entries = tables.rfModeEntries[index++];
                        for (const Element &entry : table.Children(Param::C1G2UHFRFModeTableEntry))
                            entries.push_back(RfModeEntry(entry));
                        if (entries.empty()) {
                            // The tables after an empty one are left empty too.
                            LLRP_WARNING("PopulateReaderCapabilityTables", "Found empty C1G2 RF Mode Table");
                            break;
                        }
                        header.numEntries = Count(entries);
                        header.pTableEntries = entries.data();
                    }
                }
            }
            if (const Element *frequencies = band->Child(Param::FrequencyInformation); !frequencies) {
                result = LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilityTables",
                                    "Frequency Info. is not available");
            } else {
                tables.hoppingEnabled = frequencies->Get<bool>(Field::Hopping);
                if (tables.hoppingEnabled && tables.hopTables.empty()) {
                    const auto hopTables = frequencies->Children(Param::FrequencyHopTable);
                    if (hopTables.empty())
                        LLRP_INFO("PopulateReaderCapabilityTables", "Found empty UHF Freq Hopping Table");
                    tables.hopTables.assign(hopTables.size(), FREQ_HOP_TABLE{});
                    tables.hopFrequencies.assign(hopTables.size(), {});
                    std::size_t index = 0;
                    for (const Element &table : hopTables) {
                        std::span<const uint32_t> list = table.U32s(Field::Frequency);
                        std::vector<uint32_t> &copy = tables.hopFrequencies[index];
                        copy.assign(list.begin(), list.end());
                        FREQ_HOP_TABLE &header = tables.hopTables[index++];
                        header.hopTableID = table.Get<uint8_t>(Field::HopTableID);
                        header.numFreq = Count(copy);
                        header.pFreqList = DataOrNull(copy);
                    }
                } else if (!tables.hoppingEnabled && tables.fixedFrequencies.empty()) {
                    if (const Element *fixed = frequencies->Child(Param::FixedFrequencyTable)) {
                        std::span<const uint32_t> list = fixed->U32s(Field::Frequency);
                        tables.fixedFrequencies.assign(list.begin(), list.end());
                    }
                }
            }
        }
    }

    if (!tables.dutyCycleTable) {
        vendor::ForEachCustom(*response, [&](const Element &custom) {
            if (tables.dutyCycleTable || !custom.Is(vendor::VendorParam::QuonRadioDutyCycleTable))
                return;
            std::span<const uint16_t> list = custom.U16s(vendor::VendorField::DutyCyclePercentage);
            if (list.empty())
                return;
            tables.dutyCycles.assign(list.begin(), list.end());
            tables.dutyCycleTable = std::make_unique<DUTY_CYCLE_TABLE>();
            tables.dutyCycleTable->numValues = Count(tables.dutyCycles);
            tables.dutyCycleTable->pDutyCycleValueList = tables.dutyCycles.data();
        });
    }
    return result;
}

// Gives the caller a shallow copy: texts and numbers are copied, but the tables are pointers into
// data.tables. The caller must not free them or use them after the reader data is gone. Both
// populate methods should have run before, or the flags show their earlier state and the tables
// are null with a count of 0.
void CopyReaderCaps(LlrpReaderData &data, READER_CAPS &out)
{
    const ConnectCapabilities &caps = data.caps;
    CapabilityTables &tables = data.tables;
    // Zeroed whole, padding included, and then filled member by member, so
    // that two copies of the same record compare equal byte for byte.
    std::memset(&out, 0, sizeof out);
    // Cuts a text to MAX_PATH - 1 characters and ends it with a zero. The rest of the array keeps
    // the zeros from memset, so equal texts give equal arrays, with no leftovers from a longer
    // one.
    auto copyText = [](const std::wstring &text, WCHAR(&to)[MAX_PATH]) {
        const std::size_t length = std::min<std::size_t>(text.size(), MAX_PATH - 1);
        std::copy_n(text.data(), length, to);
        to[length] = L'\0';
    };
    out.readerID.type = caps.readerIdType;
    copyText(caps.readerId, out.readerID.value);
    copyText(caps.firmwareVersion, out.firmWareVersion);
    copyText(caps.modelName, out.modelName);
    out.numAntennas = caps.numAntennas;
    out.numGPIs = caps.numGPIs;
    out.numGPOs = caps.numGPOs;
    out.utcClockSupported = caps.utcClockSupported;
    // Count and pointer come from the same vector, so a count of 0 goes with a null pointer; the
    // same pairing holds for the other tables below. The reader's own indexes are not handed out,
    // so callers see positions, not reader indexes.
    out.receiveSensitivityTable.numValues = Count(tables.receiveSensitivity);
    out.receiveSensitivityTable.pReceiveSensitivityValueList = DataOrNull(tables.receiveSensitivity);
    out.blockEraseSupported = caps.blockEraseSupported;
    out.blockWriteSupported = caps.blockWriteSupported;
    out.stateAwareSingulationSupported = caps.stateAwareSingulationSupported;
    out.recommissionSupported = caps.recommissionSupported;
    out.blockPermalockSupported = caps.blockPermalockSupported;
    out.writeUMISupported = caps.writeUMISupported;
    out.radioPowerControlSupported = caps.radioPowerControlSupported;
    out.maxNumOperationsInAccessSequence = caps.maxNumOperationsInAccessSequence;
    out.maxNumPreFilters = caps.maxNumPreFilters;
    // Two levels of pointers: the headers copied by address here point in turn to the entry lists,
    // and both are owned by data.tables.
    out.rfModes.numTables = Count(tables.rfModeTables);
    out.rfModes.pUHFTables = DataOrNull(tables.rfModeTables);
    out.countryCode = caps.countryCode;
    out.communicationStandard = caps.communicationStandard;
    out.transmitPowerLevelTable.numValues = Count(tables.transmitPower);
    out.transmitPowerLevelTable.pPowerValueList = DataOrNull(tables.transmitPower);
    // Comes from the tables and not from `caps`, as it is set by PopulateReaderCapabilityTables.
    // It tells the caller which of freqHopInfo and fixedFreqInfo to look at.
    out.hoppingEnabled = tables.hoppingEnabled;
    out.freqHopInfo.numTables = Count(tables.hopTables);
    out.freqHopInfo.pFreqTables = DataOrNull(tables.hopTables);
    out.fixedFreqInfo.numFreq = Count(tables.fixedFrequencies);
    out.fixedFreqInfo.pFreqList = DataOrNull(tables.fixedFrequencies);
    out.tagEventReportingSupported = caps.tagEventReportingSupported;
    out.rssiFilterSupported = caps.rssiFilterSupported;
    out.nxpCommandsSupported = caps.nxpCommandsSupported;
    out.tagLocatingSupported = caps.tagLocatingSupported;
    // The unique pointer keeps ownership; null tells the caller that the reader gave no duty cycle
    // values.
    out.pDutyCycleTable = tables.dutyCycleTable.get();
    out.fujitsuCommandsSupported = caps.fujitsuCommandsSupported;
    out.impinjCommandsSupported = caps.impinjCommandsSupported;
    out.portalDirectionalitySupported = caps.portalDirectionalitySupported;
    // Null when the reader sent no version list, which differs from a list with 0 modules.
    out.pVersionInfo = tables.versionList.get();
}

// The UTF-8 form of the version list, made at the first request and then handed out again, so its
// address stays the same. Gives null while no version list exists, and a later call can still
// build it. The result belongs to `data` and must not be freed by the caller.
VERSION_LISTA *NarrowVersionList(LlrpReaderData &data)
{
    CapabilityTables &tables = data.tables;
    if (tables.narrowVersionList || !tables.versionList)
        return tables.narrowVersionList.get();
    // Sized in one step before the texts are filled in, so entry i here matches entry i of
    // `versions` and nothing moves once the list points at it.
    tables.narrowVersions.assign(tables.versions.size(), VERSION_INFOA{});
    for (std::size_t i = 0; i < tables.versions.size(); ++i) {
        NarrowText(tables.versions[i].moduleName, tables.narrowVersions[i].moduleName);
        NarrowText(tables.versions[i].moduleVersion, tables.narrowVersions[i].moduleVersion);
    }
    // Created after the texts are converted, because its presence makes the next call return at
    // once without looking at them.
    tables.narrowVersionList = std::make_unique<VERSION_LISTA>();
    tables.narrowVersionList->numModules = Count(tables.narrowVersions);
    tables.narrowVersionList->pVersionList = DataOrNull(tables.narrowVersions);
    return tables.narrowVersionList.get();
}

} // namespace rfidlink::llrp
