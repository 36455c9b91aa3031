// Capability discovery at connect: the reader's whole capability response is
// asked for once per fresh connect and kept in the per-reader data; from it
// the scalar capabilities that connect and the reader core need first are
// copied. The capability tables (sensitivity, power, RF modes, frequencies)
// are built from the same cached response when they are first needed.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"
#include "platform/text.h"

#include <cstdio>

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::getAllCapabilities()
{
    LLRP_ENTER_LEAVE("getAllCapabilities");
    Message request = newRequest(Msg::GET_READER_CAPABILITIES);
    request.Set(Field::RequestedData, GetReaderCapabilitiesRequestedData::All);
    std::unique_ptr<Message> response;
    if (RFID_STATUS status = transact(request, response); status != RFID_API_SUCCESS)
        return status;
    RFID_STATUS status = checkLLRPStatus(StatusOf(*response), "CLlrpFW::getAllCapabilities");
    if (status == RFID_API_UNKNOWN_ERROR)
        return LLRP_ERROR_NO_TEXT(RFID_API_GET_CAP_FAILED, "getAllCapabilities");
    if (status != RFID_API_SUCCESS)
        return status;
    m_pGlobalData->capabilitiesResponse.Replace(std::move(response));
    LLRP_INFO("getAllCapabilities", "Got Capabilities");
    return RFID_API_SUCCESS;
}

namespace {
// The vendor capability flags connect itself depends on.
struct VendorFlag {
    const TypeDef *type;
    Field field;
    std::atomic<bool> ConnectCapabilities::*flag;
};
const VendorFlag kVendorFlags[] = {
    {&vendor::VendorParam::QuonTagEventsGenerationCapabilities, vendor::VendorField::CanSelectTagEvents,
     &ConnectCapabilities::tagEventReportingSupported},
    {&vendor::VendorParam::QuonFilterCapabilities, vendor::VendorField::CanFilterTagsBasedOnRSSI,
     &ConnectCapabilities::rssiFilterSupported},
};
} // namespace

RFID_STATUS CLlrpFW::PopulateReaderCapabilities()
{
    LLRP_ENTER_LEAVE("PopulateReaderCapabilities");
    std::shared_ptr<const Message> response = m_pGlobalData->capabilitiesResponse.Get();
    if (!response)
        return LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilities",
                          "Reader Capability Response is not available");
    ConnectCapabilities &caps = m_pGlobalData->caps;
    RFID_STATUS result = RFID_API_SUCCESS;

    vendor::ForEachCustom(*response, [&](const Element &custom) {
        for (const VendorFlag &flag : kVendorFlags)
            if (custom.Is(*flag.type))
                (caps.*flag.flag) = custom.Get<bool>(flag.field);
    });

    const Element *general = response->Child(Param::GeneralDeviceCapabilities);
    if (!general) {
        result = LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilities",
                            "General Device Capability not available");
    } else {
        uint32_t idType = 0;
        std::wstring id;
        if (RFID_STATUS status = GetReaderID(idType, id); status == RFID_API_SUCCESS) {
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
            result = LLRP_ERROR(RFID_API_GET_CAP_FAILED, "PopulateReaderCapabilities",
                                "GPIO Capability not available");
        }
    }
    // The LLRP, air protocol and regulatory capabilities are copied by the
    // capability record's builder from the same cached response.
    return result;
}

} // namespace rfidlink::llrp
