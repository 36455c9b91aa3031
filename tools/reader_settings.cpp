// Applying the settings of `config set` and of `inventory` (see reader_settings.h).
#include "reader_settings.h"

#include "connected_reader.h"
#include "power_table.h"

#include <span>
#include <vector>

namespace rfidlink::tool {
namespace {

// The antennas a read-modify-write setting goes to: antenna 0 stands for
// each of them, so that every antenna keeps its own other values.
std::vector<uint16_t> Antennas(uint16_t antenna, const READER_CAPSA &caps)
{
    if (antenna != 0)
        return {antenna};
    std::vector<uint16_t> all;
    for (uint16_t a = 1; a <= caps.numAntennas && a != 0; ++a)
        all.push_back(a);
    return all;
}

// Applies one setting; the failure's description, made at the failing call.
} // namespace

std::optional<std::string> ApplySetting(const ConfigSetting &setting, RFID_HANDLE32 handle,
                                        const READER_CAPSA &caps, std::string &chosen)
{
    ConfigSetting s = setting;
    if (s.key == SettingKey::AntennaPower && s.centiDbm) {
        const std::optional<PowerEntry> entry =
            NearestPower(caps.transmitPowerLevelTable.pPowerValueList != nullptr
                             ? std::span<const int16_t>(caps.transmitPowerLevelTable.pPowerValueList,
                                                        caps.transmitPowerLevelTable.numValues)
                             : std::span<const int16_t>(),
                         *s.centiDbm);
        if (!entry)
            return std::string("the reader has no transmit power table");
        s.value = entry->index;
        chosen = "the nearest power of the reader's table: " + DbmText(entry->centiDbm) + ", index " +
                 std::to_string(entry->index);
    }
    auto failed = [&](RFID_STATUS status, const std::string &step) -> std::optional<std::string> {
        if (status == RFID_API_SUCCESS)
            return std::nullopt;
        return (step.empty() ? "" : step + ": ") + DescribeStatus(status, handle);
    };
    const BOOLEAN on = s.value != 0 ? 1 : 0;
    switch (s.key) {
    case SettingKey::AntennaPower:
    case SettingKey::AntennaSensitivity:
    case SettingKey::AntennaFrequency:
        // The three are set together: the other two keep the antenna's current values.
        for (uint16_t antenna : Antennas(s.port, caps)) {
            uint16_t sensitivity = 0, power = 0, frequency = 0;
            if (auto e = failed(RFID_GetAntennaConfig(handle, antenna, &sensitivity, &power, &frequency),
                                "reading antenna " + std::to_string(antenna) + "'s current settings"))
                return e;
            const uint16_t value = static_cast<uint16_t>(s.value);
            (s.key == SettingKey::AntennaPower         ? power
             : s.key == SettingKey::AntennaSensitivity ? sensitivity
                                                       : frequency) = value;
            if (auto e = failed(RFID_SetAntennaConfig(handle, antenna, sensitivity, power, frequency),
                                s.port == 0 ? "antenna " + std::to_string(antenna) : ""))
                return e;
        }
        return std::nullopt;
    case SettingKey::AntennaSession:
    case SettingKey::AntennaPopulation:
        for (uint16_t antenna : Antennas(s.port, caps)) {
            SINGULATION_CONTROL control{};
            if (auto e = failed(RFID_GetSingulationControl(handle, antenna, &control),
                                "reading antenna " + std::to_string(antenna) + "'s singulation"))
                return e;
            if (s.key == SettingKey::AntennaSession)
                control.session = s.value;
            else
                control.tagPopulation = static_cast<uint16_t>(s.value);
            if (auto e = failed(RFID_SetSingulationControl(handle, antenna, &control),
                                s.port == 0 ? "antenna " + std::to_string(antenna) : ""))
                return e;
        }
        return std::nullopt;
    case SettingKey::AntennaRfMode:
        return failed(RFID_SetRFMode(handle, s.port, s.value, s.tari), "");
    case SettingKey::Gpo:
        return failed(RFID_SetGPOState(handle, s.port, on), "");
    case SettingKey::GpiEnabled:
        return failed(RFID_EnableGPIPort(handle, s.port, on), "");
    case SettingKey::DutyCycle:
        return failed(RFID_SetDutyCycle(handle, static_cast<uint16_t>(s.value)), "");
    case SettingKey::Radio:
        return failed(RFID_SetRadioPowerState(handle, on), "");
    }
    return std::string("unknown setting");
}

} // namespace rfidlink::tool
