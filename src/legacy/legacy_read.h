// One legacy read through the current API: the antennas the legacy
// capabilities name, the singulation settings, and an access sequence of one
// read of the memory words asked for (or, for continuous reading of the EPC
// bank, an inventory) whose tag records become entries of the handle's
// "All Tags" list.
#pragma once

#include "legacy/read_machinery.h"
#include "legacy/reader_context.h"

#include <cstdint>
#include <vector>

namespace rfidlink::legacy {

// The 1-based current-API antennas of the legacy antenna sequence, ascending.
std::vector<uint16_t> LegacyAntennas(ReaderContext &context);

// Runs one read with the machinery's parameters until it ends by itself
// (on demand) or the machinery wants it ended; the current-API status.
RFID_STATUS PerformLegacyRead(ReaderContext &context, ReadMachinery &machinery, bool continuous);

// True while the read in progress may go on (under no lock).
bool ReadMayContinue(ReadMachinery &machinery);

} // namespace rfidlink::legacy
