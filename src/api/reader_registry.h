// CReaderRegistry: the process-wide map from handles to reader objects and
// reader-management handlers.
//
// Handles are 32-bit values handed out from one counter for readers and
// handlers alike: never 0, never an address, never given out twice while
// the process lives (when the counter is used up, creation fails). Readers
// and handlers are kept in creation order, so finding a reader by host
// finds the oldest one.
//
// Ownership: an entry is shared between the registry and every export call
// that looked it up, so a reader is destroyed only after the registry has
// dropped it and the last call using it has left. RFID_Disconnect's lookup
// sets the entry's closing flag: later lookups fail at once, and a call
// that looked the reader up earlier and then waited for the reader lock
// sees the flag once it has the lock and gives up (see export_frame.h).
//
// The registry lock guards the two lists and the handle counter. It is held
// only inside these operations, never while a reader lock is taken or a
// reader is destroyed. A reader lookup mostly does without it: each thread
// keeps the readers it looked up last, as weak references stamped with the
// registry's generation, which every change that could alter an answer
// renews; a kept answer of the current generation is the answer the lists
// would give, found without a process-wide lock (the closing flag is read
// from the entry itself). Every operation may be called from any thread.
#pragma once

#include "core/generic_reader.h"
#include "log/error_manager.h"
#include "rm/command_handler.h"

#include <rfidlink/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rfidlink::api {

// One reader handle.
struct ReaderEntry {
    ReaderEntry(RFID_HANDLE32 entryHandle, std::wstring host) : handle(entryHandle), hostName(std::move(host))
    {
    }

    const RFID_HANDLE32 handle;
    const std::wstring hostName; // as given to connect, or the peer address of an accepted connection
    core::CGenericReader reader;
    std::atomic<bool> closing{false};
    // A second value under which the reader is found (the legacy layer's own handles); 0: none.
    std::atomic<RFID_HANDLE32> aliasHandle{0};
};
using ReaderRef = std::shared_ptr<ReaderEntry>;

// A reader-management command handler as the registry and the export frame
// see it: the handler interface of the management subsystem.
using RmHandler = rm::CCommandHandlerBase;

// Reader-management families, the reader type given at login.
enum class RmReaderType : uint32_t {
    CgiFamily = 0,      // CProxyCommandHandlerZQ
    XmlFamily = 1,      // CProxyCommandHandlerVELTRA
    HandheldEngine = 2, // CDeviceCmdHandlerQIRA, bound to a connected reader
};

// Makes the handler of one family for `host`; `boundReader` is the connected
// reader found for the handheld engine (NULL for the others, or when none
// was found). NULL when the handler cannot be made.
using RmHandlerFactory =
    std::function<std::shared_ptr<RmHandler>(const std::wstring &host, ReaderRef boundReader)>;

struct RmHandlerEntry {
    RFID_HANDLE32 handle = 0;
    RmReaderType type = RmReaderType::XmlFamily;
    std::wstring hostName;
    std::shared_ptr<RmHandler> handler;
    // Set by logout under the handler's lock: calls that waited for the lock then give up.
    std::atomic<bool> loggedOut{false};
};
using RmHandlerRef = std::shared_ptr<RmHandlerEntry>;

class CReaderRegistry {
public:
    CReaderRegistry();
    // Drops every reader and handler still listed; each is destroyed (its
    // connection closed, its threads joined) once no call uses it any more.
    ~CReaderRegistry();
    CReaderRegistry(const CReaderRegistry &) = delete;
    CReaderRegistry &operator=(const CReaderRegistry &) = delete;

    // A new reader under a new handle, listed with `host`; NULL when it cannot be made.
    ReaderRef CreateReader(std::wstring_view host);
    // The reader of `handle` (or of an alias), or NULL. With forClose the
    // entry is marked closing; a second closing lookup then fails.
    ReaderRef LookupReader(RFID_HANDLE32 handle, bool forClose);
    // Unlists the entry; the reader goes when its last user lets go. False when not listed.
    bool RemoveReader(const ReaderEntry &entry);
    // The oldest listed reader whose host equals `host` exactly, or NULL.
    ReaderRef FindReaderByHost(std::wstring_view host);
    // RFID_API_SUCCESS, or RFID_API_INVALID_HANDLE for an unknown handle.
    RFID_STATUS SetAlias(RFID_HANDLE32 handle, RFID_HANDLE32 alias);

    // A new handler of `type` for `host`; NULL for a family without handler or on failure.
    RmHandlerRef CreateRmHandler(uint32_t type, std::wstring_view host);
    RmHandlerRef LookupRmHandler(RFID_HANDLE32 handle);
    bool RemoveRmHandler(RFID_HANDLE32 handle);

    // Where the handler families come from; installed by the management
    // subsystem. Returns the previous factory.
    RmHandlerFactory SetRmHandlerFactory(RmReaderType type, RmHandlerFactory factory);

    // Drops everything listed (module end).
    void Clear();

    std::size_t ReaderCount() const;

private:
    // Under m_lock: the next handle, or 0 once the counter is used up.
    RFID_HANDLE32 NextHandleLocked();
    // Under m_lock: what the lists answer changes, and with it m_generation.
    void ChangedLocked();
    ReaderRef FindReaderByHostLocked(std::wstring_view host) const;
    RmHandlerFactory FactoryFor(RmReaderType type) const;

    mutable std::mutex m_lock; // guards everything below
    std::vector<ReaderRef> m_readers;
    std::vector<RmHandlerRef> m_rmHandlers;
    RmHandlerFactory m_rmFactories[3];
    RFID_HANDLE32 m_lastHandle = 0;
    bool m_handlesUsedUp = false;
    // Unique in the process (no other registry ever has the same value), so
    // that a kept answer is never taken for one of another registry.
    alignas(64) std::atomic<uint64_t> m_generation;
};

// The module's one registry, built before any export runs.
CReaderRegistry &Registry();

} // namespace rfidlink::api
