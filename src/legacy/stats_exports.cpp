// The statistics calls of the older function set: the system-wide block
// (with the reader's own counters where it keeps them), its reset, and the
// duty-cycle figures.
#include "api/internal_entry_points.h"
#include "legacy/bookkeeping_store.h"
#include "legacy/entry_frame.h"
#include "legacy/handle_bookkeeping.h"
#include "legacy/stats_names.h"

#include <algorithm>
#include <atomic>

using namespace rfidlink::legacy;

namespace {

constexpr uint32_t kMonitorWaitMs = 500;

// The reader's own counters replace the block's where it keeps them.
void OverwriteWithPrivate(RFID_STATS_BLOCK &stats, const RFID_PRIVATE_STATS &own)
{
    StoreWord(stats.totalTX, own.responsesMatched);
    StoreWord(stats.totalRX, own.messagesReceived);
    StoreWord(stats.incompleteTX, own.requestsOutstanding);
    StoreWord(stats.timeouts, own.responseTimeouts);
    StoreWord(stats.readAttempts, own.readCalls);
    StoreWord(stats.readSuccess, own.readSuccesses);
    // Programming a tag is a write or a block write.
    StoreWord(stats.programAttempts, own.writeCalls + own.blockWriteCalls);
    StoreWord(stats.programSuccess, own.writeSuccesses + own.blockWriteSuccesses);
    StoreWord(stats.lockAttempts, own.lockCalls);
    StoreWord(stats.lockSuccess, own.lockSuccesses);
    StoreWord(stats.lockFailErr, own.lockFailures);
    StoreWord(stats.killAttempts, own.killCalls);
    StoreWord(stats.killSuccess, own.killSuccesses);
    StoreWord(stats.killFailErr, own.killFailures);
}

uint8_t ReaderType(ReaderContext &context)
{
    return std::atomic_ref<uint8_t>(context.shared->Caps().readerType).load();
}

} // namespace

RFIDLINK_API RFID_STATUS RFID_GetStats(RFID_HANDLE32 hHandle, RFID_STATS_BLOCK *pStats)
{
    if (!IsRegistered(hHandle, HandleKind::Reader))
        return RFID_INVALID_HANDLE;
    if (pStats == nullptr)
        return RFID_PARAM_ERROR;
    // The handle lock keeps the reader from closing while its counters are read.
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        // Asked before the monitor mutex is taken: the reader's lock may be
        // busy with a transaction, and the mutex is the whole system's.
        RFID_PRIVATE_STATS own{};
        const bool haveOwn = context.readerOpen && rfidlink::api::rfid_GetRfidPrivateStats(
                                                       context.reader, &own) == RFID_API_SUCCESS;
        SharedState &shared = *context.shared;
        if (!shared.LockMonitor(kMonitorWaitMs))
            return RFID_ENGINE_BUSY;
        RFID_STATS_BLOCK &stats = shared.Stats();
        if (haveOwn)
            OverwriteWithPrivate(stats, own);
        auto *from = reinterpret_cast<uint32_t *>(&stats);
        auto *to = reinterpret_cast<uint32_t *>(pStats);
        for (std::size_t i = 0; i < sizeof stats / sizeof(uint32_t); ++i)
            to[i] = LoadWord(from[i]);
        shared.UnlockMonitor();
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_ClearStats(RFID_HANDLE32 hHandle)
{
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        if (!context.shared->LockMonitor(kMonitorWaitMs))
            return RFID_ENGINE_BUSY;
        ResetStatistics(context.shared->Stats());
        // Saved after the system-wide mutex is given back: the store's writes
        // and the backup file's syncs would keep every other process out.
        context.shared->UnlockMonitor();
        SaveBookkeeping(context);
        return RFID_SUCCESS;
    });
}

RFIDLINK_API RFID_STATUS RFID_GetDutyCycleStats(RFID_HANDLE32 hHandle, uint32_t *pValues)
{
    // The refusals come in the order of the checks, all under the handle lock.
    return InFrame(hHandle, OpenCheck::None, [&](EntryFrame &frame) -> RFID_STATUS {
        ReaderContext &context = frame.context();
        if (ReaderType(context) != 1)
            return RFID_UNKNOWN_CMD_CODE;
        if (pValues == nullptr)
            return RFID_PARAM_ERROR;
        if (context.shared->OpenFlag() == 0)
            return RFID_PORT_OPEN_ERROR;
        const auto &values = context.bookkeeping->dutyCycle;
        std::copy(values.begin(), values.end(), pValues);
        return RFID_SUCCESS;
    });
}
