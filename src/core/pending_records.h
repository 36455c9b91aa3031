// Caller records that reader operations take but whose public declarations
// arrive together with the exports that use them (antenna and trigger
// records, post and access filters, GPI port state,
// portal parameters). Until then the operations pass them untyped; each
// alias turns into a pointer to the real record when its header lands.
#pragma once

#include <rfidlink/caps.h>

namespace rfidlink::core {

using PostFilterRef = const void *;   // POST_FILTER
using AccessFilterRef = const void *; // ACCESS_FILTER
using AntennaInfoRef = const void *;  // ANTENNA_INFO
using TriggerInfoRef = const void *;  // TRIGGER_INFO
using PortalParamsRef = const void *; // PORTAL_DIRECTIONALITY_PARAMS
using ReaderCapsOut = READER_CAPS *;
using GpiPortStateOut = void *; // GPI_PORT_STATE

} // namespace rfidlink::core
