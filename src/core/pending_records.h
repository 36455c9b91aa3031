// Caller records that reader operations take, under the names the slot
// table uses.
#pragma once

#include <rfidlink/caps.h>
#include <rfidlink/operation.h>
#include <rfidlink/reader_config.h>

namespace rfidlink::core {

using PostFilterRef = const POST_FILTER *;
using AccessFilterRef = const ACCESS_FILTER *;
using AntennaInfoRef = const ANTENNA_INFO *;
// Not const: with API version 0 the start clears the record's tag event settings.
using TriggerInfoRef = TRIGGER_INFO *;
using PortalParamsRef = const PORTAL_DIRECTIONALITY_PARAMS *;
using ReaderCapsOut = READER_CAPS *;
using GpiPortStateOut = GPI_PORT_STATE *;

} // namespace rfidlink::core
