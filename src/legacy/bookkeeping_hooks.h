// The bookkeeping that opening and closing a legacy handle does beside the
// handle itself: the statistics and capability summary loaded from and saved
// to the registry store and the backup file, the monitor registration and
// the trigger library.
#pragma once

#include "legacy/reader_context.h"

namespace rfidlink::legacy {

// After a handle attached to the system-wide blocks; `firstInSystem` when
// this attachment created them.
void OpenBookkeeping(ReaderContext &context, bool firstInSystem);
// Before a handle goes (its lock held, the reader still open if it was).
void CloseBookkeeping(ReaderContext &context);

// After RFID_OpenReader, whatever its result: the monitor hears of it.
void ReaderOpenAttempted(ReaderContext &context);
// Before the reader closes (its lock held): the trigger no longer drives it.
void ReaderClosing(ReaderContext &context);
// After the reader closed.
void ReaderClosed(ReaderContext &context);

} // namespace rfidlink::legacy
