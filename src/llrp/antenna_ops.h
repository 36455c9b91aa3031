// AntennaOps: the per-antenna settings on the reader: receive sensitivity,
// transmit power and the hop table or channel, the RF mode of the
// antenna's C1G2 inventory command, every antenna's singulation as the
// reader holds it, and the antennas' properties (connected, gain).
//
// Each is one transaction; a failed transaction is returned as it is, and a
// successful setting counts in the configuration state value. Outputs stay
// as they are when the reader's answer lacks what they come from. Indexes
// are the reader's own (its capability tables), passed through.
#pragma once

#include "llrp/inventory_commands.h"
#include "llrp/session_ops.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class AntennaOps final : private SessionOps {
public:
    AntennaOps(SessionCore &core, const InventoryCommands &inventory)
        : SessionOps(core), m_inventory(inventory)
    {
    }

    // The last argument is a hop table ID on a hopping reader, else a channel index.
    RFID_STATUS setAntennaConfigRFSettings(uint16_t antennaId, uint16_t receiveSensitivity,
                                           uint16_t transmitPower, uint16_t hopTableOrChannel);
    RFID_STATUS getAntennaConfigRFSettings(uint16_t antennaId, uint16_t &receiveSensitivity,
                                           uint16_t &transmitPower, uint16_t &hopTableOrChannel);
    // Mode index and tari travel in 16 bits; larger ones are refused (3).
    RFID_STATUS setRFMode(uint16_t antennaId, uint32_t modeIndex, uint32_t tari);
    RFID_STATUS getRFMode(uint16_t antennaId, uint32_t &modeIndex, uint32_t &tari);
    // Every antenna's singulation as the reader holds it, into the singulation store.
    RFID_STATUS getAllSingulationControls();
    // Antenna 0: `count` gets the number of connected antennas; otherwise
    // `connected` and `gain` of that antenna.
    RFID_STATUS getAntennaProperties(uint16_t antennaId, bool &connected, int16_t &gain, uint16_t &count);

private:
    // Whether the cached capabilities say the reader hops (FrequencyInformation).
    bool readerHops() const;

    const InventoryCommands &m_inventory;
};

} // namespace rfidlink::llrp
