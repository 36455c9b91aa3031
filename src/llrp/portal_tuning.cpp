// The engineering parameters of the reader's portal directionality: the
// times and the generic value that tune how the reader judges a direction.
#include "llrp/portal_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

namespace rfidlink::llrp {

namespace {
namespace VF = vendor::VendorField;
namespace VP = vendor::VendorParam;
} // namespace

RFID_STATUS PortalOps::setQuonPortalDirEngParams(const PortalEngineerParams *params)
{
    LLRP_ENTER_LEAVE("setQuonPortalDirEngParams");
    Message request = m_core.newSetReaderConfig();
    // Without parameters the reader gets the parameter's defaults.
    const PortalEngineerParams values = params ? *params : PortalEngineerParams{};
    request.Add(VP::QuonPortalDirectionalityEngineerParameter)
        .Set(VF::TimeSinceFirst, values.timeSinceFirst)
        .Set(VF::TimeSinceLast, values.timeSinceLast)
        .Set(VF::Generic, values.generic);
    return m_core.setReaderConfig(request, {RFID_API_UNKNOWN_ERROR, "CLlrpFW::setQuonPortalDirEngParams",
                                            "setQuonPortalDirectionality failed"});
}

RFID_STATUS PortalOps::getQuonPortalDirEngParams(PortalEngineerParams &params)
{
    LLRP_ENTER_LEAVE("getQuonPortalDirEngParams");
    Message request = m_core.newRequest(Msg::GET_READER_CONFIG);
    request.Set(Field::AntennaID, uint16_t{0})
        .Set(Field::RequestedData, GetReaderConfigRequestedData::Identification)
        .Set(Field::GPIPortNum, uint16_t{0})
        .Set(Field::GPOPortNum, uint16_t{0});
    request.Add(VP::QuonGeneralGetParams)
        .Set(VF::RequestedData, llrp_vendor::QuonConfigRequestedData::QuonPortalDirectionalityConfiguration);
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.transactChecked(
            request,
            {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getQuonPortalDirEngParams",
             "Failed to Get portal directionality Eng params", SessionCore::Refusal::Any},
            response);
        status != RFID_API_SUCCESS)
        return status;
    if (const Element *engineer = response->Child(VP::QuonPortalDirectionalityEngineerParameter)) {
        params.timeSinceFirst = engineer->Get<uint32_t>(VF::TimeSinceFirst);
        params.timeSinceLast = engineer->Get<uint32_t>(VF::TimeSinceLast);
        params.generic = engineer->Get<uint32_t>(VF::Generic);
    }
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
