// Loading the trigger library and looking up its functions.
#include "legacy/trigger_library.h"

#include <cstdlib>
#include <string>

namespace rfidlink::legacy {

// Opens the trigger library under the configured or default name and looks up its functions by
// symbol. If it does not open, every pointer stays null, so callers test each one before use.
TriggerLibrary TriggerLibrary::Load()
{
    const char *configured = std::getenv("RFIDLINK_TRIGGER_LIB");
    // An empty variable counts as unset.
    const std::string name = configured != nullptr && *configured != '\0' ? configured : "libtvx2api32.so";
    TriggerLibrary trigger;
    trigger.library = platform::DynamicLibrary::Open(name);
    if (!trigger.library.IsLoaded())
        return trigger;
    // The lookup cannot check signatures; a wrong type shows only when called.
    trigger.open = trigger.library.Symbol<OpenFunction>("TVX_Open");
    trigger.close = trigger.library.Symbol<CloseFunction>("TVX_Close");
    trigger.registerEvent = trigger.library.Symbol<RegisterFunction>("TVX_RegisterTriggerEvent");
    trigger.lastStatus = trigger.library.Symbol<StatusFunction>("TVX_GetLastTriggerStatus");
    trigger.deregister = trigger.library.Symbol<DeregisterFunction>("TVX_DeregisterTrigger");
    trigger.configuration = trigger.library.Symbol<ConfigurationFunction>("TVX_GetConfigurationData");
    return trigger;
}

} // namespace rfidlink::legacy
