// The read thread of a legacy handle, the commands it takes, and starting
// and ending the handle's reading machinery.
#include "legacy/filter_thread.h"
#include "legacy/legacy_read.h"
#include "legacy/legacy_status.h"
#include "legacy/monitor_signals.h"
#include "legacy/read_commands.h"
#include "legacy/read_control.h"
#include "legacy/statistics.h"
#include "legacy/tag_records.h"

#include <chrono>
#include <optional>
#include <system_error>
#include <thread>

namespace rfidlink::legacy {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The application is not keeping up: reads wait while this much is pending.
constexpr std::size_t kFilteredBacklog = 100;
// Both limits are compared with a plain "greater than": reads wait from the 101st filtered or the
// 1001st raw entry on.
constexpr std::size_t kAllBacklog = 1000;
constexpr auto kBacklogPause = 30ms;
constexpr auto kFailurePause = 200ms;
// How long an on-demand read waits for the filter thread to pass on its last entries.
constexpr auto kOnceDrainWait = 5000ms;
// How long stopping continuous reading waits for the application to take the last entry.
constexpr auto kStopDrainWait = 1000ms;
// The report value is one of these two combined by OR with the status of the last continuous read.
constexpr uint32_t kReportRunning = 0x8000000;
constexpr uint32_t kReportIdle = 0x8010000;
constexpr uint32_t kMonitorWaitMs = 500;

// Under the list lock.
void PostLocked(ReadMachinery &machinery, int32_t command)
{
    // Setting the interrupt ends a read in progress, so the thread gets back to its queue. It does
    // not wake an idle thread, which sleeps on the condition variable, so callers must also notify
    // `changed`.
    machinery.commands.push_back(command);
    RFID_SetEvent(machinery.interrupt);
}

// Under the list lock.
void SetRunLocked(ReadMachinery &machinery, bool run)
{
    // Only stopping sets the interrupt. Starting leaves it alone, and the read thread resets it
    // itself just before it reads.
    machinery.run = run;
    if (!run)
        RFID_SetEvent(machinery.interrupt);
}

// The order of the ids is the order of the parameters in InventoryParams, and each value is
// narrowed to its low 8 bits.
InventoryParams ParamsFromCaps(ReaderContext &context)
{
    static constexpr std::array<uint32_t, RFID_INVENTORY_PARAM_COUNT> kIds{
        RFID_READCAP_METHOD,        RFID_READCAP_OUTLOOP,    RFID_READCAP_INLOOP, RFID_READCAP_OUTLOOPWAKES,
        RFID_READCAP_LOOPPOSTWAKES, RFID_READCAP_HOP_FLAG_1, RFID_READCAP_SLEEPS};
    InventoryParams params{};
    for (std::size_t i = 0; i < kIds.size(); ++i)
        params[i] = static_cast<uint8_t>(context.caps.Value(kIds[i]));
    return params;
}

// When the monitor lock is not had in time the old list stays and the read goes on without
// clearing it. Setting the count to 0 is what empties the list; of the entries only the first is
// wiped.
void ClearSharedTags(ReaderContext &context)
{
    if (!context.shared->LockMonitor(kMonitorWaitMs))
        return;
    TAG_LIST &tags = context.shared->Tags();
    tags.count = 0;
    tags.totalReads = 0;
    tags.newTags = 0;
    tags.added = 0;
    tags.tags[0] = TAG_ID{};
    context.shared->UnlockMonitor();
}

void Publish(ReaderContext &context)
{
    PublishTagList(*context.shared);
    Announce(*context.shared, MonitorEvent::Statistics);
    Announce(*context.shared, MonitorEvent::Capabilities);
}

// One read step; nothing when it was skipped because entries are piling up.
std::optional<RFID_STATUS> ReadStep(ReaderContext &context, ReadMachinery &machinery, bool continuous)
{
    // The step must be called without the list lock, since it takes that lock itself below and
    // then reads for as long as the reader needs.
    ClearSharedTags(context);
    {
        std::unique_lock lock(machinery.lock);
        // With 101 filtered entries, for example, the step sleeps up to 30 ms and returns nothing.
        // The caller then comes round again and sees a command or the end before trying another
        // read.
        if (machinery.filtered.size() > kFilteredBacklog || machinery.allTags.size() > kAllBacklog) {
            machinery.changed.wait_for(lock, kBacklogPause,
                                       [&] { return machinery.exit || !machinery.commands.empty(); });
            return std::nullopt;
        }
    }
    const Clock::time_point start = Clock::now();
    const RFID_STATUS status = MapStatus(PerformLegacyRead(context, machinery, continuous));
    // An attempt counts whatever its result, while a step skipped for backlog has already returned
    // and counts as neither attempt nor success.
    CountStat(*context.shared, &RFID_STATS_BLOCK::readAttempts);
    if (status == RFID_SUCCESS)
        CountStat(*context.shared, &RFID_STATS_BLOCK::readSuccess);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    if (context.shared->LockMonitor(kMonitorWaitMs)) {
        context.shared->Tags().readDuration = static_cast<uint32_t>(elapsed.count());
        context.shared->UnlockMonitor();
    }
    return status;
}

// Command 2 (and the first half of the end): under the list lock.
uint32_t StopContinuousLocked(ReadMachinery &machinery, std::unique_lock<std::mutex> &lock, bool wait)
{
    SetRunLocked(machinery, false);
    machinery.running = false;
    machinery.readAfterWrite.clear();
    // Only the oldest entry is kept: of 40 waiting entries the first stays and 39 are dropped. The
    // wait below is for the application to take that one.
    if (machinery.filtered.size() > 1)
        machinery.filtered.resize(1);
    // The end of the thread passes false here, so closing is not held up by an application that
    // has stopped collecting.
    if (!wait)
        return RFID_SUCCESS;
    // The wait releases the list lock, without which nobody could take the entry. Being told to
    // exit also counts as emptied.
    const bool emptied = machinery.changed.wait_for(
        lock, kStopDrainWait, [&] { return machinery.filtered.empty() || machinery.exit; });
    return emptied ? RFID_SUCCESS : RFID_TIMEOUT_ERROR;
}

// Command 3: under the list lock, released while reading.
uint32_t ReadOnceLocked(ReaderContext &context, ReadMachinery &machinery, std::unique_lock<std::mutex> &lock)
{
    SetRunLocked(machinery, true);
    // Posting this very command set the interrupt, and a read begun with it set would end at once.
    // The reset is made under the list lock, so a stop that comes later sets it again and is not
    // lost.
    RFID_ResetEvent(machinery.interrupt);
    std::optional<RFID_STATUS> status;
    // A step skipped for backlog gives no status and is tried again, until a read was made or
    // someone cleared `run`, as InterruptForClose does.
    while (!status && machinery.run && !machinery.exit) {
        lock.unlock();
        status = ReadStep(context, machinery, false);
        lock.lock();
    }
    // The reply must come after the read's last entries have been filtered, because ReadOnDemand
    // stops collecting once it has the reply. `inFlight` covers entries that have left the raw
    // list but have not yet arrived in the filtered one.
    machinery.changed.wait_for(lock, kOnceDrainWait, [&] {
        return (machinery.allTags.empty() && machinery.inFlight == 0) || machinery.exit;
    });
    if (status) {
        lock.unlock();
        Publish(context);
        lock.lock();
    }
    SetRunLocked(machinery, false);
    // A single read also ends continuous reading: a later Resume does nothing until
    // StartContinuous is sent again.
    machinery.running = false;
    // No status means the read was called off before any step was made.
    return status.value_or(RFID_TIMEOUT_ERROR);
}

uint32_t HandleLocked(ReaderContext &context, ReadMachinery &machinery, std::unique_lock<std::mutex> &lock,
                      int32_t command)
{
    switch (static_cast<ReadCommand>(command)) {
    case ReadCommand::StartContinuous:
        // The capability table is read without the list lock. Only this command takes its
        // parameters from the table; ReadOnce uses whatever `params` holds, which ReadOnDemand
        // fills in beforehand.
        lock.unlock();
        {
            const InventoryParams params = ParamsFromCaps(context);
            lock.lock();
            machinery.params = params;
        }
        machinery.running = true;
        SetRunLocked(machinery, true);
        return RFID_SUCCESS;
    case ReadCommand::StopContinuous:
        return StopContinuousLocked(machinery, lock, true);
    case ReadCommand::ReadOnce:
        return ReadOnceLocked(context, machinery, lock);
    case ReadCommand::Report: {
        // With a kept status of 0 the report is 0x8000000 while running and 0x8010000 while idle.
        // Reporting clears the status, so one failure is told once unless another read fails.
        const uint32_t report = machinery.keptStatus | (machinery.running ? kReportRunning : kReportIdle);
        machinery.keptStatus = 0;
        return report;
    }
    case ReadCommand::Pause:
        // Pausing clears `run` but leaves `running` set. That is how Resume knows there is
        // something to resume, and why a paused reader still reports as running.
        if (machinery.running)
            SetRunLocked(machinery, false);
        return RFID_SUCCESS;
    case ReadCommand::Resume:
        if (machinery.running)
            SetRunLocked(machinery, true);
        return RFID_SUCCESS;
    case ReadCommand::End:
        return StopContinuousLocked(machinery, lock, false);
    }
    return RFID_UNKNOWN_CMD_CODE;
}

// The thread holds the list lock except while it waits, reads or publishes. Each round serves one
// command first, then looks at `exit`, and only then makes a continuous read.
void ReadThread(ReaderContext &context, ReadMachinery &machinery)
{
    std::unique_lock lock(machinery.lock);
    for (;;) {
        machinery.changed.wait(
            lock, [&] { return machinery.exit || !machinery.commands.empty() || machinery.run; });
        // Commands go before `exit` because StopReading posts End and sets `exit` together: End is
        // still handled, and its reply and `threadEnded` appear under one hold of the lock.
        if (!machinery.commands.empty()) {
            const int32_t command = machinery.commands.front();
            machinery.commands.pop_front();
            const uint32_t reply = HandleLocked(context, machinery, lock, command);
            machinery.replies.push_back(reply);
            const bool end = command == static_cast<int32_t>(ReadCommand::End);
            if (end)
                machinery.threadEnded = true;
            machinery.changed.notify_all();
            if (end)
                return;
            continue;
        }
        if (machinery.exit)
            break;
        // Continuous reading.
        RFID_ResetEvent(machinery.interrupt);
        // The interrupt was reset under the same hold of the lock that found no command waiting.
        // Whatever is posted from here on sets it again and ends the read.
        lock.unlock();
        const std::optional<RFID_STATUS> status = ReadStep(context, machinery, true);
        if (status)
            Publish(context);
        lock.lock();
        // A skipped step made no read, so the kept status must stay that of the last real one.
        if (!status)
            continue;
        machinery.keptStatus = *status;
        // The failure travels to the application as an entry, through the filter thread like any
        // tag. The pause keeps a failing reader from being retried in a tight loop, and a command,
        // a stop or the exit cuts it short.
        if (*status != RFID_SUCCESS && machinery.running) {
            machinery.allTags.push_back(ErrorEntry(*status));
            machinery.changed.notify_all();
            machinery.changed.wait_for(lock, kFailurePause, [&] {
                return machinery.exit || !machinery.commands.empty() || !machinery.run;
            });
        }
    }
    // Reached when `exit` is set with no command left. Senders waiting for a reply wake up and see
    // that none will come.
    machinery.threadEnded = true;
    machinery.changed.notify_all();
}

} // namespace

// Manual reset, initially not set: once set it stays so until the read thread resets it before a
// read.
ReadMachinery::ReadMachinery() : interrupt(RFID_CreateEvent(TRUE, FALSE)) {}

// After StopReading the threads are already joined and only the event is left to close. The event
// goes last because the read thread uses it until it ends.
ReadMachinery::~ReadMachinery()
{
    {
        std::lock_guard guard(lock);
        exit = true;
        filterExit = true;
        run = false;
    }
    changed.notify_all();
    if (readThread.joinable())
        readThread.join();
    if (filterThread.joinable())
        filterThread.join();
    if (interrupt != nullptr)
        RFID_CloseEvent(interrupt);
}

ReadMachinery *Machinery(ReaderContext &context)
{
    return context.reading.get();
}

uint32_t SendReadCommand(ReaderContext &context, ReadCommand command)
{
    ReadMachinery *machinery = Machinery(context);
    if (machinery == nullptr)
        return RFID_TIMEOUT_ERROR;
    // The command lock is taken before the list lock and held until the reply is in. With one
    // command outstanding, the reply at the front is the one to this command.
    std::lock_guard commandGuard(machinery->commandLock);
    std::unique_lock lock(machinery->lock);
    if (machinery->threadEnded)
        return RFID_TIMEOUT_ERROR;
    PostLocked(*machinery, static_cast<int32_t>(command));
    machinery->changed.notify_all();
    machinery->changed.wait(lock, [&] { return !machinery->replies.empty() || machinery->threadEnded; });
    // The reply is looked at before `threadEnded`, because the End command sets both at once and
    // its reply still counts.
    if (machinery->replies.empty())
        return RFID_TIMEOUT_ERROR;
    const uint32_t reply = machinery->replies.front();
    machinery->replies.pop_front();
    return reply;
}

RFID_STATUS ReadOnDemand(ReaderContext &context, const InventoryParams &params,
                         const std::function<void(const TAG_ENTRY &)> &take)
{
    ReadMachinery *machinery = Machinery(context);
    if (machinery == nullptr)
        return RFID_TIMEOUT_ERROR;
    // The command lock stays held while `take` runs, so `take` must not send a command for this
    // handle.
    std::lock_guard commandGuard(machinery->commandLock);
    std::unique_lock lock(machinery->lock);
    if (machinery->threadEnded)
        return RFID_TIMEOUT_ERROR;
    // Parameters and command are placed under one hold of the list lock, so the read thread finds
    // both together.
    machinery->params = params;
    PostLocked(*machinery, static_cast<int32_t>(ReadCommand::ReadOnce));
    machinery->changed.notify_all();
    for (;;) {
        machinery->changed.wait(lock, [&] {
            return !machinery->replies.empty() || machinery->threadEnded || !machinery->filtered.empty();
        });
        // Entries are handed over before the reply is looked at, so those that arrived along with
        // it are not left behind. Each is copied and removed before the lock is released, as the
        // filter thread may add to the list meanwhile.
        while (!machinery->filtered.empty()) {
            const TAG_ENTRY entry = machinery->filtered.front();
            machinery->filtered.pop_front();
            lock.unlock();
            take(entry);
            lock.lock();
        }
        if (!machinery->replies.empty()) {
            const uint32_t reply = machinery->replies.front();
            machinery->replies.pop_front();
            return reply;
        }
        if (machinery->threadEnded)
            return RFID_TIMEOUT_ERROR;
    }
}

bool OnFilterThread(ReaderContext &context)
{
    ReadMachinery *machinery = Machinery(context);
    return machinery != nullptr && machinery->filterThreadId.load() == std::this_thread::get_id();
}

void InterruptForClose(ReaderContext &context)
{
    ReadMachinery *machinery = Machinery(context);
    if (machinery == nullptr)
        return;
    {
        std::lock_guard guard(machinery->lock);
        // Unlike PauseReadingNow this does not ask whether continuous reading runs, so an
        // on-demand read ends as well.
        SetRunLocked(*machinery, false);
    }
    machinery->changed.notify_all();
}

void PauseReadingNow(ReaderContext &context)
{
    ReadMachinery *machinery = Machinery(context);
    if (machinery == nullptr)
        return;
    {
        std::lock_guard guard(machinery->lock);
        // While continuous reading is not started nothing is changed, and an on-demand read is
        // left to finish.
        if (machinery->running)
            SetRunLocked(*machinery, false);
    }
    machinery->changed.notify_all();
}

void StartReading(ReaderContext &context)
{
    if (!context.reading)
        context.reading = std::make_unique<ReadMachinery>();
    ReadMachinery &machinery = *context.reading;
    {
        // The same machinery serves one opening after another, so everything the last one left is
        // reset before the new threads can look at it. Commands are refused until `threadEnded` is
        // cleared here.
        std::lock_guard guard(machinery.lock);
        machinery.allTags.clear();
        machinery.filtered.clear();
        machinery.readAfterWrite.clear();
        machinery.commands.clear();
        machinery.replies.clear();
        machinery.inFlight = 0;
        machinery.run = false;
        machinery.running = false;
        machinery.exit = false;
        machinery.filterExit = false;
        machinery.threadEnded = false;
        machinery.keptStatus = 0;
    }
    try {
        machinery.readThread = std::thread(ReadThread, std::ref(context), std::ref(machinery));
        machinery.filterThread = std::thread(FilterThread, std::ref(context), std::ref(machinery));
    } catch (const std::system_error &) {
        // The read thread may already run when the filter thread fails to start. StopReading joins
        // whichever exists and sets `threadEnded`, after which commands return the timeout error.
        StopReading(context);
        return;
    }
    if (context.caps.Value(RFID_READCAP_READMODE) == 1)
        SendReadCommand(context, ReadCommand::StartContinuous);
}

void StopReading(ReaderContext &context)
{
    ReadMachinery *machinery = Machinery(context);
    if (machinery == nullptr)
        return;
    {
        std::lock_guard guard(machinery->lock);
        // End is posted only while a thread is there to take it; `exit` also releases the waits
        // inside a command being handled.
        if (!machinery->threadEnded)
            PostLocked(*machinery, static_cast<int32_t>(ReadCommand::End));
        machinery->exit = true;
        SetRunLocked(*machinery, false);
    }
    machinery->changed.notify_all();
    if (machinery->readThread.joinable())
        machinery->readThread.join();
    {
        std::lock_guard guard(machinery->lock);
        // The filter thread is told to end only after the read thread is joined, when no further
        // entries can arrive.
        machinery->filterExit = true;
    }
    machinery->changed.notify_all();
    if (machinery->filterThread.joinable())
        machinery->filterThread.join();
    {
        std::lock_guard guard(machinery->lock);
        machinery->allTags.clear();
        machinery->filtered.clear();
        machinery->readAfterWrite.clear();
        machinery->commands.clear();
        machinery->replies.clear();
        machinery->inFlight = 0;
        machinery->running = false;
        machinery->threadEnded = true;
    }
    machinery->filters.Flush();
}

} // namespace rfidlink::legacy
