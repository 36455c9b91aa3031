// What a handle keeps for the bookkeeping calls: the window messages it was
// given, its trigger support, the duty-cycle figures, whether it is the
// registered monitor, and the device address and firmware file it was told.
#pragma once

#include "legacy/trigger_support.h"

#include <rfidlink/legacy.h>

#include <array>
#include <cstdint>
#include <string>

namespace rfidlink::legacy {

struct WindowMessageTarget {
    RFID_WINDOW window = nullptr;
    uint32_t message = 0;
};

struct HandleBookkeeping {
    // Kept for the application; the library has nothing to post there.
    WindowMessageTarget txMessage;
    WindowMessageTarget rxMessage;
    WindowMessageTarget statusMessage;
    std::array<uint32_t, 6> dutyCycle{}; // nothing in the library changes them
    bool monitor = false;                // this handle registered the monitor
    std::string deviceAddress;           // from the registry store's capability key
    std::wstring firmwareFile;           // the file RFID_FlashFirmware was given
    TriggerSupport trigger;
};

// Longest device address and firmware file name kept.
inline constexpr std::size_t kMaxDeviceAddress = 64;
inline constexpr std::size_t kMaxFirmwareFile = MAX_PATH;

} // namespace rfidlink::legacy
