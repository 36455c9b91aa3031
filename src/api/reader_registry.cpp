// CReaderRegistry: handles, lookups with the closing and alias rules, and
// the creation of reader-management handlers by family.
#include "api/reader_registry.h"

#include <rfidlink/status.h>

#include <algorithm>
#include <array>
#include <limits>
#include <new>
#include <utility>

namespace rfidlink::api {

namespace {

std::atomic<uint64_t> g_lastGeneration{0};

uint64_t NewGeneration()
{
    return g_lastGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
}

// A reader this thread looked up, as the registry of `generation` answered.
struct KeptLookup {
    const CReaderRegistry *registry = nullptr;
    uint64_t generation = 0;
    RFID_HANDLE32 handle = 0;
    bool direct = false; // found by its own handle, not an alias
    std::weak_ptr<ReaderEntry> entry;
};

// A few per thread, by handle: enough for a thread that serves several readers in turn.
constexpr std::size_t kKeptLookups = 8;
thread_local std::array<KeptLookup, kKeptLookups> t_kept;

} // namespace

CReaderRegistry::CReaderRegistry() : m_generation(NewGeneration()) {}

void CReaderRegistry::ChangedLocked()
{
    m_generation.store(NewGeneration(), std::memory_order_release);
}

CReaderRegistry::~CReaderRegistry()
{
    Clear();
}

RFID_HANDLE32 CReaderRegistry::NextHandleLocked()
{
    if (m_handlesUsedUp)
        return 0;
    if (m_lastHandle == std::numeric_limits<RFID_HANDLE32>::max())
        m_handlesUsedUp = true;
    return m_handlesUsedUp ? 0 : ++m_lastHandle;
}

ReaderRef CReaderRegistry::CreateReader(std::wstring_view host)
{
    try {
        RFID_HANDLE32 handle = 0;
        {
            std::lock_guard lock(m_lock);
            handle = NextHandleLocked();
        }
        if (handle == 0)
            return nullptr;
        // Built outside the lock: a reader makes its session and files' names.
        // Its own block, apart from the count: a lookup a thread keeps holds
        // the count only, not the reader's memory, once the reader is gone.
        ReaderRef entry(std::make_unique<ReaderEntry>(handle, std::wstring(host)));
        std::lock_guard lock(m_lock);
        m_readers.push_back(entry);
        return entry;
    } catch (...) {
        // Memory, a lock or an event that could not be made: no reader.
        return nullptr;
    }
}

ReaderRef CReaderRegistry::LookupReader(RFID_HANDLE32 handle, bool forClose)
{
    if (handle == 0)
        return nullptr;
    KeptLookup &kept = t_kept[handle % kKeptLookups];
    if (!forClose && kept.handle == handle && kept.registry == this &&
        kept.generation == m_generation.load(std::memory_order_acquire)) {
        if (ReaderRef entry = kept.entry.lock()) {
            if (kept.direct && entry->closing.load())
                return nullptr;
            return entry; // moved: one reference taken, none copied
        }
    }
    std::lock_guard lock(m_lock);
    for (const ReaderRef &entry : m_readers) {
        const bool direct = entry->handle == handle;
        if (!direct && entry->aliasHandle.load() != handle)
            continue;
        if (forClose) {
            // Only one disconnect takes a reader down, whichever value it came through.
            if (entry->closing.exchange(true))
                return nullptr;
            return entry;
        }
        // The legacy layer reaches its reader through the alias also while a
        // disconnect is under way; the frame's check after the reader lock
        // still keeps it off a reader that is gone.
        if (direct && entry->closing.load())
            return nullptr;
        kept = KeptLookup{this, m_generation.load(std::memory_order_relaxed), handle, direct, entry};
        return entry;
    }
    return nullptr;
}

bool CReaderRegistry::RemoveReader(const ReaderEntry &entry)
{
    ReaderRef removed; // released after the lock: the reader may be destroyed with it
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_readers.begin(), m_readers.end(),
                           [&](const ReaderRef &listed) { return listed.get() == &entry; });
    if (it == m_readers.end())
        return false;
    removed = std::move(*it);
    m_readers.erase(it);
    ChangedLocked();
    return true;
}

ReaderRef CReaderRegistry::FindReaderByHostLocked(std::wstring_view host) const
{
    for (const ReaderRef &entry : m_readers)
        if (entry->hostName == host)
            return entry;
    return nullptr;
}

ReaderRef CReaderRegistry::FindReaderByHost(std::wstring_view host)
{
    std::lock_guard lock(m_lock);
    return FindReaderByHostLocked(host);
}

RFID_STATUS CReaderRegistry::SetAlias(RFID_HANDLE32 handle, RFID_HANDLE32 alias)
{
    std::lock_guard lock(m_lock);
    for (const ReaderRef &entry : m_readers) {
        if (entry->handle == handle) {
            entry->aliasHandle = alias;
            ChangedLocked();
            return RFID_API_SUCCESS;
        }
    }
    return RFID_API_INVALID_HANDLE;
}

RmHandlerFactory CReaderRegistry::SetRmHandlerFactory(RmReaderType type, RmHandlerFactory factory)
{
    const auto index = static_cast<std::size_t>(type);
    if (index >= std::size(m_rmFactories))
        return nullptr;
    std::lock_guard lock(m_lock);
    return std::exchange(m_rmFactories[index], std::move(factory));
}

RmHandlerFactory CReaderRegistry::FactoryFor(RmReaderType type) const
{
    const auto index = static_cast<std::size_t>(type);
    return index < std::size(m_rmFactories) ? m_rmFactories[index] : nullptr;
}

RmHandlerRef CReaderRegistry::CreateRmHandler(uint32_t type, std::wstring_view host)
{
    try {
        const auto family = static_cast<RmReaderType>(type);
        RmHandlerFactory factory;
        ReaderRef bound;
        RFID_HANDLE32 handle = 0;
        {
            std::lock_guard lock(m_lock);
            factory = FactoryFor(family);
            if (!factory)
                return nullptr;
            if (family == RmReaderType::HandheldEngine) {
                // The terminal's own engine answers to both names of the loopback host.
                bound = FindReaderByHostLocked(host);
                if (!bound && host == L"localhost")
                    bound = FindReaderByHostLocked(L"127.0.0.1");
                if (!bound && host == L"127.0.0.1")
                    bound = FindReaderByHostLocked(L"localhost");
            }
            handle = NextHandleLocked();
        }
        if (handle == 0)
            return nullptr;
        std::shared_ptr<RmHandler> handler = factory(std::wstring(host), bound);
        if (!handler)
            return nullptr;
        auto entry = std::make_shared<RmHandlerEntry>();
        entry->handle = handle;
        entry->type = family;
        entry->hostName = std::wstring(host);
        entry->handler = std::move(handler);
        std::lock_guard lock(m_lock);
        m_rmHandlers.push_back(entry);
        return entry;
    } catch (...) {
        return nullptr;
    }
}

RmHandlerRef CReaderRegistry::LookupRmHandler(RFID_HANDLE32 handle)
{
    if (handle == 0)
        return nullptr;
    std::lock_guard lock(m_lock);
    for (const RmHandlerRef &entry : m_rmHandlers)
        if (entry->handle == handle)
            return entry;
    return nullptr;
}

bool CReaderRegistry::RemoveRmHandler(RFID_HANDLE32 handle)
{
    RmHandlerRef removed;
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_rmHandlers.begin(), m_rmHandlers.end(),
                           [&](const RmHandlerRef &entry) { return entry->handle == handle; });
    if (it == m_rmHandlers.end())
        return false;
    removed = std::move(*it);
    m_rmHandlers.erase(it);
    return true;
}

void CReaderRegistry::Clear()
{
    std::vector<ReaderRef> readers;
    std::vector<RmHandlerRef> handlers;
    {
        std::lock_guard lock(m_lock);
        readers.swap(m_readers);
        handlers.swap(m_rmHandlers);
        for (const ReaderRef &entry : readers)
            entry->closing = true;
        ChangedLocked();
    }
    // Handlers first: the handheld one may use a reader. Each object goes
    // here unless a call still holds it, in which case that call's end
    // destroys it; no reader lock is waited for, so a call blocked in
    // another thread cannot hold up the module's end.
    handlers.clear();
    readers.clear();
}

std::size_t CReaderRegistry::ReaderCount() const
{
    std::lock_guard lock(m_lock);
    return m_readers.size();
}

} // namespace rfidlink::api
