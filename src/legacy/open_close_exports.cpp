// Opening and closing legacy handles and their reader.
#include "api/internal_entry_points.h"
#include "legacy/bookkeeping_hooks.h"
#include "legacy/bookkeeping_store.h"
#include "legacy/capability_effects.h"
#include "legacy/entry_frame.h"
#include "legacy/legacy_status.h"
#include "legacy/read_commands.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>

using namespace rfidlink::legacy;

namespace {

// Takes a handle through its life: RFID_Open attaches the shared state and registers a context,
// RFID_OpenReader connects it to a device, RFID_CloseReader undoes the connection, and RFID_Close
// does the same if a reader is still open before it drops the handle. The open flag in the shared
// state is taken before connecting and cleared when connecting fails or the reader closes. What
// AfterConnect builds, ReleaseReader takes down. An exit action closes the handle opened last, if
// it is still open.
std::mutex g_exitLock;
// Guarded by g_exitLock. Each successful open overwrites it, and 0 means there is nothing left to
// close.
RFID_HANDLE32 g_exitHandle = 0; // the handle the exit action closes
bool g_exitRegistered = false;

void CloseAtExit()
{
    RFID_HANDLE32 handle = 0;
    {
        // The handle is copied and the lock given up before RFID_Close runs, because RFID_Close
        // takes g_exitLock itself and would deadlock on it.
        std::lock_guard lock(g_exitLock);
        handle = g_exitHandle;
    }
    if (handle != 0)
        (void)RFID_Close(&handle);
}

// The settings of the first handle in the system.
void FirstOpenSettings(ReaderContext &context)
{
    // The general pass goes first, so that the explicit values below have the last word.
    for (const uint32_t id : AllCapIds())
        ApplyCap(context, id);
    SetAndApply(context, RFID_TAGCAP_LOCKCODE, {0, 0, 0});
    SetAndApply(context, RFID_TAGCAP_SUPPORTED_TYPES, {0, 0, 0, 0, 0});
    SetAndApply(context, RFID_TAGCAP_ENABLED_TYPES, {0, 0, 0, 0, 1});
    SetAndApply(context, RFID_READCAP_G2_TARGET, {0});
    WCHAR version[RFID_VERSION_TEXT_LENGTH] = {};
    if (RFID_GetDllVersionInfoW(version) == RFID_API_SUCCESS)
        std::wcsncpy(context.shared->Caps().version, version, std::size(context.shared->Caps().version) - 1);
}

std::wstring CapText(ReaderContext &context, uint32_t id)
{
    // Each element holds one character, and the text ends at the first 0 or at the end of the
    // list: {49, 48, 0, 55} gives "10".
    std::wstring text;
    for (const uint32_t unit : context.caps.Elements(id)) {
        if (unit == 0)
            break;
        text.push_back(static_cast<wchar_t>(unit));
    }
    return text;
}

// Undoes what a successful open made on the current API's side.
void ReleaseReader(ReaderContext &context)
{
    // Must keep the same order as the table in AfterConnect, since context.events[i] belongs to
    // kEvents[i].
    static constexpr std::array<uint32_t, 3> kEvents{ACCESS_STOP_EVENT, INVENTORY_STOP_EVENT, TAG_READ_EVENT};
    for (std::size_t i = 0; i < kEvents.size(); ++i) {
        // The null checks let this run on a half-built connection, such as one whose capabilities
        // could not be read. Deregistering comes before closing, so the reader is not left with a
        // closed event.
        if (context.events[i] != nullptr) {
            RFID_DeregisterEventNotification(context.reader, kEvents[i]);
            RFID_CloseEvent(context.events[i]);
            context.events[i] = nullptr;
        }
    }
    if (context.tag != nullptr)
        RFID_DeallocateTag(context.reader, context.tag);
    context.tag = nullptr;
    // Disconnecting comes after the events and the tag, because releasing those still needs the
    // reader handle.
    RFID_Disconnect(context.reader);
    context.reader = 0;
    context.readerOpen = false;
    context.readerCaps = READER_CAPS{};
}

// The reader-open settings and bookkeeping after the connection.
void AfterConnect(ReaderContext &context, uint32_t readerNumber)
{
    RFID_CAPS_BLOCK &shared = context.shared->Caps();
    ApplyCap(context, RFID_READCAP_RF_ATTENUATION);
    std::wcsncpy(shared.firmware, context.readerCaps.firmWareVersion, std::size(shared.firmware) - 1);
    // wcsncpy writes no terminator when the source fills the whole count, so the last element is
    // set by hand.
    shared.firmware[std::size(shared.firmware) - 1] = L'\0';
    // Blanked so that nothing from a reader opened earlier stays visible in the shared block.
    std::fill(std::begin(shared.dateCode), std::end(shared.dateCode), L'\0');
    std::fill(std::begin(shared.serial), std::end(shared.serial), L'\0');
    shared.port = context.caps.Value(RFID_DEVCAP_IP_PORT);
    const uint32_t standard = context.readerCaps.communicationStandard;
    // Standard 2 becomes type 2, standard 3 becomes type 1 and the rest become 0.
    // RFID_SelectTxChannel accepts only type 2.
    shared.readerType = standard == 2 ? 2 : (standard == 3 ? 1 : 0);
    BOOLEAN power = 1;
    // A failed query counts as powered, whatever the call left in the variable.
    shared.powerState = RFID_GetRadioPowerState(context.reader, &power) == RFID_API_SUCCESS ? power : 1;

    static constexpr std::array<uint32_t, 3> kEvents{ACCESS_STOP_EVENT, INVENTORY_STOP_EVENT, TAG_READ_EVENT};
    for (std::size_t i = 0; i < kEvents.size(); ++i) {
        context.events[i] = RFID_CreateEvent(FALSE, FALSE);
        // An event that could not be created stays null: the reader then works without that
        // notification, and ReleaseReader skips the slot.
        if (context.events[i] != nullptr)
            RFID_RegisterEventNotification(context.reader, kEvents[i], context.events[i]);
    }

    SetAndApply(context, RFID_TAGCAP_LOCKCODE, {255});
    SetAndApply(context, RFID_TAGCAP_SUPPORTED_TYPES, {0, 0, 0, 0, 1});
    SetAndApply(context, RFID_TAGCAP_ENABLED_TYPES, {0, 0, 0, 0, 1});
    SetAndApply(context, RFID_DEVCAP_READERNUMBER, {1});
    std::vector<uint32_t> antennas;
    // With four antennas the valid list is {0, 1, 2, 3} and the sequence is {0, 1, 2, 3, 255}.
    // More than eight antennas are cut to 0 through 7.
    for (uint32_t i = 0; i < std::min<uint32_t>(context.readerCaps.numAntennas, 8); ++i)
        antennas.push_back(i);
    SetAndApply(context, RFID_DEVCAP_VALID_ANTENNA_LIST, antennas);
    antennas.push_back(255);
    SetAndApply(context, RFID_DEVCAP_ANTENNA_SEQUENCE, antennas);

    TAG_STORAGE_SETTINGS storage{};
    storage.maxTagCount = 200;
    storage.maxSizeMemoryBank = 64;
    storage.maxSizeEPC = 64;
    RFID_SetTagStorageSettings(context.reader, &storage);
    context.tag = RFID_AllocateTag(context.reader);

    // The device table: one entry per reader number, at most ten.
    const uint32_t type = context.caps.Value(RFID_DEVCAP_DEVICETYPE);
    // The low 16 bits hold the reader number and the high 16 bits the device type: number 3 with
    // type 2 gives 0x00020003.
    const uint32_t entry = (readerNumber & 0xFFFFu) | (type << 16);
    uint32_t index = 0;
    // Stops at the entry with the same number, which is then replaced in place, or at the first
    // free slot. With two other entries in the table, index ends at 2 and the count becomes 3. A
    // full table without a match is left as it is.
    while (index < shared.deviceCount && index < std::size(shared.deviceTable) &&
           (shared.deviceTable[index] & 0xFFFFu) != (readerNumber & 0xFFFFu))
        ++index;
    if (index < std::size(shared.deviceTable)) {
        shared.deviceTable[index] = entry;
        shared.deviceCount = std::max(shared.deviceCount, index + 1);
    }
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_Open(RFID_HANDLE32 *phHandle)
{
    if (phHandle == nullptr)
        return RFID_INVALID_HANDLE;
    *phHandle = 0;
    try {
        // An early way out before anything is attached. RegisterHandle can still return 0 further
        // down, so both checks are needed.
        if (TableFull())
            return RFID_NOMEM_ERROR;
        auto context = std::make_shared<ReaderContext>();
        // Held until the function returns, so a close that finds the newly registered handle waits
        // for the open to finish. Declared after the context, so the mutex is unlocked before the
        // context can be destroyed.
        std::unique_lock lock(context->handleMutex, kOpenWait);
        if (!lock.owns_lock())
            return RFID_ENGINE_BUSY;
        context->shared = SharedState::Attach();
        if (!context->shared)
            return RFID_NOMEM_ERROR;
        // Only the handle that created the shared state fills in the first settings; later ones
        // must leave alone what others already use.
        if (context->shared->Created()) {
            context->shared->ClearOpenFlag();
            FirstOpenSettings(*context);
        }
        OpenBookkeeping(*context, context->shared->Created());
        const RFID_HANDLE32 handle = RegisterHandle(HandleKind::Reader, context);
        if (handle == 0)
            return RFID_NOMEM_ERROR;
        context->handle = handle;
        {
            std::lock_guard exitLock(g_exitLock);
            g_exitHandle = handle;
            // The action is registered once per process. If atexit fails the flag stays false, and
            // the next open tries again.
            if (!g_exitRegistered)
                g_exitRegistered = std::atexit(CloseAtExit) == 0;
        }
        *phHandle = handle;
        return RFID_SUCCESS;
    } catch (const std::bad_alloc &) {
        return RFID_NOMEM_ERROR;
    } catch (...) {
        return RFID_UNKNOWN_ERROR;
    }
}

RFIDLINK_API RFID_STATUS RFID_OpenReader(RFID_HANDLE32 hHandle, uint32_t readerNumber)
{
    try {
        EntryFrame frame(hHandle, OpenCheck::MustBeClosed);
        if (frame.status() != RFID_SUCCESS)
            return frame.status();
        ReaderContext &context = frame.context();
        // Taken now, so that two handles opening at once cannot both succeed.
        if (!context.shared->TakeOpenFlag())
            return RFID_ENGINE_BUSY;
        // The shared flag can be free while this context still holds a connection. That one is let
        // go first, because context.reader is about to be overwritten.
        if (context.readerOpen) {
            StopReading(context);
            ReleaseReader(context);
        }
        // Clears the tags of the previous reader. The block's sequence number goes back to 0 too,
        // while the counter PublishTagList raises is in the capability block and keeps counting.
        std::memset(static_cast<void *>(&context.shared->Tags()), 0, kTagBlockSize);

        uint32_t port = context.caps.Value(RFID_DEVCAP_IP_PORT);
        // The reader number is not used as a port as such: 0 or the default port number selects
        // the default port and makes it the current setting, while a number such as 7 keeps the
        // port already set.
        if (readerNumber == 0 || readerNumber == RFID_DEFAULT_LLRP_PORT) {
            const uint32_t standardPort = RFID_DEFAULT_LLRP_PORT;
            context.caps.SetCurrent(RFID_DEVCAP_IP_PORT, 1, sizeof standardPort, &standardPort,
                                    CheckContext(context));
            port = standardPort;
        }
        const std::wstring host = CapText(context, RFID_DEVCAP_IP_NAME);
        RFID_STATUS result = RFID_SUCCESS;
        RFID_HANDLE32 reader = 0;
        // A failure does not return here but falls through to the common end, so that the flag is
        // given back and ReaderOpenAttempted sees both outcomes.
        if (RFID_ConnectW(&reader, host.c_str(), port, 15000, nullptr) != RFID_API_SUCCESS) {
            result = RFID_COMM_OPEN_ERROR;
            RFID_CAPS_BLOCK &shared = context.shared->Caps();
            if ((shared.deviceTable[0] & 0xFFFFu) == (readerNumber & 0xFFFFu)) {
                shared.deviceTable[0] = 0;
                shared.deviceCount = 0;
            }
        } else {
            context.reader = reader;
            context.readerOpen = true;
            rfidlink::api::rfid_SetAlias(reader, context.handle);
            // AfterConnect depends on these capabilities, so a connection that cannot deliver them
            // is released again.
            if (RFID_GetReaderCapsW(reader, &context.readerCaps) != RFID_API_SUCCESS) {
                result = RFID_UNKNOWN_ERROR;
                ReleaseReader(context);
            } else {
                // Reading starts only after the events, settings and tag storage are in place.
                AfterConnect(context, readerNumber);
                StartReading(context);
            }
        }
        if (result != RFID_SUCCESS) {
            // The flag was taken before connecting. Left set, it would keep every handle from
            // opening a reader.
            context.shared->ClearOpenFlag();
            RecordFailedOpen(port);
        }
        ReaderOpenAttempted(context);
        return result;
    } catch (...) {
        return RFID_NOMEM_ERROR;
    }
}

namespace {

// The caller must hold the handle's lock: RFID_CloseReader has it through its EntryFrame, and
// RFID_Close locks the mutex itself.
RFID_STATUS CloseReaderLocked(ReaderContext &context)
{
    ReaderClosing(context);
    // Reading ends before the connection it uses is released. The open flag is cleared after the
    // disconnect, so that another handle cannot take it while this reader is still connected.
    StopReading(context);
    ReleaseReader(context);
    context.shared->ClearOpenFlag();
    context.caps.ResetToDefault(RFID_DEVCAP_DEVICETYPE | kInternalAccess);
    SetAndApply(context, RFID_DEVCAP_DEVICETYPE, {0});
    context.caps.SetInternal(RFID_WRITECAP_TAGTYPE, {0});
    context.caps.SetInternal(RFID_READCAP_INLOOP, {3});
    context.caps.SetInternal(RFID_TAGCAP_LOCKCODE, {255});
    context.caps.SetInternal(RFID_TAGCAP_SUPPORTED_TYPES, {0, 0, 0, 0, 0});
    context.caps.SetInternal(RFID_TAGCAP_ENABLED_TYPES, {0, 0, 0, 0, 1});
    ReaderClosed(context);
    return RFID_SUCCESS;
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_CloseReader(RFID_HANDLE32 hHandle)
{
    try {
        EntryFrame frame(hHandle, OpenCheck::MustBeOpen);
        if (frame.status() != RFID_SUCCESS)
            return frame.status();
        // Only the handle that opened the reader closes it.
        if (!frame.context().readerOpen)
            return RFID_PORT_OPEN_ERROR;
        // A tag filter's callback: its thread would have to end itself.
        if (OnFilterThread(frame.context()))
            return RFID_ENGINE_BUSY;
        return CloseReaderLocked(frame.context());
    } catch (...) {
        return RFID_UNKNOWN_ERROR;
    }
}

RFIDLINK_API RFID_STATUS RFID_Close(RFID_HANDLE32 *phHandle)
{
    if (phHandle == nullptr)
        return RFID_INVALID_HANDLE;
    // This reference keeps the context alive after the handle has left the table.
    std::shared_ptr<ReaderContext> context = LookupReader(*phHandle);
    if (!context)
        return RFID_INVALID_HANDLE;
    // A tag filter's callback: its thread would have to end itself.
    if (OnFilterThread(*context))
        return RFID_ENGINE_BUSY;
    // Of two closes racing on one handle, just the one that removes it goes on; the other gets
    // RFID_INVALID_HANDLE.
    if (!UnregisterHandle(*phHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    // Unregistered: no new call can reach the handle. The call running (if
    // any) is told to end its long waits, and the close waits for it: a
    // close that gave up would leave the reader open for the whole system.
    context->closing.store(true);
    RFID_SetEvent(context->closingEvent);
    // Has to come before the lock below, since the call being interrupted holds that mutex.
    InterruptForClose(*context);
    std::unique_lock lock(context->handleMutex);
    try {
        CloseBookkeeping(*context);
    } catch (...) {
        // The reader is closed whatever became of the bookkeeping.
    }
    try {
        if (context->readerOpen)
            CloseReaderLocked(*context);
    } catch (...) {
        // The handle is gone either way.
    }
    // Set under the lock, for a call that looked up the context before it was unregistered and
    // gets the mutex after this close.
    context->closed = true;
    context->shared.reset();
    lock.unlock();
    {
        std::lock_guard exitLock(g_exitLock);
        // A handle opened later may have taken this place, and its exit action must stay.
        if (g_exitHandle == *phHandle)
            g_exitHandle = 0;
    }
    *phHandle = 0;
    return RFID_SUCCESS;
}

// Searches nothing: a success hands out one fixed record, localhost with the default port, and a
// find handle that RFID_FindClose has to release. Both outputs are cleared before the handle is
// checked, so a failure leaves no stale values in them.
RFIDLINK_API RFID_STATUS RFID_FindFirst(RFID_HANDLE32 hHandle, RFID_FIND_RECORD *pRecord,
                                        RFID_HANDLE32 *phFind)
{
    if (pRecord == nullptr || phFind == nullptr)
        return RFID_INVALID_HANDLE;
    *pRecord = RFID_FIND_RECORD{};
    *phFind = 0;
    try {
        EntryFrame frame(hHandle, OpenCheck::MustBeClosed);
        if (frame.status() != RFID_SUCCESS)
            return frame.status();
        // Takes a place in the handle table but has no context behind it.
        const RFID_HANDLE32 find = RegisterHandle(HandleKind::Find, nullptr);
        if (find == 0)
            return RFID_NOMEM_ERROR;
        *phFind = find;
        pRecord->port = RFID_DEFAULT_LLRP_PORT;
        std::wcsncpy(pRecord->hostName, L"localhost", std::size(pRecord->hostName) - 1);
        return RFID_SUCCESS;
    } catch (...) {
        return RFID_NOMEM_ERROR;
    }
}

RFIDLINK_API RFID_STATUS RFID_FindNext(void)
{
    // The record from RFID_FindFirst is the only one, so there is no next one to give.
    return RFID_UNKNOWN_CMD_LENGTH;
}

RFIDLINK_API RFID_STATUS RFID_FindClose(RFID_HANDLE32 hHandle, RFID_HANDLE32 hFind)
{
    // The reader handle is tested first; if it is bad, the find handle stays registered and can
    // still be closed.
    if (!IsRegistered(hHandle, HandleKind::Reader) || !UnregisterHandle(hFind, HandleKind::Find))
        return RFID_INVALID_HANDLE;
    return RFID_SUCCESS;
}

RFIDLINK_API const WCHAR *RFID_GetCommandStatusText(RFID_HANDLE32 hHandle, RFID_STATUS status)
{
    (void)hHandle;
    return StatusText(status);
}
