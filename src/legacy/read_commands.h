// Starting and ending a handle's reading machinery, and the commands its
// read thread takes.
#pragma once

#include "legacy/reader_context.h"

#include <cstdint>

namespace rfidlink::legacy {

enum class ReadCommand : int32_t {
    StartContinuous = 1,
    StopContinuous = 2,
    ReadOnce = 3,
    Report = 4,
    Pause = 5,
    Resume = 6,
    End = -1,
};

// Sends a command to the handle's read thread and waits for its reply (a
// legacy status, or the report value); RFID_TIMEOUT_ERROR when the thread
// has ended or the reader is not open.
uint32_t SendReadCommand(ReaderContext &context, ReadCommand command);
// Pauses continuous reading from outside the read thread (the trigger's
// release); safe to call from any thread while the handle exists.
void PauseReadingNow(ReaderContext &context);

// True on the handle's filter thread, where the tag filters' callbacks run:
// closing the reader from there would have the thread wait for itself.
bool OnFilterThread(ReaderContext &context);
// Ends a read in progress (and pauses continuous reading), so that a call
// holding the handle lock for it returns and a close can take the lock.
void InterruptForClose(ReaderContext &context);

// Creates the lists and starts the read and filter threads (reader opened).
void StartReading(ReaderContext &context);
// Ends both threads, waiting for them, and drops the lists (reader closing).
void StopReading(ReaderContext &context);

} // namespace rfidlink::legacy
