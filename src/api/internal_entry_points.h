// Calls the older function set makes on a reader handle that the public
// function set does not offer. They have the frame of the exports but are
// not exported.
#pragma once

#include <rfidlink/filters.h>
#include <rfidlink/stats.h>
#include <rfidlink/types.h>

namespace rfidlink::api {

RFID_STATUS rfid_GetNumPreFilter(RFID_HANDLE32 hReader, uint16_t antennaID, uint32_t *pNumPreFilters);
RFID_STATUS rfid_GetRfidPrivateStats(RFID_HANDLE32 hReader, RFID_PRIVATE_STATS *pRfidPrivateStats);
// Enters `alias` as a second handle of the reader: no frame, no lock;
// RFID_API_INVALID_HANDLE for an unknown handle.
RFID_STATUS rfid_SetAlias(RFID_HANDLE32 hReader, RFID_HANDLE32 alias);

} // namespace rfidlink::api
