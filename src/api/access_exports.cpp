// The tag access exports, the write-specific exports and the access
// sequence exports. Every access export is one row of kAccessExportRules
// run through RunAccess: the export only names its code and passes its
// arguments on.
#include "api/access_rules.h"
#include "api/export_frame.h"

#include <rfidlink/tag_access.h>

#include <vector>

namespace rfidlink::api {

namespace {

// The parts of a call that the access exports share.
struct AccessCall {
    // The exports fill this struct by position, so the order of the fields must not change without
    // changing every export. The code also selects the row of rules.
    ACCESS_OPERATION_CODE code;
    const uint8_t *tagId;
    // Zero means that no single tag is addressed; CheckAndRun decides this by the length and not
    // by the pointer.
    uint32_t tagIdLength;
    // Untyped because each operation has its own parameter struct; the code tells which one it
    // points to, so the two must agree.
    const void *record;
    const ACCESS_FILTER *filter;
    const ANTENNA_INFO *antennas;
    // Null where the export has no such argument, and also where the caller passed none.
    TAG_DATA *tag;
};

// The order of the checks is part of the behaviour: a call with several mistakes gets the status
// and message of the first one found. The sequence is the record pointer, the block write length,
// tag ID and tag record in an order set by the rule, and last the record's contents.
RFID_STATUS CheckAndRun(ReaderCall &call, const AccessExportRule &rule, const AccessCall &access)
{
    // A rule without a message lets a null record through to the steps below.
    if (!access.record && rule.nullRecordMessage)
        return call.Refuse(RFID_API_PARAM_ERROR, rule.nullRecordMessage);
    // The cast is valid because RFID_BlockWrite passes a WRITE_ACCESS_PARAMS with this code. The
    // record must not be null here, so the row for block write needs its nullRecordMessage. A zero
    // length in a plain write is not caught at this point.
    if (access.code == ACCESS_OPERATION_BLOCK_WRITE &&
        static_cast<const WRITE_ACCESS_PARAMS *>(access.record)->writeDataLength == 0)
        return call.Refuse(RFID_API_PARAM_ERROR, "WriteData Length cannot be Zero");

    const bool single = access.tagIdLength != 0;
    // A tag record is demanded only when one tag is addressed. A call with tag ID length 0 passes
    // without one, even under RequiredForSingle.
    const bool needsTag =
        rule.tagRecordRule == TagRecordRule::RequiredForSingle && single && access.tag == nullptr;
    // The both-or-neither exports look at the tag record first, the others at the tag ID.
    if (rule.tagIdRule == TagIdRule::BothOrNeither && needsTag)
        return call.Refuse(RFID_API_PARAM_ERROR, rule.tagRecordMessage);
    // An ID with length 0 is an error only under BothOrNeither. Under LengthWithoutId it passes,
    // and the call is treated as one that addresses no single tag.
    const bool idWithoutLength = access.tagId != nullptr && access.tagIdLength == 0;
    const bool lengthWithoutId = access.tagId == nullptr && access.tagIdLength != 0;
    // With a null ID, length 12 and a missing but required tag record, BothOrNeither has already
    // answered with the tag record message, while LengthWithoutId answers with this one.
    if ((rule.tagIdRule == TagIdRule::LengthWithoutId && lengthWithoutId) ||
        (rule.tagIdRule == TagIdRule::BothOrNeither && (lengthWithoutId || idWithoutLength)))
        return call.Refuse(RFID_API_PARAM_ERROR, "Invalid TagID Length");
    // The second half of the ordering: for these exports a bad ID length is reported before a
    // missing tag record.
    if (rule.tagIdRule == TagIdRule::LengthWithoutId && needsTag)
        return call.Refuse(RFID_API_PARAM_ERROR, rule.tagRecordMessage);

    // The validator's status is returned unchanged, and nothing is sent to the reader when it is
    // not a success.
    if (rule.checkRecord)
        if (RFID_STATUS status = call.reader.IsValidAccessParams(access.code, access.record);
            status != RFID_API_SUCCESS)
            return status;
    // Under the None rule a tag record is dropped here, so the operation does not see it whatever
    // the export passed.
    TAG_DATA *tag = rule.tagRecordRule == TagRecordRule::None ? nullptr : access.tag;
    return call.reader.C1G2AccessOperation(access.code, access.tagId, access.tagIdLength, access.record,
                                           access.filter, access.antennas, tag);
}

// Common path of the access exports: finds the row for the code, then lets ReaderExport turn the
// handle into a ReaderCall for the checks and the operation. A new export therefore needs a row
// for its code in kAccessExportRules.
RFID_STATUS RunAccess(log::CallSite site, RFID_HANDLE32 handle, const AccessCall &access)
{
    const AccessExportRule &rule = kAccessExportRules.at(access.code);
    return ReaderExport(site, handle, [&](ReaderCall &call) {
        // The status is kept in a variable, not returned at once, so that the count below is
        // reached on refusals as well.
        const RFID_STATUS status = CheckAndRun(call, rule, access);
        // Every call counts, refused or not.
        if (rule.calls)
            call.reader.Data().CountPrivateStat(rule.calls);
        return status;
    });
}

// The three single-tag writes of one field.
enum class SpecificField { TagId, KillPassword, AccessPassword };

// The PC word's length field counts at most 31 words of EPC.
constexpr uint16_t kMaxNewTagIdBytes = 62;

// Turns a one-field write into an ordinary write: checks the arguments, works out bank and offset
// from the field, and calls the write operation directly. It does not go through
// kAccessExportRules, so it does its own counting and checking.
RFID_STATUS RunWriteSpecific(log::CallSite site, RFID_HANDLE32 handle, SpecificField field,
                             const uint8_t *tagId, uint32_t tagIdLength,
                             const WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *params, const ANTENNA_INFO *antennas)
{
    // These exports write to one named tag, so both a tag ID and its length are required; each
    // condition is handed over with the message for its refusal.
    return ReaderExport(
        site, handle,
        {{tagIdLength != 0, "tagIDLength cannot be zero"}, {tagId != nullptr, "pTagID cannot be NULL"}},
        [&](ReaderCall &call) {
            // Counted before the record is checked, so that a call with a bad record counts too.
            call.reader.Data().CountPrivateStat(&RFID_PRIVATE_STATS::writeCalls);
            // Must come before the first use of params, which is read without a further null check
            // from here on.
            if (RFID_STATUS status = call.reader.IsValidWriteSpecificAccessParams(params);
                status != RFID_API_SUCCESS)
                return status;
            // Zero-initialised, so that fields not set below hold zero and not stack contents.
            WRITE_ACCESS_PARAMS write{};
            write.accessPassword = params->accessPassword;
            // A copy, because a tag ID gets two bytes put in front of it and the caller's buffer
            // has to stay as it is.
            std::vector<uint8_t> data(params->pWriteData, params->pWriteData + params->writeDataLength);
            if (field == SpecificField::TagId) {
                // The PC length field is the top five bits of the word, so the word count times 8
                // forms its high byte. A 12-byte ID is 6 words and gives 0x30; 62 bytes are 31
                // words and give 0xF8. At 64 bytes the product would be 256 and no longer fit the
                // byte.
                if (params->writeDataLength > kMaxNewTagIdBytes)
                    return call.Refuse(RFID_API_PARAM_OUT_OF_RANGE, "A tag ID holds at most 62 bytes");
                // A new PC word first, whose length field gives the new ID's words.
                data.insert(data.begin(),
                            {static_cast<uint8_t>((params->writeDataLength / 2) * 8), uint8_t{0}});
                write.memoryBank = MEMORY_BANK_EPC;
                // The EPC bank starts with the CRC word, so the PC word lies at byte 2 and the ID
                // follows at byte 4. Writing both in one operation keeps the length field in step
                // with the ID.
                write.byteOffset = 2;
            } else {
                write.memoryBank = MEMORY_BANK_RESERVED;
                // In the reserved bank the kill password takes bytes 0 to 3 and the access
                // password bytes 4 to 7.
                write.byteOffset = field == SpecificField::KillPassword ? 0 : 4;
            }
            // Taken only now, because the insertion above can move the vector's storage. The
            // vector lives until the operation has returned.
            write.pWriteData = data.data();
            // Uses the size of the copy, which for a tag ID includes the PC word: a 12-byte ID is
            // written as 14 bytes.
            write.writeDataLength = static_cast<uint16_t>(data.size());
            // No filter is passed, so the tag ID alone picks the tag, and no tag record, since
            // these exports return only a status.
            return call.reader.C1G2AccessOperation(ACCESS_OPERATION_WRITE, tagId, tagIdLength, &write,
                                                   nullptr, antennas, nullptr);
        });
}

} // namespace

} // namespace rfidlink::api

using namespace rfidlink;
using api::AccessCall;
using api::ReaderCall;
using api::ReaderExport;
using api::RunAccess;

extern "C" {

// Passes the caller's tag record on, because a read has data to hand back. Whether the record may
// be null depends on the rule and on whether one tag is addressed.
RFIDLINK_API RFID_STATUS RFID_Read(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   READ_ACCESS_PARAMS *lpReadAccessParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo, TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_Read"), hReader,
                     {ACCESS_OPERATION_READ, pTagID, tagIDLength, lpReadAccessParams, lpAccessFilter,
                      lpAntennaInfo, lpTagData});
}

// Has no tag record argument and passes null. The row for such a code must not use
// RequiredForSingle, or each call with a tag ID length would be refused.
RFIDLINK_API RFID_STATUS RFID_Write(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                    WRITE_ACCESS_PARAMS *lpWriteAccessParams, ACCESS_FILTER *lpAccessFilter,
                                    ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_Write"), hReader,
                     {ACCESS_OPERATION_WRITE, pTagID, tagIDLength, lpWriteAccessParams, lpAccessFilter,
                      lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_Lock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   LOCK_ACCESS_PARAMS *lpLockParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(
        RFIDLINK_SITE("RFID_Lock"), hReader,
        {ACCESS_OPERATION_LOCK, pTagID, tagIDLength, lpLockParams, lpAccessFilter, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_Kill(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                   KILL_ACCESS_PARAMS *lpKillParams, ACCESS_FILTER *lpAccessFilter,
                                   ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(
        RFIDLINK_SITE("RFID_Kill"), hReader,
        {ACCESS_OPERATION_KILL, pTagID, tagIDLength, lpKillParams, lpAccessFilter, lpAntennaInfo, nullptr});
}

// Takes the same parameter struct as RFID_Write but runs under its own code, which brings the
// extra refusal of a zero write length.
RFIDLINK_API RFID_STATUS RFID_BlockWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         WRITE_ACCESS_PARAMS *lpWriteAccessParams,
                                         ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_BlockWrite"), hReader,
                     {ACCESS_OPERATION_BLOCK_WRITE, pTagID, tagIDLength, lpWriteAccessParams, lpAccessFilter,
                      lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_BlockErase(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         BLOCK_ERASE_ACCESS_PARAMS *lpBlkEraseAccessParams,
                                         ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_BlockErase"), hReader,
                     {ACCESS_OPERATION_BLOCK_ERASE, pTagID, tagIDLength, lpBlkEraseAccessParams,
                      lpAccessFilter, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_Recommission(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                           RECOMMISSION_ACCESS_PARAMS *lpRecommissionParams,
                                           ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_Recommission"), hReader,
                     {ACCESS_OPERATION_RECOMMISSION, pTagID, tagIDLength, lpRecommissionParams,
                      lpAccessFilter, lpAntennaInfo, nullptr});
}

// Takes a tag record, unlike the other lock exports above, as this command can also read the lock
// status of blocks.
RFIDLINK_API RFID_STATUS RFID_BlockPermalock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                             uint32_t tagIDLength,
                                             BLOCK_PERMALOCK_ACCESS_PARAMS *lpBlkPermalockAccessParams,
                                             ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                             TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_BlockPermalock"), hReader,
                     {ACCESS_OPERATION_BLOCK_PERMALOCK, pTagID, tagIDLength, lpBlkPermalockAccessParams,
                      lpAccessFilter, lpAntennaInfo, lpTagData});
}

RFIDLINK_API RFID_STATUS RFID_NXPSetEAS(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                        NXP_SET_EAS_PARAMS *lpNXPSetEASParams, ACCESS_FILTER *lpAccessFilter,
                                        ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_NXPSetEAS"), hReader,
                     {ACCESS_OPERATION_NXP_SET_EAS, pTagID, tagIDLength, lpNXPSetEASParams, lpAccessFilter,
                      lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_NXPReadProtect(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                             uint32_t tagIDLength,
                                             NXP_READ_PROTECT_PARAMS *lpNXPReadProtectParams,
                                             ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_NXPReadProtect"), hReader,
                     {ACCESS_OPERATION_NXP_READ_PROTECT, pTagID, tagIDLength, lpNXPReadProtectParams,
                      lpAccessFilter, lpAntennaInfo, nullptr});
}

// Takes neither tag ID nor filter, so it passes a null ID with length 0. That pair is consistent
// under both tag ID rules and means no single tag is addressed.
RFIDLINK_API RFID_STATUS RFID_NXPResetReadProtect(RFID_HANDLE32 hReader,
                                                  NXP_RESET_READ_PROTECT_PARAMS *lpNXPResetReadProtectParams,
                                                  ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_NXPResetReadProtect"), hReader,
                     {ACCESS_OPERATION_NXP_RESET_READ_PROTECT, nullptr, 0, lpNXPResetReadProtectParams,
                      nullptr, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS
RFID_FujitsuChangeWordLock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                           FUJITSU_CHANGE_WORDLOCK_PARAMS *lpChangeWordLockAccessParams,
                           ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuChangeWordLock"), hReader,
                     {ACCESS_OPERATION_FUJITSU_CHANGE_WORDLOCK, pTagID, tagIDLength,
                      lpChangeWordLockAccessParams, lpAccessFilter, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS
RFID_FujitsuChangeBlockLock(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                            FUJITSU_CHANGE_BLOCKLOCK_PARAMS *lpChangeBlockLockAccessParams,
                            ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuChangeBlockLock"), hReader,
                     {ACCESS_OPERATION_FUJITSU_CHANGE_BLOCKLOCK, pTagID, tagIDLength,
                      lpChangeBlockLockAccessParams, lpAccessFilter, lpAntennaInfo, nullptr});
}

// The lock status is the purpose of this call, so the tag record is passed on, whereas the change
// exports above return a status only.
RFIDLINK_API RFID_STATUS RFID_FujitsuReadBlockLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                   uint32_t tagIDLength,
                                                   FUJITSU_READ_BLOCKLOCK_PARAMS *lpReadBlockLockAccessParams,
                                                   ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                   TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuReadBlockLock"), hReader,
                     {ACCESS_OPERATION_FUJITSU_READ_BLOCKLOCK, pTagID, tagIDLength,
                      lpReadBlockLockAccessParams, lpAccessFilter, lpAntennaInfo, lpTagData});
}

// Passes a tag record although it writes; the rule for the code decides whether it is required or
// dropped.
RFIDLINK_API RFID_STATUS RFID_FujitsuBurstWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                uint32_t tagIDLength,
                                                FUJITSU_BURST_WRITE_PARAMS *lpBurstWriteParams,
                                                ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuBurstWrite"), hReader,
                     {ACCESS_OPERATION_FUJITSU_BURST_WRITE, pTagID, tagIDLength, lpBurstWriteParams,
                      lpAccessFilter, lpAntennaInfo, lpTagData});
}

RFIDLINK_API RFID_STATUS RFID_FujitsuBurstErase(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                uint32_t tagIDLength,
                                                FUJITSU_BURST_ERASE_PARAMS *lpBurstEraseParams,
                                                ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                                TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuBurstErase"), hReader,
                     {ACCESS_OPERATION_FUJITSU_BURST_ERASE, pTagID, tagIDLength, lpBurstEraseParams,
                      lpAccessFilter, lpAntennaInfo, lpTagData});
}

RFIDLINK_API RFID_STATUS RFID_FujitsuChangeBlockOrAreaGroupPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD_PARAMS *lpChangeBlockOrAreaGroupPasswordParams,
    ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuChangeBlockOrAreaGroupPassword"), hReader,
                     {ACCESS_OPERATION_FUJITSU_CHANGE_BLOCK_OR_AREA_GROUPPASSWORD, pTagID, tagIDLength,
                      lpChangeBlockOrAreaGroupPasswordParams, lpAccessFilter, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_FujitsuAreaReadLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                  uint32_t tagIDLength,
                                                  FUJITSU_AREA_READLOCK_PARAMS *lpAreaReadLockParams,
                                                  ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuAreaReadLock"), hReader,
                     {ACCESS_OPERATION_FUJITSU_AREA_READLOCK, pTagID, tagIDLength, lpAreaReadLockParams,
                      lpAccessFilter, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS RFID_FujitsuAreaWriteLock(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                                   uint32_t tagIDLength,
                                                   FUJITSU_AREA_WRITELOCK_PARAMS *lpAreaWriteLockParams,
                                                   ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuAreaWriteLock"), hReader,
                     {ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK, pTagID, tagIDLength, lpAreaWriteLockParams,
                      lpAccessFilter, lpAntennaInfo, nullptr});
}

RFIDLINK_API RFID_STATUS
RFID_FujitsuAreaWriteLockWOPassword(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                    FUJITSU_AREA_WRITELOCK_WOPASSWORD_PARAMS *lpAreaWriteLockWOPasswordParams,
                                    ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_FujitsuAreaWriteLockWOPassword"), hReader,
                     {ACCESS_OPERATION_FUJITSU_AREA_WRITELOCK_WOPASSWORD, pTagID, tagIDLength,
                      lpAreaWriteLockWOPasswordParams, lpAccessFilter, lpAntennaInfo, nullptr});
}

// Shares IMPINJ_QT_PARAMS with RFID_ImpinjQTRead, so the operation code alone tells the two
// directions apart.
RFIDLINK_API RFID_STATUS RFID_ImpinjQTWrite(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                            uint32_t tagIDLength, IMPINJ_QT_PARAMS *pQTParams,
                                            ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo)
{
    return RunAccess(RFIDLINK_SITE("RFID_ImpinjQTWrite"), hReader,
                     {ACCESS_OPERATION_IMPINJ_QT_WRITE, pTagID, tagIDLength, pQTParams, lpAccessFilter,
                      lpAntennaInfo, nullptr});
}

// Passes the tag record that the write has no use for, since a QT read brings back the control
// word.
RFIDLINK_API RFID_STATUS RFID_ImpinjQTRead(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                           IMPINJ_QT_PARAMS *pQTParams, ACCESS_FILTER *lpAccessFilter,
                                           ANTENNA_INFO *lpAntennaInfo, TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_ImpinjQTRead"), hReader,
                     {ACCESS_OPERATION_IMPINJ_QT_READ, pTagID, tagIDLength, pQTParams, lpAccessFilter,
                      lpAntennaInfo, lpTagData});
}

// The tag answers this command with its configuration word, hence the tag record among the
// arguments.
RFIDLINK_API RFID_STATUS RFID_NXPChangeConfig(RFID_HANDLE32 hReader, const uint8_t *pTagID,
                                              uint32_t tagIDLength,
                                              NXP_CHANGE_CONFIG_PARAMS *lpNXPChangeConfigParams,
                                              ACCESS_FILTER *lpAccessFilter, ANTENNA_INFO *lpAntennaInfo,
                                              TAG_DATA *lpTagData)
{
    return RunAccess(RFIDLINK_SITE("RFID_NXPChangeConfig"), hReader,
                     {ACCESS_OPERATION_NXP_CHANGE_CONFIG, pTagID, tagIDLength, lpNXPChangeConfigParams,
                      lpAccessFilter, lpAntennaInfo, lpTagData});
}

// The tag ID passed in selects the tag by its present ID; the new ID comes from the parameter
// struct. After a successful write the tag has to be addressed by the new one.
RFIDLINK_API RFID_STATUS RFID_WriteTagID(RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
                                         WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams,
                                         ANTENNA_INFO *lpAntennaInfo)
{
    return api::RunWriteSpecific(RFIDLINK_SITE("RFID_WriteTagID"), hReader, api::SpecificField::TagId, pTagID,
                                 tagIDLength, lpWriteSpecificFieldAccessParams, lpAntennaInfo);
}

// The two password exports differ only in the field they name, which moves the write from byte 0
// to byte 4 of the reserved bank.
RFIDLINK_API RFID_STATUS RFID_WriteKillPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams, ANTENNA_INFO *lpAntennaInfo)
{
    return api::RunWriteSpecific(RFIDLINK_SITE("RFID_WriteKillPassword"), hReader,
                                 api::SpecificField::KillPassword, pTagID, tagIDLength,
                                 lpWriteSpecificFieldAccessParams, lpAntennaInfo);
}

RFIDLINK_API RFID_STATUS RFID_WriteAccessPassword(
    RFID_HANDLE32 hReader, const uint8_t *pTagID, uint32_t tagIDLength,
    WRITE_SPECIFIC_FIELD_ACCESS_PARAMS *lpWriteSpecificFieldAccessParams, ANTENNA_INFO *lpAntennaInfo)
{
    return api::RunWriteSpecific(RFIDLINK_SITE("RFID_WriteAccessPassword"), hReader,
                                 api::SpecificField::AccessPassword, pTagID, tagIDLength,
                                 lpWriteSpecificFieldAccessParams, lpAntennaInfo);
}

} // extern "C"
