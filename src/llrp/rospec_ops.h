// RoSpecOps: the ROSpec of an operation: built and added (rospec_build.cpp)
// with its triggers, one AISpec over the antennas with their inventory
// commands (InventoryCommands), the vendor parameters and the report
// settings; then enabled, started, disabled and deleted (rospec_control.cpp).
// An operation is stopped by disabling and then deleting its ROSpec, so the
// session never sends STOP_ROSPEC.
#pragma once

#include "llrp/antenna_ops.h"
#include "llrp/inventory_commands.h"
#include "llrp/rospec_records.h"
#include "llrp/session_ops.h"
#include "llrp/trigger_ports.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class RoSpecOps final : private SessionOps {
public:
    RoSpecOps(SessionCore &core, InventoryCommands &inventory, TriggerPorts &triggerPorts,
              AntennaOps &antennas)
        : SessionOps(core), m_inventory(inventory), m_triggerPorts(triggerPorts), m_antennas(antennas)
    {
    }

    // One ADD_ROSPEC for an operation: triggers, one AISpec over the
    // antennas, per-antenna prefilters and singulation from the stores,
    // vendor parameters and the report settings. `roSpecId` gets the new ID
    // whatever the reader answers. `antennaInfo` and `triggerInfo` may be
    // NULL; `operationType` is an Operation (None: a single access operation).
    RFID_STATUS addROSpec(uint32_t &roSpecId, const ANTENNA_INFO *antennaInfo,
                          const TRIGGER_INFO *triggerInfo, const uint8_t *tagId, uint32_t tagIdLength,
                          uint32_t operationType);
    RFID_STATUS enableROSpec(uint32_t id);
    RFID_STATUS startROSpec(uint32_t id);
    RFID_STATUS disableROSpec(uint32_t id);
    // id 0: every ROSpec.
    RFID_STATUS deleteROSpec(uint32_t id);
    RFID_STATUS deleteAllROSpecs();

    // The longest tag ID a specific-tag prefilter takes: a Gen2 EPC of 496 bits.
    static constexpr uint32_t kMaxTagIdBytes = 62;

private:
    // The transaction of the four commands above for ROSpec `id`, with their log lines.
    RFID_STATUS roSpecCommand(Msg type, uint32_t id);

    InventoryCommands &m_inventory;
    TriggerPorts &m_triggerPorts;
    AntennaOps &m_antennas; // the connected antennas, for attempts counted over all of them
};

} // namespace rfidlink::llrp
