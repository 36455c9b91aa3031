// One legacy read through the current API.
#include "legacy/legacy_read.h"

#include "legacy/statistics.h"

#include "legacy/tag_records.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>

namespace rfidlink::legacy {
namespace {

// These three index context.events. Which of the two stop events counts depends on whether the
// read is an inventory or an access sequence.
constexpr std::size_t kAccessStop = 0;
constexpr std::size_t kInventoryStop = 1;
constexpr std::size_t kTagRead = 2;
// Bound of the wait for a stop the library asked for: a reader gone silent must not hold the thread.
constexpr uint32_t kStopWaitMs = 10000;
// Tag records are also looked for this often when no tag event comes.
constexpr uint32_t kCollectPollMs = 100;

// Takes the settings of antenna 1 as the base, changes what the capabilities cover and writes the
// result for antenna index 0. A failure here is not reported: the read goes ahead with the
// settings the reader has.
void ApplySingulation(ReaderContext &context)
{
    if (!context.readerCaps.stateAwareSingulationSupported)
        return;
    SINGULATION_CONTROL control{};
    if (RFID_GetSingulationControl(context.reader, 1, &control) != RFID_API_SUCCESS)
        return;
    // The start Q becomes a population of 2^Q: 4 gives 16. The cap of 15 gives 32768; 16 would
    // give 65536, which the 16-bit field would turn into 0.
    control.tagPopulation =
        static_cast<uint16_t>(1u << std::min<uint32_t>(context.caps.Value(RFID_READCAP_G2_START_Q), 15));
    control.session = context.caps.Value(RFID_READCAP_G2_SESSION);
    control.inventoryState = context.caps.Value(RFID_READCAP_G2_TARGET);
    // Values other than 2 and 3 keep the slFlag just read from the reader.
    const uint32_t select = context.caps.Value(RFID_READCAP_G2_SEL);
    if (select == 2)
        control.slFlag = 1;
    else if (select == 3)
        control.slFlag = 0;
    control.stateAware = 1;
    RFID_SetSingulationControl(context.reader, 0, &control);
}

// The notification comes after the lock is released, so a woken thread does not run straight into
// it. A dropped entry notifies nobody, as the list has not changed.
void Append(ReaderContext &context, ReadMachinery &machinery, const TAG_ENTRY &entry)
{
    {
        std::lock_guard lock(machinery.lock);
        // A continuous read comes back to its backlog check only between
        // reads: here a filter thread that fell far behind loses the newest.
        if (machinery.allTags.size() >= kMaxListedEntries) {
            CountStat(*context.shared, &RFID_STATS_BLOCK::droppedTags);
            return;
        }
        machinery.allTags.push_back(entry);
    }
    machinery.changed.notify_all();
}

// The memory words a read asks for.
struct MemoryWords {
    uint32_t bank = MEMORY_BANK_EPC;
    uint32_t wordPointer = 0;
    uint32_t wordCount = 0;
};

// Takes every tag record waiting; the status of the last RFID_GetReadTag. A
// tag seen without a read (an inventory's) gets the EPC bank words asked for
// where its report carries them.
RFID_STATUS Drain(ReaderContext &context, ReadMachinery &machinery, const MemoryWords &words)
{
    for (;;) {
        const RFID_STATUS status = RFID_GetReadTag(context.reader, context.tag);
        if (status != RFID_API_SUCCESS)
            return status;
        const TAG_DATA &tag = *context.tag;
        if (tag.accessOperation == ACCESS_OPERATION_NONE) {
            TAG_ENTRY entry = EntryFromTag(tag);
            if (words.bank == MEMORY_BANK_EPC)
                FillEpcWordsFromReport(entry, tag, words.wordPointer, words.wordCount);
            Append(context, machinery, entry);
        } else if (tag.accessOperation == ACCESS_OPERATION_READ && tag.accessStatus == 0) {
            Append(context, machinery, EntryFromTag(tag));
        }
    }
}

} // namespace

// An antenna counts if it is in the valid list and its group, 0 to 4, is held by one of the
// reader's antennas. If 0 and 2 qualify, the sequence 2, 0, 2, 255 gives {1, 3}: the set sorts and
// removes repeats. The result is empty if none qualifies.
std::vector<uint16_t> LegacyAntennas(ReaderContext &context)
{
    const RFID_CAPS_BLOCK &caps = context.shared->Caps();
    const std::vector<uint32_t> valid = context.caps.Elements(RFID_DEVCAP_VALID_ANTENNA_LIST);
    const std::vector<uint32_t> groups = context.caps.Elements(RFID_DEVCAP_ANTENNA_GROUP);
    const uint32_t readerAntennas = context.readerCaps.numAntennas;
    // An antenna beyond the group list gets 255, which groupInUse rejects as above 4.
    auto groupOf = [&](uint32_t antenna) { return antenna < groups.size() ? groups[antenna] : 255u; };
    auto groupInUse = [&](uint32_t group) {
        if (group > 4)
            return false;
        for (uint32_t j = 0; j < readerAntennas && j < groups.size(); ++j) {
            if (groups[j] == group)
                return true;
        }
        return false;
    };
    std::set<uint16_t> antennas;
    // Any handle of any process may be writing the sequence: each byte is
    // read on its own, without tearing (a list being changed is read as
    // partly old and partly new).
    for (const uint8_t &slot : caps.antennaSequence) {
        const uint8_t antenna = std::atomic_ref<const uint8_t>(slot).load(std::memory_order_relaxed);
        // 255 ends the sequence; slots after it are not looked at.
        if (antenna == 255)
            break;
        if (std::find(valid.begin(), valid.end(), antenna) != valid.end() && groupInUse(groupOf(antenna)))
            antennas.insert(static_cast<uint16_t>(antenna + 1));
    }
    return {antennas.begin(), antennas.end()};
}

// A queued command ends the read as well, so that it need not wait for a continuous read to
// finish.
bool ReadMayContinue(ReadMachinery &machinery)
{
    std::lock_guard lock(machinery.lock);
    return machinery.run && !machinery.exit && machinery.commands.empty();
}

RFID_STATUS PerformLegacyRead(ReaderContext &context, ReadMachinery &machinery, bool continuous)
{
    std::vector<uint16_t> antennaList = LegacyAntennas(context);
    ANTENNA_INFO antennas{antennaList.data(), static_cast<uint32_t>(antennaList.size()), nullptr};
    ApplySingulation(context);

    InventoryParams params;
    {
        std::lock_guard lock(machinery.lock);
        params = machinery.params;
    }
    TRIGGER_INFO trigger{};
    trigger.startTrigger.type = START_TRIGGER_TYPE_IMMEDIATE;
    if (continuous) {
        trigger.stopTrigger.type = STOP_TRIGGER_TYPE_NONE;
        trigger.tagsPerReport = 1;
    } else {
        uint32_t attempts = uint32_t{params[1]} * params[2];
        if (attempts == 0)
            attempts = 1;
        trigger.stopTrigger.type = STOP_TRIGGER_TYPE_N_ATTEMPTS_WITH_TIMEOUT;
        trigger.stopTrigger.n = static_cast<uint16_t>(attempts);
        trigger.stopTrigger.timeoutMilliseconds = attempts * 1000;
        trigger.tagsPerReport = 0;
    }

    const MemoryWords words{context.caps.Value(RFID_TAGCAP_G2_MEM_BANK),
                            context.caps.Value(RFID_TAGCAP_G2_WORD_POINTER),
                            context.caps.Value(RFID_READCAP_G2_MEM_BANK_WORD_LEN)};
    // An on-demand read reads the words asked for from every tag; continuous
    // reading of the EPC bank runs as an inventory, whose reports carry the
    // PC word and the EPC.
    const bool inventory = continuous && words.bank == MEMORY_BANK_EPC;
    const std::size_t stopIndex = inventory ? kInventoryStop : kAccessStop;
    RFID_ResetEvent(context.events[kAccessStop]);
    RFID_ResetEvent(context.events[kInventoryStop]);
    RFID_ResetEvent(context.events[kTagRead]);

    RFID_STATUS status = RFID_API_SUCCESS;
    if (inventory) {
        status = RFID_PerformInventory(context.reader, nullptr, &antennas, &trigger);
    } else {
        READ_ACCESS_PARAMS read{};
        read.memoryBank = words.bank;
        const uint64_t offset = 2ull * words.wordPointer;
        const uint64_t count = 2ull * words.wordCount;
        // Bytes the read record cannot carry would wrap to another place in the bank.
        if (offset > UINT16_MAX || count > UINT16_MAX)
            return RFID_API_PARAM_OUT_OF_RANGE;
        read.byteOffset = static_cast<uint16_t>(offset);
        read.byteCount = static_cast<uint16_t>(count);
        read.accessPassword = context.caps.Value(RFID_TAGCAP_G2_ACCESS_PASSWORD);
        ACCESS_SEQUENCE_OPERATION operation{ACCESS_OPERATION_READ, &read};
        uint32_t index = 0;
        status = RFID_InitializeAccessSequence(context.reader);
        if (status == RFID_API_SUCCESS)
            status = RFID_AddOperationToAccessSequence(context.reader, &operation, &index);
        if (status == RFID_API_SUCCESS)
            status = RFID_PerformAccessSequence(context.reader, nullptr, &antennas, &trigger);
    }

    if (status == RFID_API_SUCCESS) {
        const std::array<RFID_EVENT_HANDLE, 3> waitOn{context.events[stopIndex], machinery.interrupt,
                                                      context.events[kTagRead]};
        bool stopped = false;
        for (;;) {
            const uint32_t woken = stopped ? RFID_WAIT_OBJECT_0
                                           : RFID_WaitForMultipleEvents(static_cast<uint32_t>(waitOn.size()),
                                                                        waitOn.data(), FALSE, kCollectPollMs);
            if (woken == RFID_WAIT_OBJECT_0)
                stopped = true;
            if (woken == RFID_WAIT_FAILED) {
                // An event the reader could not be given: look for records at the poll interval.
                std::unique_lock lock(machinery.lock);
                machinery.changed.wait_for(lock, std::chrono::milliseconds(kCollectPollMs), [&] {
                    return !machinery.run || machinery.exit || !machinery.commands.empty();
                });
            }
            if (!ReadMayContinue(machinery)) {
                if (!stopped) {
                    if (inventory)
                        RFID_StopInventory(context.reader);
                    else
                        RFID_StopAccessSequence(context.reader);
                    RFID_WaitForEvent(context.events[stopIndex], kStopWaitMs);
                }
                Drain(context, machinery, words);
                status = RFID_API_SUCCESS;
                break;
            }
            const RFID_STATUS drained = Drain(context, machinery, words);
            if (stopped) {
                status = drained == RFID_API_NO_TAGS_READ ? RFID_API_SUCCESS : drained;
                break;
            }
        }
    }
    RFID_DeinitializeAccessSequence(context.reader);
    RFID_StopInventory(context.reader);
    RFID_StopAccessSequence(context.reader);
    return status;
}

} // namespace rfidlink::legacy
