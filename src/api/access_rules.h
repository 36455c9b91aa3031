// What tells the access exports apart, one row per access operation code:
// the record they take and how it must be given, how a tag ID is checked,
// whether a tag record is needed, whether the record's fields are checked
// before the operation, and the call counter of the statistics.
#pragma once

#include <rfidlink/access.h>
#include <rfidlink/stats.h>

#include <array>
#include <cstdint>

namespace rfidlink::api {

enum class TagIdRule : uint8_t {
    LengthWithoutId, // a length without a tag ID is refused
    BothOrNeither,   // a tag ID without a length is refused too
    NoTagId,         // the export takes no tag ID
};

enum class TagRecordRule : uint8_t {
    None,              // the export takes no tag record
    RequiredForSingle, // a single-tag call needs one
    PassedOn,          // handed to the operation as it is
};

struct AccessExportRule {
    const char *nullRecordMessage; // NULL: the record check of the operation reports it
    TagIdRule tagIdRule;
    TagRecordRule tagRecordRule;
    const char *tagRecordMessage;
    bool checkRecord; // IsValidAccessParams before the operation
    uint32_t RFID_PRIVATE_STATS::*calls;
};

using Rule = AccessExportRule;
using TI = TagIdRule;
using TR = TagRecordRule;

// Indexed by the operation code.
inline constexpr std::array<AccessExportRule, 23> kAccessExportRules{{
    /*  0 read */ {"lpReadAccessParams is NULL", TI::LengthWithoutId, TR::RequiredForSingle,
                   "lpTagData is NULL for single Access operation", true, &RFID_PRIVATE_STATS::readCalls},
    /*  1 write */ {nullptr, TI::LengthWithoutId, TR::None, nullptr, true, &RFID_PRIVATE_STATS::writeCalls},
    /*  2 lock */
    {"lpLockParams is NULL", TI::LengthWithoutId, TR::None, nullptr, false, &RFID_PRIVATE_STATS::lockCalls},
    /*  3 kill */
    {"lpKillParams is NULL", TI::LengthWithoutId, TR::None, nullptr, false, &RFID_PRIVATE_STATS::killCalls},
    /*  4 block write */
    {"lpWriteAccessParams is NULL", TI::LengthWithoutId, TR::None, nullptr, true,
     &RFID_PRIVATE_STATS::blockWriteCalls},
    /*  5 block erase */
    {"lpBlkEraseAccessParams is NULL", TI::LengthWithoutId, TR::None, nullptr, true,
     &RFID_PRIVATE_STATS::blockEraseCalls},
    /*  6 recommission */
    {"lpRecommissionParams is NULL", TI::LengthWithoutId, TR::None, nullptr, false, nullptr},
    /*  7 block permalock */
    {"lpBlkPermalockAccessParams is NULL", TI::LengthWithoutId, TR::RequiredForSingle, "Invalid lpTagData",
     true, nullptr},
    /*  8 NXP set EAS */ {"lpNXPSetEASParams is NULL", TI::BothOrNeither, TR::None, nullptr, false, nullptr},
    /*  9 NXP read protect */
    {"lpNXPReadProtectParams is Null", TI::BothOrNeither, TR::None, nullptr, false, nullptr},
    /* 10 NXP reset read protect */
    {"lpNXPResetReadProtectParams is Null", TI::NoTagId, TR::None, nullptr, false, nullptr},
    /* 11 */ {"lpChangeWordLockAccessParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 12 */ {"lpChangeBlockLockAccessParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 13 */
    {"lpChangeBlockLockAccessParams is NULL", TI::BothOrNeither, TR::RequiredForSingle, "Invalid lpTagData",
     true, nullptr},
    /* 14 */
    {"lpBurstWriteParams is NULL", TI::BothOrNeither, TR::RequiredForSingle, "Invalid lpTagData", true,
     nullptr},
    /* 15 */
    {"lpBurstEraseParams is NULL", TI::BothOrNeither, TR::RequiredForSingle, "Invalid lpTagData", true,
     nullptr},
    /* 16 */
    {"lpChangeBlockOrAreaGroupPasswordParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 17 */ {"lpAreaReadLockParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 18 */ {"lpAreaWriteLockParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 19 */ {"lpAreaWriteLockWOPasswordParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 20 QT write */ {"pQTParams is NULL", TI::BothOrNeither, TR::None, nullptr, true, nullptr},
    /* 21 QT read */ {"pQTParams is NULL", TI::BothOrNeither, TR::PassedOn, nullptr, false, nullptr},
    /* 22 NXP change config */
    {"lpNXPChangeConfigParams is NULL", TI::BothOrNeither, TR::PassedOn, nullptr, false, nullptr},
}};

} // namespace rfidlink::api
