// How the legacy lock capabilities become current-API lock privileges.
#pragma once

#include <rfidlink/rfidlink.h>

#include <cstdint>

namespace rfidlink::legacy {

// The privileges of RFID_WRITECAP_G2_LOCK_MASK and RFID_WRITECAP_G2_LOCK_ACTION.
LOCK_ACCESS_PARAMS LegacyLockParams(uint32_t mask, uint32_t action, uint32_t password);

} // namespace rfidlink::legacy
