// Read points of the emulated reader: their statistics (EPC counters and the
// vendor operation counters, success and failure), the reset of all of them,
// and their administrative status.
#include "sim/rm/rm_xml_commands.h"

#include <array>

namespace rfidlink::sim::rm {

namespace {

using EpcCounter = uint64_t RmReadPointStats::*;
using VendorCounter = uint64_t RmVendorCounters::*;

// Links one command name to the read point counter it reports. The member pointer lets a single
// handler, GetEpcCounter, serve every row, and the command table is filled from the same rows.
struct EpcEntry {
    const char *command;
    EpcCounter counter;
};

// Adding a row is enough for a new counter command: kCommands takes both its size and its entries
// from this array.
constexpr std::array kEpcCounters = {
    EpcEntry{"getIdentificationCount", &RmReadPointStats::identificationCount},
    EpcEntry{"getFailedIdentificationCount", &RmReadPointStats::failedIdentificationCount},
    EpcEntry{"getMemReadCount", &RmReadPointStats::memReadCount},
    EpcEntry{"getFailedMemReadCount", &RmReadPointStats::failedMemReadCount},
    EpcEntry{"getWriteCount", &RmReadPointStats::writeCount},
    EpcEntry{"getFailedWriteCount", &RmReadPointStats::failedWriteCount},
    EpcEntry{"getKillCount", &RmReadPointStats::killCount},
    EpcEntry{"getFailedKillCount", &RmReadPointStats::failedKillCount},
    EpcEntry{"getLockCount", &RmReadPointStats::lockCount},
    EpcEntry{"getFailedLockCount", &RmReadPointStats::failedLockCount},
};

// Links one reply element to its counter. Unlike EpcEntry, several rows may carry the same
// command, and together they form that command's reply.
struct VendorEntry {
    const char *command;
    const char *element;
    VendorCounter counter;
};

// Row order is reply order within a command. A new row for a listed command needs no other change,
// but a new command name must also be added to the group list in kCommands.
constexpr std::array kVendorCounters = {
    VendorEntry{"getGen2OptionalOperCounts", "blockEraseCount", &RmVendorCounters::blockEraseCount},
    VendorEntry{"getGen2OptionalOperCounts", "blockWriteCount", &RmVendorCounters::blockWriteCount},
    VendorEntry{"getGen2OptionalOperCounts", "blockPermalockCount", &RmVendorCounters::blockPermalockCount},
    VendorEntry{"getNXPCustomOperCounts", "changeEASCount", &RmVendorCounters::changeEASCount},
    VendorEntry{"getNXPCustomOperCounts", "easAlarmCount", &RmVendorCounters::easAlarmCount},
    VendorEntry{"getNXPCustomOperCounts", "setQuietCount", &RmVendorCounters::setQuietCount},
    VendorEntry{"getNXPCustomOperCounts", "resetQuietCount", &RmVendorCounters::resetQuietCount},
    VendorEntry{"getNXPCustomOperCounts", "calibrateCount", &RmVendorCounters::calibrateCount},
    VendorEntry{"getNXPCustomOperCounts", "changeConfigCount", &RmVendorCounters::changeConfigCount},
    VendorEntry{"getFujitsuCustomOperCounts", "changeWordLockCount", &RmVendorCounters::changeWordLockCount},
    VendorEntry{"getFujitsuCustomOperCounts", "changeBlockLockCount",
                &RmVendorCounters::changeBlockLockCount},
    VendorEntry{"getFujitsuCustomOperCounts", "readBlockLockCount", &RmVendorCounters::readBlockLockCount},
    VendorEntry{"getFujitsuCustomOperCounts", "changeBlockOrAreaGroupPasswordCount",
                &RmVendorCounters::changeBlockOrAreaGroupPasswordCount},
    VendorEntry{"getFujitsuCustomOperCounts", "burstWriteCount", &RmVendorCounters::burstWriteCount},
    VendorEntry{"getFujitsuCustomOperCounts", "burstEraseCount", &RmVendorCounters::burstEraseCount},
    VendorEntry{"getFujitsuCustomOperCounts", "areaReadLockCount", &RmVendorCounters::areaReadLockCount},
    VendorEntry{"getFujitsuCustomOperCounts", "areaWriteLockCount", &RmVendorCounters::areaWriteLockCount},
    VendorEntry{"getFujitsuCustomOperCounts", "areaWriteLockWithoutPasswordCount",
                &RmVendorCounters::areaWriteLockWithoutPasswordCount},
    VendorEntry{"getImpinjCustomOperCounts", "qtOperationCount", &RmVendorCounters::qtOperationCount},
};

RmOutcome UnknownReadPoint()
{
    return RmOutcome::Fail(kErrUnknownReadPoint, "Unknown read point");
}

// Finds the read point first, then looks up the command's own name in the table to learn which
// counter to read.
RmOutcome GetEpcCounter(const RmCommandContext &c)
{
    const RmReadPoint *point = ReadPointOf(c);
    if (point == nullptr)
        return UnknownReadPoint();
    for (const EpcEntry &entry : kEpcCounters)
        if (c.command.name == entry.command)
            return RmOutcome::Ok({ReturnValue(std::to_string(point->stats.*entry.counter))});
    // Reached only when the command name has no row in kEpcCounters, which does not happen for
    // entries that kCommands builds from that table.
    return UnknownReadPoint();
}

RmOutcome GetVendorCounters(const RmCommandContext &c)
{
    const RmReadPoint *point = ReadPointOf(c);
    if (point == nullptr)
        return UnknownReadPoint();
    bool success = false;
    if (!ParseBool(c.command.Argument("successCount"), success))
        return InvalidArgument("successCount");
    // Success and failure counts are two records of the same type, so the flag picks the record
    // once and the member pointers below work on either.
    const RmVendorCounters &counters = success ? point->stats.successCounts : point->stats.failureCounts;
    std::vector<RmValue> values;
    // Collects every matching row instead of stopping at the first: getNXPCustomOperCounts yields
    // six values, getImpinjCustomOperCounts one.
    for (const VendorEntry &entry : kVendorCounters)
        if (c.command.name == entry.command)
            values.push_back(Value(entry.element, std::to_string(counters.*entry.counter)));
    return RmOutcome::Ok(std::move(values));
}

RmOutcome ResetStatistics(const RmCommandContext &c)
{
    // The loop variable must be a reference, or only copies would be cleared. Assigning an empty
    // record resets the EPC and both vendor counter sets of each point and leaves its
    // administrative status alone.
    for (RmReadPoint &point : c.model.readPoints)
        point.stats = {};
    return RmOutcome::Ok();
}

RmOutcome GetAdminStatus(const RmCommandContext &c)
{
    const RmReadPoint *point = ReadPointOf(c);
    if (point == nullptr)
        return UnknownReadPoint();
    return RmOutcome::Ok({ReturnValue(point->adminStatus)});
}

RmOutcome SetAdminStatus(const RmCommandContext &c)
{
    // Not const here, unlike in the get handlers, because the status is written through this
    // pointer into the model's read point.
    RmReadPoint *point = ReadPointOf(c);
    if (point == nullptr)
        return UnknownReadPoint();
    const std::string *status = c.command.Argument("status");
    // Only the exact upper-case words pass; a refused value leaves the old status in place.
    if (status == nullptr || (*status != "UP" && *status != "DOWN"))
        return InvalidArgument("status");
    point->adminStatus = *status;
    return RmOutcome::Ok();
}

// Built by a lambda run at compile time, so the table is a constant although loops fill it.
constexpr auto kCommands = [] {
    // The 7 covers the four vendor groups and the three single commands below, giving 17 entries
    // with the ten EPC counters. It must follow any change to those: too small a size fails to
    // compile, too large a one leaves blank entries at the end.
    std::array<RmCommandEntry, kEpcCounters.size() + 7> commands{};
    std::size_t at = 0;
    for (const EpcEntry &entry : kEpcCounters)
        commands[at++] = {entry.command, false, GetEpcCounter};
    // Each group is listed once, although it has several rows in kVendorCounters; looping over
    // those rows would register the same command repeatedly.
    for (const char *group : {"getGen2OptionalOperCounts", "getNXPCustomOperCounts",
                              "getFujitsuCustomOperCounts", "getImpinjCustomOperCounts"})
        commands[at++] = {group, true, GetVendorCounters};
    commands[at++] = {"resetStatistics", false, ResetStatistics};
    commands[at++] = {"getAdminStatus", false, GetAdminStatus};
    commands[at++] = {"setAdminStatus", false, SetAdminStatus};
    return commands;
}();

} // namespace

// The span refers to the static table and owns nothing, so callers may keep it.
std::span<const RmCommandEntry> StatisticsCommands()
{
    return kCommands;
}

} // namespace rfidlink::sim::rm
