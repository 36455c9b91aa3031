// Telling the registered monitor application (if any) that a system-wide
// block changed: the statistics, the capability summary, or the tag block
// with a new list.
#pragma once

#include "legacy/shared_state.h"

namespace rfidlink::legacy {

enum class MonitorEvent : uint8_t { Statistics, Capabilities };

// Sets the monitor event while a monitor is registered.
void Announce(SharedState &shared, MonitorEvent event);
// A new list in the tag block: its sequence number counts up and, while a
// monitor is registered, "RFIDReadEvent" is set.
void PublishTagList(SharedState &shared);

} // namespace rfidlink::legacy
