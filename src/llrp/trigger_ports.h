// TriggerPorts: the GPI ports used as start and stop triggers of an
// operation: enabled on the reader when the ROSpec is built if they were
// not, and switched off again when the operation ends, but only those the
// library enabled itself. The bookkeeping is the per-reader data's
// (GpiTriggerBookkeeping): the end of the ROSpec (processing thread) and a
// stop (application thread) switch a port off once between them.
#pragma once

#include "llrp/gpio_ops.h"
#include "llrp/rospec_records.h"
#include "llrp/session_ops.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class TriggerPorts final : private SessionOps {
public:
    TriggerPorts(SessionCore &core, GpioOps &gpio) : SessionOps(core), m_gpio(gpio) {}

    // The GPI bookkeeping of the ROSpec about to be built.
    void prepareTriggerGPIPorts(const TRIGGER_INFO *triggerInfo);
    // Switches off the GPI ports the library enabled as triggers of the operation that ended.
    RFID_STATUS disableTriggerGPIPorts();

private:
    RFID_STATUS ensureGPIPortEnabled(uint16_t port, uint16_t &portOut, TriggerPortState &state);

    GpioOps &m_gpio;
};

} // namespace rfidlink::llrp
