// Statuses of the older function set: the texts applications show, and how
// a status of the current function set is told in legacy terms.
#pragma once

#include <rfidlink/legacy.h>

namespace rfidlink::legacy {

// The constant text of a legacy status; "Unknown error" for codes without one.
const WCHAR *StatusText(RFID_STATUS status);

// A status of a current-API call as the legacy functions report it.
RFID_STATUS MapStatus(RFID_STATUS current);

} // namespace rfidlink::legacy
