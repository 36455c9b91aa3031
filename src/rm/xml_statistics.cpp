// The XML family's operation counters: the standard counters of an antenna
// read point, one command each, then the vendor's counter groups, each asked
// once for its successes and once for its failures.
#include "rm/xml_handler.h"

#include <array>
#include <string>

namespace rfidlink::rm {

namespace {

// The first number goes with every standard command, the reset in ClearReaderStats included; the
// second goes with the vendor group requests.
constexpr uint32_t kIdStatistics = 102;
constexpr uint32_t kIdVendorCounts = 104;

using CountField = uint32_t RM_OPERATION_COUNT::*;
using OperationField = RM_OPERATION_COUNT READER_STATS::*;

// One row of the standard table. The two member pointers together pick a single number inside
// READER_STATS, so one loop can fill every standard counter. The getFailedKillCount row, for
// example, ends up in kill.failureCount.
struct StandardCounter {
    const char *command;
    OperationField operation;
    CountField count;
};

// Each row costs one request, sent in table order. The command text is used twice, in the request
// and as the name of the reply element, so a misspelt entry breaks both.
constexpr StandardCounter kStandardCounters[] = {
    {"getIdentificationCount", &READER_STATS::identification, &RM_OPERATION_COUNT::successCount},
    {"getFailedIdentificationCount", &READER_STATS::identification, &RM_OPERATION_COUNT::failureCount},
    {"getMemReadCount", &READER_STATS::memoryRead, &RM_OPERATION_COUNT::successCount},
    {"getFailedMemReadCount", &READER_STATS::memoryRead, &RM_OPERATION_COUNT::failureCount},
    {"getWriteCount", &READER_STATS::write, &RM_OPERATION_COUNT::successCount},
    {"getFailedWriteCount", &READER_STATS::write, &RM_OPERATION_COUNT::failureCount},
    {"getKillCount", &READER_STATS::kill, &RM_OPERATION_COUNT::successCount},
    {"getFailedKillCount", &READER_STATS::kill, &RM_OPERATION_COUNT::failureCount},
    {"getLockCount", &READER_STATS::lock, &RM_OPERATION_COUNT::successCount},
    {"getFailedLockCount", &READER_STATS::lock, &RM_OPERATION_COUNT::failureCount},
};

// There is no success or failure member here: the same element name comes back for both, and the
// argument of the request decides which half is meant.
struct VendorCounter {
    const char *element;
    OperationField operation;
};

struct VendorGroup {
    const char *command;
    // An initializer_list only refers to its elements. The lists stay valid here because the table
    // is a namespace-scope object initialised directly from the braces; a group built in a
    // function and copied out would be left dangling.
    std::initializer_list<VendorCounter> counters;
};

const VendorGroup kVendorGroups[] = {
    {"getGen2OptionalOperCounts",
     {{"blockEraseCount", &READER_STATS::blockErase},
      {"blockWriteCount", &READER_STATS::blockWrite},
      {"blockPermalockCount", &READER_STATS::blockPermalock}}},
    {"getNXPCustomOperCounts",
     {{"changeEASCount", &READER_STATS::nxpChangeEAS},
      {"easAlarmCount", &READER_STATS::nxpEASAlarm},
      {"setQuietCount", &READER_STATS::nxpSetQuiet},
      {"resetQuietCount", &READER_STATS::nxpResetQuiet},
      {"calibrateCount", &READER_STATS::nxpCalibrate},
      {"changeConfigCount", &READER_STATS::nxpChangeConfig}}},
    {"getFujitsuCustomOperCounts",
     {{"changeWordLockCount", &READER_STATS::fujitsuChangeWordLock},
      {"changeBlockLockCount", &READER_STATS::fujitsuChangeBlockLock},
      {"readBlockLockCount", &READER_STATS::fujitsuReadBlockLock},
      {"changeBlockOrAreaGroupPasswordCount", &READER_STATS::fujitsuChangeBlockOrAreaGroupPassword},
      {"burstWriteCount", &READER_STATS::fujitsuBurstWrite},
      {"burstEraseCount", &READER_STATS::fujitsuBurstErase},
      {"areaReadLockCount", &READER_STATS::fujitsuAreaReadLock},
      {"areaWriteLockCount", &READER_STATS::fujitsuAreaWriteLock},
      {"areaWriteLockWithoutPasswordCount", &READER_STATS::fujitsuAreaWriteLockWithoutPassword}}},
    {"getImpinjCustomOperCounts", {{"qtOperationCount", &READER_STATS::impinjQT}}},
};

} // namespace

RFID_STATUS CProxyCommandHandlerVELTRA::GetReaderStats(uint32_t readPoint, READER_STATS &stats)
{
    READER_STATS filled = stats;
    const std::string target = "Read Point " + std::to_string(readPoint);
    for (const StandardCounter &counter : kStandardCounters) {
        const RmXmlCommand commands[] = {{RmVocabulary::Rm, counter.command}};
        RmXmlOutcome outcome = Standard(kIdStatistics, RmTarget::AntennaReadPoint, target, commands);
        if (outcome.status != RFID_API_SUCCESS)
            return outcome.status;
        const std::string element = std::string("g1:") + counter.command;
        outcome.reply->ReadCount({"g1:reply", "g1:antennaReadPoint", element, "g1:returnValue"},
                                 filled.*counter.operation.*counter.count);
    }

    for (const VendorGroup &group : kVendorGroups) {
        for (const bool successes : {true, false}) {
            const RmXmlArgument arguments[] = {{"successCount", RmXmlBool(successes)}};
            const RmXmlCommand commands[] = {{RmVocabulary::QuonRm, group.command, arguments}};
            RmXmlOutcome outcome = m_exchange.Exchange({RmEnvelope::VendorWithSession, kIdVendorCounts,
                                                        RmTarget::AntennaReadPoint, target, commands});
            if (outcome.status != RFID_API_SUCCESS) {
                // Older readers lack some groups: their counters are left as they were.
                RFIDLINK_TRACE_INFO(m_errors, "CProxyCommandHandlerVELTRA::GetReaderStats",
                                    "GetStatistics_QuonRMCounts failed");
                continue;
            }
            const std::string command = std::string("g3:") + group.command;
            for (const VendorCounter &counter : group.counters) {
                const std::string element = std::string("g3:") + counter.element;
                RM_OPERATION_COUNT &count = filled.*counter.operation;
                outcome.reply->ReadCount({"g1:reply", "g3:antennaReadPoint", command, element},
                                         successes ? count.successCount : count.failureCount);
            }
        }
    }
    stats = filled;
    return RFID_API_SUCCESS;
}

RFID_STATUS CProxyCommandHandlerVELTRA::ClearReaderStats()
{
    // A single command without a read point, unlike the reads, which name one each time.
    return Standard(kIdStatistics, "resetStatistics").status;
}

} // namespace rfidlink::rm
