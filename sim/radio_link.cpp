// The emulator's link budget (see radio_link.h).
#include "sim/radio_link.h"

#include <algorithm>
#include <cmath>

namespace rfidlink::sim {

namespace {

// A passive tag chip wakes at about -18 dBm; a reader antenna gains about
// 6 dBi; free space costs 31.7 dB over the first metre at 915 MHz.
constexpr double kTagWakeUpDbm = -18.0;
constexpr double kAntennaGainDbi = 6.0;
constexpr double kLossAtOneMetreDb = 31.7;
constexpr double kMostSensitiveDbm = -90.0;

double TableDbm(int16_t centiDbm)
{
    return centiDbm / 100.0;
}

} // namespace

RfLink LinkOf(const Capabilities &caps, uint16_t transmitPowerIndex, uint16_t sensitivityIndex)
{
    RfLink link;
    const auto &power = caps.transmitPower;
    if (!power.empty()) {
        const std::size_t upTo = std::clamp<std::size_t>(transmitPowerIndex, 1, power.size());
        link.powerDbm = TableDbm(*std::max_element(power.begin(), power.begin() + upTo));
        link.maxPowerDbm = TableDbm(*std::max_element(power.begin(), power.end()));
    }
    const auto &sensitivity = caps.receiveSensitivity;
    if (!sensitivity.empty()) {
        const std::size_t index = std::clamp<std::size_t>(sensitivityIndex, 1, sensitivity.size());
        // Negative entries are receiver floors in dBm; others are dB above the
        // most sensitive floor, as LLRP readers also announce them.
        const int16_t value = sensitivity[index - 1];
        link.sensitivityDbm = value < 0 ? value : kMostSensitiveDbm + value;
    }
    return link;
}

double WakeUpPowerDbm(double distanceM)
{
    return kTagWakeUpDbm - kAntennaGainDbi + kLossAtOneMetreDb + 20.0 * std::log10(std::max(distanceM, 0.01));
}

int8_t ReceivedRssi(const RfLink &link, int8_t fullPowerRssiDbm)
{
    const double rssi = fullPowerRssiDbm - (link.maxPowerDbm - link.powerDbm);
    return static_cast<int8_t>(std::clamp(std::lround(rssi), -128L, 127L));
}

bool Answers(const RfLink &link, double distanceM, int8_t fullPowerRssiDbm)
{
    return link.powerDbm >= WakeUpPowerDbm(distanceM) &&
           ReceivedRssi(link, fullPowerRssiDbm) >= link.sensitivityDbm;
}

} // namespace rfidlink::sim
