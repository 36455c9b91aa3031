// The legacy handle table and its lock.
#include "legacy/handle_table.h"

#include <array>
#include <limits>

namespace rfidlink::legacy {
namespace {

// Legacy handles live above every value the current API's counter reaches in practice.
constexpr RFID_HANDLE32 kHandleBase = 0x80000000u;

// A handle of 0 marks the slot as free.
struct Slot {
    RFID_HANDLE32 handle = 0;
    HandleKind kind = HandleKind::Reader;
    std::shared_ptr<ReaderContext> context;
};

// `last` counts the handles ever given out, not those in use, and never goes back, so a closed
// handle's number is not given out again.
struct Table {
    std::mutex lock;
    std::array<Slot, kHandleSlots> slots;
    RFID_HANDLE32 last = 0;
};

Table &TheTable()
{
    static Table table;
    return table;
}

} // namespace

RFID_HANDLE32 RegisterHandle(HandleKind kind, std::shared_ptr<ReaderContext> context)
{
    Table &table = TheTable();
    std::lock_guard lock(table.lock);
    // The count may reach 0x7FFFFFFF, which gives handle 0xFFFFFFFF; one more would wrap to 0, the
    // mark of a free slot.
    if (table.last == std::numeric_limits<RFID_HANDLE32>::max() - kHandleBase)
        return 0;
    for (Slot &slot : table.slots) {
        if (slot.handle == 0) {
            // The first handle is 0x80000001. The count advances only when a free slot was found.
            slot.handle = kHandleBase + ++table.last;
            slot.kind = kind;
            slot.context = std::move(context);
            return slot.handle;
        }
    }
    return 0;
}

bool UnregisterHandle(RFID_HANDLE32 handle, HandleKind kind)
{
    // Declared before the lock and so destroyed after it: if this is the last reference, the
    // context's destructor runs with the table unlocked.
    std::shared_ptr<ReaderContext> released; // dropped outside the lock
    Table &table = TheTable();
    std::lock_guard lock(table.lock);
    for (Slot &slot : table.slots) {
        // Without the test for 0, handle 0 would match a free slot.
        if (handle != 0 && slot.handle == handle && slot.kind == kind) {
            released = std::move(slot.context);
            slot = Slot{};
            return true;
        }
    }
    return false;
}

// The caller shares ownership, so the context outlives an UnregisterHandle that comes in between;
// EntryFrame therefore checks `closed` once it holds the handle lock.
std::shared_ptr<ReaderContext> LookupReader(RFID_HANDLE32 handle)
{
    Table &table = TheTable();
    std::lock_guard lock(table.lock);
    for (const Slot &slot : table.slots) {
        if (handle != 0 && slot.handle == handle && slot.kind == HandleKind::Reader)
            return slot.context;
    }
    return nullptr;
}

bool IsRegistered(RFID_HANDLE32 handle, HandleKind kind)
{
    Table &table = TheTable();
    std::lock_guard lock(table.lock);
    for (const Slot &slot : table.slots) {
        if (handle != 0 && slot.handle == handle && slot.kind == kind)
            return true;
    }
    return false;
}

// The answer can be outdated on return, so RegisterHandle may still give 0 afterwards.
bool TableFull()
{
    Table &table = TheTable();
    std::lock_guard lock(table.lock);
    for (const Slot &slot : table.slots) {
        if (slot.handle == 0)
            return false;
    }
    return true;
}

} // namespace rfidlink::legacy
