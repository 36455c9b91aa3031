// InventoryCommands: the per-antenna inventory commands of a ROSpec, from
// the application's prefilters and singulation settings in the stores, and
// the prefilter that singles out one tag.
//
// The stores accept values wider than the fields that carry them; such a
// value is refused here (3), before the ROSpec is sent, rather than leaving
// out a filter the application asked for.
#pragma once

#include "llrp/session_ops.h"

#include <rfidlink/status.h>

#include <cstdint>

namespace rfidlink::llrp {

class InventoryCommands final : private SessionOps {
public:
    explicit InventoryCommands(SessionCore &core) : SessionOps(core) {}

    // Adds an AntennaConfiguration for the antenna to `inventoryParameterSpec`
    // when the application changed its singulation or gave it prefilters;
    // `built` tells whether it did. Fails (adding nothing) when a stored value
    // cannot be carried by the protocol.
    RFID_STATUS createPrefiltersAndSingulationParams(uint16_t antennaId, Element &inventoryParameterSpec,
                                                     bool &built);
    // `tagIdLength` bytes, at most RoSpecOps::kMaxTagIdBytes (the caller checks).
    void createPrefilterForSpecificTag(uint16_t antennaId, const uint8_t *tagId, uint32_t tagIdLength,
                                       Element &inventoryParameterSpec);
    // Whether the antenna's inventory is state aware: by its prefilters'
    // action, else by its singulation.
    bool isStateAwareInventory(uint16_t antennaId) const;

private:
    // The index of the antenna's first prefilter a field cannot carry; 0: none.
    uint32_t firstUnfitPrefilter(uint16_t antennaId) const;
    RFID_STATUS populateC1G2SingulationControl(uint16_t antennaId, Element &inventoryCommand);
    RFID_STATUS populateC1G2Filters(uint16_t antennaId, Element &inventoryCommand);
};

} // namespace rfidlink::llrp
