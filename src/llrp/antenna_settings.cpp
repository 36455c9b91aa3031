// The per-antenna settings on the reader: receive sensitivity, transmit
// power and the hop table or channel, the RF mode of the antenna's C1G2
// inventory command, the singulation each antenna uses as the reader holds
// it, and the antennas' properties (connected, gain).
#include "llrp/antenna_ops.h"

#include "llrp/session_trace.h"

#include <algorithm>
#include <limits>

namespace rfidlink::llrp {

namespace {

// Held as uint32_t so that it compares with 32-bit input, and goes into std::min with a 32-bit
// count, without a cast.
constexpr uint32_t kMaxU16 = std::numeric_limits<uint16_t>::max();

// The first C1G2InventoryCommand of an AntennaConfiguration, or NULL.
const Element *InventoryCommandOf(const Element &antennaConfiguration)
{
    // The pointer refers into the message that holds the configuration, so the response must
    // outlive its use.
    return antennaConfiguration.Child(Param::C1G2InventoryCommand);
}

} // namespace

bool AntennaOps::readerHops() const
{
    const std::shared_ptr<const Message> caps = m_pGlobalData->capabilitiesResponse.Get();
    const Element *regulatory = caps ? caps->Child(Param::RegulatoryCapabilities) : nullptr;
    const Element *band = regulatory ? regulatory->Child(Param::UHFBandCapabilities) : nullptr;
    const Element *frequencies = band ? band->Child(Param::FrequencyInformation) : nullptr;
    return frequencies && frequencies->Get<bool>(Field::Hopping);
}

RFID_STATUS AntennaOps::setAntennaConfigRFSettings(uint16_t antennaId, uint16_t receiveSensitivity,
                                                   uint16_t transmitPower, uint16_t hopTableOrChannel)
{
    LLRP_ENTER_LEAVE("setAntennaConfigRFSettings");
    Message request = m_core.newSetReaderConfig();
    Element &antenna = request.Add(Param::AntennaConfiguration);
    antenna.Set(Field::AntennaID, antennaId);
    antenna.Add(Param::RFReceiver).Set(Field::ReceiverSensitivity, receiveSensitivity);
    Element &transmitter = antenna.Add(Param::RFTransmitter);
    transmitter.Set(Field::TransmitPower, transmitPower);
    // A hopping reader takes a hop table, a fixed-frequency one a channel.
    transmitter.Set(readerHops() ? Field::HopTableID : Field::ChannelIndex, hopTableOrChannel);
    return m_core.setReaderConfig(request,
                                  {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::setAntennaConfigRFSettings"});
}

RFID_STATUS AntennaOps::getAntennaConfigRFSettings(uint16_t antennaId, uint16_t &receiveSensitivity,
                                                   uint16_t &transmitPower, uint16_t &hopTableOrChannel)
{
    LLRP_ENTER_LEAVE("getAntennaConfigRFSettings");
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.queryReaderConfig(
            GetReaderConfigRequestedData::AntennaConfiguration, antennaId, 0,
            {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getAntennaConfigRFSettings"}, response);
        status != RFID_API_SUCCESS)
        return status;
    const Element *antenna = response->Child(Param::AntennaConfiguration);
    if (!antenna)
        return RFID_API_SUCCESS;
    if (const Element *receiver = antenna->Child(Param::RFReceiver))
        receiveSensitivity = receiver->Get<uint16_t>(Field::ReceiverSensitivity);
    if (const Element *transmitter = antenna->Child(Param::RFTransmitter)) {
        transmitPower = transmitter->Get<uint16_t>(Field::TransmitPower);
        hopTableOrChannel =
            transmitter->Get<uint16_t>(readerHops() ? Field::HopTableID : Field::ChannelIndex);
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS AntennaOps::setRFMode(uint16_t antennaId, uint32_t modeIndex, uint32_t tari)
{
    LLRP_ENTER_LEAVE("setRFMode");
    // Both travel in 16 bits: a larger value would name another mode.
    if (modeIndex > kMaxU16 || tari > kMaxU16)
        return LLRP_ERROR(RFID_API_PARAM_OUT_OF_RANGE, "setRFMode",
                          "Mode index %u or tari %u out of range for antenna %d", modeIndex, tari, antennaId);
    Message request = m_core.newSetReaderConfig();
    Element &antenna = request.Add(Param::AntennaConfiguration);
    antenna.Set(Field::AntennaID, antennaId);
    antenna.Add(Param::C1G2InventoryCommand)
        .Set(Field::TagInventoryStateAware, m_inventory.isStateAwareInventory(antennaId))
        .Add(Param::C1G2RFControl)
        .Set(Field::ModeIndex, static_cast<uint16_t>(modeIndex))
        .Set(Field::Tari, static_cast<uint16_t>(tari));
    const FailureText failure("Failed to set setRFMode for antenna %d", antennaId);
    return m_core.setReaderConfig(request,
                                  {RFID_API_SET_CONFIG_FAILED, "CLlrpFW::setRFMode", failure.c_str()});
}

RFID_STATUS AntennaOps::getRFMode(uint16_t antennaId, uint32_t &modeIndex, uint32_t &tari)
{
    LLRP_ENTER_LEAVE("getRFMode");
    const FailureText failure("Failed to get RFMode for antenna %d", antennaId);
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.queryReaderConfig(
            GetReaderConfigRequestedData::AntennaConfiguration, antennaId, 0,
            {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getRFMode", failure.c_str()}, response);
        status != RFID_API_SUCCESS)
        return status;
    const Element *antenna = response->Child(Param::AntennaConfiguration);
    const Element *command = antenna ? InventoryCommandOf(*antenna) : nullptr;
    if (!command)
        return RFID_API_SUCCESS;
    const Element *control = command->Child(Param::C1G2RFControl);
    if (!control)
        return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "getRFMode",
                          "RFMode not present in AntennaConfig for antenna %d", antennaId);
    modeIndex = control->Get<uint16_t>(Field::ModeIndex);
    tari = control->Get<uint16_t>(Field::Tari);
    return RFID_API_SUCCESS;
}

RFID_STATUS AntennaOps::getAllSingulationControls()
{
    LLRP_ENTER_LEAVE("getAllSingulationControls");
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status =
            m_core.queryReaderConfig(GetReaderConfigRequestedData::AntennaConfiguration, 0, 0,
                                     {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getAllSingulationControls",
                                      "Failed to get SingulationControl"},
                                     response);
        status != RFID_API_SUCCESS)
        return status;
    events::CSingulationStore &store = m_globalData.Singulation();
    for (const Element &antenna : response->Children(Param::AntennaConfiguration)) {
        const Element *command = InventoryCommandOf(antenna);
        if (!command)
            continue;
        const auto antennaId = antenna.Get<uint16_t>(Field::AntennaID);
        // The store ignores antennas it does not hold.
        const events::SingulationEntry *entry = store.Entry(antennaId);
        if (!entry)
            continue;
        SINGULATION_CONTROL control = entry->control;
        const bool stateAware = command->Get<bool>(Field::TagInventoryStateAware);
        control.stateAware = stateAware ? TRUE : FALSE;
        if (const Element *singulation = command->Child(Param::C1G2SingulationControl)) {
            control.session = singulation->Get<uint8_t>(Field::Session);
            control.tagPopulation = singulation->Get<uint16_t>(Field::TagPopulation);
            control.tagTransitTime = static_cast<uint16_t>(singulation->Get<uint32_t>(Field::TagTransitTime));
            if (const Element *action =
                    singulation->Child(Param::C1G2TagInventoryStateAwareSingulationAction)) {
                control.inventoryState =
                    static_cast<uint32_t>(action->Get<C1G2TagInventoryStateAwareI>(Field::I));
                control.slFlag = static_cast<uint32_t>(action->Get<C1G2TagInventoryStateAwareS>(Field::S));
            }
        }
        store.SetReaderValues(antennaId, control);
        store.SetReaderStateAware(antennaId, stateAware);
    }
    return RFID_API_SUCCESS;
}

RFID_STATUS AntennaOps::getAntennaProperties(uint16_t antennaId, bool &connected, int16_t &gain,
                                             uint16_t &count)
{
    LLRP_ENTER_LEAVE("getAntennaProperties");
    std::unique_ptr<Message> response;
    if (const RFID_STATUS status = m_core.queryReaderConfig(
            GetReaderConfigRequestedData::AntennaProperties, antennaId, 0,
            {RFID_API_GET_CONFIG_FAILED, "CLlrpFW::getAntennaProperties", "Failed to get Antenna Properties"},
            response);
        status != RFID_API_SUCCESS)
        return status;
    if (antennaId == 0) {
        uint32_t connectedCount = 0;
        for (const Element &properties : response->Children(Param::AntennaProperties))
            if (properties.Get<bool>(Field::AntennaConnected))
                ++connectedCount;
        count = static_cast<uint16_t>(std::min(connectedCount, kMaxU16));
    } else if (const Element *properties = response->Child(Param::AntennaProperties)) {
        if (properties->Get<uint16_t>(Field::AntennaID) != antennaId)
            return LLRP_ERROR(RFID_API_GET_CONFIG_FAILED, "getAntennaProperties",
                              "Failed to get Properties of Antenna %d", antennaId);
        connected = properties->Get<bool>(Field::AntennaConnected);
        gain = properties->Get<int16_t>(Field::AntennaGain);
    }
    LLRP_INFO("getAntennaProperties", "success");
    return RFID_API_SUCCESS;
}

} // namespace rfidlink::llrp
