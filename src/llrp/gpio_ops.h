// GpioOps: the reader's GPIO ports: a GPO port's output set and read back,
// a GPI port's state read and the port enabled or disabled.
//
// Each is one transaction; a failed transaction is returned as it is, and a
// successful setting counts in the configuration state value. Outputs stay
// as they are when the reader's answer lacks what they come from.
#pragma once

#include "llrp/session_ops.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class GpioOps final : private SessionOps {
public:
    explicit GpioOps(SessionCore &core) : SessionOps(core) {}

    RFID_STATUS setGPOState(uint16_t port, bool state);
    RFID_STATUS getGPOState(uint16_t port, bool &state);
    // The GPI port's State (0 low, 1 high, 2 unknown) and whether it is enabled.
    RFID_STATUS getGPIState(uint16_t port, uint16_t &state, bool &config);
    RFID_STATUS enableGPIPort(uint16_t port, bool enable);
};

} // namespace rfidlink::llrp
