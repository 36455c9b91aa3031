// Writing, locking and killing tags with the older function set: each call
// is a current-API access operation on every tag that answers on the legacy
// antennas, tried a number of times, with continuous reading paused
// meanwhile.
#include "legacy/entry_frame.h"
#include "legacy/legacy_read.h"
#include "legacy/legacy_status.h"
#include "legacy/read_commands.h"
#include "legacy/statistics.h"
#include "legacy/tag_access_mapping.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

using namespace rfidlink::legacy;

namespace {

// Limits the wait of one attempt and not of the whole call: three started attempts that each run
// out take 60 seconds.
constexpr uint32_t kAccessStopWaitMs = 20000;
// Index into the context's events of the one that RunAccess resets before an attempt and then
// waits for.
constexpr std::size_t kAccessStopEvent = 0;

// What differs between programming, locking and killing: the capability that supplies a default
// number of attempts, the two counters, and the status reported without a success.
struct AccessKind {
    uint32_t attemptsCap;
    StatCounter attempts;
    StatCounter successes;
    RFID_STATUS failure; // current-API status when no attempt succeeded
};

using Operation = std::function<RFID_STATUS(ReaderContext &, ANTENNA_INFO *)>;

// Common course of the access calls: pause reading, start `operation` and wait for its end until
// one attempt succeeds or the attempts run out, then resume reading. `operation` only starts the
// access and returns whether that worked; the outcome is fetched from the reader afterwards.
RFID_STATUS RunAccess(RFID_HANDLE32 handle, const AccessKind &kind, uint8_t attemptsArgument,
                      const Operation &operation)
{
    return InFrame(
        handle, OpenCheck::MustBeOpen,
        [&](EntryFrame &frame) -> RFID_STATUS {
            ReaderContext &context = frame.context();
            // Tested before the pause, so this refusal owes no resume.
            if (!context.readerOpen)
                return RFID_PORT_OPEN_ERROR;
            // A return added between here and the Resume command below would skip that command.
            SendReadCommand(context, ReadCommand::Pause);
            // An argument of 0 means the capability's value, and a capability of 0 means one
            // attempt. With argument 0 and capability 3 there are three attempts; with both 0
            // there is one.
            uint32_t attempts = attemptsArgument;
            if (attempts == 0)
                attempts = context.caps.Value(kind.attemptsCap);
            if (attempts == 0)
                attempts = 1;
            // Counted once per call and not per attempt: a call that succeeds on its third try
            // adds 1 to the attempts and 1 to the successes.
            CountStat(*context.shared, kind.attempts);
            // ANTENNA_INFO holds only a pointer into this vector, so the vector must live,
            // unchanged, until the last attempt is over.
            std::vector<uint16_t> antennaList = LegacyAntennas(context);
            ANTENNA_INFO antennas{antennaList.data(), static_cast<uint32_t>(antennaList.size()), nullptr};
            // Stays in place when each attempt fails, when none can be started, and when the
            // handle starts closing before a success.
            RFID_STATUS status = kind.failure;
            for (uint32_t attempt = 0; attempt < attempts && !context.closing.load(); ++attempt) {
                // Reset before the operation starts: a signal left from an earlier attempt would
                // end the wait at once, and a reset after the start could wipe out the signal of a
                // quick operation.
                RFID_ResetEvent(context.events[kAccessStopEvent]);
                // A refused start uses up an attempt without waiting, and its own status is
                // dropped in favour of kind.failure.
                if (operation(context, &antennas) != RFID_API_SUCCESS)
                    continue;
                // A close of the handle ends the wait: it waits for this call.
                const std::array<RFID_EVENT_HANDLE, 2> ends{context.events[kAccessStopEvent],
                                                            context.closingEvent};
                // FALSE lets either event end the wait. The result is not looked at, since a
                // signal, a timeout and a close all lead to the same question to the reader below.
                RFID_WaitForMultipleEvents(static_cast<uint32_t>(ends.size()), ends.data(), FALSE,
                                           kAccessStopWaitMs);
                uint32_t successes = 0;
                uint32_t failures = 0;
                // One success is enough: 1 success with 4 failures ends the loop as a success.
                if (RFID_GetLastAccessResult(context.reader, &successes, &failures) == RFID_API_SUCCESS &&
                    successes > 0) {
                    status = RFID_API_SUCCESS;
                    break;
                }
            }
            if (status == RFID_API_SUCCESS)
                CountStat(*context.shared, kind.successes);
            // Sent after success and failure alike, as the counterpart of the pause above.
            SendReadCommand(context, ReadCommand::Resume);
            return MapStatus(status);
        },
        RFID_NOMEM_ERROR);
}

// Bits 8-9 of mask and action belong to the kill password, then two bits each for the access
// password, EPC, TID and user memory.
LOCK_ACCESS_PARAMS LockParams(uint32_t mask, uint32_t action, uint32_t password)
{
    // Indexed by the two action bits of a field, so the order is part of the mapping: 0 unlocks, 1
    // unlocks for good, 2 gives the read-write privilege and 3 locks for good.
    static constexpr std::array<LOCK_PRIVILEGE, 4> kByAction{
        LOCK_PRIVILEGE_UNLOCK, LOCK_PRIVILEGE_PERMA_UNLOCK, LOCK_PRIVILEGE_READ_WRITE,
        LOCK_PRIVILEGE_PERMA_LOCK};
    LOCK_ACCESS_PARAMS lock{};
    for (uint32_t field = 0; field < LOCK_FIELD_COUNT; ++field) {
        // Field 0 is read from bits 8-9 and field 4 from bits 0-1. There is no room for a sixth
        // field, whose unsigned shift would wrap.
        const uint32_t shift = 8 - 2 * field;
        // Either mask bit selects the field; an unselected one keeps its zero-initialised
        // privilege. With mask 0x0C0 and action 0x080 only field 1 is set: its mask bits are 3 and
        // its action bits 2, so it gets LOCK_PRIVILEGE_READ_WRITE.
        if (((mask >> shift) & 3u) != 0)
            lock.privilege[field] = kByAction[(action >> shift) & 3u];
    }
    lock.accessPassword = password;
    return lock;
}

} // namespace

// Gives code outside this file the same mapping that RFID_LockTag uses.
LOCK_ACCESS_PARAMS rfidlink::legacy::LegacyLockParams(uint32_t mask, uint32_t action, uint32_t password)
{
    return LockParams(mask, action, password);
}

// The data comes from the arguments, but the bank, the offset and the password come from the
// handle's capabilities at the time of each attempt.
RFIDLINK_API RFID_STATUS RFID_ProgramTags(RFID_HANDLE32 hHandle, const uint8_t *pData, uint32_t dataLength,
                                          uint32_t reserved, uint8_t attempts)
{
    (void)reserved;
    // The upper limit is what the 16-bit writeDataLength can carry; the cast below relies on it.
    if (pData == nullptr || dataLength == 0 || dataLength > UINT16_MAX)
        return RFID_PARAM_ERROR;
    // Lives until RunAccess returns, so each attempt can point to the same bytes.
    std::vector<uint8_t> data(pData, pData + dataLength);
    const AccessKind kind{RFID_WRITECAP_PROG_ATTEMPTS, &RFID_STATS_BLOCK::programAttempts,
                          &RFID_STATS_BLOCK::programSuccess, RFID_API_TAG_WRITE_FAILED};
    return RunAccess(hHandle, kind, attempts, [&](ReaderContext &context, ANTENNA_INFO *antennas) {
        WRITE_ACCESS_PARAMS write{};
        write.memoryBank = context.caps.Value(RFID_TAGCAP_G2_MEM_BANK);
        // The capability counts 16-bit words and the record bytes, hence the doubling, done in 64
        // bits so that it cannot wrap. Word 32767 gives byte 65534 and is accepted; word 32768
        // gives 65536 and is refused.
        const uint64_t offset = 2ull * context.caps.Value(RFID_TAGCAP_G2_WORD_POINTER);
        // An offset the record cannot carry would wrap to the start of the bank.
        if (offset > UINT16_MAX)
            return RFID_API_PARAM_OUT_OF_RANGE;
        write.byteOffset = static_cast<uint16_t>(offset);
        write.pWriteData = data.data();
        write.writeDataLength = static_cast<uint16_t>(data.size());
        write.accessPassword = context.caps.Value(RFID_TAGCAP_G2_ACCESS_PASSWORD);
        return RFID_Write(context.reader, nullptr, 0, &write, nullptr, antennas);
    });
}

// Which fields are locked, and how, is taken from the lock mask and lock action capabilities,
// which must be set before this call.
RFIDLINK_API RFID_STATUS RFID_LockTag(RFID_HANDLE32 hHandle, uint32_t reserved1, uint32_t reserved2,
                                      uint8_t attempts, BOOL noPassword)
{
    (void)reserved1;
    (void)reserved2;
    const AccessKind kind{RFID_WRITECAP_LOCK_ATTEMPTS, &RFID_STATS_BLOCK::lockAttempts,
                          &RFID_STATS_BLOCK::lockSuccess, RFID_API_TAG_LOCK_FAILED};
    return RunAccess(hHandle, kind, attempts, [&](ReaderContext &context, ANTENNA_INFO *antennas) {
        const uint32_t password = noPassword != 0 ? 0 : context.caps.Value(RFID_TAGCAP_G2_ACCESS_PASSWORD);
        LOCK_ACCESS_PARAMS lock = LockParams(context.caps.Value(RFID_WRITECAP_G2_LOCK_MASK),
                                             context.caps.Value(RFID_WRITECAP_G2_LOCK_ACTION), password);
        return RFID_Lock(context.reader, nullptr, 0, &lock, nullptr, antennas);
    });
}

// `pTag` is only tested for null; no tag identity is passed on to RFID_Kill.
RFIDLINK_API RFID_STATUS RFID_KillTag(RFID_HANDLE32 hHandle, const void *pTag, uint32_t reserved1,
                                      uint32_t reserved2, uint8_t attempts, BOOL noPassword)
{
    (void)reserved1;
    (void)reserved2;
    if (pTag == nullptr)
        return RFID_PARAM_ERROR;
    const AccessKind kind{RFID_WRITECAP_KILL_ATTEMPTS, &RFID_STATS_BLOCK::killAttempts,
                          &RFID_STATS_BLOCK::killSuccess, RFID_API_TAG_KILL_FAILED};
    return RunAccess(hHandle, kind, attempts, [&](ReaderContext &context, ANTENNA_INFO *antennas) {
        KILL_ACCESS_PARAMS kill{};
        kill.killPassword = noPassword != 0 ? 0 : context.caps.Value(RFID_TAGCAP_G2_KILL_PASSWORD);
        return RFID_Kill(context.reader, nullptr, 0, &kill, nullptr, antennas);
    });
}

// Has no handle to work on and touches no counter; the refusal is its whole effect.
RFIDLINK_API RFID_STATUS RFID_EraseTag(void)
{
    return RFID_UNKNOWN_CMD_CODE;
}
