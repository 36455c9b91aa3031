// Whether the reader takes the NXP set-quiet and reset-quiet chip commands:
// a reader option that read-protect operations switch on before they run.
#include "llrp/reader_config_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

namespace rfidlink::llrp {

namespace {
namespace VF = vendor::VendorField;
namespace VP = vendor::VendorParam;
} // namespace

RFID_STATUS ReaderConfigOps::getNXPSetAndResetQuietCmdState(bool &enabled)
{
    LLRP_ENTER_LEAVE("getNXPSetAndResetQuietCmdState");
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status =
            m_core.queryReaderConfig(GetReaderConfigRequestedData::All, 0, 0,
                                     {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getNXPSetAndResetQuietCmdState",
                                      nullptr, SessionCore::Refusal::Any},
                                     response);
        status != RFID_API_SUCCESS)
        return status;
    vendor::ForEachCustom(*response, [&](const Element &custom) {
        if (custom.Is(VP::QuonCustomCommandOptions)) {
            enabled = custom.Get<bool>(VF::EnableNXPSetAndResetQuietCommands);
            LLRP_INFO("getNXPSetAndResetQuietCmdState", "Received NXPSetAndResetQuietCommands State: %d",
                      enabled ? 1 : 0);
        }
    });
    return RFID_API_SUCCESS;
}

RFID_STATUS ReaderConfigOps::setNXPSetAndResetQuietCmdState(bool enable)
{
    LLRP_ENTER_LEAVE("setNXPSetAndResetQuietCmdState");
    Message request = m_core.newSetReaderConfig();
    request.Add(VP::QuonCustomCommandOptions).Set(VF::EnableNXPSetAndResetQuietCommands, enable);
    // A failed transaction is returned as it is; any refusal of the reader is 201.
    const RFID_STATUS status = m_core.setReaderConfig(request, {RFID_API_SET_CONFIG_FAILED,
                                                                "CLlrpFW::setNXPSetAndResetQuietCmdState",
                                                                nullptr, SessionCore::Refusal::Any});
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("setNXPSetAndResetQuietCmdState", "Set NXPSetAndResetQuietCommands State: %d",
                  enable ? 1 : 0);
    return status;
}

} // namespace rfidlink::llrp
