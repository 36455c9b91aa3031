// The read thread of a legacy handle and the commands it takes.
#include "legacy/read_commands.h"

namespace rfidlink::legacy {

uint32_t SendReadCommand(ReaderContext &, ReadCommand)
{
    return RFID_TIMEOUT_ERROR;
}

void PauseReadingNow(ReaderContext &) {}

void StartReading(ReaderContext &) {}

void StopReading(ReaderContext &) {}

} // namespace rfidlink::legacy
