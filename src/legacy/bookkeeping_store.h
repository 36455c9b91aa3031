// The legacy bookkeeping in the registry store: the statistics and the
// capability summary loaded by the first handle in the system and saved as
// handles close (with the backup file), and the device entries written when
// a reader cannot be opened.
//
// Keys under HKEY_LOCAL_MACHINE: Software\VARNOK\RFID (BackupForColdBoot),
// ...\RFID\Stats (one DWORD per counter), ...\RFID\Caps (device list,
// texts, sequence numbers), ...\RFID\Devices and ...\Devices\Reader00.
#pragma once

#include "legacy/reader_context.h"

#include <cstdint>

namespace rfidlink::legacy {

// Fills the system-wide blocks from the store (the first handle in the system).
void LoadBookkeeping(ReaderContext &context);
// Writes the blocks to the store and, unless BackupForColdBoot is 0, the
// backup file. Failures are silent: the blocks stay as they are.
void SaveBookkeeping(ReaderContext &context);
// The device entries after RFID_OpenReader failed on `port`: no devices, no address.
void RecordFailedOpen(uint32_t port);

} // namespace rfidlink::legacy
