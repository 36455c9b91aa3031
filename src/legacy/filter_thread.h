// The filter thread of a legacy handle: every raw entry of the reads
// passes the handle's tag filters, is counted and published in the
// system-wide tag block, and waits for the application.
#pragma once

#include "legacy/read_machinery.h"
#include "legacy/reader_context.h"

namespace rfidlink::legacy {

// Runs until machinery.filterExit; started and joined with the read thread.
void FilterThread(ReaderContext &context, ReadMachinery &machinery);

} // namespace rfidlink::legacy
