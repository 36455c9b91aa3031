// What the legacy calls need of a handle's reading machinery beyond the
// commands: the machinery itself, the named read event, and an on-demand
// read that the calling thread collects while the read thread reads.
#pragma once

#include "legacy/read_machinery.h"
#include "legacy/reader_context.h"

#include <functional>

namespace rfidlink::legacy {

// The machinery of an open reader, or nullptr.
ReadMachinery *Machinery(ReaderContext &context);

// The handle's named read event as RFID_READCAP_EVENTNAME names it (opened
// again when the name changed and continuous reading is not running), or
// nullptr for an empty name. Callers hold machinery.eventLock.
NamedEvent *ReadEventLocked(ReaderContext &context, ReadMachinery &machinery);
void SetReadEvent(ReaderContext &context, ReadMachinery &machinery);
void ResetReadEvent(ReaderContext &context, ReadMachinery &machinery);
bool ReadEventIsSet(ReaderContext &context, ReadMachinery &machinery);

// Sends command 3 with `params` and, until its reply, hands every entry that
// reaches the "Filtered tags List" to `take` (called under no lock); the
// read's legacy status, RFID_TIMEOUT_ERROR when the read thread ended.
RFID_STATUS ReadOnDemand(ReaderContext &context, const InventoryParams &params,
                         const std::function<void(const TAG_ENTRY &)> &take);

} // namespace rfidlink::legacy
