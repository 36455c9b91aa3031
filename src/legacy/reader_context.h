// The object behind a legacy reader handle: its lock, its capability table,
// its attachment to the system-wide blocks, and the current-API reader it
// drives while the reader is open.
#pragma once

#include "legacy/capability_store.h"
#include "legacy/handle_lock.h"
#include "legacy/shared_state.h"

#include <rfidlink/rfidlink.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace rfidlink::legacy {

struct ReadMachinery;
struct TagMaskState;
struct HandleBookkeeping;

struct ReaderContext {
    ReaderContext();
    ~ReaderContext();
    ReaderContext(const ReaderContext &) = delete;
    ReaderContext &operator=(const ReaderContext &) = delete;

    RFID_HANDLE32 handle = 0; // the legacy handle
    HandleLock handleMutex;   // held by every legacy call of the handle
    bool closed = false;      // set under the handle lock by RFID_Close
    // Set by RFID_Close before it waits for the handle lock: long waits of
    // the call holding it (tag access attempts) end early.
    std::atomic<bool> closing{false};
    RFID_EVENT_HANDLE closingEvent = nullptr; // manual reset, set with `closing`
    std::unique_ptr<SharedState> shared;
    CapabilityStore caps;
    // Valid while the reader is open (readerOpen).
    bool readerOpen = false;
    RFID_HANDLE32 reader = 0;
    READER_CAPS readerCaps{};
    TAG_DATA *tag = nullptr;
    std::array<RFID_EVENT_HANDLE, 3> events{}; // access stop, inventory stop, tag read

    std::unique_ptr<ReadMachinery> reading;         // for the handle's life; threads while the reader is open
    std::unique_ptr<TagMaskState> masks;            // for the handle's life
    std::unique_ptr<HandleBookkeeping> bookkeeping; // for the handle's life
};

// How long a legacy call waits for its handle.
inline constexpr std::chrono::milliseconds kHandleWait{500};
// How long RFID_Open waits for a new handle's own lock.
inline constexpr std::chrono::milliseconds kOpenWait{2500};

} // namespace rfidlink::legacy
