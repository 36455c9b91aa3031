// The reader's GPO ports: setting a port's output and reading it back. The
// GPI port queries and enabling sit with the trigger ports that use them
// (trigger_ports.cpp).
#include "llrp/llrp_fw.h"

#include "llrp/session_trace.h"

#include <cstdio>

namespace rfidlink::llrp {

RFID_STATUS CLlrpFW::setGPOState(uint16_t port, bool state)
{
    LLRP_ENTER_LEAVE("setGPOState");
    Message request = m_core.newSetReaderConfig();
    request.Add(Param::GPOWriteData).Set(Field::GPOPortNumber, port).Set(Field::GPOData, state);
    char failure[64];
    std::snprintf(failure, sizeof failure, "Failed to Set GPO State: %d for GPO-Port %d", state ? 1 : 0,
                  port);
    const RFID_STATUS status =
        m_core.setReaderConfig(request, RFID_API_SET_CONFIG_FAILED, "CLlrpFW::setGPOState", failure);
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("setGPOState", "Set GPO State: %d for GPO-Port %d", state ? 1 : 0, port);
    return status;
}

RFID_STATUS CLlrpFW::getGPOState(uint16_t port, bool &state)
{
    LLRP_ENTER_LEAVE("getGPOState");
    Message request = m_core.newRequest(Msg::GET_READER_CONFIG);
    request.Set(Field::AntennaID, uint16_t{0})
        .Set(Field::RequestedData, GetReaderConfigRequestedData::GPOWriteData)
        .Set(Field::GPIPortNum, uint16_t{0})
        .Set(Field::GPOPortNum, port);
    std::unique_ptr<Message> response;
    const RFID_STATUS status = m_core.transactChecked(request, "CLlrpFW::getGPOState", response);
    if (!response)
        return status;
    if (status == RFID_API_UNKNOWN_ERROR)
        return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "getGPOState",
                          "Failed to Get GPO State: for GPO-Port %d", port);
    if (status != RFID_API_SUCCESS)
        return status;
    const Element *written = response->Child(Param::GPOWriteData);
    if (!written)
        return RFID_API_SUCCESS;
    if (auto received = written->Get<uint16_t>(Field::GPOPortNumber); received != port)
        return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "getGPOState",
                          "Received GPO State for GPO-Port %d, Requested: %d", received, port);
    state = written->Get<bool>(Field::GPOData);
    LLRP_INFO("getGPOState", "Received GPO State: %d for GPO-Port %d", state ? 1 : 0, port);
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
