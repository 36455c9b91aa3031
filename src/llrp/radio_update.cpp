// Updates of the radio's firmware and configuration from a file on the
// reader, and the progress the radio reports while one runs.
#include "llrp/radio_update_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <string>

namespace rfidlink::llrp {

namespace {
namespace VF = vendor::VendorField;
namespace VP = vendor::VendorParam;
namespace VendorMsg = vendor::VendorMsg;
} // namespace

RFID_STATUS RadioUpdateOps::sendRadioUpdate(const TypeDef &type, Field pathField, std::string_view path,
                                            const char *context)
{
    const log::CallSite site{context, __LINE__};
    // The reader takes the path as it is: one that is cut short, holds a zero
    // byte or is no text would name another file than the caller's.
    if (path.size() > kMaxRadioFilePathBytes) {
        m_pLogger->SetError(RFID_API_PARAM_OUT_OF_RANGE, site, "path of %zu bytes is too long", path.size());
        return RFID_API_PARAM_OUT_OF_RANGE;
    }
    std::wstring wide;
    if (path.empty() || path.find('\0') != std::string_view::npos || !platform::Utf8ToWide(path, wide)) {
        m_pLogger->SetError(RFID_API_PARAM_ERROR, site, "invalid path");
        return RFID_API_PARAM_ERROR;
    }
    Message request(type, m_core.nextMessageId());
    // The reader expects the path with its terminating zero byte.
    std::string terminated(path);
    terminated.push_back('\0');
    request.SetText(pathField, terminated);
    std::unique_ptr<Message> response;
    return m_core.transactChecked(request, context, response);
}

RFID_STATUS RadioUpdateOps::updateRadioFirmware(std::string_view path)
{
    LLRP_ENTER_LEAVE("updateRadioFirmware");
    const RFID_STATUS status = sendRadioUpdate(VendorMsg::QUON_UPDATE_RADIO_FIRMWARE, VF::FirmwareFilePath,
                                               path, "CLlrpFW::updateRadioFirmware");
    const int length = static_cast<int>(std::min(path.size(), kMaxRadioFilePathBytes));
    if (status == RFID_API_UNKNOWN_ERROR)
        return LLRP_ERROR(RFID_API_RM_COMMAND_FAILED, "updateRadioFirmware",
                          "Failed to updateRadioFirmware: %.*s", length, path.data());
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("updateRadioFirmware", "updateRadioFirmware %.*s is success", length, path.data());
    return status;
}

RFID_STATUS RadioUpdateOps::updateRadioConfig(std::string_view path)
{
    LLRP_ENTER_LEAVE("updateRadioConfig");
    const RFID_STATUS status = sendRadioUpdate(VendorMsg::QUON_UPDATE_RADIO_CONFIG, VF::ConfigFilePath, path,
                                               "CLlrpFW::updateRadioConfig");
    const int length = static_cast<int>(std::min(path.size(), kMaxRadioFilePathBytes));
    if (status == RFID_API_UNKNOWN_ERROR)
        return LLRP_ERROR(RFID_API_RM_COMMAND_FAILED, "updateRadioConfig",
                          "Failed to updateRadioConfig: %.*s", length, path.data());
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("updateRadioConfig", "updateRadioConfig %.*s is success", length, path.data());
    return status;
}

RFID_STATUS RadioUpdateOps::getUpdateStatus(RadioUpdateStatus &status)
{
    LLRP_ENTER_LEAVE("getUpdateStatus");
    Message request(VendorMsg::QUON_GET_RADIO_UPDATE_STATUS, m_core.nextMessageId());
    std::unique_ptr<Message> response;
    if (const RFID_STATUS result = m_core.transactChecked(
            request, {RFID_API_RM_COMMAND_FAILED, "CLlrpFW::getUpdateStatus", "Failed to Get Update Status"},
            response);
        result != RFID_API_SUCCESS)
        return result;
    const Element *info = response->Child(VP::QuonRadioUpdateStatusInfo);
    if (!info)
        return RFID_API_SUCCESS;
    if (auto code = info->Get<uint8_t>(VF::RadioUpdateStatusCode); code != 0)
        return LLRP_ERROR(RFID_API_NO_UPDATE_IN_PROGRESS, "getUpdateStatus", "Radio Update Status Code: %d",
                          code);
    // At most kMaxStatusText characters of the reader's text, cut at a whole
    // character; text that is not UTF-8 is dropped.
    std::array<wchar_t, RadioUpdateStatus::kMaxStatusText + 1> text{};
    const std::string_view description = info->Text(VF::StatusDescription);
    platform::Utf8ToWide(description, text.data(), text.size());
    status.percentComplete = info->Get<uint8_t>(VF::PercentageComplete);
    status.statusText.assign(text.data());
    std::string logged;
    platform::WideToUtf8(status.statusText, logged);
    LLRP_INFO("getUpdateStatus", "Received Get Update Status:: %s Percentage Complete: %u", logged.c_str(),
              status.percentComplete);
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
