// Whether the reader takes the NXP set-quiet and reset-quiet chip commands:
// a reader option that read-protect operations switch on before they run.
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

namespace rfidlink::llrp {

namespace {
namespace VF = vendor::VendorField;
namespace VP = vendor::VendorParam;
} // namespace

RFID_STATUS CLlrpFW::getNXPSetAndResetQuietCmdState(bool &enabled)
{
    LLRP_ENTER_LEAVE("getNXPSetAndResetQuietCmdState");
    std::unique_ptr<Message> response;
    const RFID_STATUS status = m_core.queryReaderConfig(GetReaderConfigRequestedData::All, 0, 0,
                                                        "CLlrpFW::getNXPSetAndResetQuietCmdState", response);
    if (!response)
        return status;
    if (status != RFID_API_SUCCESS)
        return LLRP_ERROR_NO_TEXT(RFID_API_GET_CONFIG_FAILED, "getNXPSetAndResetQuietCmdState");
    vendor::ForEachCustom(*response, [&](const Element &custom) {
        if (custom.Is(VP::QuonCustomCommandOptions)) {
            enabled = custom.Get<bool>(VF::EnableNXPSetAndResetQuietCommands);
            LLRP_INFO("getNXPSetAndResetQuietCmdState", "Received NXPSetAndResetQuietCommands State: %d",
                      enabled ? 1 : 0);
        }
    });
    return RFID_API_SUCCESS;
}

RFID_STATUS CLlrpFW::setNXPSetAndResetQuietCmdState(bool enable)
{
    LLRP_ENTER_LEAVE("setNXPSetAndResetQuietCmdState");
    Message request = m_core.newSetReaderConfig();
    request.Add(VP::QuonCustomCommandOptions).Set(VF::EnableNXPSetAndResetQuietCommands, enable);
    // A failed transaction is returned as it is; any refusal of the reader is 201.
    const RFID_STATUS status =
        m_core.setVendorReaderConfig(request, "CLlrpFW::setNXPSetAndResetQuietCmdState", nullptr);
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("setNXPSetAndResetQuietCmdState", "Set NXPSetAndResetQuietCommands State: %d",
                  enable ? 1 : 0);
    return status;
}

} // namespace rfidlink::llrp
