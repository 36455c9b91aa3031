// RadioOps: the reader's radio as a whole: the duty cycle it keeps to,
// whether the radio is powered, and the reset of the reader's configuration
// to its factory defaults.
//
// Each is one transaction; a failed transaction is returned as it is, and a
// successful setting counts in the configuration state value. Outputs stay
// as they are when the reader's answer lacks what they come from.
#pragma once

#include "llrp/session_ops.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class RadioOps final : private SessionOps {
public:
    explicit RadioOps(SessionCore &core) : SessionOps(core) {}

    // The index travels in one byte; a larger one is refused (3).
    RFID_STATUS setDutyCycle(uint16_t index);
    RFID_STATUS getDutyCycle(uint16_t &index);
    RFID_STATUS setRadioPowerState(bool on);
    RFID_STATUS getRadioPowerState(bool &on);
    RFID_STATUS resetConfigurationToFactoryDefaults();
};

} // namespace rfidlink::llrp
