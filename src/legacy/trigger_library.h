// The terminal's trigger coordination library (libtvx2api32.so, or the file
// RFIDLINK_TRIGGER_LIB names), loaded when a handle opens if it is there.
//
// What the library offers, by symbol name (C linkage, each returning 0 on
// success):
//   uint32_t TVX_Open(void), uint32_t TVX_Close(void): around one use;
//   uint32_t TVX_RegisterTriggerEvent(uint32_t mask, uint32_t reserved,
//            const char *eventName, uint32_t *registration): from then on the
//            library sets the named event (RFID_OpenNamedEventA) whenever the
//            trigger changes;
//   uint32_t TVX_GetLastTriggerStatus(uint32_t registration, uint32_t *status):
//            the low 16 bits of the status are 0 while the trigger is released;
//   uint32_t TVX_DeregisterTrigger(uint32_t registration);
//   TVX_GetConfigurationData: looked up, never called.
// Any of them may be missing; the trigger support then does without.
#pragma once

#include "platform/dynamic_library.h"

#include <cstdint>

namespace rfidlink::legacy {

struct TriggerLibrary {
    using OpenFunction = uint32_t (*)();
    using CloseFunction = uint32_t (*)();
    using RegisterFunction = uint32_t (*)(uint32_t mask, uint32_t reserved, const char *eventName,
                                          uint32_t *registration);
    using StatusFunction = uint32_t (*)(uint32_t registration, uint32_t *status);
    using DeregisterFunction = uint32_t (*)(uint32_t registration);
    using ConfigurationFunction = void (*)();

    // Loads the library; an unloaded one (every function nullptr) when absent.
    static TriggerLibrary Load();

    bool IsLoaded() const { return library.IsLoaded(); }

    platform::DynamicLibrary library;
    OpenFunction open = nullptr;
    CloseFunction close = nullptr;
    RegisterFunction registerEvent = nullptr;
    StatusFunction lastStatus = nullptr;
    DeregisterFunction deregister = nullptr;
    ConfigurationFunction configuration = nullptr;
};

} // namespace rfidlink::legacy
