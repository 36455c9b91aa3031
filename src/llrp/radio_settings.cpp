// The reader's radio as a whole: the duty cycle it keeps to, whether the
// radio is powered, and the reset of the reader's configuration to its
// factory defaults.
#include "llrp/radio_ops.h"

#include "llrp/session_trace.h"
#include "llrp/vendor_types.h"

#include <limits>

namespace rfidlink::llrp {

namespace {
namespace VF = vendor::VendorField;
namespace VP = vendor::VendorParam;
} // namespace

RFID_STATUS RadioOps::setDutyCycle(uint16_t index)
{
    LLRP_ENTER_LEAVE("setDutyCycle");
    // The index travels in one byte: a larger one would name another entry.
    if (index > std::numeric_limits<uint8_t>::max())
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "setDutyCycle", "DutyCycle Index %d out of range",
                          index);
    Message request = m_core.newSetReaderConfig();
    request.Add(VP::QuonRadioDutyCycle).Set(VF::DutyCycleIndex, static_cast<uint8_t>(index));
    const RFID_STATUS status =
        m_core.setReaderConfig(request, {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::setDutyCycle",
                                         "Failed to Set DutyCycle Index", SessionCore::Refusal::Any});
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("setDutyCycle", "Set DutyCycle Index: %d", index);
    return status;
}

RFID_STATUS RadioOps::setRadioPowerState(bool on)
{
    LLRP_ENTER_LEAVE("setRadioPowerState");
    Message request = m_core.newSetReaderConfig();
    request.Add(VP::QuonRadioPowerState).Set(VF::RadioPowerState, on);
    const RFID_STATUS status =
        m_core.setReaderConfig(request, {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::setRadioPowerState",
                                         "Failed to Set Radio Power State", SessionCore::Refusal::Any});
    if (status == RFID_API_SUCCESS)
        LLRP_INFO("setRadioPowerState", "Set Radio Power State: %d", on ? 1 : 0);
    return status;
}

RFID_STATUS RadioOps::resetConfigurationToFactoryDefaults()
{
    LLRP_ENTER_LEAVE("resetConfigurationToFactoryDefaults");
    Message request = m_core.newRequest(Msg::SET_READER_CONFIG);
    request.Set(Field::ResetToFactoryDefault, true);
    return m_core.setReaderConfig(request,
                                  {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::resetConfigurationToFactoryDefaults",
                                   "ResetConfigurationToFactoryDefaults failed"});
}

RFID_STATUS RadioOps::getRadioPowerState(bool &on)
{
    LLRP_ENTER_LEAVE("getRadioPowerState");
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status =
            m_core.queryReaderConfig(GetReaderConfigRequestedData::All, 0, 0,
                                     {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getRadioPowerState",
                                      "Failed to Get Radio Power State", SessionCore::Refusal::Any},
                                     response);
        status != RFID_API_SUCCESS)
        return status;
    if (const Element *power = response->Child(VP::QuonRadioPowerState)) {
        on = power->Get<bool>(VF::RadioPowerState);
        LLRP_INFO("getRadioPowerState", "Received Radio Power State: %d", on ? 1 : 0);
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS RadioOps::getDutyCycle(uint16_t &index)
{
    LLRP_ENTER_LEAVE("getDutyCycle");
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.queryReaderConfig(
            GetReaderConfigRequestedData::All, 0, 0,
            {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getDutyCycle", "Failed to get DutyCycle index"}, response);
        status != RFID_API_SUCCESS)
        return status;
    if (const Element *dutyCycle = response->Child(VP::QuonRadioDutyCycle)) {
        index = dutyCycle->Get<uint8_t>(VF::DutyCycleIndex);
        LLRP_INFO("getDutyCycle", "Received Duty Cycle Table Index: %d", index);
    }
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
