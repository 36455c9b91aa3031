// The reader's GPIO ports: a GPO port's output set and read back, a GPI
// port's state read and the port enabled or disabled (the trigger ports of
// an operation use these two).
#include "llrp/gpio_ops.h"

#include "llrp/session_trace.h"

namespace rfidlink::llrp {

// The request carries a single GPOWriteData, so a call touches the one port it names. The port
// number is not range checked here; whatever setReaderConfig answers goes back to the caller
// unchanged.
RFID_STATUS GpioOps::setGPOState(uint16_t port, bool state)
{
    LLRP_ENTER_LEAVE("setGPOState");
    Message request = m_core.newSetReaderConfig();
    request.Add(Param::GPOWriteData).Set(Field::GPOPortNumber, port).Set(Field::GPOData, state);
    // Kept in a local so that the pointer from c_str() stays valid for the whole setReaderConfig
    // call.
    const FailureText failure("Failed to Set GPO State: %d for GPO-Port %d", state ? 1 : 0, port);
    const RFID_STATUS status = m_core.setReaderConfig(
        request, {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::setGPOState", failure.c_str()});
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("setGPOState", "Set GPO State: %d for GPO-Port %d", state ? 1 : 0, port);
    return status;
}

// Success does not by itself mean that `state` was written: an answer without GPOWriteData also
// returns RFID_API_SUCCESS. A caller that must tell the two apart should set `state` beforehand.
RFID_STATUS GpioOps::getGPOState(uint16_t port, bool &state)
{
    LLRP_ENTER_LEAVE("getGPOState");
    Message request = m_core.newRequest(Msg::GET_READER_CONFIG);
    // RequestedData selects the GPO data. The message has fixed fields for an antenna and a GPI
    // port as well, and these are filled with 0.
    request.Set(Field::AntennaID, uint16_t{0})
        .Set(Field::RequestedData, GetReaderConfigRequestedData::GPOWriteData)
        .Set(Field::GPIPortNum, uint16_t{0})
        .Set(Field::GPOPortNum, port);
    const FailureText failure("Failed to Get GPO State: for GPO-Port %d", port);
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.transactChecked(
            request, {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getGPOState", failure.c_str()}, response);
        status != RFID_API_SUCCESS)
        return status;
    const Element *written = response->Child(Param::GPOWriteData);
    if (!written)
        return RFID_API_SUCCESS;
    // Checked before `state` is touched: if port 2 was asked for and the answer is about port 3,
    // the call fails and the caller's value stays.
    if (auto received = written->Get<uint16_t>(Field::GPOPortNumber); received != port)
        return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "getGPOState",
                          "Received GPO State for GPO-Port %d, Requested: %d", received, port);
    state = written->Get<bool>(Field::GPOData);
    LLRP_INFO("getGPOState", "Received GPO State: %d for GPO-Port %d", state ? 1 : 0, port);
    return RFID_API_SUCCESS;
}

// Both outputs are written together, after the port of the answer has been matched, so a caller
// does not see a new state beside an old enabled flag.
RFID_STATUS GpioOps::getGPIState(uint16_t port, uint16_t &state, bool &config)
{
    LLRP_ENTER_LEAVE("getGPIState");
    const FailureText failure("Failed to Get GPI State: for GPI-Port %d", port);
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.queryReaderConfig(
            GetReaderConfigRequestedData::GPIPortCurrentState, 0, port,
            {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getGPIState", failure.c_str()}, response);
        status != RFID_API_SUCCESS)
        return status;
    const Element *current = response->Child(Param::GPIPortCurrentState);
    if (!current)
        return RFID_API_SUCCESS;
    if (auto received = current->Get<uint16_t>(Field::GPIPortNum); received != port)
        return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "getGPIState",
                          "Received GPI State for GPI-Port %d, Requested: %d", received, port);
    // The field is eight bits wide and is widened to the 16-bit output.
    state = current->Get<uint8_t>(Field::State);
    config = current->Get<bool>(Field::Config);
    LLRP_INFO("getGPIState", "Received GPI State: %d, config: %d for GPI-Port %d", state, config, port);
    return RFID_API_SUCCESS;
}

// The port is switched by sending the reader a GPIPortCurrentState, the same parameter getGPIState
// reads, with Config carrying the change.
RFID_STATUS GpioOps::enableGPIPort(uint16_t port, bool enable)
{
    LLRP_ENTER_LEAVE("enableGPIPort");
    Message request = m_core.newSetReaderConfig();
    // The level of an input is not the client's to set, so State is filled with Unknown and Config
    // does the work.
    request.Add(Param::GPIPortCurrentState)
        .Set(Field::GPIPortNum, port)
        .Set(Field::Config, enable)
        .Set(Field::State, GPIPortState::Unknown);
    // The number after "State" in this text, and in the success log below, is the enable flag and
    // not the level of the port.
    const FailureText failure("Failed to Set GPI State: %d for GPI-Port %d", enable, port);
    RFID_STATUS status = m_core.setReaderConfig(
        request, {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::enableGPIPort", failure.c_str()});
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("enableGPIPort", "Set GPI State: %d for GPI-Port %d", enable, port);
    return status;
}

} // namespace rfidlink::llrp
