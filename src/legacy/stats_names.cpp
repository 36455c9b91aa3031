// Names of the statistics counters.
#include "legacy/stats_names.h"

#include <array>

namespace rfidlink::legacy {

namespace {

using Member = uint32_t RFID_STATS_BLOCK::*;

// Holds a pointer to member rather than an address, so one constant table serves whichever block
// is handed to NamedCounters.
struct CounterName {
    std::string_view name;
    Member member;
};

// The strings are the names under which values are stored, so a changed spelling no longer matches
// what was saved before. Some differ from the member, as "Total_10MSOnTime" does from
// total10msOnTime. The size must equal the number of rows: a missing row would leave an entry with
// an empty name and a null member pointer, which NamedCounters would then apply.
constexpr std::array<CounterName, 33> kCounters{{
    {"Version", &RFID_STATS_BLOCK::version},
    {"TotalTX", &RFID_STATS_BLOCK::totalTX},
    {"TotalRX", &RFID_STATS_BLOCK::totalRX},
    {"PacketsTX", &RFID_STATS_BLOCK::packetsTX},
    {"PacketsRX", &RFID_STATS_BLOCK::packetsRX},
    {"IncompleteTX", &RFID_STATS_BLOCK::incompleteTX},
    {"PacketsFragmented", &RFID_STATS_BLOCK::packetsFragmented},
    {"PacketsCRCError", &RFID_STATS_BLOCK::packetsCRCError},
    {"SessionIDError", &RFID_STATS_BLOCK::sessionIDError},
    {"TotalReads", &RFID_STATS_BLOCK::totalReads},
    {"TotalTagCRCError", &RFID_STATS_BLOCK::totalTagCRCError},
    {"TotalTagCollisions", &RFID_STATS_BLOCK::totalTagCollisions},
    {"Timeouts", &RFID_STATS_BLOCK::timeouts},
    {"Total_10MSOnTime", &RFID_STATS_BLOCK::total10msOnTime},
    {"NoTagErr", &RFID_STATS_BLOCK::noTagErr},
    {"EraseFailErr", &RFID_STATS_BLOCK::eraseFailErr},
    {"TagLockErr", &RFID_STATS_BLOCK::tagLockErr},
    {"KillFailErr", &RFID_STATS_BLOCK::killFailErr},
    {"HardwareErr", &RFID_STATS_BLOCK::hardwareErr},
    {"DataSizeErr", &RFID_STATS_BLOCK::dataSizeErr},
    {"ReadTime_10MS", &RFID_STATS_BLOCK::readTime10ms},
    {"ReadAttempts", &RFID_STATS_BLOCK::readAttempts},
    {"ReadSuccess", &RFID_STATS_BLOCK::readSuccess},
    {"ProgramAttempts", &RFID_STATS_BLOCK::programAttempts},
    {"ProgramSuccess", &RFID_STATS_BLOCK::programSuccess},
    {"EraseAttempts", &RFID_STATS_BLOCK::eraseAttempts},
    {"EraseSuccess", &RFID_STATS_BLOCK::eraseSuccess},
    {"LockAttempts", &RFID_STATS_BLOCK::lockAttempts},
    {"LockSuccess", &RFID_STATS_BLOCK::lockSuccess},
    {"KillAttempts", &RFID_STATS_BLOCK::killAttempts},
    {"KillSuccess", &RFID_STATS_BLOCK::killSuccess},
    {"LockFailErr", &RFID_STATS_BLOCK::lockFailErr},
    {"DroppedTags", &RFID_STATS_BLOCK::droppedTags},
}};

// The position is the tag type: entry 3 names tagTypeReadTotal[3], so the order must not change.
constexpr std::array<std::string_view, 6> kTypeTotals{
    "TagType0ReadTotal", "TagType1ReadTotal", "TagType2ReadTotal",
    "TagType3ReadTotal", "TagType4ReadTotal", "TagType5ReadTotal",
};

// The backup file's order, which is not the block's.
constexpr std::array<std::string_view, 38> kBackupOrder{
    "Total_10MSOnTime",  "Timeouts",          "TotalTagCollisions", "TotalTagCRCError",
    "TotalReads",        "SessionIDError",    "PacketsCRCError",    "PacketsFragmented",
    "IncompleteTX",      "PacketsRX",         "PacketsTX",          "TotalRX",
    "TotalTX",           "NoTagErr",          "EraseFailErr",       "TagLockErr",
    "HardwareErr",       "DataSizeErr",       "ReadTime_10MS",      "ReadAttempts",
    "ReadSuccess",       "ProgramAttempts",   "ProgramSuccess",     "EraseAttempts",
    "EraseSuccess",      "LockAttempts",      "LockSuccess",        "KillAttempts",
    "KillSuccess",       "LockFailErr",       "DroppedTags",        "TagType0ReadTotal",
    "TagType1ReadTotal", "TagType2ReadTotal", "TagType3ReadTotal",  "TagType4ReadTotal",
    "TagType5ReadTotal", "Version",
};

// NamedCounters indexes the block's array by the number of names, so a longer name list would run
// past the array and a shorter one would leave types unnamed.
static_assert(std::size(RFID_STATS_BLOCK{}.tagTypeReadTotal) == kTypeTotals.size());

} // namespace

// Reads no counter: it pairs names with addresses, 33 + 6 = 39 in all. The words point into
// `stats`, which must stay mapped while the result is used; the names are literals and outlive it.
std::vector<NamedCounter> NamedCounters(RFID_STATS_BLOCK &stats)
{
    std::vector<NamedCounter> counters;
    counters.reserve(kCounters.size() + kTypeTotals.size());
    for (const CounterName &counter : kCounters)
        counters.push_back({counter.name, &(stats.*counter.member)});
    for (std::size_t type = 0; type < kTypeTotals.size(); ++type)
        counters.push_back({kTypeTotals[type], &stats.tagTypeReadTotal[type]});
    return counters;
}

// The span views a constant with static lifetime, so callers may keep it. Match its entries to
// NamedCounters by name and not by index: "Version" is first there and last here.
std::span<const std::string_view> BackupCounterOrder()
{
    return kBackupOrder;
}

// Treats the block as a plain run of 32-bit words, so a field of another width would break it.
// Each store is atomic but the whole reset is not: CountStat takes no mutex, and a count that
// lands after its word was cleared remains.
void ResetStatistics(RFID_STATS_BLOCK &stats)
{
    auto *words = reinterpret_cast<uint32_t *>(&stats);
    for (std::size_t i = 0; i < sizeof stats / sizeof(uint32_t); ++i)
        StoreWord(words[i], 0);
    // The version is one of the words the loop clears, so it has to be set afterwards.
    StoreWord(stats.version, 2);
}

} // namespace rfidlink::legacy
