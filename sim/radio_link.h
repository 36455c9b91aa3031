// Whether a tag answers an antenna at the reader's RF settings: the transmit
// power must wake the tag at its distance, and its backscatter must reach the
// receiver above the receive sensitivity. A deliberately coarse free-space
// link budget, monotonic in both settings: less power or a less sensitive
// receiver never reads more tags.
#pragma once

#include <cstdint>

#include "sim/sim_config.h"

namespace rfidlink::sim {

struct RfLink {
    double powerDbm = 0;    // the transmit power in use
    double maxPowerDbm = 0; // the strongest the table has
    double sensitivityDbm = -128;
};

// The link of the 1-based table indices (out-of-range indices are taken as
// the nearest entry; see LinkOf in the source for the units). The power of an index is the strongest entry up
// to it, so an unsorted table still reads fewer tags at a lower index.
RfLink LinkOf(const Capabilities &caps, uint16_t transmitPowerIndex, uint16_t sensitivityIndex);

// The transmit power (dBm) that wakes a tag this many metres away.
double WakeUpPowerDbm(double distanceM);

// What the receiver sees of a tag whose peak RSSI at full power is given:
// backscatter falls with the transmit power, dB for dB.
int8_t ReceivedRssi(const RfLink &link, int8_t fullPowerRssiDbm);

bool Answers(const RfLink &link, double distanceM, int8_t fullPowerRssiDbm);

} // namespace rfidlink::sim
