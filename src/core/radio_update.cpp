// The terminal engine's radio firmware and configuration updates, asked of
// the reader through its LLRP session by the handheld engine's management
// handler, and their progress as the management record carries it.
#include "core/generic_reader.h"

#include "llrp/reader_settings.h"

#include <algorithm>
#include <cwchar>

namespace rfidlink::core {

RFID_STATUS CGenericReader::UpdateRadioFirmware(std::string_view path)
{
    return m_session->updateRadioFirmware(path);
}

RFID_STATUS CGenericReader::UpdateRadioConfig(std::string_view path)
{
    return m_session->updateRadioConfig(path);
}

RFID_STATUS CGenericReader::GetRadioUpdateStatus(UPDATE_STATUS_INFO &status)
{
    llrp::RadioUpdateStatus progress;
    const RFID_STATUS result = m_session->getRadioUpdateStatus(progress);
    if (result != RFID_API_SUCCESS)
        return result;
    status.percentComplete = progress.percentComplete;
    const std::size_t length = std::min<std::size_t>(progress.statusText.size(), MAX_PATH - 1);
    std::wmemcpy(status.statusText, progress.statusText.data(), length);
    status.statusText[length] = L'\0';
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::core
