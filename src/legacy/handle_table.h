// The process-wide table of legacy handles: at most 25 at a time, reader
// handles (RFID_Open) and find handles (RFID_FindFirst). Handle values come
// from a counter of their own, in a range apart from the current API's
// handles (a legacy handle is also entered as an alias of its reader there),
// never 0 and never given out twice while the process lives.
#pragma once

#include "legacy/reader_context.h"

#include <memory>

namespace rfidlink::legacy {

inline constexpr std::size_t kHandleSlots = 25;

enum class HandleKind : uint8_t { Reader = 1, Find = 2 };

// A new handle of `kind`, 0 when the table is full or the values are used up.
RFID_HANDLE32 RegisterHandle(HandleKind kind, std::shared_ptr<ReaderContext> context);
bool UnregisterHandle(RFID_HANDLE32 handle, HandleKind kind);
// The context of a registered reader handle, nullptr otherwise.
std::shared_ptr<ReaderContext> LookupReader(RFID_HANDLE32 handle);
bool IsRegistered(RFID_HANDLE32 handle, HandleKind kind);
bool TableFull();

} // namespace rfidlink::legacy
